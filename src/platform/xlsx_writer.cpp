#include "platform/xlsx_writer.h"

#include <dlfcn.h>
#include <xlsxwriter.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace platform {

namespace {

struct Api {
  decltype(&workbook_new_opt) workbookNew = nullptr;
  decltype(&workbook_add_worksheet) addWorksheet = nullptr;
  decltype(&workbook_add_format) addFormat = nullptr;
  decltype(&format_set_num_format) setNumFormat = nullptr;
  decltype(&worksheet_write_string) writeString = nullptr;
  decltype(&worksheet_write_number) writeNumber = nullptr;
  decltype(&worksheet_write_boolean) writeBoolean = nullptr;
  decltype(&worksheet_write_datetime) writeDatetime = nullptr;
  decltype(&worksheet_write_formula_num) writeFormulaNum = nullptr;
  decltype(&worksheet_write_blank) writeBlank = nullptr;
  decltype(&worksheet_set_column) setColumn = nullptr;
  decltype(&worksheet_activate) activate = nullptr;
  decltype(&workbook_close) close = nullptr;
  bool loaded = false;
};

const Api& api() {
  static const Api a = [] {
    Api x;
    void* h = nullptr;
    for (const char* name : {"libxlsxwriter.so.4", "libxlsxwriter.so.5", "libxlsxwriter.so"}) {
#if defined(__SANITIZE_ADDRESS__)
      // The address sanitizer refuses RTLD_DEEPBIND; a namespace of its own keeps the
      // library's zip functions apart just the same.
      h = dlmopen(LM_ID_NEWLM, name, RTLD_NOW | RTLD_LOCAL);
#else
      h = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
#endif
      if (h) break;
    }
    if (!h) return x;
    auto get = [h](auto& fn, const char* sym) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, sym));
      return fn != nullptr;
    };
    x.loaded = get(x.workbookNew, "workbook_new_opt") &&
               get(x.addWorksheet, "workbook_add_worksheet") &&
               get(x.addFormat, "workbook_add_format") &&
               get(x.setNumFormat, "format_set_num_format") &&
               get(x.writeString, "worksheet_write_string") &&
               get(x.writeNumber, "worksheet_write_number") &&
               get(x.writeBoolean, "worksheet_write_boolean") &&
               get(x.writeDatetime, "worksheet_write_datetime") &&
               get(x.writeFormulaNum, "worksheet_write_formula_num") &&
               get(x.writeBlank, "worksheet_write_blank") &&
               get(x.setColumn, "worksheet_set_column") &&
               get(x.activate, "worksheet_activate") && get(x.close, "workbook_close");
    return x;
  }();
  return a;
}

// The library writes numbers with 16 significant digits ("%.16G"); the shortest text that
// reads back as the same double, when those 16 digits do not.
std::optional<QByteArray> exactDigits(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 16);
  double back = 0;
  if (std::from_chars(buf, r.ptr, back).ec == std::errc() && back == v) return std::nullopt;
  r = std::to_chars(buf, buf + sizeof buf, v);
  return QByteArray(buf, r.ptr - buf);
}

// "AB12" for row 11, column 27 (from 0).
QByteArray cellRef(int row, int col) {
  QByteArray letters;
  for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.prepend(char('A' + (c - 1) % 26));
  return letters + QByteArray::number(row + 1);
}

using ExactCells = QHash<QByteArray, QByteArray>;  // cell reference -> digits

// Sheet XML that ends with whole rows, with the digits of `cells` as the values of those
// cells.
QByteArray putDigits(const QByteArray& xml, const ExactCells& cells) {
  QByteArray out;
  out.reserve(xml.size() + 64);
  qsizetype from = 0, copied = 0;
  for (qsizetype at = xml.indexOf("<c r=\"", from); at >= 0; at = xml.indexOf("<c r=\"", from)) {
    const qsizetype refAt = at + 6, refEnd = xml.indexOf('"', refAt);
    const qsizetype tagEnd = refEnd < 0 ? -1 : xml.indexOf('>', refEnd);
    if (tagEnd < 0) break;
    from = tagEnd + 1;
    const auto digits = cells.constFind(xml.sliced(refAt, refEnd - refAt));
    if (digits == cells.constEnd() || xml[tagEnd - 1] == '/') continue;
    const qsizetype close = xml.indexOf("</c>", tagEnd), v = xml.indexOf("<v>", tagEnd);
    const qsizetype vEnd = v < 0 ? -1 : xml.indexOf("</v>", v);
    if (close < 0 || v < 0 || vEnd < 0 || vEnd > close) continue;
    out.append(QByteArrayView(xml).sliced(copied, v + 3 - copied)).append(*digits);
    copied = from = vEnd;
  }
  return out.append(QByteArrayView(xml).sliced(copied));
}

