#include "sql_library/sql_store.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "platform/datawindow.h"
#include "platform/transaction.h"
#include "platform/text.h"

namespace sql_library {

// --- the statement library (sqlt) ---

namespace {

using platform::sqlca;
using platform::Transaction;
using platform::TransactionScope;

const QString kNoSuchRow = QStringLiteral("记录不存在");

QVariant textOrNull(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(QMetaType::fromType<QString>()); }

std::optional<QString> textOf(const QVariant& v) {
  if (v.isNull()) return std::nullopt;
  return v.toString();
}

// The next free number in the unit of work under way: the largest plus one, 1 when no row
// has a number. Empty (error in sqlca) when the read failed.
std::optional<qint64> nextNumber(Transaction& t) {
  const auto row = t.selectRow(QStringLiteral("select max ( bh ) from sqlt"));
  if (!row) {
    if (t.SQLCode == 100) return 1;
    return std::nullopt;
  }
  const QVariant max = row->value(0);
  return max.isNull() ? 1 : max.toLongLong() + 1;
}

// An UPDATE or DELETE by number: the row must be there.
StatementOutcome changeOne(const QString& sql, const QVariantList& params) {
  Transaction& t = sqlca();
  TransactionScope scope(t);
  if (!scope.ok()) return {false, scope.whyNotStarted()};
  if (!t.execute(sql, params)) return {false, t.SQLErrText};
  if (t.SQLCode == 100) return {false, kNoSuchRow};
  if (!scope.commit()) return {false, t.SQLErrText};
  return {true, QString()};
}

// Rows go in many to a statement: one statement per row costs the driver's round trip
// each time, which at 100,000 rows is most of an import. The rows are held until a
// statement's worth is there; a failure leaves the error and stops every later row.
class BulkInsert {
 public:
  // `head` is "insert into t ( a , b ) values ", `width` the values of one row.
  BulkInsert(QSqlDatabase db, QString head, int width)
      : full_(db), tail_(db), head_(std::move(head)), width_(width),
        perStatement_(kMaxValues / width) {
    pending_.reserve(perStatement_ * width);
  }

  bool add(std::initializer_list<QVariant> row) {
    if (!error_.isEmpty()) return false;
    for (const QVariant& v : row)
      if (v.typeId() == QMetaType::QString && platform::holdsNul(v.toString())) {
        error_ = QStringLiteral("文本含有不能保存的字符");  // the driver would cut it there
        return false;
      }
    pending_.append(row);
    return pending_.size() < perStatement_ * width_ || flush(full_, fullPrepared_);
  }
  // Stores the rows still held; false with error() when the database refused any row.
  bool finish() {
    bool unprepared = false;
    return error_.isEmpty() && (pending_.isEmpty() || flush(tail_, unprepared));
  }
  const QString& error() const { return error_; }

 private:
  static constexpr qsizetype kMaxValues = 999;  // every SQLite's limit of bound values

  bool flush(QSqlQuery& q, bool& prepared) {
    if (!prepared) {
      const qsizetype rows = pending_.size() / width_;
      QString row = QStringLiteral("( ?");
      for (int i = 1; i < width_; ++i) row += QStringLiteral(" , ?");
      row += QStringLiteral(" )");
      QString sql = head_;
      for (qsizetype i = 0; i < rows; ++i) sql += i ? QStringLiteral(" , ") + row : row;
      if (!q.prepare(sql)) {
        error_ = q.lastError().text();
        return false;
      }
      prepared = true;
    }
    for (const QVariant& v : std::as_const(pending_)) q.addBindValue(v);
    pending_.clear();
    if (!q.exec()) {
      error_ = q.lastError().text();
      return false;
    }
    return true;
  }

