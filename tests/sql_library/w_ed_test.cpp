// The purpose editor on a temporary database: what it opens with, what it stores and what
// it says.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>

#include "dictionary_fixture.h"
#include "platform/globals.h"
#include "sql_library/w_ed.h"

using dictionary_test::DictionaryDb;

TEST_F(DictionaryDb, EditorOpensWithTheNameAsPassedAndThePurposeOfTheList) {
  // The purpose reaches the editor through this global and the name through the constructor, so
  // the global is set before the dialog is made. Both show with their blanks here; trimming
  // belongs to saving.
  platform::globals().l_tablen = " 用途 ";
  sql_library::w_ed ed(" T_USER ");
  ed.onOpen();
  EXPECT_EQ(ed.st_1->text(), " T_USER ");
  EXPECT_EQ(ed.mle_1->toPlainText(), " 用途 ");
  EXPECT_EQ(ed.windowTitle(), "oracle表用途修改");
  platform::globals().l_tablen.clear();
  sql_library::w_ed empty("X");
  empty.onOpen();
  EXPECT_EQ(empty.mle_1->toPlainText(), "");
}

namespace {

// One save and its outcome: `box` holds each message box as title|text. `stored` is read from
// T_USER even when `table` names another row, which is how the failing case shows that nothing
// else was overwritten.
struct SaveCase {
  const char* name;
  const char* table;
  const char* purpose;
  const char* box;
  const char* stored;  // T_USER's purpose afterwards
};
// gtest finds this by the argument's namespace and prints the case's name instead of the struct's
// bytes.
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

const SaveCase kSaves[] = {
    {"saved", "T_USER", "新用途", "提示|保存成功!", "新用途"},
    {"blanks_around_the_name_go", "  T_USER ", "新用途", "提示|保存成功!", "新用途"},
    {"name_in_another_case", "t_user", "新用途", "提示|保存成功!", "新用途"},
    {"blanks_only_purpose_is_empty", "T_USER", "   ", "提示|保存成功!", ""},
    {"line_breaks_stay", "T_USER", "  第一行\n第二行 ", "提示|保存成功!", "第一行\n第二行"},
    {"missing_row_is_a_failure", "NOSUCH", "新用途", "保存失败|出错信息:记录不存在", "用户表"},
};

class EditorSave : public DictionaryDb, public ::testing::WithParamInterface<SaveCase> {};

}  // namespace

TEST_P(EditorSave, StoresTheTrimmedPurposeAndSaysWhatHappened) {
  fill();
  connect();
  const SaveCase& c = GetParam();
  sql_library::w_ed ed(QString::fromUtf8(c.table));
  ed.onOpen();
  // Typed after onOpen(), since opening fills the box from the global.
  ed.mle_1->setPlainText(QString::fromUtf8(c.purpose));
  ed.cb_1_clicked();
  EXPECT_EQ(harness::dialogs().boxes().join(u'\n'), QString::fromUtf8(c.box));
  EXPECT_EQ(sqlite("select purpose from base0 where table_name = 'T_USER'"), QString::fromUtf8(c.stored));
  EXPECT_FALSE(ed.isFinished());  // the dialog stays open
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EditorSave, ::testing::ValuesIn(kSaves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DictionaryDb, EditorReportsADatabaseThatFails) {
  fill();
  sql_library::w_ed ed("T_USER");
  ed.onOpen();
  ed.cb_1_clicked();  // sqlca not connected
  EXPECT_EQ(harness::dialogs().boxes().join(u'\n'), "保存失败|出错信息:数据库未连接");
}

// The purpose box takes no more than the 50 characters of base0.purpose.
TEST_F(DictionaryDb, EditorKeepsAtMostFiftyCharacters) {
  sql_library::w_ed ed("T_USER");
  ed.onOpen();
  // The limit binds text set by the program too, not just typing: of 60 characters the first 50
  // stay.
  ed.mle_1->setPlainText(QString(60, u'用'));
  EXPECT_EQ(ed.mle_1->toPlainText(), QString(50, u'用'));
}
