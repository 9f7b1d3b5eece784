// The grid filled by a query. The rows come from the cursor of sqlca's own connection
// straight into whole columns built apart, and the grid takes them in one step, so the view
// is told once however many rows there are. The cursor is read through ODBC itself, on the
// handle of the connection Qt's driver holds (so in the same transaction): Qt's driver
// makes a variant of every cell and asks the database for each one several times, which
// costs some ten times the reading itself at a million rows.

#include <sql.h>
#include <sqlext.h>

#include <QCoreApplication>
#include <QHash>
#include <QSqlDriver>
#include <QStringDecoder>
#include <cstring>

#include "platform/busy.h"
#include "platform/datawindow.h"
#include "platform/transaction.h"

namespace platform {

namespace {

// Rows read between two looks at the window's paint events: a long query keeps the window
// drawn, while the user's input waits until the rows are in.
constexpr qsizetype kYieldRows = 1 << 16;

class Statement {
 public:
  explicit Statement(SQLHDBC dbc) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h_))) h_ = SQL_NULL_HSTMT;
  }
  ~Statement() {
    if (h_ != SQL_NULL_HSTMT) {
      SQLFreeStmt(h_, SQL_CLOSE);
      SQLFreeHandle(SQL_HANDLE_STMT, h_);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  SQLHSTMT get() const { return h_; }

 private:
  SQLHSTMT h_ = SQL_NULL_HSTMT;
};

QString diagnostics(SQLSMALLINT type, SQLHANDLE h) {
  QStringList parts;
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

// The ODBC connection under sqlca's Qt connection; null when there is none.
SQLHDBC connectionHandle(const Transaction& t) {
  if (!t.isConnected()) return SQL_NULL_HDBC;
  return odbcConnectionHandle(t.database());
}

// A retrieval argument as ODBC gets it. The values live as long as the statement runs.
struct Param {
  QByteArray text;
  SQLBIGINT integer = 0;
  double real = 0;
  SQLLEN ind = 0;
};

bool bindParams(SQLHSTMT st, const QVariantList& args, std::vector<Param>& params) {
  params.resize(static_cast<size_t>(args.size()));
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QVariant& a = args[i];
    Param& p = params[static_cast<size_t>(i)];
    const auto n = static_cast<SQLUSMALLINT>(i + 1);
    SQLRETURN rc;
    const int type = a.typeId();
    if (!a.isValid() || a.isNull()) {
      p.ind = SQL_NULL_DATA;
      rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &p.ind);
    } else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
               type == QMetaType::Long || type == QMetaType::Short || type == QMetaType::Bool) {
      p.integer = a.toLongLong();
      rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &p.integer, 0, nullptr);
    } else if (type == QMetaType::Double || type == QMetaType::Float) {
      p.real = a.toDouble();
      rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &p.real, 0, nullptr);
    } else {
      if (type == QMetaType::QDateTime)
        p.text = DataWindow::dbDateTime(a.toDateTime()).toUtf8();
      else if (type == QMetaType::QDate)
        p.text = DataWindow::dbDateTime(a.toDate().startOfDay()).toUtf8();
      else
        p.text = a.toString().toUtf8();
      p.ind = p.text.size();
      rc = SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                            static_cast<SQLULEN>(std::max<qsizetype>(1, p.text.size())), 0,
                            p.text.data(), p.text.size(), &p.ind);
    }
    if (!SQL_SUCCEEDED(rc)) return false;
  }
  return true;
}

// Reads the cells of one row into the columns, by each column's type.
class RowReader {
 public:
  RowReader(SQLHSTMT st, std::vector<grid_detail::Column>& cols, int resultColumns)
      : st_(st), cols_(cols), resultColumns_(resultColumns), bytes_(4096) {}

  bool read() {
    for (size_t c = 0; c < cols_.size(); ++c) {
      grid_detail::Column& col = cols_[c];
      const auto n = static_cast<SQLUSMALLINT>(c + 1);
      if (static_cast<int>(n) > resultColumns_) {
        col.appendNull();
        continue;
      }
      switch (col.type) {
        case ColumnType::Long:
          number<SQLBIGINT>(n, SQL_C_SBIGINT, col, col.lng);
          break;
        case ColumnType::Number:
          number<double>(n, SQL_C_DOUBLE, col, col.num);
          break;
        case ColumnType::String: {
          if (!text(n)) return false;
          if (null_)
            col.appendNull();
          else
            col.appendField(std::optional<QStringView>(QStringView(units_.data(), unitCount_)));
          break;
        }
        case ColumnType::DateTime: {
          if (!text(n)) return false;
          const QDateTime* d = null_ ? nullptr : date(QStringView(units_.data(), unitCount_));
          if (!d) {
            col.appendNull();
          } else {
            col.dt.push_back(*d);
            col.null.push_back(0);
          }
          break;
        }
      }
    }
    return true;
  }

 private:
  // A number cell; one the database cannot give as a number is null.
  template <class T, class Store>
  void number(SQLUSMALLINT n, SQLSMALLINT cType, grid_detail::Column& col, Store& store) {
    T v = 0;
    SQLLEN ind = 0;
    if (!SQL_SUCCEEDED(SQLGetData(st_, n, cType, &v, 0, &ind)) || ind == SQL_NULL_DATA) {
      col.appendNull();
      return;
    }
    store.push_back(v);
    col.null.push_back(0);
  }

