#include "platform/xlsx_writer.h"

#include <dlfcn.h>
#include <locale.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QFile>
#include <atomic>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/save_target.h"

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
  // Frees a workbook without writing it; what workbook_close ends with. Declared with the
  // library's workbook but no part of its documented calls: null where a version lacks it.
  decltype(&lxw_workbook_free) freeWorkbook = nullptr;
  // The environment the library's C library reads and its uselocale, where that C library
  // is not the program's own (a library namespace of its own, openOwnSymbolsFirst); else null.
  char*** environment = nullptr;
  decltype(&uselocale) useLocale = nullptr;
  bool loaded = false;
};

// Opens the library `name` with its own symbols bound first. The address sanitizer refuses
// RTLD_DEEPBIND; a namespace of its own keeps the library's zip functions apart just the
// same. There the library has a C library of its own, whose environment is the array the
// program's had when it was loaded: a variable set or removed since moves the program's
// array and frees the old one, which the library would still read (its temporary files ask
// for TMPDIR). So `x` is given that environment, and each call into the library the
// program's array of the moment (LibraryCall). That C library's thread state is made only
// for the threads there were when it was loaded: a later thread has no locale there until
// it is given one, the C library's own (its global locale, which nothing in that namespace
// changes from "C"), for which `x` is given its uselocale.
void* openOwnSymbolsFirst(const char* name, Api& x) {
#if defined(__SANITIZE_ADDRESS__)
  void* h = dlmopen(LM_ID_NEWLM, name, RTLD_NOW | RTLD_LOCAL);
  if (h) {
    x.environment = reinterpret_cast<char***>(dlsym(h, "__environ"));
    x.useLocale = reinterpret_cast<decltype(&uselocale)>(dlsym(h, "uselocale"));
  }
  return h;
#else
  (void)x;
  return dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
#endif
}

// The library as loaded once it was found. A load that could not open it (not installed,
// or no descriptor to spare at that moment) is tried again by the next save, so that one
// save short of descriptors does not fail every later one; a library that opened without
// the calls it needs stays refused.
const Api& api() {
  static std::atomic<const Api*> ready{nullptr};
  static std::mutex loading;
  static Api x;
  static const Api none;
  if (const Api* a = ready.load(std::memory_order_acquire)) return *a;
  const std::lock_guard<std::mutex> lock(loading);
  if (const Api* a = ready.load(std::memory_order_relaxed)) return *a;
  void* h = nullptr;
  for (const char* name : {"libxlsxwriter.so.4", "libxlsxwriter.so.5", "libxlsxwriter.so"})
    if ((h = openOwnSymbolsFirst(name, x))) break;
  if (!h) return none;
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
  get(x.freeWorkbook, "lxw_workbook_free");
  ready.store(&x, std::memory_order_release);
  return x;
}

// The shortest digits that read back as `v`, into `buf`, and their length; 0 when the
// library's 16 significant digits ("%.16G") read back as `v` as well.
int exactDigits(double v, char (&buf)[64]) {
  if (!std::isfinite(v)) return 0;
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  const std::string_view digits(buf, r.ptr - buf);
  const std::string_view mantissa = digits.substr(0, digits.find('e'));
  const size_t first = mantissa.find_first_of("123456789");
  const size_t last = mantissa.find_last_of("123456789");
  int significant = 0;
  if (first != std::string_view::npos)
    for (size_t i = first; i <= last; ++i) significant += mantissa[i] != '.';
  // An integer written out in full shows all its digits, not the fewest that read back.
  const bool whole = digits.find_first_of(".e") == std::string_view::npos;
  if (significant > 16 && !whole) return int(digits.size());
  // With the neighbours as far above as below, the nearest 16 digits are no farther than
  // these shortest ones and read back the same. Only a power of two has its neighbour
  // below at half the distance: there the 16 digits may miss it.
  int exponent = 0;
  const bool powerOfTwo =
      std::frexp(v, &exponent) == (v < 0 ? -0.5 : 0.5) && exponent > DBL_MIN_EXP;
  if (significant <= 16 && !powerOfTwo) return 0;
  char sixteen[64];
  const auto s = std::to_chars(sixteen, sixteen + sizeof sixteen, v, std::chars_format::general, 16);
  double back = 0;
  if (std::from_chars(sixteen, s.ptr, back).ec == std::errc() && back == v) return 0;
  return int(digits.size());
}

