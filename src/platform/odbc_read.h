#pragma once
// Statements run through ODBC itself, on the handle of the connection Qt's driver holds
// (so in the same transaction). Qt's driver reads every text as if it were a file and
// drops a first U+FEFF, which in a database's text is a character of the value; it also
// makes a variant of every cell and asks for each several times, which the grid's large
// reads cannot afford.

#include <sql.h>
#include <sqlext.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringDecoder>
#include <QVariant>
#include <vector>

namespace platform::odbc {

// A statement handle on a connection, freed with its cursor when it goes.
class Statement {
 public:
  explicit Statement(SQLHDBC dbc);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  SQLHSTMT get() const { return h_; }

 private:
  SQLHSTMT h_ = SQL_NULL_HSTMT;
};

// The database's messages about handle `h`, or "数据库错误" when it gives none.
QString diagnostics(SQLSMALLINT type, SQLHANDLE h);

// A date and time as the program stores it: "yyyy-MM-dd hh:mm:ss".
QString dateTimeText(const QDateTime& t);

// A bound value as ODBC gets it. The values live as long as the statement runs.
struct Param {
  QByteArray text;
  SQLBIGINT integer = 0;
  double real = 0;
  SQLLEN ind = 0;
};

// Prepares `sql` on `st`, binds `args` (kept in `params`) and runs it; false with the
// database's reason in diagnostics(SQL_HANDLE_STMT, st).
bool execute(SQLHSTMT st, const QString& sql, const QVariantList& args, std::vector<Param>& params);

// Reads one cell of the current row as bytes, however long it is.
class CellReader {
 public:
  // The cell of column `n` as UTF-16 (text()); false when the database failed.
  bool readText(SQLHSTMT st, SQLUSMALLINT n);
  // The cell's bytes as they are (bytes()).
  bool readBinary(SQLHSTMT st, SQLUSMALLINT n);
  bool isNull() const { return null_; }
  QStringView text() const { return QStringView(units_.data(), unitCount_); }
  QByteArray bytes() const { return QByteArray(bytes_.data(), have_); }

 private:
  // The cell as `cType`: SQL_C_CHAR (UTF-8 text) or SQL_C_BINARY.
  bool read(SQLHSTMT st, SQLUSMALLINT n, SQLSMALLINT cType);

  std::vector<char> bytes_ = std::vector<char>(4096);
  qsizetype have_ = 0;
  std::vector<char16_t> units_;
  qsizetype unitCount_ = 0;
  // Each value on its own, and one that begins with U+FEFF keeps it: a database's text
  // has no byte order mark.
  QStringDecoder utf8_{QStringDecoder::Utf8,
                       QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
  bool null_ = false;
};

// The rows of a statement run on `st` as variants of the types Qt's driver gives: whole
// numbers as int or qlonglong, other numbers as double, texts as QString, dates and times
// as QDate, QTime and QDateTime, bytes as QByteArray; a null cell is a null variant.
class VariantRowReader {
 public:
  explicit VariantRowReader(SQLHSTMT st);
  // The next row into `row`; false at the end or on an error (failed() tells).
  bool next(QVariantList& row);
  bool failed() const { return failed_; }

 private:
  bool cell(SQLUSMALLINT n, QVariant& value);

  SQLHSTMT st_;
  std::vector<SQLSMALLINT> types_;
  CellReader cell_;
  bool failed_ = false;
};

}  // namespace platform::odbc
