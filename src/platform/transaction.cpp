#include "platform/transaction.h"

#include "platform/text.h"

#include "platform/odbc_read.h"
#include "platform/odbc_source.h"

#include <sql.h>
#include <sqlext.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <utility>

namespace platform {

void* odbcConnectionHandle(const QSqlDatabase& db) {
  const QSqlDriver* driver = db.driver();
  if (!driver) return nullptr;
  const QVariant h = driver->handle();
  if (!h.isValid() || h.metaType().sizeOf() != sizeof(void*)) return nullptr;
  return *static_cast<void* const*>(h.constData());
}

namespace {
enum class Kind { Select, Change, Other };

Kind kindOf(const QString& sql) {
  const QString s = sql.trimmed();
  const QString word = s.left(s.indexOf(QRegularExpression(QStringLiteral("[\\s(]")))).toLower();
  if (word == QLatin1String("select") || word == QLatin1String("with")) return Kind::Select;
  if (word == QLatin1String("update") || word == QLatin1String("delete")) return Kind::Change;
  return Kind::Other;
}

// Qt's ODBC driver passes a name unchanged only when it holds DRIVER= or SERVER=, and
// otherwise puts "DSN=" in front of it (or "FILEDSN=" when it mentions ".dsn", which
// connectFault has refused). Hand it what makes the driver manager receive the
// connect string as it is.
QString qodbcName(const QString& cs) {
  const bool passedAsIs = cs.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
                          cs.contains(QLatin1String("SERVER="), Qt::CaseInsensitive);
  if (!passedAsIs && cs.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive)) return cs.mid(4);
  return cs;
}

// The connect string for Qt's driver, and the user name and password apart: the
// driver appends ";UID=" and ";PWD=" with the values exactly as given, after it has
// looked at the name, so ".dsn" in a password cannot turn the source into a file.
struct QodbcLogin {
  QString name, user, password;
};
QodbcLogin qodbcLogin(const QList<OdbcAttribute>& attributes) {
  QodbcLogin login;
  QStringList parts;
  for (const OdbcAttribute& a : attributes) {
    const QString key = a.key.toUpper();
    if (key == QLatin1String("UID")) {
      login.user = odbcValue(a.value);
    } else if (key == QLatin1String("PWD")) {
      login.password = odbcValue(a.value);
    } else {
      const QString part = a.key + QLatin1Char('=') + odbcValue(a.value);
      // The data source first, where Qt's driver expects it.
      if (key == QLatin1String("DSN"))
        parts.prepend(part);
      else
        parts.append(part);
    }
  }
  // Added unless the connect string names them. The SQLite driver waits 100 s for a lock
  // by default, freezing the window that long. A data source may turn the PostgreSQL
  // driver's logs on, which write what the program sends and receives into files readable
  // by all in /tmp; the SQLite driver ignores both names.
  const std::pair<QLatin1String, QString> defaults[] = {
      {QLatin1String("Timeout"), QString::number(kBusyTimeoutMs)},
      {QLatin1String("CommLog"), QStringLiteral("0")},
      {QLatin1String("Debug"), QStringLiteral("0")},
  };
  for (const auto& [key, value] : defaults)
    if (!std::any_of(attributes.begin(), attributes.end(), [key = key](const OdbcAttribute& a) {
          return a.key.compare(key, Qt::CaseInsensitive) == 0;
        }))
      parts.append(key + QLatin1Char('=') + value);
  login.name = qodbcName(parts.join(u';'));
  return login;
}

// The database product behind an open connection, as its ODBC driver names it. Qt's
// driver keeps its own guess from the first connection made under a name.
QString dbmsName(const QSqlDatabase& db) {
  const SQLHDBC dbc = odbcConnectionHandle(db);
  if (!dbc) return QString();
  char name[128] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &length))) return QString();
  return QString::fromUtf8(name, qstrnlen(name, sizeof name));
}

QString errorText(const QSqlError& e) {
  QString t = e.databaseText();
  const QString d = e.driverText();
  if (t.isEmpty()) return d;
  if (!d.isEmpty() && !t.contains(d)) t = d + QLatin1String(": ") + t;
  return t;
}
}  // namespace

Transaction::Transaction(QString connectionName) : name_(std::move(connectionName)) {}

Transaction::~Transaction() {
  // After the application object is gone the driver may be gone too: leave it then.
  if (!QCoreApplication::instance()) return;
  disconnect();
  if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
}

QString Transaction::connectStringOf(const QString& dbParm) {
  static const QRegularExpression re(QStringLiteral("ConnectString\\s*=\\s*'(.*)'"),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::DotMatchesEverythingOption);
  const auto m = re.match(dbParm);
  return m.hasMatch() ? m.captured(1) : QString();
}

QSqlDatabase Transaction::database() const {
  return QSqlDatabase::contains(name_) ? QSqlDatabase::database(name_, false) : QSqlDatabase();
}

bool Transaction::isConnected() const { return connected_ && database().isOpen(); }

void Transaction::setError(const QString& text) {
  SQLCode = -1;
  SQLNRows = 0;
  SQLErrText = text;
}