  QSqlQuery full_, tail_;  // only the last statement holds fewer rows
  bool fullPrepared_ = false;
  QString head_;
  int width_;
  qsizetype perStatement_;
  QVariantList pending_;
  QString error_;
};

// Inserts `rows` numbered from `first` in grid order; false with the error when the
// database refuses one of them.
bool insertNumbered(QSqlDatabase db, const std::vector<StatementRow>& rows, qint64 first, QString& error) {
  BulkInsert insert(db, QStringLiteral("insert into sqlt ( sql , purpose , bh ) values "), 3);
  qint64 n = first;
  for (const StatementRow& r : rows)
    if (!insert.add({textOrNull(r.sql), textOrNull(r.purpose), n++})) break;
  if (insert.finish()) return true;
  error = insert.error();
  return false;
}

// "( ? , ? , ... )" for `n` values.
QString placeholders(qsizetype n) {
  QString list = QStringLiteral("( ");
  for (qsizetype i = 0; i < n; ++i) list += i ? QStringLiteral(" , ?") : QStringLiteral("?");
  return list + QStringLiteral(" )");
}

// Reads the whole table in the order of purpose, then number, and deletes each row equal
// in text and purpose to the row just before it, so of a run of equal rows only the first
// stays. The program compares the texts itself, exactly (case and blanks count); a null
// equals nothing. The rows are read as a grid reads a query, straight from the driver: the
// generic row-by-row read costs several times as much. False with the error when the
// database fails; a failed read is told apart.
bool sweepDuplicates(QSqlDatabase db, ImportOutcome& out) {
  std::vector<qint64> later;
  {
    platform::DataWindow all;
    using platform::ColumnType;
    all.setDataObject(QStringLiteral("sweep"),
                      {{QStringLiteral("sql"), ColumnType::String, QString()},
                       {QStringLiteral("purpose"), ColumnType::String, QString()},
                       {QStringLiteral("bh"), ColumnType::Long, QString()}});
    all.SetTransObject(sqlca());
    all.setSelect(QStringLiteral("select sql , purpose , bh from sqlt order by purpose , bh"));
    if (all.Retrieve() < 0) {
      out.sweepFailed = true;
      out.error = sqlca().SQLErrText;
      return false;
    }
    const qsizetype n = all.RowCount();
    for (qsizetype r = 2; r <= n; ++r) {
      const platform::CellValue sql = all.GetItem(r, 1), purpose = all.GetItem(r, 2), bh = all.GetItem(r, 3);
      const auto* s = std::get_if<QString>(&sql);
      const auto* p = std::get_if<QString>(&purpose);
      const auto* number = std::get_if<qint64>(&bh);
      if (!s || !p || !number) continue;
      const platform::CellValue prevSql = all.GetItem(r - 1, 1), prevPurpose = all.GetItem(r - 1, 2);
      const auto* ps = std::get_if<QString>(&prevSql);
      const auto* pp = std::get_if<QString>(&prevPurpose);
      if (ps && pp && *s == *ps && *p == *pp) later.push_back(*number);
    }
  }
  constexpr qsizetype kPerDelete = 500;
  QSqlQuery full(db), tail(db);
  bool fullPrepared = false;
  for (size_t at = 0; at < later.size();) {
    const qsizetype count = std::min<qsizetype>(kPerDelete, qsizetype(later.size() - at));
    const bool isFull = count == kPerDelete;
    QSqlQuery& q = isFull ? full : tail;
    if (!(isFull && fullPrepared)) {
      if (!q.prepare(QStringLiteral("delete from sqlt where bh in ") + placeholders(count))) {
        out.error = q.lastError().text();
        return false;
      }
      fullPrepared = fullPrepared || isFull;
    }
    for (qsizetype i = 0; i < count; ++i, ++at) q.addBindValue(later[at]);
    if (!q.exec()) {
      out.error = q.lastError().text();
      return false;
    }
  }
  out.removed = qint64(later.size());
  return true;
}

}  // namespace

void setupSsql(platform::DataWindow& dw) {
  using platform::ColumnType;
  dw.setDataObject(QStringLiteral("ssql"),
                   {{QStringLiteral("sql"), ColumnType::String, QStringLiteral("Sql语句"), 2300},
                    {QStringLiteral("purpose"), ColumnType::String, QStringLiteral("用途"), 900, 60},
                    {QStringLiteral("bh"), ColumnType::Long, QStringLiteral("编号"), 300}});
  dw.SetTransObject(sqlca());
  // Equal purposes in number order, so that every database lists them alike.
  dw.setSelect(QStringLiteral("select sql , purpose , bh from sqlt where ") +
               platform::likeCondition(QStringLiteral("sql")) + QStringLiteral(" and ") +
               platform::likeCondition(QStringLiteral("purpose")) + QStringLiteral(" order by purpose asc , bh asc"));
}

qint64 retrieveSsql(platform::DataWindow& dw, const QString& sqlPattern, const QString& purposePattern) {
  return dw.Retrieve({platform::likeArgument(sqlPattern), platform::likeArgument(purposePattern)});
}

void setupLoadsql(platform::DataWindow& dw) {
  using platform::ColumnType;
  dw.setDataObject(QStringLiteral("loadsql"),
                   {{QStringLiteral("sqlu"), ColumnType::String, QStringLiteral("Sql语句"), 2300, 0, true},
                    {QStringLiteral("sqlp"), ColumnType::String, QStringLiteral("用途"), 800, 60, true}});
}

StatementRead readStatement(qint64 bh) {
  Transaction& t = sqlca();
  StatementRead r;
  const auto row = t.selectRow(QStringLiteral("select sql , purpose from sqlt where bh = ?"), {bh});
  r.code = t.SQLCode;
  if (!row) {
    if (r.code != 100) r.code = -1;
    r.error = t.SQLErrText;
    return r;
  }
  r.sql = textOf(row->value(0));
  r.purpose = textOf(row->value(1));
  return r;
}

StatementOutcome updateStatement(qint64 bh, const QString& sql, const QString& purpose) {
  return changeOne(QStringLiteral("update sqlt set sql = ? , purpose = ? where bh = ?"), {sql, purpose, bh});
}

StatementOutcome deleteStatement(qint64 bh) {
  return changeOne(QStringLiteral("delete from sqlt where bh = ?"), {bh});
}

StatementOutcome insertStatement(const QString& sql, const QString& purpose) {
  Transaction& t = sqlca();
  TransactionScope scope(t, QStringLiteral("sqlt"));
  if (!scope.ok()) return {false, scope.whyNotStarted()};
  const std::optional<qint64> n = nextNumber(t);
  if (!n) return {false, t.SQLErrText};
  if (!t.execute(QStringLiteral("insert into sqlt ( sql , purpose , bh ) values ( ? , ? , ? )"), {sql, purpose, *n}))
    return {false, t.SQLErrText};
  if (!scope.commit()) return {false, t.SQLErrText};
  return {true, QString(), *n};
}

namespace {
bool holdsNul(const std::optional<QString>& v) { return v && platform::holdsNul(*v); }
}  // namespace

qsizetype firstUnsavableRow(const std::vector<StatementRow>& rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (holdsNul(rows[i].sql) || holdsNul(rows[i].purpose)) return qsizetype(i) + 1;
  return 0;
}

QString unsavableRowText(qsizetype row) {
  return QStringLiteral("第%1行含有不能保存的字符，未导入任何行").arg(row);
}

ImportOutcome importStatements(const std::vector<StatementRow>& rows) {
  Transaction& t = sqlca();
  ImportOutcome out;
  TransactionScope scope(t, QStringLiteral("sqlt"));
  if (!scope.ok()) {
    out.error = scope.whyNotStarted();
    return out;
  }
  const std::optional<qint64> first = nextNumber(t);
  if (!first) {
    out.error = t.SQLErrText;
    return out;
  }
  out.firstNumber = *first;
  QSqlDatabase db = t.database();
  if (!insertNumbered(db, rows, *first, out.error)) return out;
  if (!sweepDuplicates(db, out)) return out;
  if (!scope.commit()) {
    out.error = t.SQLErrText;
    return out;
  }
  out.ok = true;
  return out;
}

// --- the table dictionary (base0, bases1) ---

namespace {

using platform::ColumnType;

// A name as the database compares it (NOCASE folds the ASCII letters only).
QString nameKey(const QString& name) {
  QString k = name;
  for (QChar& c : k)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  return k;
}

QString columnKey(const QString& table, const QString& column) {
  return nameKey(table) + QChar(0) + nameKey(column);
}

QString trimmedField(const std::optional<QString>& v) { return v ? platform::Trim(*v) : QString(); }

// The join and the four patterns of the dictionary's lists. The table names compare
// without case on both sides of the join (NOCASE in SQLite, citext on PostgreSQL).
QString dictionaryConditions() {
  return QStringLiteral("base0.table_name = bases1.table_name and ") +
         platform::likeCondition(QStringLiteral("base0.table_name")) + QStringLiteral(" and ") +
         platform::likeCondition(QStringLiteral("base0.table_name")) + QStringLiteral(" and ") +
         platform::likeCondition(QStringLiteral("bases1.column_nam")) + QStringLiteral(" and ") +
         platform::likeCondition(QStringLiteral("base0.purpose"));
}

QVariantList dictionaryArguments(const DictionaryFilter& f) {
  return {platform::likeArgument(f.tn1), platform::likeArgument(f.tn2), platform::likeArgument(f.cn),
          platform::likeArgument(f.pu)};
}

}  // namespace

DictionaryFilter dictionaryFilter(const QString& tableStart, const QString& tableAnywhere,
                                  const QString& column, const QString& purpose) {
  const QString any = QStringLiteral("%");
  return {platform::Trim(tableStart) + any, any + platform::Trim(tableAnywhere) + any,
          any + platform::Trim(column) + any, any + platform::Trim(purpose) + any};
}

void setupBase0Grid(platform::DataWindow& dw) {
  dw.setDataObject(QStringLiteral("base0"),
                   {{QStringLiteral("table_name"), ColumnType::String, QStringLiteral("表名"), 700, 30},
                    {QStringLiteral("purpose"), ColumnType::String, QStringLiteral("用途"), 1100, 50}});
  dw.SetTransObject(platform::sqlca());
  dw.setSelect(QStringLiteral("select distinct base0.table_name , base0.purpose from base0 , bases1 where ") +
               dictionaryConditions() + QStringLiteral(" order by base0.table_name asc"));
}

qint64 retrieveBase0(platform::DataWindow& dw, const DictionaryFilter& f) { return dw.Retrieve(dictionaryArguments(f)); }

void setupBase2Grid(platform::DataWindow& dw) {
  dw.setDataObject(QStringLiteral("base2"),
                   {{QStringLiteral("column_nam"), ColumnType::String, QStringLiteral("字段名"), 600, 30},
                    {QStringLiteral("data_type"), ColumnType::String, QStringLiteral("字段类型"), 400, 20},
                    {QStringLiteral("data_lengt"), ColumnType::Long, QStringLiteral("字段长度"), 300}});
  dw.SetTransObject(platform::sqlca());
  dw.setSelect(QStringLiteral(
      "select bases1.column_nam , bases1.data_type , bases1.data_lengt from bases1 "
      "where lower ( bases1.table_name ) = lower ( ? ) order by bases1.column_nam asc"));
}

qint64 retrieveBase2(platform::DataWindow& dw, const QString& table) { return dw.Retrieve({table}); }

void setupDcbaseGrid(platform::DataWindow& dw) {
  dw.setDataObject(QStringLiteral("dcbase"),
                   {{QStringLiteral("table_name"), ColumnType::String, QStringLiteral("表名"), 700, 30},
                    {QStringLiteral("column_nam"), ColumnType::String, QStringLiteral("列名"), 700, 30},
                    {QStringLiteral("data_type"), ColumnType::String, QStringLiteral("数据类型"), 450, 20},
                    {QStringLiteral("data_lengt"), ColumnType::Long, QStringLiteral("数据长度"), 350},
                    {QStringLiteral("purpose"), ColumnType::String, QStringLiteral("用途"), 1200, 50}});
  dw.SetTransObject(platform::sqlca());
  dw.setSelect(QStringLiteral("select base0.table_name , bases1.column_nam , bases1.data_type , bases1.data_lengt , "
                              "base0.purpose from base0 , bases1 where ") +
               dictionaryConditions() +
               // SQLite's own order, on every engine: the tables, then their columns, as imported.
               QStringLiteral(" order by base0.rowid , bases1.rowid"));
}

qint64 retrieveDcbase(platform::DataWindow& dw, const DictionaryFilter& f) { return dw.Retrieve(dictionaryArguments(f)); }

DictionaryResult updateTablePurpose(const QString& table, const QString& purpose) {
  platform::Transaction& t = platform::sqlca();
  platform::TransactionScope scope(t);
  if (!scope.ok()) return {false, scope.whyNotStarted()};
  if (!t.execute(QStringLiteral("update base0 set purpose = ? where lower ( table_name ) = lower ( ? )"), {purpose, table}))
    return {false, t.SQLErrText};
  if (t.SQLCode == 100) return {false, QStringLiteral("记录不存在")};
  if (!scope.commit()) return {false, t.SQLErrText};
  return {true, QString()};
}

qsizetype firstIncompleteRow(const std::vector<DescriptionRow>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const DescriptionRow& r = rows[i];
    if (trimmedField(r.tn).isEmpty() || trimmedField(r.cn).isEmpty() || trimmedField(r.dt).isEmpty())
      return qsizetype(i) + 1;
  }
  return 0;
}