// Row and column (from 0) of a cell reference such as "AB12"; false for anything else.
bool parseCellRef(std::string_view ref, int* row, int* col) {
  size_t i = 0;
  int c = 0, r = 0;
  for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && c <= 16384; ++i)
    c = c * 26 + (ref[i] - 'A' + 1);
  if (i == 0 || i == ref.size()) return false;
  for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r <= 1048576; ++i)
    r = r * 10 + (ref[i] - '0');
  if (i != ref.size() || c > 16384 || r < 1 || r > 1048576) return false;
  *row = r - 1;
  *col = c - 1;
  return true;
}

// A part of the finished package to be rewritten: for a sheet, where its numbers are and
// how many cells take other digits; and whether texts in it hold marks (libraryText).
struct PartRewrite {
  XlsxWriter::Numbers numberAt;
  qint64 cells = 0;
  bool marks = false;
};

// Sheet XML of whole rows, appended to `out` with the exact digits of each number cell
// whose value `numberAt` gives and the library's 16 digits would change; returns how
// many cells took them.
qint64 putDigits(std::string_view xml, const XlsxWriter::Numbers& numberAt, std::string& out) {
  qint64 put = 0;
  size_t from = 0, copied = 0;
  for (size_t at = xml.find("<c r=\"", from); at != xml.npos; at = xml.find("<c r=\"", from)) {
    const size_t refAt = at + 6, refEnd = xml.find('"', refAt);
    const size_t tagEnd = refEnd == xml.npos ? xml.npos : xml.find('>', refEnd);
    if (tagEnd == xml.npos) break;
    from = tagEnd + 1;
    if (xml[tagEnd - 1] == '/') continue;  // a blank cell
    // Text, booleans and errors say their type; a number says none (or "n").
    const std::string_view attributes = xml.substr(refEnd, tagEnd - refEnd);
    const size_t type = attributes.find(" t=\"");
    if (type != attributes.npos && attributes.substr(type, 6) != " t=\"n\"") continue;
    const size_t close = xml.find("</c>", from);
    if (close == xml.npos) break;
    const std::string_view cell = xml.substr(from, close - from);
    const size_t v = cell.find("<v>"), vEnd = cell.find("</v>");
    int row = 0, col = 0;
    if (v == cell.npos || vEnd == cell.npos || vEnd < v ||
        !parseCellRef(xml.substr(refAt, refEnd - refAt), &row, &col))
      continue;
    const std::optional<double> value = numberAt(row, col);
    char digits[64];
    const int n = value ? exactDigits(*value, digits) : 0;
    if (n == 0) continue;
    out.append(xml.substr(copied, from + v + 3 - copied)).append(digits, size_t(n));
    copied = from + vEnd;
    from = close + 4;
    ++put;
  }
  out.append(xml.substr(copied));
  return put;
}

// XML appended to `out` with each mark (libraryText) as the escape it stands for.
void expandMarks(std::string_view xml, std::string& out) {
  size_t copied = 0;
  for (size_t i = 0; i + 2 < xml.size(); ++i) {
    const unsigned char a = xml[i], b = xml[i + 1], c = xml[i + 2];
    int unit = -1;
    if (a == 0xE0 && b == 0x81 && c == 0x9F) unit = '_';
    else if (a == 0xED && b >= 0xA0) unit = 0xD000 | (b & 0x3F) << 6 | (c & 0x3F);
    else if (a == 0xEF && b == 0xBF && c >= 0xBE) unit = 0xFFC0 | (c & 0x3F);
    if (unit < 0) continue;
    char escape[16];
    std::snprintf(escape, sizeof escape, "_x%04X_", unsigned(unit));
    out.append(xml.substr(copied, i - copied)).append(escape, 7);
    copied = i + 3;
    i += 2;
  }
  out.append(xml.substr(copied));
}

