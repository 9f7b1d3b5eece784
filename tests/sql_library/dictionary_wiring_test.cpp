// Each control of the dictionary's windows used through Qt as a user uses it, expecting
// the first thing its script shows. The window tests call the scripts directly; these fail
// when a control is no longer wired to its script.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "platform/buttons.h"
#include "sql_library/w_dcbase.h"
#include "sql_library/w_drbase.h"
#include "sql_library/w_ed.h"
#include "w_base0_fixture.h"
#include "wiring.h"

using dictionary_test::Base0Window;
using dictionary_test::column;
using sql_library::w_base0;

namespace {

// A control's name does not tell its window's type, so W has to be written out, as in
// click<w_base0>("cb_1"). A control that is not found or cannot be clicked fails the test here.
template <class W>
std::function<void(W&)> click(const char* control) {
  return [control](W& w) {
    EXPECT_TRUE(harness::userClick(platform::control(&w, QString::fromLatin1(control)))) << "no button";
  };
}
// Read after the action, so the window object must still exist then; the tests below deliver
// deferred deletions after runWire has returned.
template <class W>
QString openOrClosed(W& w) {
  return w.isVisible() ? QStringLiteral("open") : QStringLiteral("closed");
}
// The grid's mouse events have to reach the QTableView inside the DataWindow, or more exactly its
// viewport, not the DataWindow itself.
QTableView* table(platform::DataWindow* dw) { return dw->findChild<QTableView*>(); }
// A point just inside the first cell of a row, in viewport coordinates. row0 counts from 0 while
// the DataWindow counts rows from 1, so row0 = 2 is its row 3. The row must already be in the
// grid.
QPoint rowPoint(platform::DataWindow* dw, int row0) {
  QTableView* t = table(dw);
  return QPoint(t->columnViewportPosition(0) + 5, t->rowViewportPosition(row0) + 3);
}

// --- the browser ---

using BaseWire = harness::Wire<w_base0>;

// Calls the script directly, since the wiring of cb_1 has its own row. Afterwards the first table,
// ABC_ORDER, is the current one, which is why cb_2 generates "select * from ABC_ORDER ;" without a
// click on the list.
void listTables(w_base0& w) { w.cb_1_clicked(); }
// The blank at the end is part of the test: an operator button drops it before adding its own
// text, so cb_4 gives "ID = " with one blank before the sign.
void withCondition(w_base0& w) { w.mle_2->setPlainText("ID "); }
QString condition(w_base0& w) { return w.mle_2->toPlainText(); }
// dw_3 lists ORDER_ID and USER_ID for ABC_ORDER, so row0 = 1 is USER_ID. The left button selects
// it, which reads as row 2; the right button adds " USER_ID " to the condition and leaves the
// selection at 0.
std::function<void(w_base0&)> pressOn(int row0, Qt::MouseButton button) {
  return [row0, button](w_base0& w) {
    harness::mouseEvent(table(w.dw_3)->viewport(), QEvent::MouseButtonPress, rowPoint(w.dw_3, row0), button);
    harness::mouseEvent(table(w.dw_3)->viewport(), QEvent::MouseButtonRelease, rowPoint(w.dw_3, row0), button);
  };
}

// The tables come sorted by name: ABC_ORDER, T1USER, T_USER, TXUSER. The dw_2_row case clicks row0
// = 2, which is T_USER, and so expects the purpose 用户表 and the columns AGE ID NAME.
const BaseWire kBaseWires[] = {
    {"cb_1", nullptr, click<w_base0>("cb_1"), [](w_base0& w) { return column(*w.dw_2, "table_name"); },
     "ABC_ORDER T1USER T_USER TXUSER"},
    {"dw_2_row", listTables, [](w_base0& w) { harness::mouseClick(table(w.dw_2)->viewport(), rowPoint(w.dw_2, 2)); },
     [](w_base0& w) { return w.st_8->text() + u' ' + column(*w.dw_3, "column_nam"); }, "该表的用途：用户表 AGE ID NAME"},
    {"dw_2_doubleclick",
     [](w_base0& w) {
       listTables(w);
       // Set up before the double click, because w_ed is modal and has to be closed while it runs.
       harness::dialogs().answerModal([](QDialog* d) { d->close(); });
     },
     [](w_base0& w) { harness::mouseDoubleClick(table(w.dw_2)->viewport(), rowPoint(w.dw_2, 0)); }, nullptr,
     "modal:w_ed"},
    {"dw_2_header_doubleclick",
     [](w_base0& w) {
       listTables(w);
       harness::dialogs().answerModal([](QDialog* d) { d->close(); });
     },
     [](w_base0& w) {
       // The header is a widget with a viewport of its own, so the event goes there and not to the
       // table's viewport. The point lies 5 pixels into the first section, at half the header's
       // height.
       QHeaderView* h = table(w.dw_2)->horizontalHeader();
       harness::mouseDoubleClick(h->viewport(), QPoint(h->sectionViewportPosition(0) + 5, h->height() / 2));
     },
     nullptr, "modal:w_ed"},
    {"dw_3_click", listTables, pressOn(1, Qt::LeftButton),
     [](w_base0& w) { return QString::number(w.dw_3->GetSelectedRow(0)); }, "2"},
    {"dw_3_rightclick", listTables, pressOn(1, Qt::RightButton),
     [](w_base0& w) { return condition(w) + u'|' + QString::number(w.dw_3->GetSelectedRow(0)); }, " USER_ID |0"},
    {"cb_3", withCondition, click<w_base0>("cb_3"), condition, "ID like "},
    {"cb_4", withCondition, click<w_base0>("cb_4"), condition, "ID = "},
    {"cb_5", withCondition, click<w_base0>("cb_5"), condition, "ID >="},
    {"cb_6", withCondition, click<w_base0>("cb_6"), condition, "ID <="},
    {"cb_7", withCondition, click<w_base0>("cb_7"), condition, "ID and "},
    {"cb_8", withCondition, click<w_base0>("cb_8"), condition, "ID or "},
    {"cb_2", listTables, click<w_base0>("cb_2"), [](w_base0& w) { return w.mle_1->toPlainText(); },
     "select * from ABC_ORDER ;"},
    {"cb_10", [](w_base0& w) { w.mle_1->setPlainText(" select 1 ; "); }, click<w_base0>("cb_10"),
     [](w_base0&) {
       // The cast gives null both when no such window is open and when it has another type; the
       // row then fails with "<not open>" instead of crashing. The blanks around " select 1 ; "
       // are gone in the window that opens.
       auto* s = qobject_cast<sql_library::w_ssql*>(platform::openWindow(sql_library::w_ssql::windowClassName()));
       return s ? s->mle_1->toPlainText() : QStringLiteral("<not open>");
     },
     "select 1 ;"},
    {"cb_11", nullptr, click<w_base0>("cb_11"), openOrClosed<w_base0>, "closed"},
    {"cb_9", nullptr, click<w_base0>("cb_9"), openOrClosed<w_base0>, "closed"},
    {"esc", nullptr, [](w_base0& w) { harness::keyPress(w.sle_1, Qt::Key_Escape); }, openOrClosed<w_base0>,
     "closed"},
};

class Base0Wiring : public Base0Window, public ::testing::WithParamInterface<BaseWire> {};

}  // namespace

