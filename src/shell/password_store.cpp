#include "shell/password_store.h"

#include "platform/transaction.h"

namespace shell {

qsizetype countEmptyAccounts(bool nullOnly) {
  const QString sql =
      nullOnly ? QStringLiteral("SELECT count(*) FROM password WHERE user1 IS NULL AND pw IS NULL")
               : QStringLiteral(
                     "SELECT count(*) FROM password WHERE (user1 IS NULL OR user1 = '') "
                     "AND (pw IS NULL OR pw = '')");
  const auto row = platform::sqlca().selectRow(sql);
  return row ? row->value(0).toLongLong() : 0;
}

bool passwordAccepted(const QString& name, const QString& password) {
  auto& t = platform::sqlca();
  // lower() on both sides: a bound text compared with a citext column would compare as
  // text, with case, on PostgreSQL.
  const auto rows = t.selectAll(QStringLiteral("SELECT pw FROM password WHERE lower(user1) = lower(?)"), {name});
  if (t.SQLCode != 0) return false;
  // One account may stand in several rows; any of them that fits lets the user in.
  for (const QVariantList& r : rows) {
    const QVariant& pw = r.value(0);
    if (pw.isNull() || pw.toString() == password) return true;
  }
  return false;
}

bool replaceAccount(const QString& user, const QString& password) {
  auto& t = platform::sqlca();
  platform::TransactionScope work(t);
  if (!work.ok()) return false;
  if (!t.execute(QStringLiteral("DELETE FROM password"))) return false;
  if (!t.execute(QStringLiteral("INSERT INTO password (user1, pw) VALUES (?, ?)"), {user, password}))
    return false;
  return work.commit();
}

}  // namespace shell
