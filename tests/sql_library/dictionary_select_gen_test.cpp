// The SELECT generator and the condition's building blocks, as plain functions.

#include <gtest/gtest.h>

#include "harness.h"
#include "sql_library/select_gen.h"

namespace {

struct GenCase {
  const char* name;
  QStringList picked;
  qsizetype listed;
  const char* condition;
  const char* statement;
};

void PrintTo(const GenCase& c, std::ostream* os) { *os << c.name; }

const GenCase kCases[] = {
    {"none_picked", {}, 3, "", "select * from T_USER ;"},
    {"all_picked", {"AGE", "ID", "NAME"}, 3, "", "select * from T_USER ;"},
    {"the_one_column_of_a_table", {"ID"}, 1, "", "select * from T_USER ;"},
    {"some_in_list_order_without_blanks", {"AGE", "NAME"}, 3, "", "select AGE,NAME from T_USER ;"},
    {"one_of_several", {"ID"}, 3, "", "select ID from T_USER ;"},
    {"condition", {"ID"}, 3, "ID = 5", "select ID from T_USER where ID = 5 ;"},
    {"blank_condition_adds_no_where", {}, 3, "    ", "select * from T_USER ;"},
    {"blanks_around_the_condition_go", {}, 3, "  ID = 5  ", "select * from T_USER where ID = 5 ;"},
    {"line_break_at_the_end_stays", {}, 3, "ID = 5\n", "select * from T_USER where ID = 5\n ;"},
    {"a_tab_alone_is_a_condition", {}, 3, "\t", "select * from T_USER where \t ;"},
};

class Generate : public ::testing::TestWithParam<GenCase> {};

}  // namespace

TEST_P(Generate, MakesTheStatement) {
  const GenCase& c = GetParam();
  EXPECT_EQ(sql_library::generateSelect(c.picked, c.listed, "T_USER", QString::fromUtf8(c.condition)),
            QString::fromUtf8(c.statement));
}

INSTANTIATE_TEST_SUITE_P(Cases, Generate, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The condition as a user builds it: a right click on ID, "=", 5 typed, "and", a right click
// on AGE, ">=" and 3 typed; each button first drops the blanks the condition ended with.
TEST(ConditionBuilding, ButtonsAndRightClicksJoinAsTyped) {
  using sql_library::appendColumnName;
  using sql_library::appendOperator;
  QString c = appendColumnName("", "ID");
  EXPECT_EQ(c, " ID ");
  c = appendOperator(c, " = ");
  EXPECT_EQ(c, "ID = ");
  c = appendOperator(c + "5", " and ");
  EXPECT_EQ(c, "ID = 5 and ");
  c = appendOperator(appendColumnName(c, "AGE"), " >=") + "3";
  EXPECT_EQ(c, "ID = 5 and AGE >=3");
  EXPECT_EQ(appendOperator("X\n", " or "), "X\n or ");
}
