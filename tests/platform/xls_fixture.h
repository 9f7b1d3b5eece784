#pragma once
// Writes a small BIFF8 workbook (.xls) byte by byte, so that the reader's .xls path can be
// tested without a spreadsheet program: one compound file with a "Workbook" stream. And
// .xlsx files part by part, XML as the test writes it, for what no writer would produce.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <utility>
#include <vector>

namespace xlsfixture {

struct Cell {
  int row, col;  // 0-based
  // Date, Time and DateTime are numbers in an XF of that built-in format; the Formula
  // kinds are formulas with that cached result (FormulaNone: a result type no reader knows).
  enum Kind {
    Text, Number, Date, Bool, Error, Time, DateTime, Rk,
    FormulaNumber, FormulaText, FormulaBool, FormulaError, FormulaEmpty, FormulaNone
  } kind;
  QString text{};
  double number = 0;  // also a boolean's 0/1 and an error's code
};

struct Sheet {
  QString name;
  std::vector<Cell> cells;
  bool chart = false;  // a chart sheet, its cached series written as NUMBER records
};

inline void put16(QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
inline void put32(QByteArray& b, quint32 v) {
  put16(b, quint16(v & 0xFFFF));
  put16(b, quint16(v >> 16));
}
inline void putDouble(QByteArray& b, double d) {
  char raw[8];
  std::memcpy(raw, &d, 8);
  b.append(raw, 8);
}
inline void record(QByteArray& out, quint16 type, const QByteArray& body) {
  put16(out, type);
  put16(out, quint16(body.size()));
  out.append(body);
}
inline QByteArray bof(quint16 kind) {
  QByteArray b;
  put16(b, 0x0600);
  put16(b, kind);
  put16(b, 0x0DBB);
  put16(b, 0x07CC);
  put32(b, 0);
  put32(b, 0x06);
  return b;
}
inline QByteArray xf(quint16 format, bool styleXf) {
  QByteArray b;
  put16(b, 0);       // font
  put16(b, format);  // number format
  put16(b, styleXf ? 0xFFF5 : 0x0001);
  put16(b, 0x0020);
  put16(b, 0);
  put32(b, 0);
  put32(b, 0);
  put16(b, 0x20C0);
  return b;
}
inline bool narrow(QStringView s) {
  for (QChar c : s)
    if (c.unicode() > 0xFF) return false;
  return true;
}
// Characters one or two bytes each, as narrow() allows.
inline void putChars(QByteArray& b, QStringView s) {
  const bool wide = !narrow(s);
  for (QChar c : s) wide ? put16(b, c.unicode()) : void(b.append(char(c.unicode())));
}

// Extra raw records, for damaged files: appended to the globals before their EOF, and to
// each sheet after its DIMENSION; and what else a test sets of the workbook.
struct Extra {
  QByteArray globals;
  QByteArray sheet;
  QByteArray sst;  // the body of the shared string table, in place of the one made
  QString streamName = QStringLiteral("Workbook");
  bool date1904 = false;
  int activeTab = 0;
  // The longest record the shared string table takes before it goes on in a CONTINUE;
  // a string cut there goes on after an option byte of its own.
  int sstRecord = 8224;
  bool mini = false;  // the stream kept short, in the mini stream
};

// The shared string table's records, cut into CONTINUE records at `limit` bytes.
inline QByteArray sstRecords(const QStringList& strings, int limit) {
  QByteArray out, cur;
  quint16 type = 0x00FC;
  auto flush = [&] {
    record(out, type, cur);
    cur.clear();
    type = 0x003C;
  };
  put32(cur, quint32(strings.size()));
  put32(cur, quint32(strings.size()));
  for (const QString& s : strings) {
    if (cur.size() + 4 > limit) flush();  // a string's header stays in one record
    put16(cur, quint16(s.size()));
    cur.append(char(narrow(s) ? 0 : 1));
    QStringView rest(s);
    bool wide = !narrow(s);
    while (!rest.isEmpty()) {
      const qsizetype room = (limit - cur.size()) / (wide ? 2 : 1);
      if (room <= 0) {
        flush();
        wide = !narrow(rest);  // the rest chooses its own width
        cur.append(char(wide ? 1 : 0));
        continue;
      }
      const QStringView part = rest.first(std::min(room, rest.size()));
      for (QChar c : part) wide ? put16(cur, c.unicode()) : void(cur.append(char(c.unicode())));
      rest = rest.sliced(part.size());
    }
  }
  flush();
  return out;
}

inline QByteArray formulaRecord(const Cell& c) {
  QByteArray b;
  put16(b, quint16(c.row));
  put16(b, quint16(c.col));
  put16(b, 15);
  if (c.kind == Cell::FormulaNumber) {
    putDouble(b, c.number);
  } else {
    const quint8 type = c.kind == Cell::FormulaText ? 0 : c.kind == Cell::FormulaBool ? 1
                        : c.kind == Cell::FormulaError ? 2 : c.kind == Cell::FormulaEmpty ? 3 : 9;
    b.append(char(type)).append(char(0)).append(char(int(c.number))).append(QByteArray(3, '\0'));
    put16(b, 0xFFFF);
  }
  put16(b, 0);  // options
  put32(b, 0);
  put16(b, 3);  // the formula: the number 1
  b.append(char(0x1E));
  put16(b, 1);
  QByteArray out;
  record(out, 0x0006, b);
  if (c.kind == Cell::FormulaText) {
    QByteArray s;
    put16(s, quint16(c.text.size()));
    s.append(char(narrow(c.text) ? 0 : 1));
    putChars(s, c.text);
    record(out, 0x0207, s);
  }
  return out;
}

// The Workbook stream: globals, then each sheet.
inline QByteArray workbookStream(const std::vector<Sheet>& sheets, const Extra& extra = {}) {
  QStringList strings;
  QHash<QString, quint32> stringIndex;
  for (const auto& s : sheets)
    for (const auto& c : s.cells)
      if (c.kind == Cell::Text && !stringIndex.contains(c.text)) {
        stringIndex.insert(c.text, quint32(strings.size()));
        strings << c.text;
      }

  QByteArray globals;
  record(globals, 0x0809, bof(0x0005));
  {
    QByteArray cp;
    put16(cp, 1200);
    record(globals, 0x0042, cp);
    QByteArray window;
    put16(window, 0);
    put16(window, 0);
    put16(window, 0x4000);
    put16(window, 0x2000);
    put16(window, 0x0038);
    put16(window, quint16(extra.activeTab));
    put16(window, 0);
    put16(window, 1);
    put16(window, 600);
    record(globals, 0x003D, window);
    QByteArray mode;
    put16(mode, extra.date1904 ? 1 : 0);
    record(globals, 0x0022, mode);
  }
  {
    QByteArray font;
    put16(font, 200);
    put16(font, 0);
    put16(font, 0x7FFF);
    put16(font, 400);
    put16(font, 0);
    font.append(char(0)).append(char(0)).append(char(0)).append(char(0));
    font.append(char(5)).append(char(0));
    font.append("Arial", 5);
    for (int i = 0; i < 5; ++i) record(globals, 0x0031, font);
  }
  {
    // A custom format whose letters stand in a locale tag and quotes but for its "d": a date.
    QByteArray fmt;
    const QString code = QStringLiteral("[$-409]\"Day \"d;@");
    put16(fmt, 164);
    put16(fmt, quint16(code.size()));
    fmt.append(char(0));
    putChars(fmt, code);
    record(globals, 0x041E, fmt);
  }
  for (int i = 0; i < 16; ++i) record(globals, 0x00E0, xf(0, i < 15));
  record(globals, 0x00E0, xf(14, false));   // XF 16: a date (built-in format 14)
  record(globals, 0x00E0, xf(21, false));   // XF 17: a time
  record(globals, 0x00E0, xf(22, false));   // XF 18: a date and time
  record(globals, 0x00E0, xf(164, false));  // XF 19: the custom date
  std::vector<int> sheetPosAt;
  for (const auto& s : sheets) {
    QByteArray b;
    sheetPosAt.push_back(globals.size() + 4);
    put32(b, 0);  // patched below
    b.append(char(0)).append(char(s.chart ? 2 : 0));
    b.append(char(s.name.size())).append(char(1));
    for (QChar ch : s.name) put16(b, ch.unicode());
    record(globals, 0x0085, b);
  }
  if (extra.sst.isEmpty())
    globals.append(sstRecords(strings, extra.sstRecord));
  else
    record(globals, 0x00FC, extra.sst);
  globals.append(extra.globals);
  record(globals, 0x000A, {});

  QByteArray out = globals;
  for (size_t i = 0; i < sheets.size(); ++i) {
    qToLittleEndian<quint32>(quint32(out.size()), out.data() + sheetPosAt[i]);
    const Sheet& s = sheets[i];
    int lastRow = 0, lastCol = 0;
    for (const auto& c : s.cells) {
      lastRow = std::max(lastRow, c.row + 1);
      lastCol = std::max(lastCol, c.col + 1);
    }
    record(out, 0x0809, bof(s.chart ? 0x0020 : 0x0010));
    QByteArray dim;
    put32(dim, 0);
    put32(dim, quint32(lastRow));
    put16(dim, 0);
    put16(dim, quint16(lastCol));
    put16(dim, 0);
    record(out, 0x0200, dim);
    out.append(extra.sheet);
    for (const auto& c : s.cells) {
      QByteArray b;
      put16(b, quint16(c.row));
      put16(b, quint16(c.col));
      const quint16 style = c.kind == Cell::Date ? 16 : c.kind == Cell::Time ? 17
                            : c.kind == Cell::DateTime ? 18 : 15;
      switch (c.kind) {
        case Cell::Text:
          put16(b, 15);
          put32(b, stringIndex.value(c.text));
          record(out, 0x00FD, b);
          break;
        case Cell::Number:
        case Cell::Date:
        case Cell::Time:
        case Cell::DateTime:
          put16(b, style);
          putDouble(b, c.number);
          record(out, 0x0203, b);
          break;
        case Cell::Rk:  // the number times 100, as an integer RK
          put16(b, 15);
          put32(b, (quint32(qint32(c.number * 100)) << 2) | 0x03);
          record(out, 0x027E, b);
          break;
        case Cell::Bool:
        case Cell::Error:
          put16(b, 15);
          b.append(char(int(c.number))).append(char(c.kind == Cell::Error));
          record(out, 0x0205, b);
          break;
        default: out.append(formulaRecord(c));
      }
    }
    record(out, 0x000A, {});
  }
  // Streams below 4096 bytes live in the mini stream; padding keeps them out of it.
  if (!extra.mini && out.size() < 4096) out.append(QByteArray(4096 - out.size(), '\0'));
  return out;
}

// The compound file around the stream: header, FAT sectors (those past the header's 109
// listed in DIFAT sectors), one directory sector, then the stream.
inline QByteArray compoundFile(const QByteArray& stream, const QString& name = QStringLiteral("Workbook")) {
  const quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFat = 0xFFFFFFFD, kDif = 0xFFFFFFFC,
                kNone = 0xFFFFFFFF;
  const quint32 streamSectors = quint32((stream.size() + 511) / 512);
  // Sectors: DIFAT sectors, FAT sectors, the directory, the stream; each FAT sector maps
  // 128, each DIFAT sector lists 127 FAT sectors.
  quint32 fatCount = 1, difCount = 0;
  for (;;) {
    const quint32 total = difCount + fatCount + 1 + streamSectors;
    const quint32 needFat = (total + 127) / 128;
    const quint32 needDif = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
    if (needFat == fatCount && needDif == difCount) break;
    fatCount = needFat;
    difCount = needDif;
  }
  const quint32 firstFat = difCount, dirSector = difCount + fatCount, firstStream = dirSector + 1;
  QByteArray h;
  h.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
  h.append(QByteArray(16, '\0'));
  put16(h, 0x003E);
  put16(h, 0x0003);
  put16(h, 0xFFFE);
  put16(h, 9);
  put16(h, 6);
  h.append(QByteArray(6, '\0'));
  put32(h, 0);  // directory sectors (version 3)
  put32(h, fatCount);
  put32(h, dirSector);
  put32(h, 0);
  put32(h, 4096);  // mini stream cut-off
  put32(h, kEnd);  // no mini FAT
  put32(h, 0);
  put32(h, difCount ? 0 : kEnd);
  put32(h, difCount);
  for (quint32 i = 0; i < 109; ++i) put32(h, i < fatCount ? firstFat + i : kFree);

  QByteArray difat;
  for (quint32 d = 0; d < difCount; ++d) {
    for (quint32 i = 0; i < 127; ++i) {
      const quint32 f = 109 + d * 127 + i;
      put32(difat, f < fatCount ? firstFat + f : kFree);
    }
    put32(difat, d + 1 < difCount ? d + 1 : kEnd);
  }
  QByteArray fat;
  for (quint32 d = 0; d < difCount; ++d) put32(fat, kDif);
  for (quint32 f = 0; f < fatCount; ++f) put32(fat, kFat);
  put32(fat, kEnd);  // the directory
  for (quint32 i = 0; i < streamSectors; ++i)
    put32(fat, i + 1 < streamSectors ? firstStream + i + 1 : kEnd);
  while (fat.size() < qsizetype(fatCount) * 512) put32(fat, kFree);

  auto entry = [&](const QString& entryName, quint8 type, quint32 child, quint32 start, quint32 size) {
    QByteArray e;
    for (QChar ch : entryName) put16(e, ch.unicode());
    e.append(QByteArray(64 - e.size(), '\0'));
    put16(e, quint16((entryName.size() + 1) * 2));
    e.append(char(type)).append(char(1));
    put32(e, kNone);
    put32(e, kNone);
    put32(e, child);
    e.append(QByteArray(16 + 4 + 16, '\0'));
    put32(e, start);
    put32(e, size);
    put32(e, 0);
    return e;
  };
  QByteArray dir;
  dir.append(entry("Root Entry", 5, 1, kEnd, 0));
  dir.append(entry(name, 2, kNone, firstStream, quint32(stream.size())));
  for (int i = 0; i < 2; ++i) {
    QByteArray e(128, '\0');
    qToLittleEndian<quint32>(kNone, e.data() + 68);
    qToLittleEndian<quint32>(kNone, e.data() + 72);
    qToLittleEndian<quint32>(kNone, e.data() + 76);
    dir.append(e);
  }
  QByteArray body = stream;
  body.append(QByteArray(qsizetype(streamSectors) * 512 - stream.size(), '\0'));
  return h + difat + fat + dir + body;
}

// A stream below 4096 bytes as readers find it in files: in 64-byte mini sectors, chained
// by the mini FAT, inside the root entry's own stream. Sector 0 is the FAT, 1 the
// directory, 2 the mini FAT, and the root's stream follows.
inline QByteArray miniCompoundFile(const QByteArray& stream, const QString& name) {
  const quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFat = 0xFFFFFFFD;
  const quint32 miniSectors = quint32((stream.size() + 63) / 64);
  const quint32 rootSectors = (miniSectors * 64 + 511) / 512;
  QByteArray h = compoundFile(QByteArray(4096, '\0'), name).left(512);
  qToLittleEndian<quint32>(2, h.data() + 60);  // the mini FAT
  qToLittleEndian<quint32>(1, h.data() + 64);
  QByteArray fat;
  put32(fat, kFat);
  put32(fat, kEnd);
  put32(fat, kEnd);
  for (quint32 i = 0; i < rootSectors; ++i) put32(fat, i + 1 < rootSectors ? 4 + i : kEnd);
  while (fat.size() < 512) put32(fat, kFree);
  QByteArray miniFat;
  for (quint32 i = 0; i < miniSectors; ++i) put32(miniFat, i + 1 < miniSectors ? i + 1 : kEnd);
  while (miniFat.size() < 512) put32(miniFat, kFree);
  QByteArray dir = compoundFile(QByteArray(4096, '\0'), name).mid(512 + 512, 512);
  qToLittleEndian<quint32>(3, dir.data() + 116);  // the root's stream: the mini stream
  qToLittleEndian<quint32>(miniSectors * 64, dir.data() + 120);
  qToLittleEndian<quint32>(0, dir.data() + 128 + 116);
  qToLittleEndian<quint32>(quint32(stream.size()), dir.data() + 128 + 120);
  QByteArray root = stream;
  root.append(QByteArray(qsizetype(rootSectors) * 512 - stream.size(), '\0'));
  return h + fat + dir + miniFat + root;
}

inline bool write(const QString& path, const std::vector<Sheet>& sheets, const Extra& extra = {}) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const QByteArray stream = workbookStream(sheets, extra);
  if (extra.mini && stream.size() >= 4096) return false;  // too long for the mini stream
  return f.write(extra.mini ? miniCompoundFile(stream, extra.streamName)
                            : compoundFile(stream, extra.streamName)) > 0;
}

}  // namespace xlsfixture

