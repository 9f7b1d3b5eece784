#pragma once
// The program's one database connection (`sqlca`): an ODBC connection through Qt's
// QODBC driver with the result codes the windows test after each statement.
// Every value reaches the database as a bound parameter, never as text in the SQL.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace platform {

// How long a statement waits for another program's lock before it fails: the SQLite
// driver's busy timeout, which the program sets in the connect string it hands the
// driver (never in the user's data source), and PostgreSQL's lock_timeout of a unit
// that claims its table. A connect string that names its own Timeout sets both.
inline constexpr int kBusyTimeoutMs = 5000;

class Transaction {
 public:
  explicit Transaction(QString connectionName = QStringLiteral("sqlca"));
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Connection properties, set before connect().
  QString DBMS;        // "ODBC" is the one interface there is
  QString DBParm;      // ConnectString='...'
  bool AutoCommit = true;

  // Result of the last statement: 0 success; 100 no row (a singleton SELECT without a
  // row, an UPDATE or DELETE that changed nothing); -1 error.
  int SQLCode = 0;
  qint64 SQLNRows = 0;
  QString SQLErrText;

  // CONNECT. With AutoCommit false a transaction is open from the start; it is
  // committed by commit() and by a normal disconnect().
  bool connect();
  void disconnect();
  bool isConnected() const;

  // INSERT, UPDATE, DELETE and other statements without a result set; `?` marks each
  // bound value.
  bool execute(const QString& sql, const QVariantList& params = {});
  // A singleton SELECT: the first row, or nothing (SQLCode 100, or -1 on error).
  std::optional<QVariantList> selectRow(const QString& sql, const QVariantList& params = {});
  // A SELECT of every row; empty on error (SQLCode -1).
  std::vector<QVariantList> selectAll(const QString& sql, const QVariantList& params = {});
  // A forward-only query already run, for readers that walk many rows (a cursor).
  // Check SQLCode before reading it. Read through Qt's driver, which drops a text's first
  // U+FEFF: selectRow and selectAll keep it.
  QSqlQuery query(const QString& sql, const QVariantList& params = {});

  bool commit();
  bool rollback();

  QSqlDatabase database() const;
  // The ConnectString of DBParm ("" when DBParm holds none).
  static QString connectStringOf(const QString& dbParm);

 private:
  // Ends the pending work with a commit or a rollback and opens the next.
  bool endWork(bool keep);
  friend class TransactionScope;
  bool run(QSqlQuery& q, const QString& sql, const QVariantList& params);
  // Connected, and no bound text the drivers would cut short; otherwise the error is set.
  bool ready(const QVariantList& params);
  // The rows of a SELECT, or only its first; SQLCode 100 when there is none.
  bool readRows(const QString& sql, const QVariantList& params, bool firstOnly, std::vector<QVariantList>& rows);
  void setError(const QString& text);
  bool beginWork();

  QString name_;
  bool connected_ = false;
  bool onPostgres_ = false;  // some statements take another form there
  int busyTimeoutMs_ = kBusyTimeoutMs;  // the connect string's Timeout, the same on every database
};

// The program's transaction object.
Transaction& sqlca();

// A LIKE condition that gives the same rows on every database the program supports:
// "lower ( column ) like lower ( ? ) escape '\'", folding A-Z alone (SQLite's LIKE
// ignores their case, PostgreSQL's does not) and naming the escape character, which
// PostgreSQL would otherwise take to be the backslash.
QString likeCondition(const QString& column);
// The value bound to a likeCondition: the user's "%" and "_" stay wildcards, a backslash
// (a path such as C:\temp) matches itself.
QString likeArgument(const QString& pattern);

// The ODBC connection handle (an SQLHDBC) under a connection of Qt's ODBC driver; null
// when there is none. For the few calls Qt's driver does not make.
void* odbcConnectionHandle(const QSqlDatabase& db);

// One unit of work: everything done through the transaction while the scope lives is
// kept only when commit() is called; otherwise it is rolled back when the scope ends.
// With AutoCommit false, work done before the scope and not yet committed belongs to
// the same unit.
class TransactionScope {
 public:
  explicit TransactionScope(Transaction& t);
  // A unit that reads `table` before it writes it (the next number from the largest
  // stored) takes the table's write lock as it begins. Otherwise two writers would each
  // hold the read lock the other needs to write, and one fails after waiting the whole
  // timeout. A lock not had within kBusyTimeoutMs leaves the unit unstarted, its reason
  // in whyNotStarted.
  TransactionScope(Transaction& t, const QString& table);
  ~TransactionScope();
  TransactionScope(const TransactionScope&) = delete;
  TransactionScope& operator=(const TransactionScope&) = delete;
  bool ok() const { return ok_; }  // false when the unit could not be started
  // Why the unit could not be started: "数据库未连接", the database's own reason, or
  // "事务无法开始" when it gives none.
  QString whyNotStarted() const;
  bool commit();

 private:
  void claim(const QString& table);
  bool endInSql(bool keep);
  Transaction& t_;
  QString claimError_;
  bool inSql_ = false;  // begun by BEGIN IMMEDIATE, ended by COMMIT or ROLLBACK
  bool ok_ = false;
  bool done_ = false;
};

}  // namespace platform
