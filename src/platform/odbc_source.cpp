#include "platform/odbc_source.h"

#include <odbcinst.h>

#include <QDir>
#include <QFileInfo>

#include "platform/profile.h"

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

bool dataSourceExists(const QString& dsn) {
  if (dsn.isEmpty()) return false;
  QStringList files;
  const QString userIni = qEnvironmentVariable("ODBCINI");
  files << (userIni.isEmpty() ? QDir::homePath() + QStringLiteral("/.odbc.ini") : userIni);
  const QString sysDir = qEnvironmentVariable("ODBCSYSINI");
  files << (sysDir.isEmpty() ? QStringLiteral("/etc") : sysDir) + QStringLiteral("/odbc.ini");
  const QString none = QStringLiteral("\x01");
  for (const QString& f : files)
    if (QFileInfo::exists(f) && ProfileString(f, dsn, QStringLiteral("Driver"), none) != none)
      return true;
  return false;
}

QString connectAttribute(const QString& connectString, const QString& key) {
  qsizetype i = 0;
  const qsizetype n = connectString.size();
  while (i < n) {
    const qsizetype eq = connectString.indexOf(QLatin1Char('='), i);
    if (eq < 0) break;
    const QString name = connectString.mid(i, eq - i).trimmed();
    QString value;
    qsizetype j = eq + 1;
    if (j < n && connectString[j] == QLatin1Char('{')) {
      ++j;
      while (j < n) {
        if (connectString[j] == QLatin1Char('}')) {
          if (j + 1 < n && connectString[j + 1] == QLatin1Char('}')) {
            value += QLatin1Char('}');
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        value += connectString[j++];
      }
      const qsizetype semi = connectString.indexOf(QLatin1Char(';'), j);
      i = semi < 0 ? n : semi + 1;
    } else {
      const qsizetype semi = connectString.indexOf(QLatin1Char(';'), j);
      value = connectString.mid(j, semi < 0 ? -1 : semi - j);
      i = semi < 0 ? n : semi + 1;
    }
    if (name.compare(key, Qt::CaseInsensitive) == 0) return value;
  }
  return QString();
}

}  // namespace platform
