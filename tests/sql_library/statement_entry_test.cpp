// The entry window and the save of a generated statement over a temporary database:
// refusals, numbering, what a failure keeps, and the generated statement's way in.

#include <QPlainTextEdit>
#include <QPointer>

#include "sql_library/w_isql.h"
#include "sql_library/w_ssql.h"
#include "statement_fixture.h"

using sql_library::w_isql;
using sql_library::w_ssql;

namespace {

// Holds up to two windows for a test. The helpers fill both edits, call the window's save script
// directly rather than through a button press, and hand back the boxes it showed, so one string
// comparison covers the outcome and its message.
class Entry : public statement_test::SqltDb {
 protected:
  void TearDown() override {
    // A test may open only one window, and a QPointer turns null once its window is destroyed, so
    // each is checked. Closing comes before the base TearDown, which carries out posted deletions
    // and disconnects sqlca.
    for (QWidget* w : {static_cast<QWidget*>(isql.data()), static_cast<QWidget*>(ssql.data())})
      if (w) w->close();
    SqltDb::TearDown();
  }
  QString save(QPlainTextEdit* sql, QPlainTextEdit* purpose, const QString& s, const QString& p,
               const std::function<void()>& click) {
    sql->setPlainText(s);
    purpose->setPlainText(p);
    return boxesOf(click);
  }
  QString isqlSave(const QString& s, const QString& p) {
    return save(isql->mle_1, isql->mle_2, s, p, [&] { isql->cb_1_clicked(); });
  }
  QString ssqlSave(const QString& s, const QString& p) {
    return save(ssql->mle_1, ssql->mle_2, s, p, [&] { ssql->cb_1_clicked(); });
  }
  QPointer<w_isql> isql;
  QPointer<w_ssql> ssql;
};

}  // namespace

TEST_F(Entry, EntryRefusesAnEmptyTextOrPurposeAndKeepsWhatWasTyped) {
  connect();
  isql = platform::open<w_isql>();
  EXPECT_EQ(isql->windowTitle(), "录入SQL语句");
  // Blanks count as empty: a purpose of two spaces is refused like "", yet the edits must still
  // hold those spaces afterwards.
  for (const auto& [s, p] : std::vector<std::pair<QString, QString>>{{"   ", "用途"}, {"select 1", "  "}, {"", ""}}) {
    EXPECT_EQ(isqlSave(s, p), "提示|内容不能为空");
    EXPECT_EQ(isql->mle_1->toPlainText(), s);
    EXPECT_EQ(isql->mle_2->toPlainText(), p);
  }
  EXPECT_EQ(stored(), "");
}

// A U+0000 in the text or the purpose would be stored cut there: the save fails, says so
// and keeps what was typed.
TEST_F(Entry, ATextNoDatabaseKeepsIsNotSaved) {
  connect();
  isql = platform::open<w_isql>();
  // A QString made from a char literal stops at the first NUL, so the character is joined on as a
  // QChar.
  for (const auto& [s, p] : std::vector<std::pair<QString, QString>>{{QString("select") + QChar(0) + " 1", "用途"},
                                                                     {"select 1", QString("用") + QChar(0) + "途"}}) {
    EXPECT_EQ(isqlSave(s, p), "保存失败|出错信息:文本含有不能保存的字符");
    EXPECT_EQ(isql->mle_1->toPlainText(), s);
    EXPECT_EQ(isql->mle_2->toPlainText(), p);
  }
  EXPECT_EQ(stored(), "");
}

TEST_F(Entry, EntryAndGeneratedSaveNumberAfterTheLargestAndEmptyTheEdits) {
  connect();
  isql = platform::open<w_isql>();
  ssql = w_ssql::showStatement("select * from t");
  EXPECT_EQ(ssql->windowTitle(), "输入SQL语句");
  EXPECT_EQ(ssql->mle_1->toPlainText(), "select * from t");
  // An empty table starts at 1; each save follows the largest number stored then.
  EXPECT_EQ(isqlSave("  select a\nfrom b ", " 甲 "), "提示|保存成功!");
  EXPECT_EQ(isql->mle_1->toPlainText(), "");
  EXPECT_EQ(isql->mle_2->toPlainText(), "");
  // Written outside the windows while both are open, leaving 2 to 6 unused: the next save must get
  // 8, which a counter kept since the first save would miss.
  sqlite("insert into sqlt (sql, purpose, bh) values ('x', 'y', 7)");
  // Clicks without ssqlSave, which would overwrite the text that showStatement put in.
  EXPECT_EQ(boxesOf([&] { ssql->cb_1_clicked(); }), "提示|保存成功!");
  EXPECT_EQ(ssql->mle_1->toPlainText(), "");
  // The generated save stores an empty purpose, even an empty text.
  EXPECT_EQ(ssqlSave("", ""), "提示|保存成功!");
  EXPECT_EQ(stored(), "1:select a\nfrom b:甲;7:x:y;8:select * from t:;9::");
}

TEST_F(Entry, ADatabaseThatRefusesWritesKeepsTheTypedStatement) {
  connectReadOnly();
  isql = platform::open<w_isql>();
  ssql = w_ssql::showStatement("select 2");
  // Both saves have run before the loop body starts. Only "readonly" is looked for, as the rest is
  // the driver's wording.
  for (const QString& said : {isqlSave(" select 1 ", "用途"), ssqlSave(" select 1 ", "用途")}) {
    EXPECT_TRUE(said.startsWith("保存失败|出错信息:") && said.contains("readonly")) << said.toStdString();
  }
  EXPECT_EQ(isql->mle_1->toPlainText(), " select 1 ");
  EXPECT_EQ(ssql->mle_2->toPlainText(), "用途");
  platform::sqlca().disconnect();
  EXPECT_EQ(isqlSave("select 1", "用途"), "保存失败|出错信息:数据库未连接");
  // stored() reads through the command-line tool, so it works with sqlca disconnected.
  EXPECT_EQ(stored(), "");
}

TEST_F(Entry, AGeneratedStatementReplacesTheTextOfTheOpenWindow) {
  connect();
  ssql = w_ssql::showStatement("select a from t");
  ssql->mle_2->setPlainText("写了一半");
  w_ssql* again = w_ssql::showStatement("select b from t");
  EXPECT_EQ(again, ssql.data());
  EXPECT_EQ(ssql->mle_1->toPlainText(), "select b from t");
  EXPECT_EQ(ssql->mle_2->toPlainText(), "写了一半");
  ssql->close();
  // Carries out the deletion posted by closing, so the next call has to build a new window, as its
  // empty purpose shows.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ssql = w_ssql::showStatement("select c from t");
  EXPECT_EQ(ssql->mle_1->toPlainText(), "select c from t");
  EXPECT_EQ(ssql->mle_2->toPlainText(), "");
}
