#include "platform/workbook.h"

#include <freexl.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>

#include "platform/datawindow.h"
#include "platform/text.h"

namespace platform {

QString valueText(const WorkbookValue& v) {
  switch (v.kind) {
    case WorkbookValue::Text: return v.text;
    case WorkbookValue::Number: return numberText(v.number);
    case WorkbookValue::Boolean: return v.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case WorkbookValue::Date:
      return v.date.toString(v.hasTime ? QStringLiteral("yyyy-MM-dd hh:mm:ss")
                                       : QStringLiteral("yyyy-MM-dd"));
  }
  return QString();
}

// --- Worksheet ---

void Worksheet::set(int row, int column, WorkbookValue v) {
  if (row < 1 || column < 1) return;
  if (static_cast<int>(rows_.size()) < row) rows_.resize(row);
  auto& r = rows_[row - 1];
  if (static_cast<int>(r.size()) < column) r.resize(column);
  r[column - 1] = std::move(v);
  columns_ = std::max(columns_, column);
}

std::optional<WorkbookValue> Worksheet::value(int row, int column) const {
  if (row < 1 || column < 1 || row > rowCount()) return std::nullopt;
  const auto& r = rows_[row - 1];
  if (column > static_cast<int>(r.size())) return std::nullopt;
  return r[column - 1];
}

std::optional<QString> Worksheet::text(int row, int column) const {
  const auto v = value(row, column);
  if (!v) return std::nullopt;
  return valueText(*v);
}

std::vector<std::vector<std::optional<QString>>> Worksheet::rowsAsText(int firstColumn,
                                                                     int lastColumn) const {
  if (lastColumn <= 0) lastColumn = columns_;
  std::vector<std::vector<std::optional<QString>>> out;
  out.reserve(rows_.size());
  for (const auto& r : rows_) {
    std::vector<std::optional<QString>> row;
    for (int c = firstColumn; c <= lastColumn; ++c) {
      if (c <= static_cast<int>(r.size()) && r[c - 1])
        row.push_back(valueText(*r[c - 1]));
      else
        row.push_back(std::nullopt);
    }
    out.push_back(std::move(row));
  }
  return out;
}

// --- loading ---

namespace {

// "B12" -> row 12, column 2.
bool parseCellRef(QStringView ref, int* row, int* column) {
  int c = 0, i = 0;
  while (i < ref.size() && ref[i].isLetter()) {
    c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    ++i;
  }
  if (c == 0 || i == ref.size()) return false;
  bool ok = false;
  const int r = ref.mid(i).toInt(&ok);
  if (!ok || r < 1) return false;
  *row = r;
  *column = c;
  return true;
}

// Built-in number formats that show dates or times.
bool builtinDateFormat(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

// A custom format shows a date when, outside quoted text, escapes and [colour] parts, it
// uses a day, month, year, hour or second code.
bool customDateFormat(const QString& code) {
  bool quoted = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar ch = code[i];
    if (quoted) {
      if (ch == QLatin1Char('"')) quoted = false;
      continue;
    }
    if (ch == QLatin1Char('"')) {
      quoted = true;
    } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
      ++i;
    } else if (ch == QLatin1Char('[')) {
      const qsizetype end = code.indexOf(QLatin1Char(']'), i);
      if (end < 0) return false;
      const QString inner = code.mid(i + 1, end - i - 1).toLower();
      // Elapsed time ([h], [mm], [ss]) is a time; colours and conditions are not.
      if (!inner.isEmpty() && (inner[0] == QLatin1Char('h') || inner[0] == QLatin1Char('m') ||
                               inner[0] == QLatin1Char('s')) &&
          inner.count(inner[0]) == inner.size())
        return true;
      i = end;
    } else {
      const QChar l = ch.toLower();
      if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') ||
          l == QLatin1Char('h') || l == QLatin1Char('s'))
        return true;
    }
  }
  return false;
}

WorkbookValue dateFromSerial(double serial, bool date1904) {
  WorkbookValue v;
  v.kind = WorkbookValue::Date;
  // Serial 60 is the 29th of February 1900, a day that never was; days after it are one
  // too many in the 1900 system, which the base of 30 December 1899 takes care of.
  const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
  const qint64 ms = std::llround(serial * 86400000.0);
  qint64 days = ms / 86400000;
  qint64 rest = ms % 86400000;
  if (rest < 0) {
    rest += 86400000;
    --days;
  }
  const qint64 secs = (rest + 500) / 1000;
  v.date = QDateTime(base.addDays(days), QTime(0, 0).addSecs(static_cast<int>(secs)));
  if (secs >= 86400) v.date = QDateTime(base.addDays(days + 1), QTime(0, 0));
  v.hasTime = v.date.time() != QTime(0, 0);
  return v;
}