  // The cell as UTF-16 in units_, however long it is; null_ for a null cell.
  bool text(SQLUSMALLINT n) {
    qsizetype have = 0;
    null_ = false;
    for (;;) {
      SQLLEN ind = 0;
      const qsizetype room = static_cast<qsizetype>(bytes_.size()) - have;
      const SQLRETURN rc = SQLGetData(st_, n, SQL_C_CHAR, bytes_.data() + have, room, &ind);
      if (rc == SQL_NO_DATA) break;
      if (!SQL_SUCCEEDED(rc)) return false;
      if (ind == SQL_NULL_DATA) {
        null_ = true;
        return true;
      }
      if (rc == SQL_SUCCESS) {
        have += ind;
        break;
      }
      // Cut short: the buffer held room - 1 bytes and a terminating zero.
      have += room - 1;
      const size_t want = ind == SQL_NO_TOTAL ? bytes_.size() * 2 : static_cast<size_t>(have + ind + 1);
      bytes_.resize(std::max(want, bytes_.size() * 2));
    }
    if (units_.size() < static_cast<size_t>(have) + 1) units_.resize(static_cast<size_t>(have) + 1);
    QChar* out = reinterpret_cast<QChar*>(units_.data());
    unitCount_ = utf8_.appendToBuffer(out, QByteArrayView(bytes_.data(), have)) - out;
    return true;
  }

  // A date's text read as local time. Each distinct text is converted once: turning a
  // local date into a point in time asks the system's time zone rules, at a cost that a
  // million rows would feel, while saved results share a handful of days.
  const QDateTime* date(QStringView text) {
    const qint64 key = dateKey(text);
    if (key < 0) {
      other_ = grid_detail::parseDateTime(text.toString()).value_or(QDateTime());
      return other_.isValid() ? &other_ : nullptr;
    }
    auto it = dates_.constFind(key);
    if (it == dates_.constEnd()) {
      if (dates_.size() >= kDateCache) dates_.clear();
      it = dates_.insert(key, grid_detail::parseDateTime(text.toString()).value_or(QDateTime()));
    }
    return it->isValid() ? &*it : nullptr;
  }
  // The digits of "yyyy-MM-dd hh:mm:ss" as one number; -1 for a text of another shape.
  static qint64 dateKey(QStringView t) {
    static constexpr char kShape[] = "0000-00-00 00:00:00";
    if (t.size() != 19) return -1;
    qint64 key = 0;
    for (int i = 0; i < 19; ++i) {
      const char16_t c = t[i].unicode();
      if (kShape[i] == '0') {
        if (c < u'0' || c > u'9') return -1;
        key = key * 10 + (c - u'0');
      } else if (c != static_cast<char16_t>(kShape[i])) {
        return -1;
      }
    }
    return key;
  }
  static constexpr qsizetype kDateCache = 1 << 16;

  QHash<qint64, QDateTime> dates_;
  QDateTime other_;
  SQLHSTMT st_;
  std::vector<grid_detail::Column>& cols_;
  int resultColumns_;
  std::vector<char> bytes_;
  std::vector<char16_t> units_;
  qsizetype unitCount_ = 0;
  // Each value on its own, and one that begins with U+FEFF keeps it: a database's text has
  // no byte order mark.
  QStringDecoder utf8_{QStringDecoder::Utf8,
                       QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
  bool null_ = false;
};

}  // namespace

QString DataWindow::dbDateTime(const QDateTime& t) {
  // Cut, not rounded as shown: a bound of 23:59:59.999 must not reach the next day.
  return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

qint64 DataWindow::Retrieve(const QVariantList& args) {
  if (!trans_) return -1;
  Transaction& t = *trans_;
  const auto fail = [&t](const QString& text) {
    t.SQLCode = -1;
    t.SQLNRows = 0;
    t.SQLErrText = text;
    return qint64(-1);
  };
  const SQLHDBC dbc = connectionHandle(t);
  if (dbc == SQL_NULL_HDBC) return fail(QStringLiteral("数据库未连接"));
  Statement st(dbc);
  if (st.get() == SQL_NULL_HSTMT) return fail(diagnostics(SQL_HANDLE_DBC, dbc));
  const QByteArray sql = select_.toUtf8();
  std::vector<Param> params;
  if (!SQL_SUCCEEDED(SQLPrepare(st.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.constData())),
                                static_cast<SQLINTEGER>(sql.size()))) ||
      !bindParams(st.get(), args, params)) {
    return fail(diagnostics(SQL_HANDLE_STMT, st.get()));
  }
  const SQLRETURN exec = SQLExecute(st.get());
  if (!SQL_SUCCEEDED(exec) && exec != SQL_NO_DATA) return fail(diagnostics(SQL_HANDLE_STMT, st.get()));
  SQLSMALLINT resultColumns = 0;
  SQLNumResultCols(st.get(), &resultColumns);

  std::vector<grid_detail::Column> cols = grid_.emptyColumns();
  RowReader reader(st.get(), cols, resultColumns);
  qsizetype rows = 0;
  for (;;) {
    const SQLRETURN rc = SQLFetch(st.get());
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc) || !reader.read()) return fail(diagnostics(SQL_HANDLE_STMT, st.get()));
    if (++rows % kYieldRows == 0 && QCoreApplication::instance()) {
      const BusyScope busy;
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  }
  std::vector<std::vector<grid_detail::Column>> pieces;
  pieces.push_back(std::move(cols));
  grid_.appendColumns(std::move(pieces), rows, true);
  if (rows > 0) SetRow(1);
  t.SQLCode = rows > 0 ? 0 : 100;
  t.SQLNRows = rows;
  t.SQLErrText.clear();
  return rows;
}

}  // namespace platform