namespace xlsxfixture {

using Parts = std::vector<std::pair<QString, QByteArray>>;

// A zip of the given parts, each deflated.
inline bool writeZip(const QString& path, const Parts& parts) {
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdCreate)) return false;
  for (const auto& [name, bytes] : parts) {
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || f.write(bytes) != bytes.size())
      return false;
    f.close();
    if (f.getZipError() != UNZ_OK) return false;
  }
  zip.close();
  return zip.getZipError() == UNZ_OK;
}

// The part `name` of the zip at `path` as it holds it; empty when there is none.
inline QByteArray readPart(const QString& path, const QString& name) {
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name)) return {};
  QuaZipFile f(&zip);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray sheetXml(const QByteArray& sheetData) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas."
         "openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
         sheetData + "</sheetData></worksheet>";
}

// The fewest parts a reader needs: a workbook naming one sheet, and that sheet.
inline Parts minimalParts(const QByteArray& sheetData) {
  return {{"xl/workbook.xml",
           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
          {"xl/worksheets/sheet1.xml", sheetXml(sheetData)}};
}

// Sets the unpacked size a zip states for `name`, in its local and central headers, so a
// small part can claim to be huge.
inline void claimSize(QByteArray& zip, const QByteArray& name, quint32 size) {
  for (const auto& [signature, at] : {std::pair<QByteArray, int>{"PK\x03\x04", 22}, {"PK\x01\x02", 24}}) {
    const int nameAt = signature == "PK\x03\x04" ? 30 : 46;
    for (qsizetype p = zip.indexOf(signature); p >= 0; p = zip.indexOf(signature, p + 4))
      if (zip.mid(p + nameAt, name.size()) == name)
        qToLittleEndian<quint32>(size, zip.data() + p + at);
  }
}

}  // namespace xlsxfixture
