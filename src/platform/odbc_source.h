#pragma once
// The program's ODBC data source: a user DSN in ~/.odbc.ini (or $ODBCINI) that names the
// SQLite3 driver and the database file, and the connect string that reaches it.

#include <QString>

namespace platform {

// The driver the data source names, as /etc/odbcinst.ini lists it.
inline constexpr const char* kOdbcDriver = "SQLite3";

// Writes the data source `dsn` for the current user: Driver, Database and NoCreat=1
// (a missing database fails to connect instead of being created empty). An earlier
// entry of that name is replaced. False when the driver manager refuses.
bool regodbc(const QString& dsn, const QString& databasePath);

// A value as a connect string may hold it: braced, with "}" doubled, when it holds a
// character that would end or split the attribute, or blanks at its ends.
QString odbcValue(const QString& value);
// ConnectString='DSN=...;UID=...;PWD=...' with each value quoted by the ODBC rules.
QString odbcDbParm(const QString& dsn, const QString& uid, const QString& pwd);

// True when a user or system data source of that name names a driver. The driver
// manager remembers a failed lookup for a while, so a source registered right after a
// failed attempt would stay unknown to it; asking here first keeps it from failing.
bool dataSourceExists(const QString& dsn);
// The value of one attribute of a connect string (braces removed), "" when absent.
QString connectAttribute(const QString& connectString, const QString& key);

}  // namespace platform
