/*
 * Runs SQL over ODBC and turns its results into Qt values. A Statement owns the handle; execute
 * prepares the text, binds the arguments to storage the caller keeps, and runs it.
 * VariantRowReader then asks the statement for its columns' types once, fetches row by row and
 * converts each cell by its column's type, handing texts and byte strings to a CellReader that
 * reuses its buffers from cell to cell. Failures come back as false, and the handle then holds the
 * messages that diagnostics collects.
 */
#include "platform/odbc_read.h"

#include <QStringList>
#include <algorithm>

namespace platform::odbc {

// A failed allocation is not reported here: the handle stays null, which the destructor skips.
Statement::Statement(SQLHDBC dbc) {
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h_))) h_ = SQL_NULL_HSTMT;
}

Statement::~Statement() {
  if (h_ != SQL_NULL_HSTMT) {
    // Drops rows not yet fetched; without an open cursor it does nothing.
    SQLFreeStmt(h_, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, h_);
  }
}

// Call it right after the failure: the next ODBC call on the same handle discards its records.
QString diagnostics(SQLSMALLINT type, SQLHANDLE h) {
  QStringList parts;
  // Records count from 1, and the first one that cannot be had ends the loop. A message longer
  // than the buffer arrives cut, which still counts as success, so its beginning is kept.
  for (SQLSMALLINT i = 1;; ++i) {
    SQLCHAR state[6] = {};
    SQLCHAR text[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(type, h, i, state, &native, text, sizeof text, &len))) break;
    parts << QString::fromUtf8(reinterpret_cast<const char*>(text));
  }
  return parts.isEmpty() ? QStringLiteral("数据库错误") : parts.join(u' ');
}

QString dateTimeText(const QDateTime& t) {
  // Cut, not rounded as shown: a bound of 23:59:59.999 must not reach the next day.
  return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

namespace {
// SQLBindParameter stores addresses, not values; the driver reads them only in SQLExecute. Each
// Param must therefore stay where it is until the statement has run.
bool bindParams(SQLHSTMT st, const QVariantList& args, std::vector<Param>& params) {
  // Sized once before the first bind: growing the vector later could move its elements and leave
  // the driver with dangling addresses.
  params.resize(static_cast<size_t>(args.size()));
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QVariant& a = args[i];
    Param& p = params[static_cast<size_t>(i)];
    const auto n = static_cast<SQLUSMALLINT>(i + 1);
    SQLRETURN rc;
    const int type = a.typeId();
    if (!a.isValid() || a.isNull()) {
      // The indicator alone makes it null, so no data address is needed; the type and size given
      // are mere placeholders.
      p.ind = SQL_NULL_DATA;
      rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &p.ind);
    } else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
               type == QMetaType::Long || type == QMetaType::Short || type == QMetaType::Bool) {
      // Every type of this branch widens to 64 bits, a true becoming 1. An unsigned 64-bit value
      // is not among them and goes as text.
      p.integer = a.toLongLong();
      rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &p.integer, 0, nullptr);
    } else if (type == QMetaType::Double || type == QMetaType::Float) {
      p.real = a.toDouble();
      rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &p.real, 0, nullptr);
    } else {
      if (type == QMetaType::QDateTime)
        p.text = dateTimeText(a.toDateTime()).toUtf8();
      else if (type == QMetaType::QDate)
        p.text = dateTimeText(a.toDate().startOfDay()).toUtf8();
      else
        p.text = a.toString().toUtf8();
      // The length is passed in bytes, so a zero byte inside the text does not end it. An empty
      // text has length 0 but is declared with size 1, as a VARCHAR of size 0 may be refused.
      p.ind = p.text.size();
      rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                            static_cast<SQLULEN>(std::max<qsizetype>(1, p.text.size())), 0,
                            p.text.data(), p.text.size(), &p.ind);
    }
    if (!SQL_SUCCEEDED(rc)) return false;
  }
  return true;
}
}  // namespace