// Copies the open part `src` to `dst`, rewritten as `rewrite` says when it is given; a
// sheet must have digits put into all the cells it names. Cells are changed in whole rows,
// so that none is cut between two pieces: what is held at once is a piece and a row.
bool copyPart(QuaZipFile& src, QuaZipFile& dst, const PartRewrite* rewrite) {
  qint64 put = 0;
  constexpr qint64 kPiece = 1 << 20;
  std::string pending, digits, expanded;
  for (;;) {
    const size_t held = pending.size();
    pending.resize(held + size_t(kPiece));
    const qint64 got = src.read(pending.data() + held, kPiece);
    if (got < 0) return false;
    pending.resize(held + size_t(got));
    // The rest at the end; else up to the last row, or for marks alone the last tag, which
    // ends no mark inside a text.
    size_t taken = pending.size();
    if (rewrite && got > 0) {
      const size_t end = rewrite->cells > 0 ? pending.rfind("</row>") : pending.rfind('>');
      if (end == pending.npos) continue;
      taken = end + (rewrite->cells > 0 ? 6 : 1);
    }
    std::string_view done = std::string_view(pending).substr(0, taken);
    if (rewrite && rewrite->cells > 0) {
      digits.clear();
      put += putDigits(done, rewrite->numberAt, digits);
      done = digits;
    }
    if (rewrite && rewrite->marks) {
      expanded.clear();
      expandMarks(done, expanded);
      done = expanded;
    }
    if (dst.write(done.data(), qint64(done.size())) != qint64(done.size())) return false;
    pending.erase(0, taken);
    if (got == 0) break;
  }
  return src.getZipError() == UNZ_OK && put == (rewrite ? rewrite->cells : 0);
}

// Saves to `target` the finished package at `package`, each part named in `parts`
// rewritten as it says there. Every other part is copied as it is.
bool rewriteParts(const QString& package, const QString& target,
                  const std::map<QString, PartRewrite>& parts, QByteArray* kept) {
  QuaZip in(package);
  if (!in.open(QuaZip::mdUnzip)) return false;
  SaveFile file(target);
  if (!file.isOpen()) return false;
  {
    QuaZip out(&file.device());
    out.setAutoClose(false);  // the save file commits
    if (!out.open(QuaZip::mdCreate)) return false;
    for (bool more = in.goToFirstFile(); more; more = in.goToNextFile()) {
      QuaZipFileInfo64 info;
      if (!in.getCurrentFileInfo(&info)) return false;
      const auto it = parts.find(info.name);
      const PartRewrite* rewrite = it == parts.end() ? nullptr : &it->second;
      QuaZipFile src(&in), dst(&out);
      // A rewritten part is packed at the fastest level: at the usual one, packing a sheet
      // again takes about as long as the library's whole save. The sheet comes out about a
      // sixth larger.
      const int level = rewrite ? Z_BEST_SPEED : Z_DEFAULT_COMPRESSION;
      if (!src.open(QIODevice::ReadOnly) ||
          !dst.open(QIODevice::WriteOnly, QuaZipNewInfo(info), nullptr, 0, Z_DEFLATED, level))
        return false;
      if (!copyPart(src, dst, rewrite)) return false;
      src.close();
      dst.close();
      if (src.getZipError() != UNZ_OK || dst.getZipError() != ZIP_OK) return false;
    }
    out.close();
    if (out.getZipError() != ZIP_OK) return false;
  }
  const bool saved = file.commit();
  *kept = file.keptPath();
  return saved;
}

// The library prints numbers (values, date serials, column widths) with the C library,
// which follows the locale's numbers: under one with a decimal comma the sheet would hold
// "0,5", which no reader takes for a number. The C library's numbers with the rest of the
// locale the writer was made under, made once per writer; a thread takes it only for the
// length of a call into the library (LibraryCall), so a writer may be made, used and
// destroyed on different threads, and no other code of the thread sees it.
class CNumbers {
 public:
  CNumbers() {
    const locale_t base = ::duplocale(::uselocale(locale_t(nullptr)));
    if (!base) return;
    own_ = ::newlocale(LC_NUMERIC_MASK, "C", base);
    if (!own_) ::freelocale(base);
  }
  ~CNumbers() {
    if (own_) ::freelocale(own_);
  }
  CNumbers(const CNumbers&) = delete;
  CNumbers& operator=(const CNumbers&) = delete;
  locale_t get() const { return own_; }

