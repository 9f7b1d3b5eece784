#include "platform/odbc_source.h"

#include <odbcinst.h>

#include <QDir>
#include <QFile>

#include "platform/profile.h"
#include "platform/save_target.h"

namespace platform {

// The files the driver manager reads and writes the data sources in: the user's (ODBCINI,
// else the account's home from the password database, whatever HOME says) and the
// system's. Declared by unixODBC in its extension header, odbcinstext.h.
extern "C" BOOL _odbcinst_UserINI(char* pszFileName, BOOL bVerify);
extern "C" BOOL _odbcinst_SystemINI(char* pszFileName, BOOL bVerify);

namespace {

// The driver manager answers look-ups from what it read of its files before, and reads
// them again only after a write of its own. Its write of nothing to a scratch file beside
// the user's file (by an absolute path, which it takes as it stands) tells it to.
void forgetWhatDriverManagerRead(const QString& userFile) {
  FileBeside scratch(userFile);
  if (!scratch.path().isEmpty())
    SQLWritePrivateProfileString("scratch", nullptr, nullptr,
                                 QFile::encodeName(scratch.path()).constData());
}
}  // namespace

bool regodbc(const QString& dsn, const QString& databasePath) {
  // odbc.ini holds one value a line: a line break would write lines of its own, and a
  // name that reads back as a section, a key or a comment would write somewhere else.
  const auto breaksLine = [](const QString& v) {
    return v.contains(u'\n') || v.contains(u'\r') || v.contains(QChar(0));
  };
  const QString bare = dsn.trimmed();
  if (bare.isEmpty() || breaksLine(dsn) || breaksLine(databasePath) || dsn.contains(u']') ||
      dsn.contains(u'=') || bare.startsWith(u'[') || bare.startsWith(u';') || bare.startsWith(u'#'))
    return false;
  // The file is written here and not by the driver manager: its writer rewrites the file
  // in place and does not look whether the bytes got there, so a full disk emptied it.
  char user[FILENAME_MAX + 1] = {};
  if (!_odbcinst_UserINI(user, 0)) return false;
  const QString file = QFile::decodeName(user);
  IniDocument doc;
  if (!doc.load(file, true)) return false;
  if (doc.lines().isEmpty()) doc.setLineEnd(QStringLiteral("\n"));
  // Writing the section anew drops whatever an earlier registration left in it.
  doc.removeSection(dsn);
  doc.setValue(dsn, QStringLiteral("Driver"), QLatin1String(kOdbcDriver));
  doc.setValue(dsn, QStringLiteral("Description"), QStringLiteral("Trinkwell"));
  doc.setValue(dsn, QStringLiteral("Database"), databasePath);
  doc.setValue(dsn, QStringLiteral("NoCreat"), QStringLiteral("1"));
  doc.setValue(QStringLiteral("ODBC Data Sources"), dsn, QLatin1String(kOdbcDriver));
  const bool saved = saveBytes(file, doc.text().toUtf8());
  if (saved) forgetWhatDriverManagerRead(file);
  return saved;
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

namespace {
// One value of a user or system data source, from the files the driver manager uses.
// They are read here, not through its profile calls: those answer from what the driver
// manager read a while ago, and a data source removed since would still be there.
QString dataSourceValue(const QString& dsn, const char* key, const QString& none) {
  char user[FILENAME_MAX + 1] = {}, system[FILENAME_MAX + 1] = {};
  QStringList files;
  if (_odbcinst_UserINI(user, 0)) files << QFile::decodeName(user);
  if (_odbcinst_SystemINI(system, 0)) files << QFile::decodeName(system);
  for (const QString& f : files) {
    const QString v = ProfileString(f, dsn, QString::fromLatin1(key), none);
    if (v != none || ProfileString(f, dsn, QStringLiteral("Driver"), none) != none) return v;
  }
  return none;
}
}  // namespace

bool dataSourceExists(const QString& dsn) {
  if (dsn.isEmpty()) return false;
  const QString none = QStringLiteral("\x01");
  return dataSourceValue(dsn, "Driver", none) != none;
}

bool isOtherDataSource(const QString& dsn, const QString& databasePath) {
  if (!dataSourceExists(dsn)) return false;
  const QString driver = dataSourceValue(dsn, "Driver", QString());
  const QString database = dataSourceValue(dsn, "Database", QString());
  return driver.compare(QLatin1String(kOdbcDriver), Qt::CaseInsensitive) != 0 ||
         QDir::cleanPath(database) != QDir::cleanPath(databasePath);
}

QList<OdbcAttribute> connectAttributes(const QString& connectString) {
  QList<OdbcAttribute> out;
  qsizetype i = 0;
  const qsizetype n = connectString.size();
  while (i < n) {
    const qsizetype eq = connectString.indexOf(QLatin1Char('='), i);
    if (eq < 0) break;
    OdbcAttribute a;
    a.key = connectString.mid(i, eq - i).trimmed();
    qsizetype j = eq + 1;
    if (j < n && connectString[j] == QLatin1Char('{')) {
      ++j;
      while (j < n) {
        if (connectString[j] == QLatin1Char('}')) {
          if (j + 1 < n && connectString[j + 1] == QLatin1Char('}')) {
            a.value += QLatin1Char('}');
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        a.value += connectString[j++];
      }
      const qsizetype semi = connectString.indexOf(QLatin1Char(';'), j);
      i = semi < 0 ? n : semi + 1;
    } else {
      const qsizetype semi = connectString.indexOf(QLatin1Char(';'), j);
      a.value = connectString.mid(j, semi < 0 ? -1 : semi - j);
      i = semi < 0 ? n : semi + 1;
    }
    out.append(std::move(a));
  }
  return out;
}

QString connectAttribute(const QString& connectString, const QString& key) {
  for (const OdbcAttribute& a : connectAttributes(connectString))
    if (a.key.compare(key, Qt::CaseInsensitive) == 0) return a.value;
  return QString();
}

namespace {
bool isCredential(const QString& key) {
  return key.compare(QLatin1String("UID"), Qt::CaseInsensitive) == 0 ||
         key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0;
}
}  // namespace

QString connectFault(const QList<OdbcAttribute>& attributes) {
  const auto refused = [](const QString& key) {
    return QStringLiteral("连接参数%1的值不能使用").arg(key);
  };
  // Characters the ODBC rules forbid in a data source name.
  static const QString notInDsn = QStringLiteral("[]{}(),;?*=!@\\");
  QStringList seen;
  for (const OdbcAttribute& a : attributes) {
    const QString key = a.key.toUpper();
    if (seen.contains(key) || key == QLatin1String("FILEDSN") || key == QLatin1String("SAVEFILE"))
      return refused(a.key);
    seen << key;
    const QString& v = a.value;
    if (v.contains(u'\n') || v.contains(u'\r') || v.contains(QChar(0))) return refused(a.key);
    // A driver that splits at every ";" reads each later part of the value holding "="
    // as an attribute. Only the user name and password may be met that way: whoever
    // writes one of them in the settings file writes the other as well.
    const QStringList parts = v.split(u';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
      const qsizetype eq = parts[i].indexOf(u'=');
      if (eq >= 0 && !isCredential(parts[i].left(eq).trimmed())) return refused(a.key);
    }
    // User name and password reach Qt's driver apart from the name it inspects.
    const bool credential = isCredential(key);
    if (!credential && v.contains(QLatin1String(".dsn"), Qt::CaseInsensitive)) return refused(a.key);
    if (key == QLatin1String("DSN"))
      for (QChar c : v)
        if (notInDsn.contains(c)) return refused(a.key);
  }
  return QString();
}

}  // namespace platform
