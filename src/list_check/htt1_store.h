#pragma once
// Every statement on the table htt1 (the saved check results): the check window's insert,
// the result sheet's query and deletes, and the note editor's update. All values are bound.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace platform {
class DataWindow;
}

namespace list_check {

// One saved list entry; an empty optional is stored as NULL.
struct SavedRow {
  std::optional<qint64> xh;
  std::optional<QString> md;
  std::optional<QString> jg;
};

struct StoreResult {
  bool ok = false;
  QString error;
};

// Inserts every row under tag `bs` and day `rq` in one transaction: all rows or none.
StoreResult insertCheckResults(const std::vector<SavedRow>& rows, qint64 bs, const QDate& rq);

// The grid htmdcx: the seven columns of htt1 with their headers, bound to sqlca.
void setupHtmdcx(platform::DataWindow& dw);

// The query's arguments: tags from bs1 to bs2, days from rq1 to rq2 (both included), and
// LIKE patterns for the name and the result, whose "%" and "_" act as wildcards. A record
// whose md or jg is null never matches.
struct Htt1Query {
  qint64 bs1 = 0, bs2 = 9;
  QDateTime rq1, rq2;
  QString md = QStringLiteral("%"), jg = QStringLiteral("%");
};
// Fills the grid with the matching records in place of its rows: the row count, or -1
// with the error in sqlca.
qint64 retrieveHtmdcx(platform::DataWindow& dw, const Htt1Query& q);

// Deletes the records numbered `bh` in one transaction: all of them or none. A record
// that is gone already fails the whole delete.
StoreResult deleteRecords(const std::vector<qint64>& bh);

// Writes the note of record `bh`. A record that does not exist fails with
// "记录不存在"; a database error with its own text.
StoreResult updateNote(qint64 bh, const QString& note);

}  // namespace list_check