// `params` belongs to the caller because the bound addresses point into it; keep it alive and
// unresized for as long as `st` may be executed with them.
bool execute(SQLHSTMT st, const QString& sql, const QVariantList& args, std::vector<Param>& params) {
  const QByteArray text = sql.toUtf8();
  if (!SQL_SUCCEEDED(SQLPrepare(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.constData())),
                                static_cast<SQLINTEGER>(text.size()))) ||
      !bindParams(st, args, params))
    return false;
  const SQLRETURN rc = SQLExecute(st);
  // SQL_NO_DATA is what an update or delete that touched no row returns: it ran, so it counts as
  // success.
  return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
}

// Gathers one cell in pieces: each further SQLGetData on the same column goes on where the last
// stopped, and `have_` counts the bytes kept so far.
bool CellReader::read(SQLHSTMT st, SQLUSMALLINT n, SQLSMALLINT cType) {
  // A text comes with a terminating zero byte in the room it is given, bytes without.
  const qsizetype terminator = cType == SQL_C_CHAR ? 1 : 0;
  have_ = 0;
  null_ = false;
  for (;;) {
    SQLLEN ind = 0;
    const qsizetype room = static_cast<qsizetype>(bytes_.size()) - have_;
    const SQLRETURN rc = SQLGetData(st, n, cType, bytes_.data() + have_, room, &ind);
    // Nothing is left after an earlier piece, so what was gathered is the whole value.
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return false;
    if (ind == SQL_NULL_DATA) {
      null_ = true;
      return true;
    }
    // A warning says nothing of the length (a driver may warn of something else with a
    // value given whole): only the indicator tells a piece cut short, by no total known or
    // by more than the room holds but for the terminator.
    const bool cut = ind == SQL_NO_TOTAL || ind > room - terminator;
    if (!cut) {
      if (ind < 0) return false;  // a value without a length
      have_ += ind;
      break;
    }
    // The room is full but for the terminator.
    have_ += room - terminator;
    // The indicator counts what was left before this call. With 1024 bytes of room and a text of
    // 3000, 1023 are kept and the buffer grows to 1023 + 3000 + 1 = 4024; the next call reports
    // 1977, which fits.
    const size_t want = ind == SQL_NO_TOTAL ? bytes_.size() * 2 : static_cast<size_t>(have_ + ind + 1);
    // Doubling at least keeps the calls few when the driver knows no total; resizing keeps the
    // pieces already read.
    bytes_.resize(std::max(want, bytes_.size() * 2));
  }
  return true;
}

bool CellReader::readBinary(SQLHSTMT st, SQLUSMALLINT n) { return read(st, n, SQL_C_BINARY); }

bool CellReader::readText(SQLHSTMT st, SQLUSMALLINT n) {
  unitCount_ = 0;
  if (!read(st, n, SQL_C_CHAR)) return false;
  if (null_) return true;
  // UTF-8 never decodes to more UTF-16 units than it has bytes (three bytes give one unit, four
  // give two), so the byte count is room enough.
  if (units_.size() < static_cast<size_t>(have_) + 1) units_.resize(static_cast<size_t>(have_) + 1);
  QChar* out = reinterpret_cast<QChar*>(units_.data());
  unitCount_ = utf8_.appendToBuffer(out, QByteArrayView(bytes_.data(), have_)) - out;
  return true;
}

// A column that cannot be described keeps the unknown type and is read as text.
VariantRowReader::VariantRowReader(SQLHSTMT st) : st_(st) {
  SQLSMALLINT columns = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(st_, &columns))) columns = 0;
  types_.resize(static_cast<size_t>(std::max<SQLSMALLINT>(0, columns)));
  for (SQLSMALLINT c = 1; c <= columns; ++c) {
    SQLCHAR name[256] = {};
    SQLSMALLINT nameLength = 0, type = SQL_UNKNOWN_TYPE, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLDescribeCol(st_, static_cast<SQLUSMALLINT>(c), name, sizeof name, &nameLength,
                                      &type, &size, &digits, &nullable)))
      type = SQL_UNKNOWN_TYPE;
    types_[static_cast<size_t>(c - 1)] = type;
  }
}

