#include "platform/xlsx_writer.h"

#include <dlfcn.h>
#include <xlsxwriter.h>

#include <QFile>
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

}  // namespace

struct XlsxWriter::Impl {
  lxw_workbook* wb = nullptr;
  lxw_worksheet* sheet = nullptr;
  std::vector<lxw_format*> formats{nullptr};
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
};

XlsxWriter::XlsxWriter(const QString& path, bool constantMemory) : d_(std::make_unique<Impl>()) {
  const Api& a = api();
  if (!a.loaded) return;
  lxw_workbook_options opt{};
  opt.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
  d_->wb = a.workbookNew(QFile::encodeName(path).constData(), &opt);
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
  if (!d_->sheet) d_->failed = true;
  return d_->sheet ? 0 : -1;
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
}
void XlsxWriter::writeNumber(int row, int col, double value, int format) {
  SHEET_OR_RETURN;
  if (api().writeNumber(d_->sheet, row, col, value, d_->format(format)) != LXW_NO_ERROR)
    d_->failed = true;
}
void XlsxWriter::writeBoolean(int row, int col, bool value) {
  SHEET_OR_RETURN;
  if (api().writeBoolean(d_->sheet, row, col, value ? 1 : 0, nullptr) != LXW_NO_ERROR)
    d_->failed = true;
}
void XlsxWriter::writeDateTime(int row, int col, const QDateTime& t, int format) {
  SHEET_OR_RETURN;
  lxw_datetime dt{t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                  t.time().minute(), t.time().second() + t.time().msec() / 1000.0};
  if (api().writeDatetime(d_->sheet, row, col, &dt, d_->format(format)) != LXW_NO_ERROR)
    d_->failed = true;
}
void XlsxWriter::writeFormula(int row, int col, const QString& formula, double cachedValue) {
  SHEET_OR_RETURN;
  if (!d_->accepts(formula)) return;
  if (api().writeFormulaNum(d_->sheet, row, col, formula.toUtf8().constData(), nullptr,
                            cachedValue) != LXW_NO_ERROR)
    d_->failed = true;
}
void XlsxWriter::writeBlank(int row, int col, int format) {
  SHEET_OR_RETURN;
  api().writeBlank(d_->sheet, row, col, d_->format(format));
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
  return rc == LXW_NO_ERROR && !d_->failed;
}

}  // namespace platform
