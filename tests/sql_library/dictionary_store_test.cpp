// The table dictionary's statements on a temporary database: the browser's table and column
// lists, the export list, the purpose update and the import of descriptions.

#include <gtest/gtest.h>

#include "dictionary_fixture.h"
#include "sql_library/sql_store.h"

using dictionary_test::column;
using dictionary_test::DictionaryDb;
using sql_library::DescriptionRow;

namespace {

struct FilterCase {
  const char* name;
  const char* tableStart;
  const char* tableAnywhere;
  const char* column;
  const char* purpose;
  const char* listed;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

const FilterCase kFilters[] = {
    // Tables without a purpose or without a column never come; each table comes once.
    {"all_empty", "", "", "", "", "ABC_ORDER T1USER T_USER TXUSER"},
    {"start", "t", "", "", "", "T1USER T_USER TXUSER"},
    {"anywhere", "", "ORD", "", "", "ABC_ORDER"},
    {"start_and_anywhere", "T", "x", "", "", "TXUSER"},
    {"underscore_is_a_wildcard", "T_", "", "", "", "T1USER T_USER TXUSER"},
    {"column_twice_in_a_table_lists_it_once", "", "", "_ID", "", "ABC_ORDER"},
    {"purpose", "", "", "", "用户", "T_USER TXUSER"},
    {"blanks_around_are_dropped", "  T  ", "  X ", "", "", "TXUSER"},
    {"blanks_inside_count", "", "T U", "", "", ""},
    {"no_column_table_never", "NOCOL", "", "", "", ""},
    {"null_purpose_never", "NULLPUR", "", "", "", ""},
};

class BrowserFilter : public DictionaryDb, public ::testing::WithParamInterface<FilterCase> {};

}  // namespace

TEST_P(BrowserFilter, ListsTheMatchingTablesOnceByName) {
  fill();
  connect();
  const FilterCase& c = GetParam();
  const auto f = sql_library::dictionaryFilter(c.tableStart, c.tableAnywhere, c.column, c.purpose);
  platform::DataWindow dw;
  sql_library::setupBase0Grid(dw);
  const qint64 n = sql_library::retrieveBase0(dw, f);
  EXPECT_EQ(column(dw, "table_name"), QString::fromUtf8(c.listed));
  EXPECT_EQ(n, dw.RowCount());
}

INSTANTIATE_TEST_SUITE_P(Patterns, BrowserFilter, ::testing::ValuesIn(kFilters),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DictionaryFilterTest, EmptyBoxesMatchEveryValueThatIsNotNull) {
  const auto f = sql_library::dictionaryFilter("", "", "", "");
  EXPECT_EQ(QStringList({f.tn1, f.tn2, f.cn, f.pu}).join(u' '), "% %% %% %%");
  const auto g = sql_library::dictionaryFilter(" a b ", "\tc", "d ", "e");
  EXPECT_EQ(QStringList({g.tn1, g.tn2, g.cn, g.pu}).join(u'|'), "a b%|%\tc%|%d%|%e%");
}

// The columns of the focused table are fetched by equality: T_USER never lists the columns
// of TXUSER or T1USER, and a name in another case finds the same table.
TEST_F(DictionaryDb, ColumnListHoldsOnlyTheFocusedTablesColumnsByName) {
  fill();
  connect();
  platform::DataWindow dw;
  sql_library::setupBase2Grid(dw);
  EXPECT_EQ(sql_library::retrieveBase2(dw, "T_USER"), 3);
  EXPECT_EQ(column(dw, "column_nam"), "AGE ID NAME");
  EXPECT_EQ(column(dw, "data_type"), "NUMBER NUMBER VARCHAR2");
  EXPECT_EQ(column(dw, "data_lengt"), "3 10 50");
  sql_library::retrieveBase2(dw, "t_user");
  EXPECT_EQ(column(dw, "column_nam"), "AGE ID NAME");
  sql_library::retrieveBase2(dw, "T%");
  EXPECT_EQ(dw.RowCount(), 0);
}

TEST_F(DictionaryDb, ExportListsEveryDescribedColumnWithItsTable) {
  fill();
  connect();
  platform::DataWindow dw;
  sql_library::setupDcbaseGrid(dw);
  EXPECT_EQ(sql_library::retrieveDcbase(dw, sql_library::dictionaryFilter("", "", "", "")), 7);
  dw.SetSort("table_name A, column_nam A");
  dw.Sort();
  EXPECT_EQ(column(dw, "column_nam"), "ORDER_ID USER_ID AGE ID NAME ONECOL XCOL");
  EXPECT_EQ(column(dw, "purpose"), "订单 订单 用户表 用户表 用户表 别的表 交换用户");
  EXPECT_EQ(column(dw, "data_lengt"), "12 10 3 10 50 1 5");
  sql_library::retrieveDcbase(dw, sql_library::dictionaryFilter("T", "USER", "A", "用户"));
  dw.Sort();
  EXPECT_EQ(column(dw, "column_nam"), "AGE NAME");
}

// The export list comes in the order of the import, in a database made from the schema as
// in one whose tables were made by hand.
TEST_F(DictionaryDb, ExportListKeepsTheImportOrderInOldAndNewDatabases) {
  for (bool old : {false, true}) {
    SCOPED_TRACE(old ? "tables made by hand" : "schema");
    platform::sqlca().disconnect();
    sqlite("delete from base0; delete from bases1;");
    if (old)
      sqlite("drop table base0; drop table bases1;"
             "create table base0 (table_name varchar(30) collate nocase, purpose varchar(50));"
             "create table bases1 (table_name varchar(30) collate nocase, column_nam varchar(30) collate nocase,"
             " data_type varchar(20), data_lengt integer);");
    fill();
    connect();
    ASSERT_TRUE(sql_library::updateTablePurpose("t_user", "新用途").ok);
    platform::DataWindow dw;
    sql_library::setupDcbaseGrid(dw);
    EXPECT_EQ(sql_library::retrieveDcbase(dw, sql_library::dictionaryFilter("", "", "", "")), 7);
    EXPECT_EQ(column(dw, "column_nam"), "NAME ID AGE XCOL ONECOL ORDER_ID USER_ID");
  }
}

TEST_F(DictionaryDb, PurposeUpdateSaysWhetherATableWasThere) {
  fill();
  connect();
  EXPECT_TRUE(sql_library::updateTablePurpose("t_user", "新用途").ok);
  const auto missing = sql_library::updateTablePurpose("NOSUCH", "x");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "记录不存在");
  EXPECT_EQ(sqlite("select purpose from base0 where table_name = 'T_USER'"), "新用途");
  platform::sqlca().disconnect();
  EXPECT_FALSE(sql_library::updateTablePurpose("T_USER", "x").ok);
}

