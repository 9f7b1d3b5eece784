// The saved check results give the same rows on SQLite and on PostgreSQL, in the same
// order: the result sheet's query by tag, day and LIKE patterns, and the writers.

#include <gtest/gtest.h>

#include "engine_db.h"
#include "list_check/htt1_store.h"
#include "platform/datawindow.h"
#include "platform/transaction.h"

using namespace list_check;
using engine_test::EngineTest;

namespace {

class Htt1OnEngine : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    connect();
    ASSERT_TRUE(insertCheckResults({{1, QString("张三"), QString("相同")},
                                    {2, QString("C:\\temp\\Li.txt"), QString("不同")},
                                    {3, QString("li_si"), QString("OK")},
                                    {4, std::nullopt, std::nullopt}},
                                   5, QDate(2024, 2, 29))
                    .ok);
    ASSERT_TRUE(insertCheckResults({{1, QString("LI SI"), QString("ok")}}, 6, QDate(2024, 3, 1)).ok);
  }
};

QString numbers(const platform::DataWindow& dw) {
  QStringList out;
  for (qsizetype r = 1; r <= dw.RowCount(); ++r) out << QString::number(*dw.GetItemNumber(r, "bh"));
  return out.join(u' ');
}

}  // namespace

TEST_P(Htt1OnEngine, QueryMatchesPatternsWithoutCaseAndDaysWhole) {
  struct Case {
    qint64 bs1, bs2;
    QDate from, to;
    const char *md, *jg, *records;
  } cases[] = {
      {0, 9, {2024, 2, 29}, {2024, 3, 1}, "%", "%", "1 2 3 5"},  // null names never match
      {0, 9, {2024, 2, 29}, {2024, 3, 1}, "%li%si%", "%", "3 5"},
      {0, 9, {2024, 2, 29}, {2024, 3, 1}, "%li_si%", "%", "3 5"},  // "_" is any one character
      {0, 9, {2024, 2, 29}, {2024, 3, 1}, "C:\\temp\\%", "%", "2"},
      {0, 9, {2024, 2, 29}, {2024, 3, 1}, "%", "OK", "3 5"},
      {6, 6, {2024, 1, 1}, {2024, 12, 31}, "%", "%", "5"},
      {0, 9, {2024, 2, 29}, {2024, 2, 29}, "%", "%", "1 2 3"},
      {0, 9, {2024, 3, 2}, {2024, 3, 9}, "%", "%", ""},
  };
  // A record with a note written after it was saved still comes in its number's place
  // (a server puts a changed row at the end of what it reads).
  ASSERT_TRUE(updateNote(1, "改过").ok);
  ASSERT_TRUE(updateNote(3, "改过").ok);
  platform::DataWindow dw;
  setupHtmdcx(dw);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.md) + " / " + c.jg);
    Htt1Query q;
    q.bs1 = c.bs1;
    q.bs2 = c.bs2;
    q.rq1 = c.from.startOfDay();
    q.rq2 = QDateTime(c.to, QTime(23, 59, 59));
    q.md = c.md;
    q.jg = c.jg;
    ASSERT_GE(retrieveHtmdcx(dw, q), 0) << platform::sqlca().SQLErrText.toStdString();
    EXPECT_EQ(numbers(dw), c.records);
  }
}

TEST_P(Htt1OnEngine, RecordNumbersGoOnAndWritersChangeTheirRecord) {
  ASSERT_TRUE(deleteRecords({5}).ok);
  ASSERT_TRUE(insertCheckResults({{1, QString("x"), QString("y")}}, 7, QDate(2024, 3, 2)).ok);
  EXPECT_EQ(cli("select bh from htt1 where bs = 7"), "6");  // a deleted number is never given again
  EXPECT_EQ(deleteRecords({5}).error, "记录不存在");
  ASSERT_TRUE(updateNote(6, QString(80, u'注')).ok);       // any length is stored
  EXPECT_EQ(cli("select length(bz), rq from htt1 where bh = 6"), "80|2024-03-02 00:00:00");
  EXPECT_EQ(updateNote(42, "x").error, "记录不存在");
}

INSTANTIATE_TEST_SUITE_P(Engines, Htt1OnEngine, engine_test::engines(), engine_test::engineName);