bool readZipEntry(QuaZip& zip, const QString& name, QByteArray* out) {
  if (!zip.setCurrentFile(name, QuaZip::csInsensitive)) return false;
  QuaZipFile f(&zip);
  if (!f.open(QIODevice::ReadOnly)) return false;
  *out = f.readAll();
  f.close();
  return f.getZipError() == UNZ_OK;
}

// All text of <t> elements below the current element, which ends the reading at its end
// tag; phonetic runs are left out.
QString collectText(QXmlStreamReader& x) {
  QString out;
  int depth = 1, skip = 0;
  while (depth > 0 && !x.atEnd()) {
    x.readNext();
    if (x.isStartElement()) {
      ++depth;
      if (x.name() == QLatin1String("rPh")) ++skip;
      if (x.name() == QLatin1String("t") && skip == 0) {
        out += x.readElementText();
        --depth;
      }
    } else if (x.isEndElement()) {
      --depth;
      if (x.name() == QLatin1String("rPh")) --skip;
    }
  }
  return out;
}

}  // namespace

struct WorkbookLoader {
  static bool loadXlsx(Workbook& wb, const QString& path);
  static bool loadXls(Workbook& wb, const QString& path);
  static bool loadText(Workbook& wb, const QString& path, QChar separator);
};

bool WorkbookLoader::loadXlsx(Workbook& wb, const QString& path) {
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdUnzip)) return false;
  QByteArray bytes;

  // Sheets, their parts and the active tab.
  if (!readZipEntry(zip, QStringLiteral("xl/workbook.xml"), &bytes)) return false;
  struct SheetRef { QString name, rid; };
  std::vector<SheetRef> refs;
  int activeTab = 0;
  bool date1904 = false;
  {
    QXmlStreamReader x(bytes);
    while (!x.atEnd()) {
      x.readNext();
      if (!x.isStartElement()) continue;
      const auto n = x.name();
      if (n == QLatin1String("sheet")) {
        QString rid;
        for (const auto& a : x.attributes())
          if (a.name() == QLatin1String("id")) rid = a.value().toString();
        refs.push_back({x.attributes().value(QLatin1String("name")).toString(), rid});
      } else if (n == QLatin1String("workbookView")) {
        activeTab = x.attributes().value(QLatin1String("activeTab")).toInt();
      } else if (n == QLatin1String("workbookPr")) {
        const auto v = x.attributes().value(QLatin1String("date1904"));
        date1904 = v == QLatin1String("1") || v == QLatin1String("true");
      }
    }
    if (x.hasError() || refs.empty()) return false;
  }
  QHash<QString, QString> targets;
  if (readZipEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), &bytes)) {
    QXmlStreamReader x(bytes);
    while (!x.atEnd()) {
      x.readNext();
      if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
        QString t = x.attributes().value(QLatin1String("Target")).toString();
        if (t.startsWith(QLatin1Char('/'))) t = t.mid(1);
        else t = QStringLiteral("xl/") + t;
        targets.insert(x.attributes().value(QLatin1String("Id")).toString(), t);
      }
    }
    if (x.hasError()) return false;
  }

  // Shared strings.
  std::vector<QString> shared;
  if (readZipEntry(zip, QStringLiteral("xl/sharedStrings.xml"), &bytes)) {
    QXmlStreamReader x(bytes);
    while (!x.atEnd()) {
      x.readNext();
      if (x.isStartElement() && x.name() == QLatin1String("si")) shared.push_back(collectText(x));
    }
    if (x.hasError()) return false;
  }

  // Which cell styles show dates.
  std::vector<bool> xfIsDate;
  if (readZipEntry(zip, QStringLiteral("xl/styles.xml"), &bytes)) {
    QHash<int, QString> custom;
    QXmlStreamReader x(bytes);
    bool inCellXfs = false;
    while (!x.atEnd()) {
      x.readNext();
      if (x.isStartElement()) {
        if (x.name() == QLatin1String("numFmt")) {
          custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                        x.attributes().value(QLatin1String("formatCode")).toString());
        } else if (x.name() == QLatin1String("cellXfs")) {
          inCellXfs = true;
        } else if (inCellXfs && x.name() == QLatin1String("xf")) {
          const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
          xfIsDate.push_back(custom.contains(id) ? customDateFormat(custom.value(id))
                                                 : builtinDateFormat(id));
        }
      } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
        inCellXfs = false;
      }
    }
    if (x.hasError()) return false;
  }

  for (size_t s = 0; s < refs.size(); ++s) {
    QString part = targets.value(refs[s].rid);
    if (part.isEmpty()) part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1);
    if (!readZipEntry(zip, part, &bytes)) return false;
    auto sheet = std::make_unique<Worksheet>();
    sheet->name_ = refs[s].name;
    QXmlStreamReader x(bytes);
    int nextRow = 1;
    int row = 0, nextCol = 1;
    while (!x.atEnd()) {
      x.readNext();
      if (!x.isStartElement()) continue;
      if (x.name() == QLatin1String("row")) {
        bool ok = false;
        const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
        row = ok ? r : nextRow;
        nextRow = row + 1;
        nextCol = 1;
        continue;
      }
      if (x.name() != QLatin1String("c")) continue;
      const auto attrs = x.attributes();
      int r = row, c = nextCol;
      const auto ref = attrs.value(QLatin1String("r"));
      if (!ref.isEmpty() && !parseCellRef(ref, &r, &c)) return false;
      nextCol = c + 1;
      const QString type = attrs.value(QLatin1String("t")).toString();
      const int style = attrs.value(QLatin1String("s")).toInt();
      QString v;
      bool hasV = false;
      QString inlineText;
      bool hasInline = false;
      int depth = 1;
      while (depth > 0 && !x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
          if (x.name() == QLatin1String("v")) {
            v = x.readElementText();
            hasV = true;
          } else if (x.name() == QLatin1String("is")) {
            inlineText = collectText(x);
            hasInline = true;
          } else {
            ++depth;
          }
        } else if (x.isEndElement()) {
          --depth;
        }
      }
      WorkbookValue val;
      if (type == QLatin1String("inlineStr")) {
        if (!hasInline) continue;
        val.text = inlineText;
      } else if (!hasV) {
        continue;  // a cell without a value (formatting only)
      } else if (type == QLatin1String("s")) {
        bool ok = false;
        const int i = v.toInt(&ok);
        if (!ok || i < 0 || i >= static_cast<int>(shared.size())) return false;
        val.text = shared[i];
      } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
        val.text = v;
      } else if (type == QLatin1String("b")) {
        val.kind = WorkbookValue::Boolean;
        val.boolean = v.trimmed() == QLatin1String("1");
      } else {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) return false;
        if (style >= 0 && style < static_cast<int>(xfIsDate.size()) && xfIsDate[style]) {
          val = dateFromSerial(d, date1904);
        } else {
          val.kind = WorkbookValue::Number;
          val.number = d;
        }
      }
      if (r > 0) sheet->set(r, c, std::move(val));
    }
    if (x.hasError()) return false;
    wb.sheets_.push_back(std::move(sheet));
  }
  wb.active_ = activeTab >= 0 && activeTab < static_cast<int>(wb.sheets_.size()) ? activeTab : 0;
  return true;
}

bool WorkbookLoader::loadXls(Workbook& wb, const QString& path) {
  const void* h = nullptr;
  const QByteArray name = QFile::encodeName(path);
  if (freexl_open(name.constData(), &h) != FREEXL_OK) {
    if (h) freexl_close(h);
    return false;
  }
  struct Closer {
    const void* h;
    ~Closer() { freexl_close(h); }
  } closer{h};
  unsigned int count = 0;
  if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
    return false;
  for (unsigned short s = 0; s < count; ++s) {
    if (freexl_select_active_worksheet(h, s) != FREEXL_OK) return false;
    auto sheet = std::make_unique<Worksheet>();
    const char* sheetName = nullptr;
    if (freexl_get_worksheet_name(h, s, &sheetName) == FREEXL_OK && sheetName)
      sheet->name_ = QString::fromUtf8(sheetName);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) return false;
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue cell;
        if (freexl_get_cell_value(h, r, c, &cell) != FREEXL_OK) return false;
        WorkbookValue v;
        switch (cell.type) {
          case FREEXL_CELL_NULL: continue;
          case FREEXL_CELL_INT:
            v.kind = WorkbookValue::Number;
            v.number = cell.value.int_value;
            break;
          case FREEXL_CELL_DOUBLE:
            v.kind = WorkbookValue::Number;
            v.number = cell.value.double_value;
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
            v.text = QString::fromUtf8(cell.value.text_value);
            break;
          case FREEXL_CELL_DATE:
            v.kind = WorkbookValue::Date;
            v.date = QDateTime(QDate::fromString(QString::fromLatin1(cell.value.text_value),
                                                 QStringLiteral("yyyy-MM-dd")),
                               QTime(0, 0));
            break;
          case FREEXL_CELL_DATETIME:
            v.kind = WorkbookValue::Date;
            v.date = QDateTime::fromString(QString::fromLatin1(cell.value.text_value),
                                           QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            v.hasTime = v.date.time() != QTime(0, 0);
            break;
          case FREEXL_CELL_TIME:
            v.text = QString::fromLatin1(cell.value.text_value);
            break;
          default: continue;
        }
        sheet->set(static_cast<int>(r) + 1, c + 1, std::move(v));
      }
    }
    wb.sheets_.push_back(std::move(sheet));
  }
  wb.active_ = 0;
  return true;
}

