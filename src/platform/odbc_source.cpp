#include "platform/odbc_source.h"

#include <odbcinst.h>

namespace platform {

namespace {
// The driver manager reads and writes the user's file while the user mode is set.
struct UserConfigMode {
  UWORD old = ODBC_BOTH_DSN;
  UserConfigMode() {
    SQLGetConfigMode(&old);
    SQLSetConfigMode(ODBC_USER_DSN);
  }
  ~UserConfigMode() { SQLSetConfigMode(old); }
};

bool writeKey(const QByteArray& dsn, const char* key, const QByteArray& value) {
  return SQLWritePrivateProfileString(dsn.constData(), key, value.constData(), "odbc.ini");
}
}  // namespace

bool regodbc(const QString& dsn, const QString& databasePath) {
  if (dsn.isEmpty()) return false;
  const QByteArray name = dsn.toUtf8();
  UserConfigMode mode;
  // Writing the section anew drops whatever an earlier registration left in it.
  if (!SQLWriteDSNToIni(name.constData(), kOdbcDriver)) return false;
  bool ok = writeKey(name, "Description", QByteArrayLiteral("Trinkwell"));
  ok = writeKey(name, "Database", databasePath.toUtf8()) && ok;
  ok = writeKey(name, "NoCreat", QByteArrayLiteral("1")) && ok;
  return ok;
}

QString odbcValue(const QString& value) {
  static const QString special = QStringLiteral("[]{}(),;?*=!@");
  bool needs = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
  for (QChar c : value)
    if (special.contains(c)) needs = true;
  if (!needs) return value;
  QString v = value;
  v.replace(QLatin1String("}"), QLatin1String("}}"));
  return QLatin1Char('{') + v + QLatin1Char('}');
}

QString odbcDbParm(const QString& dsn, const QString& uid, const QString& pwd) {
  return QStringLiteral("ConnectString='DSN=") + odbcValue(dsn) + QStringLiteral(";UID=") +
         odbcValue(uid) + QStringLiteral(";PWD=") + odbcValue(pwd) + QLatin1Char('\'');
}

}  // namespace platform