 private:
  locale_t own_ = locale_t(nullptr);
};

// One call into the library: the calling thread prints numbers as the C locale does until
// it returns, and then has its own locale back, whatever the library did meanwhile; the
// library sees the program's environment as it is now.
class LibraryCall {
 public:
  explicit LibraryCall(const CNumbers& numbers) {
    if (numbers.get()) before_ = ::uselocale(numbers.get());
    const Api& a = api();
    if (a.environment) *a.environment = environ;
    if (a.useLocale) a.useLocale(LC_GLOBAL_LOCALE);
  }
  ~LibraryCall() {
    if (before_) ::uselocale(before_);
  }
  LibraryCall(const LibraryCall&) = delete;
  LibraryCall& operator=(const LibraryCall&) = delete;

 private:
  locale_t before_ = locale_t(nullptr);
};

}  // namespace

struct XlsxWriter::Impl {
  CNumbers numbers;  // what each call into the library prints numbers with
  // The workbook is written beside the file it replaces and put in its place once whole.
  std::unique_ptr<FileBeside> beside;
  QByteArray kept;  // where a failed close() kept the workbook
  QString target;  // the file the workbook is saved to
  QString path;    // where the library writes it
  lxw_workbook* wb = nullptr;
  lxw_worksheet* sheet = nullptr;
  int sheets = 0;
  std::vector<lxw_format*> formats{nullptr};
  // What each sheet needs rewritten once the library is done, by sheet number from 1:
  // where its numbers are found again (setNumbers) and how many of them need more digits
  // than the library writes, and whether it holds texts with marks.
  std::map<int, PartRewrite> sheetRewrites;
  bool inlineTexts = false;  // texts are written in their cells, not in the shared table
  bool sharedMarks = false;  // the shared table holds texts with marks
  bool failed = false;
  bool refusedText = false;
  // Gives the workbook up, failed, after a library call that failed and left it unfit for
  // workbook_close (see addSheet): the library is not called with it again but to free it
  // with lxw_workbook_free, which walks only the sheets the workbook holds whole. That call
  // leaves the temporary file of each earlier sheet in constant-memory mode open
  // (workbook_close closes them as it writes the sheets), and a library without it keeps
  // the whole workbook: small leaks, on a path only a process out of descriptors or memory
  // takes.
  void giveUp() {
    if (wb && api().freeWorkbook) {
      const LibraryCall call(numbers);
      api().freeWorkbook(wb);
    }
    wb = nullptr;
    sheet = nullptr;
    failed = true;
  }
  // False, and the workbook failed, for a text the library would cut at U+0000.
  bool accepts(const QString& text) {
    if (!text.contains(QChar(0))) return true;
    refusedText = failed = true;
    return false;
  }
  lxw_format* format(int i) const {
    return i > 0 && i < static_cast<int>(formats.size()) ? formats[i] : nullptr;
  }
  // Before each write of a number; the number the library is to write for `v`. One its
  // 16 digits would change is written as 0 (little for the library to print and pack) and
  // gets all its digits when the package is rewritten, found where the caller said; a
  // sheet whose numbers the writer was not told fails the workbook instead, as no number
  // may lose digits unseen.
  double keepExact(double v) {
    char buf[64];
    if (exactDigits(v, buf) == 0) return v;
    const auto it = sheetRewrites.find(sheets);
    if (it == sheetRewrites.end() || !it->second.numberAt) {
      failed = true;
      return v;
    }
    ++it->second.cells;
    return 0;
  }
  // After a text with marks was written to the current sheet.
  void marked() {
    if (inlineTexts)
      sheetRewrites[sheets].marks = true;
    else
      sharedMarks = true;
  }
  // Each part that needs rewriting, by its name in the package.
  std::map<QString, PartRewrite> rewrites() const {
    std::map<QString, PartRewrite> out;
    for (const auto& [number, r] : sheetRewrites)
      if (r.cells > 0 || r.marks) out[QStringLiteral("xl/worksheets/sheet%1.xml").arg(number)] = r;
    if (sharedMarks) out[QStringLiteral("xl/sharedStrings.xml")].marks = true;
    return out;
  }
};