qsizetype firstUnsavableRow(const std::vector<DescriptionRow>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const DescriptionRow& r = rows[i];
    if (holdsNul(r.tn) || holdsNul(r.cn) || holdsNul(r.dt) || holdsNul(r.pu)) return qsizetype(i) + 1;
  }
  return 0;
}

DictionaryResult importDescriptions(const std::vector<DescriptionRow>& rows,
                                    const std::function<void(qsizetype)>& progress) {
  platform::Transaction& t = platform::sqlca();
  platform::TransactionScope scope(t, QStringLiteral("bases1"));
  if (!scope.ok()) return {false, scope.whyNotStarted()};
  // What is described already, read once: a count per row would read bases1 whole for every
  // row. A column whose table has lost its base0 row counts as described too, so that it is
  // never stored twice.
  QSet<QString> tables, columns;
  {
    const auto rows = t.selectAll(QStringLiteral("select table_name from base0"));
    if (t.SQLCode < 0) return {false, t.SQLErrText};
    for (const QVariantList& r : rows) tables.insert(nameKey(r.value(0).toString()));
  }
  {
    const auto rows = t.selectAll(QStringLiteral("select table_name , column_nam from bases1"));
    if (t.SQLCode < 0) return {false, t.SQLErrText};
    for (const QVariantList& r : rows) columns.insert(columnKey(r.value(0).toString(), r.value(1).toString()));
  }
  QSqlDatabase db = t.database();
  BulkInsert insertTable(db, QStringLiteral("insert into base0 ( table_name , purpose ) values "), 2);
  BulkInsert insertColumn(
      db, QStringLiteral("insert into bases1 ( table_name , column_nam , data_type , data_lengt ) values "), 4);
  qsizetype done = 0;
  for (const DescriptionRow& r : rows) {
    const QString tn = trimmedField(r.tn), cn = trimmedField(r.cn), dt = trimmedField(r.dt);
    if (tn.isEmpty() || cn.isEmpty() || dt.isEmpty()) return {false, QStringLiteral("表名、字段名、字段类型不能为空!")};
    const QString table = nameKey(tn);
    if (!tables.contains(table)) {
      const QString pu = r.pu && !r.pu->isEmpty() ? *r.pu : QStringLiteral("Null");
      if (!insertTable.add({tn, pu})) return {false, insertTable.error()};
      tables.insert(table);
    }
    const QString column = columnKey(tn, cn);
    if (!columns.contains(column)) {
      const QVariant dl = r.dl ? QVariant(*r.dl) : QVariant(QMetaType::fromType<qint64>());
      if (!insertColumn.add({tn, cn, dt, dl})) return {false, insertColumn.error()};
      columns.insert(column);
    }
    if (progress) progress(++done);
  }
  if (!insertTable.finish()) return {false, insertTable.error()};
  if (!insertColumn.finish()) return {false, insertColumn.error()};
  if (!scope.commit()) return {false, t.SQLErrText};
  return {true, QString()};
}

}  // namespace sql_library
