#pragma once
// The program's ODBC data source: a user DSN in ~/.odbc.ini (or $ODBCINI) that names the
// SQLite3 driver and the database file, and the connect string that reaches it.

#include <QList>
#include <QString>

namespace platform {

// The driver the data source names, as /etc/odbcinst.ini lists it.
inline constexpr const char* kOdbcDriver = "SQLite3";

// Writes the data source `dsn` for the current user: Driver, Database and NoCreat=1
// (a missing database fails to connect instead of being created empty), and its line
// under [ODBC Data Sources], where tools that list data sources look. An earlier entry
// of that name is replaced. False when the driver manager refuses.
bool regodbc(const QString& dsn, const QString& databasePath);

// A value as a connect string may hold it: braced, with "}" doubled, when it holds a
// character that would end or split the attribute, or blanks at its ends.
QString odbcValue(const QString& value);
// ConnectString='DSN=...;UID=...;PWD=...' with each value quoted by the ODBC rules.
QString odbcDbParm(const QString& dsn, const QString& uid, const QString& pwd);

// True when a user or system data source of that name names a driver, as the driver
// manager reads them: from the file regodbc writes, whatever HOME says. The driver
// manager remembers a failed connect for a while, so a source registered right after a
// failed attempt would stay unknown to it; asking here first keeps it from failing.
bool dataSourceExists(const QString& dsn);
// True when a data source `dsn` exists that names another driver than kOdbcDriver or
// another database than `databasePath`: one the user pointed elsewhere (a server), which
// regodbc would turn into a local one.
bool isOtherDataSource(const QString& dsn, const QString& databasePath);
// The value of one attribute of a connect string (braces removed), "" when absent.
QString connectAttribute(const QString& connectString, const QString& key);

struct OdbcAttribute {
  QString key;
  QString value;  // braces removed, "}}" read as "}"
};
// The attributes of a connect string in their order, read by the ODBC rules.
QList<OdbcAttribute> connectAttributes(const QString& connectString);

// Why these attributes must not be used to connect, "" when they may. Braces protect a
// value only from readers that follow the ODBC rules; the SQLite driver splits the
// string at every ";", and Qt's driver takes any name holding ".dsn" for a file data
// source. So a value (most likely a user name or password from the settings file)
// could otherwise add or change an attribute: refused are a value with a line break or
// NUL, a value that after a ";" holds "name=" for a name other than UID or PWD, a data
// source name that is no valid name or holds ".dsn", a repeated attribute, and the
// file data source attributes.
QString connectFault(const QList<OdbcAttribute>& attributes);

}  // namespace platform