bool WorkbookLoader::loadText(Workbook& wb, const QString& path, QChar separator) {
  QString text;
  if (!readTextFile(path, &text)) return false;
  auto sheet = std::make_unique<Worksheet>();
  sheet->name_ = QFileInfo(path).completeBaseName();
  const QStringList lines = splitLines(text);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    QStringList fields;
    if (separator == QLatin1Char(',')) {
      QString f;
      bool quoted = false, wasQuoted = false;
      for (qsizetype k = 0; k < line.size(); ++k) {
        const QChar ch = line[k];
        if (quoted) {
          if (ch == QLatin1Char('"')) {
            if (k + 1 < line.size() && line[k + 1] == QLatin1Char('"')) {
              f += ch;
              ++k;
            } else {
              quoted = false;
            }
          } else {
            f += ch;
          }
        } else if (ch == QLatin1Char(',')) {
          fields << f;
          f.clear();
          wasQuoted = false;
        } else if (ch == QLatin1Char('"') && f.isEmpty() && !wasQuoted) {
          quoted = wasQuoted = true;
        } else {
          f += ch;
        }
      }
      fields << f;
    } else {
      fields = line.split(separator);
    }
    for (qsizetype c = 0; c < fields.size(); ++c) {
      if (fields[c].isEmpty()) continue;  // an empty field has no value
      WorkbookValue v;
      v.text = fields[c];
      sheet->set(static_cast<int>(i) + 1, static_cast<int>(c) + 1, std::move(v));
    }
  }
  wb.sheets_.push_back(std::move(sheet));
  wb.active_ = 0;
  return true;
}

// --- Workbook ---

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

bool Workbook::open(const QString& path) {
  quit();
  path_ = path;
  const QString suffix = QFileInfo(path).suffix().toLower();
  QByteArray head;
  {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) head = f.read(8);
  }
  bool ok = false;
  if (!QFileInfo(path).isFile()) {
    ok = false;
  } else if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm") ||
             (suffix != QLatin1String("xls") && head.startsWith("PK\x03\x04"))) {
    ok = WorkbookLoader::loadXlsx(*this, path);
  } else if (suffix == QLatin1String("xls") ||
             head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) {
    ok = WorkbookLoader::loadXls(*this, path);
  } else if (suffix == QLatin1String("csv")) {
    ok = WorkbookLoader::loadText(*this, path, QLatin1Char(','));
  } else {
    ok = WorkbookLoader::loadText(*this, path, QLatin1Char('\t'));
  }
  if (!ok) {
    sheets_.clear();
    active_ = 0;
    error_ = QStringLiteral("文件不能打开：") + path;
    return false;
  }
  error_.clear();
  return true;
}

const Worksheet* Workbook::sheet(int index) const {
  if (index < 1 || index > sheetCount()) return nullptr;
  return sheets_[index - 1].get();
}

const Worksheet* Workbook::activeSheet() const {
  if (sheets_.empty()) return nullptr;
  return sheets_[active_].get();
}

std::optional<WorkbookValue> Workbook::value(int row, int column) const {
  const Worksheet* s = activeSheet();
  return s ? s->value(row, column) : std::nullopt;
}

std::optional<QString> Workbook::text(int row, int column) const {
  const Worksheet* s = activeSheet();
  return s ? s->text(row, column) : std::nullopt;
}

void Workbook::quit() {
  sheets_.clear();
  active_ = 0;
}

}  // namespace platform