XlsxWriter::XlsxWriter(const QString& path, bool constantMemory) : d_(std::make_unique<Impl>()) {
  const Api& a = api();
  if (!a.loaded) return;
  d_->beside = std::make_unique<FileBeside>(path);
  if (d_->beside->path().isEmpty()) return;
  lxw_workbook_options opt{};
  opt.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
  d_->target = path;
  d_->inlineTexts = constantMemory;
  d_->path = d_->beside->path();
  const LibraryCall call(d_->numbers);
  d_->wb = a.workbookNew(QFile::encodeName(d_->path).constData(), &opt);
}

XlsxWriter::~XlsxWriter() {
  // Never left half-open: an unclosed workbook would leak its temporary files.
  if (d_->wb && (d_->sheets > 0 || addSheet() >= 0)) {
    const LibraryCall call(d_->numbers);
    api().close(d_->wb);
  }
  // The file beside the target goes with d_, the old file untouched.
}

bool XlsxWriter::ok() const { return d_->wb && !d_->failed; }

bool XlsxWriter::refusedText() const { return d_->refusedText; }

const QByteArray& XlsxWriter::keptPath() const { return d_->kept; }

// Every call into the library goes through a LibraryCall.
#define SHEET_OR_RETURN      \
  if (!d_->sheet) return;    \
  const LibraryCall call(d_->numbers)

int XlsxWriter::addSheet(const QString& name) {
  if (!d_->wb) return -1;
  const QByteArray n = name.toUtf8();
  {
    const LibraryCall call(d_->numbers);
    d_->sheet = api().addWorksheet(d_->wb, name.isEmpty() ? nullptr : n.constData());
  }
  if (!d_->sheet) {
    // In constant-memory mode a sheet takes a temporary file, which a process out of
    // descriptors does not get. The workbook is then no longer fit to close: one without
    // a sheet has workbook_close add one, which fails alike and leaves it reading the
    // first sheet of none; a sheet that failed after the library listed it would be
    // walked after it was freed.
    d_->giveUp();
    return -1;
  }
  return d_->sheets++;
}

void XlsxWriter::setNumbers(Numbers numbers) {
  if (!d_->sheet) return;
  d_->sheetRewrites[d_->sheets].numberAt = std::move(numbers);
}

int XlsxWriter::addNumberFormat(const QString& code) {
  if (!d_->wb) return 0;
  const LibraryCall call(d_->numbers);
  lxw_format* f = api().addFormat(d_->wb);
  if (!f) {  // out of memory; the workbook has nothing of it and may still close
    d_->failed = true;
    return 0;
  }
  api().setNumFormat(f, code.toUtf8().constData());
  d_->formats.push_back(f);
  return static_cast<int>(d_->formats.size()) - 1;
}