// False means the end of the rows or a failure; `failed_` tells them apart, and once set no
// further fetch is tried.
bool VariantRowReader::next(QVariantList& row) {
  row.clear();
  if (failed_) return false;
  const SQLRETURN rc = SQLFetch(st_);
  if (rc == SQL_NO_DATA) return false;
  if (!SQL_SUCCEEDED(rc)) {
    failed_ = true;
    return false;
  }
  row.resize(static_cast<qsizetype>(types_.size()));
  // Left to right, since many drivers let SQLGetData read columns only in ascending order.
  for (size_t c = 0; c < types_.size(); ++c)
    if (!cell(static_cast<SQLUSMALLINT>(c + 1), row[static_cast<qsizetype>(c)])) {
      failed_ = true;
      // No half-filled row reaches the caller.
      row.clear();
      return false;
    }
  return true;
}

namespace {
// A fixed-size cell (a number, a date): false when the database failed, `null` set for a
// null cell.
template <class T>
bool fixed(SQLHSTMT st, SQLUSMALLINT n, SQLSMALLINT cType, T& v, bool& null) {
  SQLLEN ind = 0;
  const SQLRETURN rc = SQLGetData(st, n, cType, &v, sizeof v, &ind);
  null = rc == SQL_NO_DATA || ind == SQL_NULL_DATA;
  return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
}
}  // namespace

// A null cell becomes a null QVariant that still carries its column's type.
bool VariantRowReader::cell(SQLUSMALLINT n, QVariant& value) {
  bool null = false;
  switch (types_[n - 1]) {
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_TINYINT:
    case SQL_BIT:
    case SQL_BIGINT: {
      // Read at 64 bits and narrowed only if the value survives: in an INTEGER column 5 becomes an
      // int, 3000000000 a long long. A BIGINT column gives long long for both.
      SQLBIGINT v = 0;
      if (!fixed(st_, n, SQL_C_SBIGINT, v, null)) return false;
      // SQLite calls every integer column INTEGER, whatever its values' size.
      const bool big = types_[n - 1] == SQL_BIGINT || v != SQLBIGINT(int(v));
      const QMetaType type(big ? QMetaType::LongLong : QMetaType::Int);
      value = null ? QVariant(type) : big ? QVariant(qlonglong(v)) : QVariant(int(v));
      return true;
    }
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE: {
      // Exact decimals pass through a double too, which holds about 15 significant digits.
      double v = 0;
      if (!fixed(st_, n, SQL_C_DOUBLE, v, null)) return false;
      value = null ? QVariant(QMetaType(QMetaType::Double)) : QVariant(v);
      return true;
    }
    case SQL_DATE:
    case SQL_TYPE_DATE: {
      DATE_STRUCT d{};
      if (!fixed(st_, n, SQL_C_TYPE_DATE, d, null)) return false;
      value = null ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(QDate(d.year, d.month, d.day));
      return true;
    }
    case SQL_TIME:
    case SQL_TYPE_TIME: {
      TIME_STRUCT t{};
      if (!fixed(st_, n, SQL_C_TYPE_TIME, t, null)) return false;
      value = null ? QVariant(QMetaType(QMetaType::QTime)) : QVariant(QTime(t.hour, t.minute, t.second));
      return true;
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP: {
      TIMESTAMP_STRUCT t{};
      if (!fixed(st_, n, SQL_C_TYPE_TIMESTAMP, t, null)) return false;
      // The fraction is in nanoseconds and is cut to milliseconds: 123456789 gives 123.
      value = null ? QVariant(QMetaType(QMetaType::QDateTime))
                   : QVariant(QDateTime(QDate(t.year, t.month, t.day),
                                        QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000))));
      return true;
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      if (!cell_.readBinary(st_, n)) return false;
      value = cell_.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(cell_.bytes());
      return true;
    // Character types and whatever has no case above are left to the driver to convert to text.
    default:
      if (!cell_.readText(st_, n)) return false;
      value = cell_.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(cell_.text().toString());
      return true;
  }
}

}  // namespace platform::odbc