bool Transaction::connect() {
  disconnect();
  SQLNRows = 0;
  if (DBMS.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) != 0) {
    setError(QStringLiteral("不支持的数据库接口: ") + DBMS);
    return false;
  }
  const QString cs = connectStringOf(DBParm);
  if (cs.isEmpty()) {
    setError(QStringLiteral("缺少连接字符串"));
    return false;
  }
  const QList<OdbcAttribute> attributes = connectAttributes(cs);
  if (const QString fault = connectFault(attributes); !fault.isEmpty()) {
    setError(fault);
    return false;
  }
  const QString dsn = connectAttribute(cs, QStringLiteral("DSN"));
  if (!dsn.isEmpty() && connectAttribute(cs, QStringLiteral("DRIVER")).isEmpty() &&
      !dataSourceExists(dsn)) {
    setError(QStringLiteral("数据源不存在: ") + dsn);
    return false;
  }
  {
    QSqlDatabase db = QSqlDatabase::contains(name_) ? QSqlDatabase::database(name_, false)
                                                    : QSqlDatabase::addDatabase("QODBC", name_);
    if (!db.isValid()) {
      setError(QStringLiteral("ODBC驱动不可用"));
      return false;
    }
    const QodbcLogin login = qodbcLogin(attributes);
    db.setDatabaseName(login.name);
    db.setUserName(login.user);
    db.setPassword(login.password);
    if (!db.open()) {
      setError(errorText(db.lastError()));
      db.close();
      return false;
    }
  }
  connected_ = true;
  onPostgres_ = dbmsName(database()).contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive);
  bool given = false;
  busyTimeoutMs_ = connectAttribute(cs, QStringLiteral("Timeout")).toInt(&given);
  if (!given || busyTimeoutMs_ < 0) busyTimeoutMs_ = kBusyTimeoutMs;
  if (!AutoCommit && !beginWork()) {
    const QString err = errorText(database().lastError());
    database().close();
    connected_ = false;
    setError(err);
    return false;
  }
  SQLCode = 0;
  SQLErrText.clear();
  return true;
}

bool Transaction::beginWork() { return database().transaction(); }

void Transaction::disconnect() {
  if (!connected_) return;
  QSqlDatabase db = database();
  if (!AutoCommit && db.isOpen()) db.commit();
  db.close();
  connected_ = false;
}

bool Transaction::ready(const QVariantList& params) {
  SQLNRows = 0;
  if (!isConnected()) {
    setError(QStringLiteral("数据库未连接"));
    return false;
  }
  // The drivers hand text over as C strings: a U+0000 would cut the value there, and the
  // statement would report success for what it did not keep.
  for (const QVariant& v : params)
    if (v.typeId() == QMetaType::QString && holdsNul(v.toString())) {
      setError(QStringLiteral("文本含有不能保存的字符"));
      return false;
    }
  return true;
}

bool Transaction::run(QSqlQuery& q, const QString& sql, const QVariantList& params) {
  if (!ready(params)) return false;
  q.setForwardOnly(true);
  if (!q.prepare(sql)) {
    setError(errorText(q.lastError()));
    return false;
  }
  for (const QVariant& v : params) q.addBindValue(v);
  if (!q.exec()) {
    setError(errorText(q.lastError()));
    return false;
  }
  SQLCode = 0;
  SQLErrText.clear();
  return true;
}

// Rows are read through ODBC itself rather than Qt's driver, which would drop a text's
// first U+FEFF (see odbc_read.h).
bool Transaction::readRows(const QString& sql, const QVariantList& params, bool firstOnly,
                           std::vector<QVariantList>& rows) {
  rows.clear();
  if (!ready(params)) return false;
  const SQLHDBC dbc = odbcConnectionHandle(database());
  if (dbc == SQL_NULL_HDBC) {
    setError(QStringLiteral("数据库未连接"));
    return false;
  }
  odbc::Statement st(dbc);
  if (st.get() == SQL_NULL_HSTMT) {
    setError(odbc::diagnostics(SQL_HANDLE_DBC, dbc));
    return false;
  }
  std::vector<odbc::Param> bound;
  if (!odbc::execute(st.get(), sql, params, bound)) {
    setError(odbc::diagnostics(SQL_HANDLE_STMT, st.get()));
    return false;
  }
  odbc::VariantRowReader reader(st.get());
  QVariantList row;
  while (reader.next(row)) {
    rows.push_back(std::move(row));
    if (firstOnly) break;
  }
  if (reader.failed()) {
    setError(odbc::diagnostics(SQL_HANDLE_STMT, st.get()));
    rows.clear();
    return false;
  }
  SQLCode = rows.empty() ? 100 : 0;
  SQLNRows = static_cast<qint64>(rows.size());
  SQLErrText.clear();
  return true;
}

bool Transaction::execute(const QString& sql, const QVariantList& params) {
  QSqlQuery q(database());
  if (!run(q, sql, params)) return false;
  SQLNRows = q.numRowsAffected();
  if (SQLNRows < 0) SQLNRows = 0;
  if (kindOf(sql) == Kind::Change && SQLNRows == 0) SQLCode = 100;
  return true;
}