// Rewrites the finished package at `path` with the exact digits of the cells in `sheets`
// (by sheet number from 1). Every other part is copied as it is.
bool rewriteDigits(const QString& path, const std::map<int, ExactCells>& sheets) {
  QuaZip in(path);
  if (!in.open(QuaZip::mdUnzip)) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  {
    QuaZip out(&file);
    out.setAutoClose(false);  // the save file commits, never closes
    if (!out.open(QuaZip::mdCreate)) return false;
    for (bool more = in.goToFirstFile(); more; more = in.goToNextFile()) {
      QuaZipFileInfo64 info;
      if (!in.getCurrentFileInfo(&info)) return false;
      const ExactCells* cells = nullptr;
      for (const auto& [number, c] : sheets)
        if (info.name == QStringLiteral("xl/worksheets/sheet%1.xml").arg(number)) cells = &c;
      QuaZipFile src(&in), dst(&out);
      if (!src.open(QIODevice::ReadOnly) ||
          !dst.open(QIODevice::WriteOnly, QuaZipNewInfo(info), nullptr, 0, Z_DEFLATED))
        return false;
      QByteArray pending;
      for (;;) {
        const QByteArray chunk = src.read(1 << 20);
        if (chunk.isEmpty()) break;
        if (!cells) {
          if (dst.write(chunk) != chunk.size()) return false;
          continue;
        }
        // Changed in whole rows, so that no cell is cut between two pieces.
        pending += chunk;
        const qsizetype cut = pending.lastIndexOf("</row>");
        if (cut < 0) continue;
        const QByteArray rows = putDigits(pending.left(cut + 6), *cells);
        pending.remove(0, cut + 6);
        if (dst.write(rows) != rows.size()) return false;
      }
      if (src.getZipError() != UNZ_OK || dst.write(pending) != pending.size()) return false;
      src.close();
      dst.close();
      if (src.getZipError() != UNZ_OK || dst.getZipError() != ZIP_OK) return false;
    }
    out.close();
    if (out.getZipError() != ZIP_OK) return false;
  }
  return file.commit();
}

}  // namespace

struct XlsxWriter::Impl {
  QString path;
  lxw_workbook* wb = nullptr;
  lxw_worksheet* sheet = nullptr;
  int sheets = 0;
  std::vector<lxw_format*> formats{nullptr};
  // Numbers the library's 16 digits would change, by sheet number from 1.
  std::map<int, ExactCells> exact;
  bool failed = false;
  bool refusedText = false;
  // False, and the workbook failed, for a text the library would cut at U+0000.
  bool accepts(const QString& text) {
    if (!text.contains(QChar(0))) return true;
    refusedText = failed = true;
    return false;
  }
  lxw_format* format(int i) const {
    return i > 0 && i < static_cast<int>(formats.size()) ? formats[i] : nullptr;
  }
  // After each write of a cell, whatever it wrote last.
  void keepExact(int row, int col, std::optional<double> v) {
    const std::optional<QByteArray> digits = v ? exactDigits(*v) : std::nullopt;
    if (digits) exact[sheets].insert(cellRef(row, col), *digits);
    else if (auto it = exact.find(sheets); it != exact.end()) it->second.remove(cellRef(row, col));
  }
};

XlsxWriter::XlsxWriter(const QString& path, bool constantMemory) : d_(std::make_unique<Impl>()) {
  const Api& a = api();
  if (!a.loaded) return;
  lxw_workbook_options opt{};
  opt.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
  d_->wb = a.workbookNew(QFile::encodeName(path).constData(), &opt);
  d_->path = path;
}

