// The statements on the saved check results: the check window's insert, the deletes and
// the note update, each all or nothing, with AutoCommit on and off.

#include <gtest/gtest.h>

#include "htt1_fixture.h"
#include "list_check/htt1_store.h"

using namespace list_check;
using list_check_test::Htt1Db;

namespace {

class Htt1Store : public Htt1Db, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Htt1Db::SetUp();
    // A row the database refuses, as a full disk or a constraint would.
    sqlite("create trigger refuse before insert on htt1 when new.md = '坏' "
           "begin select raise(abort, 'refused row'); end;"
           "create trigger refuse_note before update of bz on htt1 when new.bz = '坏' "
           "begin select raise(abort, 'refused note'); end;");
    connect(GetParam());
  }
};

std::vector<SavedRow> three() {
  return {{1, QString("张三"), QString("相同")},
          {2, QString("C:/a'b.txt"), QString("不同")},
          {std::nullopt, std::nullopt, std::nullopt}};
}

}  // namespace

TEST_P(Htt1Store, InsertStoresEveryRowUnderTheTagAndDay) {
  const StoreResult r = insertCheckResults(three(), 7, QDate(2024, 2, 29));
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  // Read apart from sqlca: the rows are committed, typed and null where given none.
  EXPECT_EQ(sqlite("select bh, quote(xh), bs, rq, quote(md), quote(jg), quote(bz) from htt1 order by bh"),
            "1|1|7|2024-02-29 00:00:00|'张三'|'相同'|NULL\n"
            "2|2|7|2024-02-29 00:00:00|'C:/a''b.txt'|'不同'|NULL\n"
            "3|NULL|7|2024-02-29 00:00:00|NULL|NULL|NULL");
  // Nothing to store is stored.
  EXPECT_TRUE(insertCheckResults({}, 1, QDate(2024, 1, 1)).ok);
  EXPECT_EQ(count(), "3");
}

TEST_P(Htt1Store, InsertIsAllOrNone) {
  std::vector<SavedRow> rows = three();
  rows.insert(rows.begin() + 1, SavedRow{9, QString("坏"), QString("不同")});
  const StoreResult r = insertCheckResults(rows, 1, QDate(2024, 1, 1));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.contains("refused row")) << r.error.toStdString();
  EXPECT_EQ(count(), "0");
  // The connection goes on working after the failure.
  ASSERT_TRUE(insertCheckResults(three(), 1, QDate(2024, 1, 1)).ok);
  EXPECT_EQ(count(), "3");
  platform::sqlca().disconnect();
  const StoreResult closed = insertCheckResults(three(), 1, QDate(2024, 1, 1));
  EXPECT_FALSE(closed.ok);
  EXPECT_EQ(closed.error, "数据库未连接");
  EXPECT_EQ(count(), "3");
}

TEST_P(Htt1Store, DeletesAreAllOrNoneAndAGoneRecordFailsThem) {
  ASSERT_TRUE(insertCheckResults(three(), 1, QDate(2024, 1, 1)).ok);
  // Record numbers beyond 16 bits address exactly their record.
  sqlite("insert into htt1 (bh, md, jg) values (70000, 'x', 'y'), (65536, 'z', 'w')");
  const StoreResult gone = deleteRecords({1, 99, 2});
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.error, "记录不存在");
  EXPECT_EQ(count(), "5");
  ASSERT_TRUE(deleteRecords({1, 70000}).ok);
  EXPECT_EQ(sqlite("select group_concat(bh) from htt1"), "2,3,65536");
  // The same delete again finds its records gone.
  EXPECT_FALSE(deleteRecords({1}).ok);
  EXPECT_TRUE(deleteRecords({}).ok);
  EXPECT_EQ(count(), "3");
}

TEST_P(Htt1Store, NoteUpdateIsJudgedByItsOwnResult) {
  ASSERT_TRUE(insertCheckResults(three(), 1, QDate(2024, 1, 1)).ok);
  ASSERT_TRUE(updateNote(2, "看过\n两行").ok);
  EXPECT_EQ(sqlite("select quote(bz) from htt1 where bh = 2"), "'看过\n两行'");
  const StoreResult missing = updateNote(42, "x");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "记录不存在");
  const StoreResult refused = updateNote(2, "坏");
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.error.contains("refused note")) << refused.error.toStdString();
  EXPECT_EQ(sqlite("select bz from htt1 where bh = 2"), "看过\n两行");
  ASSERT_TRUE(updateNote(2, "").ok);
  EXPECT_EQ(sqlite("select quote(bz) from htt1 where bh = 2"), "''");
}

INSTANTIATE_TEST_SUITE_P(AutoCommit, Htt1Store, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });
