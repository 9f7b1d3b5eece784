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

#include "platform/busy.h"
#include "platform/datawindow.h"
#include "platform/odbc_read.h"
#include "platform/transaction.h"

namespace platform {

namespace {

// Rows read between two looks at the window's paint events: a long query keeps the window
// drawn, while the user's input waits until the rows are in.
constexpr qsizetype kYieldRows = 1 << 16;

// The ODBC connection under sqlca's Qt connection; null when there is none.
SQLHDBC connectionHandle(const Transaction& t) {
  if (!t.isConnected()) return SQL_NULL_HDBC;
  return odbcConnectionHandle(t.database());
}

// Reads the cells of one row into the columns, by each column's type.
class RowReader {
 public:
  RowReader(SQLHSTMT st, std::vector<grid_detail::Column>& cols, int resultColumns)
      : st_(st), cols_(cols), resultColumns_(resultColumns) {}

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
          if (!cell_.readText(st_, n)) return false;
          if (cell_.isNull())
            col.appendNull();
          else
            col.appendField(std::optional<QStringView>(cell_.text()));
          break;
        }
        case ColumnType::DateTime: {
          if (!cell_.readText(st_, n)) return false;
          const QDateTime* d = cell_.isNull() ? nullptr : date(cell_.text());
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
  odbc::CellReader cell_;
};

}  // namespace

QString DataWindow::dbDateTime(const QDateTime& t) { return odbc::dateTimeText(t); }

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
  odbc::Statement st(dbc);
  if (st.get() == SQL_NULL_HSTMT) return fail(odbc::diagnostics(SQL_HANDLE_DBC, dbc));
  std::vector<odbc::Param> params;
  if (!odbc::execute(st.get(), select_, args, params)) return fail(odbc::diagnostics(SQL_HANDLE_STMT, st.get()));
  SQLSMALLINT resultColumns = 0;
  SQLNumResultCols(st.get(), &resultColumns);

  std::vector<grid_detail::Column> cols = grid_.emptyColumns();
  RowReader reader(st.get(), cols, resultColumns);
  qsizetype rows = 0;
  for (;;) {
    const SQLRETURN rc = SQLFetch(st.get());
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc) || !reader.read()) return fail(odbc::diagnostics(SQL_HANDLE_STMT, st.get()));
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