XlsxWriter::~XlsxWriter() {
  if (d_->wb) {
    // Never left half-open: an unclosed workbook would leak its temporary files.
    api().close(d_->wb);
  }
}

bool XlsxWriter::ok() const { return d_->wb && !d_->failed; }

bool XlsxWriter::refusedText() const { return d_->refusedText; }

int XlsxWriter::addSheet(const QString& name) {
  if (!d_->wb) return -1;
  const QByteArray n = name.toUtf8();
  d_->sheet = api().addWorksheet(d_->wb, name.isEmpty() ? nullptr : n.constData());
  if (!d_->sheet) {
    d_->failed = true;
    return -1;
  }
  return d_->sheets++;
}

int XlsxWriter::addNumberFormat(const QString& code) {
  if (!d_->wb) return 0;
  lxw_format* f = api().addFormat(d_->wb);
  api().setNumFormat(f, code.toUtf8().constData());
  d_->formats.push_back(f);
  return static_cast<int>(d_->formats.size()) - 1;
}

#define SHEET_OR_RETURN \
  if (!d_->sheet) return

void XlsxWriter::writeString(int row, int col, const QString& text) {
  SHEET_OR_RETURN;
  if (!d_->accepts(text)) return;
  if (api().writeString(d_->sheet, row, col, text.toUtf8().constData(), nullptr) != LXW_NO_ERROR)
    d_->failed = true;
  d_->keepExact(row, col, std::nullopt);
}
void XlsxWriter::writeNumber(int row, int col, double value, int format) {
  SHEET_OR_RETURN;
  if (api().writeNumber(d_->sheet, row, col, value, d_->format(format)) != LXW_NO_ERROR)
    d_->failed = true;
  d_->keepExact(row, col, value);
}
void XlsxWriter::writeBoolean(int row, int col, bool value) {
  SHEET_OR_RETURN;
  if (api().writeBoolean(d_->sheet, row, col, value ? 1 : 0, nullptr) != LXW_NO_ERROR)
    d_->failed = true;
  d_->keepExact(row, col, std::nullopt);
}
void XlsxWriter::writeDateTime(int row, int col, const QDateTime& t, int format) {
  SHEET_OR_RETURN;
  lxw_datetime dt{t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                  t.time().minute(), t.time().second() + t.time().msec() / 1000.0};
  if (api().writeDatetime(d_->sheet, row, col, &dt, d_->format(format)) != LXW_NO_ERROR)
    d_->failed = true;
  d_->keepExact(row, col, std::nullopt);
}
void XlsxWriter::writeFormula(int row, int col, const QString& formula, double cachedValue) {
  SHEET_OR_RETURN;
  if (!d_->accepts(formula)) return;
  if (api().writeFormulaNum(d_->sheet, row, col, formula.toUtf8().constData(), nullptr,
                            cachedValue) != LXW_NO_ERROR)
    d_->failed = true;
  d_->keepExact(row, col, cachedValue);
}
void XlsxWriter::writeBlank(int row, int col, int format) {
  SHEET_OR_RETURN;
  api().writeBlank(d_->sheet, row, col, d_->format(format));
  d_->keepExact(row, col, std::nullopt);
}
void XlsxWriter::setColumnWidth(int firstCol, int lastCol, double width) {
  SHEET_OR_RETURN;
  api().setColumn(d_->sheet, firstCol, lastCol, width, nullptr);
}
void XlsxWriter::activate() {
  SHEET_OR_RETURN;
  api().activate(d_->sheet);
}

bool XlsxWriter::close() {
  if (!d_->wb) return false;
  const lxw_error rc = api().close(d_->wb);
  d_->wb = nullptr;
  if (rc != LXW_NO_ERROR || d_->failed) return false;
  const bool inexact = std::any_of(d_->exact.begin(), d_->exact.end(),
                                   [](const auto& sheet) { return !sheet.second.empty(); });
  return !inexact || rewriteDigits(d_->path, d_->exact);
}

}  // namespace platform