namespace {

bool isHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// The most characters a cell holds, a pair of surrogates counting as one: the library
// refuses a longer text, counting the characters of its UTF-8.
constexpr qsizetype kCellChars = 32767;

// Whether XML 1.0 has no place for the unit at `i` of `text`: U+FFFE, U+FFFF, or half of
// a surrogate pair without the other half (which UTF-8 cannot hold either).
bool outsideXml(const QString& text, qsizetype i) {
  const QChar c = text[i];
  if (c.unicode() >= 0xFFFE) return true;
  if (c.isHighSurrogate()) return i + 1 == text.size() || !text[i + 1].isLowSurrogate();
  if (c.isLowSurrogate()) return i == 0 || !text[i - 1].isHighSurrogate();
  return false;
}

// The UTF-16 unit the file writes as an escape "_xHHHH_" for the unit at `i` of `text`, or
// -1 where it writes the character itself. Readers take "_xHHHH_" for the unit HHHH, so a
// text's own "_xHHHH_" is written with its "_" escaped, "_x005F_", as spreadsheet programs
// do. The units XML has no place for are written as escapes here, and the library writes
// each control character but tab and line feed as one: a "_xHHHH" just before either would
// run into it, so its "_" is escaped as well (before a tab or line feed that changes nothing
// read back).
int escapedUnit(const QString& text, qsizetype i) {
  if (outsideXml(text, i)) return text[i].unicode();
  if (text[i] != u'_' || i + 6 >= text.size() || text[i + 1] != u'x' || !isHexDigit(text[i + 2]) ||
      !isHexDigit(text[i + 3]) || !isHexDigit(text[i + 4]) || !isHexDigit(text[i + 5]))
    return -1;
  const QChar next = text[i + 6];
  return next == u'_' || next.unicode() < 0x20 || outsideXml(text, i + 6) ? '_' : -1;
}

// A cell's text as UTF-8 for the library, each unit escapedUnit names written as its escape.
// The limit of a cell is the text's, not its escapes': where the escapes would take the text
// past the library's limit, each is written as a mark of one character instead, with
// `*marked` set, and the package is rewritten with the escapes once the library is done
// (expandMarks). The marks are bytes no other text given to the library holds: the "_" of a
// text's own escape as 0xE0 0x81 0x9F (an overlong "_", which UTF-8 never writes), U+FFFE
// and U+FFFF as themselves, a lone half as the three bytes that would encode it (UTF-8 has
// no halves).
QByteArray libraryText(const QString& text, bool* marked) {
  qsizetype escapes = 0, pairs = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (escapedUnit(text, i) >= 0)
      ++escapes;
    else if (text[i].isLowSurrogate())
      ++pairs;
  }
  *marked = false;
  if (escapes == 0) return text.toUtf8();
  *marked = text.size() - pairs + 6 * escapes > kCellChars;
  QByteArray out;
  out.reserve(text.size() + (*marked ? 2 : 6) * escapes);
  qsizetype from = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const int unit = escapedUnit(text, i);
    if (unit < 0) continue;
    out += QStringView(text).sliced(from, i - from).toUtf8();
    from = i + 1;
    if (!*marked) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "_x%04X_", unsigned(unit));
      out.append(escape, 7);
    } else if (unit == '_') {
      out += "\xE0\x81\x9F";
    } else {
      out += char(0xE0 | unit >> 12);
      out += char(0x80 | (unit >> 6 & 0x3F));
      out += char(0x80 | (unit & 0x3F));
    }
  }
  return out + QStringView(text).sliced(from).toUtf8();
}

}  // namespace

void XlsxWriter::writeString(int row, int col, const QString& text) {
  SHEET_OR_RETURN;
  if (!d_->accepts(text)) return;
  bool marked = false;
  const QByteArray utf8 = libraryText(text, &marked);
  if (api().writeString(d_->sheet, row, col, utf8.constData(), nullptr) != LXW_NO_ERROR)
    d_->failed = true;
  else if (marked)
    d_->marked();
}
void XlsxWriter::writeNumber(int row, int col, double value, int format) {
  SHEET_OR_RETURN;
  const double put = d_->keepExact(value);
  if (api().writeNumber(d_->sheet, row, col, put, d_->format(format)) != LXW_NO_ERROR)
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
  const double put = d_->keepExact(cachedValue);
  if (api().writeFormulaNum(d_->sheet, row, col, formula.toUtf8().constData(), nullptr, put) !=
      LXW_NO_ERROR)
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
  // A workbook without a sheet gets its one here, where a failure gives it up, rather than
  // in workbook_close (see addSheet).
  if (!d_->wb || (d_->sheets == 0 && addSheet() < 0)) return false;
  lxw_error rc = LXW_NO_ERROR;
  {
    const LibraryCall call(d_->numbers);
    rc = api().close(d_->wb);
  }
  d_->wb = nullptr;
  if (rc != LXW_NO_ERROR || d_->failed) return false;
  const std::map<QString, PartRewrite> parts = d_->rewrites();
  // A package that needs parts rewritten is saved anew from the library's; that one then
  // goes.
  if (parts.empty()) {
    const bool saved = d_->beside->replace();
    d_->kept = d_->beside->keptPath();
    return saved;
  }
  return rewriteParts(d_->path, d_->target, parts, &d_->kept);
}

}  // namespace platform