std::optional<QVariantList> Transaction::selectRow(const QString& sql, const QVariantList& params) {
  std::vector<QVariantList> rows;
  if (!readRows(sql, params, true, rows) || rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

std::vector<QVariantList> Transaction::selectAll(const QString& sql, const QVariantList& params) {
  std::vector<QVariantList> rows;
  readRows(sql, params, false, rows);
  return rows;
}

QSqlQuery Transaction::query(const QString& sql, const QVariantList& params) {
  QSqlQuery q(database());
  run(q, sql, params);
  return q;
}

bool Transaction::commit() { return endWork(true); }

bool Transaction::rollback() { return endWork(false); }

bool Transaction::endWork(bool keep) {
  SQLNRows = 0;
  if (!isConnected()) {
    setError(QStringLiteral("数据库未连接"));
    return false;
  }
  // With AutoCommit every statement is committed already; nothing is pending.
  if (!AutoCommit) {
    QSqlDatabase db = database();
    if (!(keep ? db.commit() : db.rollback()) || !beginWork()) {
      setError(errorText(db.lastError()));
      return false;
    }
  }
  SQLCode = 0;
  SQLErrText.clear();
  return true;
}

QString likeCondition(const QString& column) {
  return QStringLiteral("lower ( ") + column + QStringLiteral(" ) like lower ( ? ) escape '\\'");
}

QString likeArgument(const QString& pattern) {
  QString p = pattern;
  return p.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

Transaction& sqlca() {
  static Transaction t;
  return t;
}

TransactionScope::TransactionScope(Transaction& t) : t_(t) {
  if (!t_.isConnected()) return;
  // With AutoCommit false a transaction is open already; otherwise open one now.
  ok_ = t_.AutoCommit ? t_.database().transaction() : true;
}

TransactionScope::TransactionScope(Transaction& t, const QString& table) : t_(t) {
  if (!t_.isConnected()) return;
  if (t_.AutoCommit && !t_.onPostgres_) {
    // SQLite's own way, waiting the driver's busy timeout for the lock. The unit is begun
    // and ended in SQL, the driver left committing by itself: with its own transaction it
    // would have begun a deferred one before this statement.
    if (!t_.execute(QStringLiteral("BEGIN IMMEDIATE"))) {
      claimError_ = t_.SQLErrText;
      return;
    }
    inSql_ = true;
    ok_ = true;
    return;
  }
  ok_ = t_.AutoCommit ? t_.database().transaction() : true;
  if (ok_) claim(table);
}

bool TransactionScope::endInSql(bool keep) {
  QSqlQuery q(t_.database());
  if (q.exec(keep ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"))) return true;
  if (keep) {
    t_.setError(errorText(q.lastError()));
    QSqlQuery(t_.database()).exec(QStringLiteral("ROLLBACK"));
  }
  return false;
}

void TransactionScope::claim(const QString& table) {
  const bool postgres = t_.onPostgres_;
  // PostgreSQL: a lock mode that conflicts with itself and lets readers read. SQLite in
  // a transaction that is always open: a write that changes nothing takes the write
  // lock, as BEGIN IMMEDIATE would.
  const bool claimed =
      postgres ? t_.execute(QStringLiteral("SET LOCAL lock_timeout = ") + QString::number(t_.busyTimeoutMs_)) &&
                     t_.execute(QStringLiteral("LOCK TABLE ") + table + QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"))
               : t_.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE 1 = 0"));
  if (claimed) {
    t_.SQLCode = 0;
    return;
  }
  claimError_ = t_.SQLErrText;
  QSqlDatabase db = t_.database();
  db.rollback();
  if (!t_.AutoCommit) t_.beginWork();
  ok_ = false;
}

QString TransactionScope::whyNotStarted() const {
  if (!claimError_.isEmpty()) return claimError_;
  if (!t_.isConnected()) return QStringLiteral("数据库未连接");
  const QString e = t_.database().lastError().text();
  return e.isEmpty() ? QStringLiteral("事务无法开始") : e;
}

bool TransactionScope::commit() {
  if (!ok_ || done_) return false;
  done_ = true;
  if (inSql_) {
    if (!endInSql(true)) return false;
    t_.SQLCode = 0;
    t_.SQLErrText.clear();
    return true;
  }
  QSqlDatabase db = t_.database();
  if (t_.AutoCommit) {
    if (!db.commit()) {
      t_.setError(errorText(db.lastError()));
      db.rollback();
      return false;
    }
    t_.SQLCode = 0;
    t_.SQLErrText.clear();
    return true;
  }
  return t_.commit();
}

TransactionScope::~TransactionScope() {
  if (!ok_ || done_) return;
  if (inSql_) {
    endInSql(false);
    return;
  }
  QSqlDatabase db = t_.database();
  if (t_.AutoCommit) {
    db.rollback();
  } else {
    db.rollback();
    t_.beginWork();
  }
}

}  // namespace platform
