/*
 * Saves, queries, deletes and annotates rows of the table htt1 through the shared sqlca
 * transaction. A write with work to do opens a TransactionScope, runs its bound statements and
 * ends in finish, so it reports success only after the commit; a failing statement returns before
 * that point. Reading takes two steps: setupHtmdcx gives the grid its select, and retrieveHtmdcx
 * then supplies the arguments.
 */
#include "list_check/htt1_store.h"

#include <QSqlError>

#include "list_check/name_check.h"
#include "platform/datawindow.h"
#include "platform/transaction.h"

namespace list_check {

using platform::sqlca;
using platform::Transaction;
using platform::TransactionScope;

namespace {

// The outcome of a unit whose statements all succeeded: what the COMMIT says.
StoreResult finish(Transaction& t, TransactionScope& scope) {
  if (!scope.commit()) return {false, t.SQLErrText};
  return {true, QString()};
}

// A missing number becomes a null that still has the integer type, which keeps it apart from a
// stored 0.
QVariant longOrNull(const std::optional<qint64>& v) { return v ? QVariant(*v) : QVariant(QMetaType::fromType<qint64>()); }
QVariant textOrNull(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(QString()); }

}  // namespace

StoreResult insertCheckResults(const std::vector<SavedRow>& rows, qint64 bs, const QDate& rq) {
  Transaction& t = sqlca();
  TransactionScope scope(t);
  if (!scope.ok()) return {false, scope.whyNotStarted()};
  // Formatted once from the start of the day, so all rows of a batch carry the same rq.
  const QString day = platform::DataWindow::dbDateTime(rq.startOfDay());
  for (const SavedRow& r : rows) {
    if (!t.execute(QStringLiteral("insert into htt1 ( xh , bs , rq , md , jg ) values ( ? , ? , ? , ? , ? )"),
                   {longOrNull(r.xh), bs, day, textOrNull(r.md), textOrNull(r.jg)}))
      return {false, t.SQLErrText};
  }
  return finish(t, scope);
}

void setupHtmdcx(platform::DataWindow& dw) {
  using platform::ColumnType;
  dw.setDataObject(QStringLiteral("htmdcx"),
                   {{QStringLiteral("bh"), ColumnType::Long, QStringLiteral("编号"), 260},
                    {QStringLiteral("xh"), ColumnType::Long, QStringLiteral("序号"), 260, 0, false, {},
                     /*fitsNumbers=*/true},
                    {QStringLiteral("bs"), ColumnType::Long, QStringLiteral("标识号"), 300},
                    {QStringLiteral("rq"), ColumnType::DateTime, QStringLiteral("日期"), 700},
                    {QStringLiteral("md"), ColumnType::String, QStringLiteral("名单"), 1800, 255},
                    {QStringLiteral("jg"), ColumnType::String, QStringLiteral("结果"), 300, 4, false,
                     checkResults(CheckKeys::Name)},
                    {QStringLiteral("bz"), ColumnType::String, QStringLiteral("备注"), 900, 50}});
  dw.SetTransObject(sqlca());
  // The conditions fix the order of the arguments in retrieveHtmdcx: bs1, bs2, rq1, rq2, then the
  // patterns for md and jg. Change both together.
  dw.setSelect(QStringLiteral("select bh , xh , bs , rq , md , jg , bz from htt1 where bs >= ? and bs <= ? and "
                              "rq >= ? and rq <= ? and ") +
               platform::likeCondition(QStringLiteral("md")) + QStringLiteral(" and ") +
               platform::likeCondition(QStringLiteral("jg")) +
               // SQLite's own order, on every engine.
               QStringLiteral(" order by bh"));
}

qint64 retrieveHtmdcx(platform::DataWindow& dw, const Htt1Query& q) {
  return dw.Retrieve({q.bs1, q.bs2, q.rq1, q.rq2, platform::likeArgument(q.md), platform::likeArgument(q.jg)});
}

StoreResult deleteRecords(const std::vector<qint64>& bh) {
  // Nothing to delete counts as success and opens no transaction.
  if (bh.empty()) return {true, QString()};
  Transaction& t = sqlca();
  TransactionScope scope(t);
  if (!scope.ok()) return {false, scope.whyNotStarted()};
  for (qint64 n : bh) {
    if (!t.execute(QStringLiteral("delete from htt1 where bh = ?"), {n})) return {false, t.SQLErrText};
    // Code 100 means that no row matched. A number listed twice, as in 7, 7, ends here too: the
    // first delete removes the row and the second finds none.
    if (t.SQLCode == 100) return {false, QStringLiteral("记录不存在")};
  }
  return finish(t, scope);
}

StoreResult updateNote(qint64 bh, const QString& note) {
  Transaction& t = sqlca();
  TransactionScope scope(t);
  if (!scope.ok()) return {false, scope.whyNotStarted()};
  if (!t.execute(QStringLiteral("update htt1 set bz = ? where bh = ?"), {note, bh}))
    return {false, t.SQLErrText};
  // An update that matches no row still executes without error, so this code alone reveals a
  // missing record.
  if (t.SQLCode == 100) return {false, QStringLiteral("记录不存在")};
  return finish(t, scope);
}

}  // namespace list_check