namespace {

DescriptionRow row(const char* tn, const char* cn, const char* dt, std::optional<qint64> dl,
                   const char* pu = nullptr) {
  const auto text = [](const char* s) { return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt; };
  return {text(tn), text(cn), text(dt), dl, text(pu)};
}

}  // namespace

TEST_F(DictionaryDb, ImportAddsNewTablesAndColumnsOnly) {
  fill();
  connect();
  std::vector<qsizetype> progress;
  const auto r = sql_library::importDescriptions(
      {
          row("NEWT", "C1", "CHAR", 1, "新表"),          // a new table with its purpose
          row("NEWT", "C2", "CHAR", 2, "被忽略"),        // its later purpose is ignored
          row("T_USER", "EMAIL", "VARCHAR2", 80, "x"),   // a new column of a known table
          row("T_USER", "NAME", "CHAR", 9, "x"),         // a known column: left as it is
          row("t_user", "name", "CHAR", 9, "x"),         // the same in another case
          row(" EMPTYPU ", " C ", " DATE ", std::nullopt, ""),  // trimmed; "Null" purpose
          row("NEWT", "C1", "CHAR", 1),                  // twice in one import
          row("WIDE", "C", "BLOB", 4294967296LL, "宽"),  // beyond 32 bits
      },
      [&](qsizetype done) { progress.push_back(done); });
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(tables(),
            "T_USER=用户表 TXUSER=交换用户 T1USER=别的表 ABC_ORDER=订单 NULLPUR=<null> NOCOL=没有列 "
            "NEWT=新表 EMPTYPU=Null WIDE=宽");
  EXPECT_EQ(sqlite("select group_concat(table_name || '.' || column_nam || ':' || data_type || ':' || "
                   "ifnull(data_lengt, '<null>'), ' ') from (select * from bases1 where rowid > 8 order by rowid)"),
            "NEWT.C1:CHAR:1 NEWT.C2:CHAR:2 T_USER.EMAIL:VARCHAR2:80 EMPTYPU.C:DATE:<null> WIDE.C:BLOB:4294967296");
  EXPECT_EQ(sqlite("select data_type || ':' || data_lengt from bases1 where column_nam = 'NAME'"), "VARCHAR2:50");
  EXPECT_EQ(progress, (std::vector<qsizetype>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// A column whose table lost its base0 row is not stored twice; the table comes back.
TEST_F(DictionaryDb, ImportDoesNotRepeatAColumnOfAnOrphanedTable) {
  fill();
  sqlite("delete from base0 where table_name = 'TXUSER'");
  connect();
  ASSERT_TRUE(sql_library::importDescriptions({row("TXUSER", "xcol", "VARCHAR2", 5, "回来")}).ok);
  EXPECT_EQ(sqlite("select count(*) from bases1 where table_name = 'TXUSER'"), "1");
  EXPECT_EQ(sqlite("select purpose from base0 where table_name = 'TXUSER'"), "回来");
}

TEST(DictionaryIncompleteRows, FirstRowWithoutNameColumnOrTypeEvenIfBlank) {
  EXPECT_EQ(sql_library::firstIncompleteRow({row("T", "C", "D", 1), row("T", "C", "D", std::nullopt)}), 0);
  EXPECT_EQ(sql_library::firstIncompleteRow({row("T", "C", "D", 1), row("T", "C", nullptr, 1)}), 2);
  EXPECT_EQ(sql_library::firstIncompleteRow({row("   ", "C", "D", 1)}), 1);
  EXPECT_EQ(sql_library::firstIncompleteRow({row("T", "C", "D", 1), row("T", "", "D", 1), row("", "", "", 1)}), 2);
  // A tab is no blank: only the space character is trimmed.
  EXPECT_EQ(sql_library::firstIncompleteRow({row("\t", "C", "D", 1)}), 0);
}

// A row that the database refuses leaves nothing of the import stored.
TEST_F(DictionaryDb, ImportStoresAllRowsOrNone) {
  fill();
  sqlite("create trigger refuse before insert on bases1 when new.column_nam = 'BAD' "
         "begin select raise(abort, 'refused by test'); end;");
  connect();
  const auto r = sql_library::importDescriptions(
      {row("NEWT", "C1", "CHAR", 1, "新表"), row("T_USER", "EMAIL", "CHAR", 1), row("NEWT", "BAD", "CHAR", 1)});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.contains("refused by test")) << r.error.toStdString();
  EXPECT_EQ(sqlite("select count(*) from base0"), "6");
  EXPECT_EQ(sqlite("select count(*) from bases1"), "8");
}

TEST_F(DictionaryDb, ImportWithoutDatabaseFailsAndSaysWhy) {
  fill();
  connect();
  sqlite("drop table base0");
  const auto r = sql_library::importDescriptions({row("NEWT", "C1", "CHAR", 1, "新表")});
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.isEmpty());
  EXPECT_EQ(sqlite("select count(*) from bases1"), "8");
  platform::sqlca().disconnect();
  EXPECT_EQ(sql_library::importDescriptions({row("NEWT", "C1", "CHAR", 1, "新表")}).error, "数据库未连接");
}
