#pragma once
// Every statement on the tables of the statement library (sqlt) and of the table
// dictionary (base0, bases1), the grids' SELECT texts included: the windows hold no SQL.
// All values are bound.

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace platform {
class DataWindow;
}

namespace sql_library {

// --- the statement library (sqlt) ---

// How a write on the library ended: its own statements decide, never the COMMIT alone.
struct StatementOutcome {
  bool ok = false;
  QString error;     // the database's text, or "记录不存在" when no row had the number
  qint64 number = 0; // the number a new statement received
};

// One statement as the import grid holds it; an empty optional is stored as NULL.
struct StatementRow {
  std::optional<QString> sql;
  std::optional<QString> purpose;
};

// The grid ssql: sql, purpose and bh of sqlt (bh not shown), bound to sqlca.
void setupSsql(platform::DataWindow& dw);
// Fills ssql with the rows whose sql and purpose are LIKE the two patterns, ordered by
// purpose: the row count, or -1 with the error in sqlca.
qint64 retrieveSsql(platform::DataWindow& dw, const QString& sqlPattern, const QString& purposePattern);
// The grid loadsql: the import's statement text and purpose, filled by the imports only.
void setupLoadsql(platform::DataWindow& dw);

// One stored statement by its number; code 0 found, 100 no such row, -1 error (text in
// `error`).
struct StatementRead {
  int code = 0;
  std::optional<QString> sql;
  std::optional<QString> purpose;
  QString error;
};
StatementRead readStatement(qint64 bh);
// Writes text and purpose of statement `bh`, or deletes it: exactly one row or a failure.
StatementOutcome updateStatement(qint64 bh, const QString& sql, const QString& purpose);
StatementOutcome deleteStatement(qint64 bh);
// Stores a new statement under the largest number plus one (1 in a table without
// numbers), read and used in one transaction.
StatementOutcome insertStatement(const QString& sql, const QString& purpose);

// What an import did: the rows stored and the duplicates swept, or why nothing was kept.
struct ImportOutcome {
  bool ok = false;
  QString error;
  bool sweepFailed = false;  // the sweep's read failed (the error is its text)
  qint64 firstNumber = 0;    // the number of the first imported row
  qint64 removed = 0;        // rows the sweep deleted
};
// Stores every row, numbered after the largest stored number in grid order, then sweeps
// the whole table: of rows in the order of purpose, then number, each row equal in text
// and purpose to the one before it is deleted. One transaction: all of it or nothing.
ImportOutcome importStatements(const std::vector<StatementRow>& rows);

// The first row (1-based) holding a text no database keeps whole (U+0000); 0 when none.
// The imports refuse such rows before they store anything.
qsizetype firstUnsavableRow(const std::vector<StatementRow>& rows);
// "第%1行含有不能保存的字符，未导入任何行" for that row.
QString unsavableRowText(qsizetype row);


// --- the table dictionary (base0, bases1) ---

// The outcome of a write to the dictionary: ok, or the reason in the database's words (or
// "记录不存在" for an update that found no row).
struct DictionaryResult {
  bool ok = false;
  QString error;
};

// The four filter boxes of the browser and of the export list, as LIKE patterns: the first
// table-name box matches at the start, the other three anywhere. Blanks around a typed text
// are dropped; "%" and "_" typed act as wildcards.
struct DictionaryFilter {
  QString tn1 = QStringLiteral("%"), tn2 = QStringLiteral("%%"), cn = QStringLiteral("%%"),
          pu = QStringLiteral("%%");
};
DictionaryFilter dictionaryFilter(const QString& tableStart, const QString& tableAnywhere,
                                  const QString& column, const QString& purpose);

// The browser's table list `base0`: each described table with at least one described column
// that meets the filter, once, by name. Bound to sqlca.
void setupBase0Grid(platform::DataWindow& dw);
qint64 retrieveBase0(platform::DataWindow& dw, const DictionaryFilter& f);
// The browser's column list `base2`: the columns of one table, by name. The table is matched
// by equality (without case), so T_USER never lists the columns of TXUSER.
void setupBase2Grid(platform::DataWindow& dw);
qint64 retrieveBase2(platform::DataWindow& dw, const QString& table);
// The export list `dcbase`: one row per described column with its table's name and purpose.
void setupDcbaseGrid(platform::DataWindow& dw);
qint64 retrieveDcbase(platform::DataWindow& dw, const DictionaryFilter& f);

// Writes the purpose of the described table `table`. No such table fails with "记录不存在".
DictionaryResult updateTablePurpose(const QString& table, const QString& purpose);

// One imported line: a column of a table, with the table's purpose.
struct DescriptionRow {
  std::optional<QString> tn, cn, dt;
  std::optional<qint64> dl;
  std::optional<QString> pu;
};
// The first row (1-based) whose table name, column name or type is empty or blank once
// trimmed; 0 when every row has all three.
qsizetype firstIncompleteRow(const std::vector<DescriptionRow>& rows);
qsizetype firstUnsavableRow(const std::vector<DescriptionRow>& rows);
// Stores the rows in one transaction, all or none. Names, columns and types are trimmed; a
// table not yet described is added with the purpose of its first row ("Null" when that is
// empty) and its column; a column not yet described of a described table is added; a
// described column is left as it is. Names compare without case. `progress` hears of each
// row done (1-based). Rows with an empty field must have been refused before.
DictionaryResult importDescriptions(const std::vector<DescriptionRow>& rows,
                                    const std::function<void(qsizetype)>& progress = {});

}  // namespace sql_library