TEST_P(Base0Wiring, ControlRunsItsScript) {
  // Shown first, so that "closed" after cb_9, cb_11 or Esc is a change made by the control.
  w->show();
  EXPECT_EQ(harness::runWire(GetParam(), *w), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(EachControl, Base0Wiring, ::testing::ValuesIn(kBaseWires), harness::WireName());

// --- the purpose editor ---

namespace {

using EdWire = harness::Wire<sql_library::w_ed>;
using sql_library::w_ed;

const EdWire kEdWires[] = {
    {"cb_1", nullptr, click<w_ed>("cb_1"), nullptr, "box:提示|保存成功!"},
    {"cb_2", nullptr, click<w_ed>("cb_2"), [](w_ed& e) { return e.isFinished() ? "closed" : "open"; }, "closed"},
    {"esc", nullptr, [](w_ed& e) { harness::keyPress(e.mle_1, Qt::Key_Escape); },
     [](w_ed& e) { return e.isFinished() ? "closed" : "open"; }, "closed"},
    {"mle_1", nullptr,
     [](w_ed& e) {
       // Starts from an empty edit with the focus in it. Of the 52 characters typed, 50 remain, so
       // the last two are refused. Each 字 is one QChar, so size() counts characters here.
       e.mle_1->clear();
       e.mle_1->setFocus();
       harness::typeText(e.mle_1, QString(52, u'字'));
     },
     [](w_ed& e) { return QString::number(e.mle_1->toPlainText().size()); }, "50"},
};

class EdWiring : public dictionary_test::DictionaryDb, public ::testing::WithParamInterface<EdWire> {};

}  // namespace

TEST_P(EdWiring, ControlRunsItsScript) {
  // The rows are written before the connection is opened and before the editor asks for T_USER, a
  // table that fill() provides. Saving can therefore succeed even with the purpose unchanged.
  fill();
  connect();
  w_ed ed("T_USER");
  ed.onOpen();
  ed.show();
  EXPECT_EQ(harness::runWire(GetParam(), ed), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(EachControl, EdWiring, ::testing::ValuesIn(kEdWires), harness::WireName());

// --- the export list ---

namespace {

using sql_library::w_dcbase;
using DcWire = harness::Wire<w_dcbase>;

// cb_1 runs with empty filters and expects 7 rows: fill() stores 8 columns, and the one of NULLPUR
// is left out because its table has no purpose. cb_3 is answered with an empty file name, so the
// save dialog itself is all that is expected.
const DcWire kDcWires[] = {
    {"cb_1", nullptr, click<w_dcbase>("cb_1"), [](w_dcbase& w) { return QString::number(w.dw_1->RowCount()); },
     "7"},
    {"cb_3", [](w_dcbase&) { harness::dialogs().answerSave({}); }, click<w_dcbase>("cb_3"), nullptr,
     "save:另存为"},
    {"dw_1_header", [](w_dcbase& w) { w.cb_1_clicked(); },
     [](w_dcbase& w) {
       // Sections count from 0, so this is the fourth column, the length. One click sorts it
       // downwards by number: 50 12 10 10 5 3 1. Sorted as text, 5 and 3 would come before 12.
       QHeaderView* h = table(w.dw_1)->horizontalHeader();
       harness::mouseClick(h->viewport(), QPoint(h->sectionViewportPosition(3) + 5, h->height() / 2));
     },
     [](w_dcbase& w) { return column(*w.dw_1, "data_lengt"); }, "50 12 10 10 5 3 1"},
    {"cb_11", nullptr, click<w_dcbase>("cb_11"), openOrClosed<w_dcbase>, "closed"},
};

class DcbaseWiring : public dictionary_test::DictionaryDb, public ::testing::WithParamInterface<DcWire> {};

}  // namespace

TEST_P(DcbaseWiring, ControlRunsItsScript) {
  fill();
  connect();
  // A QPointer turns null when the window is deleted, so the check after runWire holds whether or
  // not the control destroyed it.
  QPointer<w_dcbase> w = platform::open<w_dcbase>();
  w->show();
  EXPECT_EQ(harness::runWire(GetParam(), *w), GetParam().expected);
  if (w) w->close();
  // Closing may leave the deletion pending; delivering it here keeps the window from living on
  // into the next test.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(EachControl, DcbaseWiring, ::testing::ValuesIn(kDcWires), harness::WireName());

// --- the description import ---

namespace {

using sql_library::w_drbase;
using DrWire = harness::Wire<w_drbase>;

// One line as copied from a spreadsheet: table, column, type, length and purpose, separated by
// tabs in the order of the grid's columns. NEWT is not among the tables of fill(), so cb_2 has
// something new to save. The script is called directly because the wiring of cb_17 has its own
// row.
void pasted(w_drbase& w) {
  QGuiApplication::clipboard()->setText("NEWT\tC1\tCHAR\t1\t新表\n");
  w.cb_17_clicked();
}

// The clipboard is shared by the whole process, so a row that depends on it sets it first, the
// cb_17 row to an empty text. The hover row presses nothing: moving the mouse onto cb_17 puts the
// hint into the frame's microHelp.
const DrWire kDrWires[] = {
    {"cb_17", [](w_drbase&) { QGuiApplication::clipboard()->setText(QString()); }, click<w_drbase>("cb_17"),
     nullptr, "box:提示|剪贴板中没有内容或不能粘贴"},
    {"cb_17_hover", nullptr, [](w_drbase& w) { harness::mouseEnter(w.cb_17); },
     [](w_drbase&) { return harness::frame().microHelp; }, "粘贴的内容与顺序与数据窗口列名要一致"},
    {"cb_1", [](w_drbase&) { harness::dialogs().answerOpen({}); }, click<w_drbase>("cb_1"), nullptr,
     "open:选择文件"},
    {"cb_2", pasted, click<w_drbase>("cb_2"), nullptr, "box:提示|保存成功!"},
    {"cb_3", nullptr, click<w_drbase>("cb_3"), openOrClosed<w_drbase>, "closed"},
};

class DrbaseWiring : public dictionary_test::DictionaryDb, public ::testing::WithParamInterface<DrWire> {};

}  // namespace

TEST_P(DrbaseWiring, ControlRunsItsScript) {
  fill();
  connect();
  QPointer<w_drbase> w = platform::open<w_drbase>();
  EXPECT_EQ(harness::runWire(GetParam(), *w), GetParam().expected);
  // The cb_3 row has closed the window already; the other rows leave that to this line, so that no
  // window stays registered as open for the next test.
  if (w) w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(EachControl, DrbaseWiring, ::testing::ValuesIn(kDrWires), harness::WireName());
