// Each control of the statement library's windows used through Qt as a user uses it,
// expecting the first thing its script shows; and Tab through each window. The window
// tests call the scripts directly; these fail when a control is no longer wired.

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "sql_library/w_cxsql.h"
#include "sql_library/w_drsql.h"
#include "sql_library/w_isql.h"
#include "sql_library/w_ssql.h"
#include "sql_library/w_upsql.h"
#include "statement_fixture.h"
#include "wiring.h"

using namespace sql_library;

namespace {

// The five windows, open and shown at once.
struct Windows {
  QPointer<w_cxsql> cx;
  // Owned here, unlike the other four, which are only watched and turn null when destroyed.
  std::unique_ptr<w_upsql> up;
  QPointer<w_isql> is;
  QPointer<w_ssql> ss;
  QPointer<w_drsql> dr;
};
using Wire = harness::Wire<Windows>;

// Splits at the first dot: "cx.cb_1" gives control cb_1 of w.cx, and "cx" alone gives the window
// itself, null if it is gone. A prefix other than the first four means w.dr.
QWidget* find(Windows& w, const QString& path) {
  const QString window = path.section(u'.', 0, 0), name = path.section(u'.', 1);
  QWidget* top = window == "cx"   ? static_cast<QWidget*>(w.cx.data())
                 : window == "up" ? static_cast<QWidget*>(w.up.get())
                 : window == "is" ? static_cast<QWidget*>(w.is.data())
                 : window == "ss" ? static_cast<QWidget*>(w.ss.data())
                                  : static_cast<QWidget*>(w.dr.data());
  return name.isEmpty() ? top : platform::control(top, name);
}
// The lookup waits until the wire runs, because kWires is built before any window exists. Only the
// pointer is captured, so `path` must outlive the table, as a string literal does.
std::function<void(Windows&)> click(const char* path) {
  return [path](Windows& w) { EXPECT_TRUE(harness::userClick(find(w, QString::fromLatin1(path)))) << "no button"; };
}
// A window already destroyed reads as "closed", the same as a hidden one.
std::function<QString(Windows&)> visible(const char* window) {
  return [window](Windows& w) {
    QWidget* top = find(w, QString::fromLatin1(window));
    return top && top->isVisible() ? QStringLiteral("open") : QStringLiteral("closed");
  };
}
QString status(Windows&) { return harness::frame().microHelp; }
// Runs the script directly, so a wire for the grid or for cb_3 does not fail when only cb_1 has
// lost its connection.
void query(Windows& w) { w.cx->cb_1_clicked(); }
QTableView* table(Windows& w) { return w.cx->dw_1->view(); }
// Rows count from 1 and are read in the grid's current order, so a sort shows: the two seeded
// statements give "3 7" or "7 3".
QString listed(Windows& w) {
  QStringList out;
  for (qsizetype r = 1; r <= w.cx->dw_1->RowCount(); ++r) out << w.cx->dw_1->GetItemString(r, 3).value_or("");
  return out.join(u' ');
}

// Each row holds a name, an optional preparation, the user's action, an optional reading and the
// expected text. Without a reading, the expected text names the dialog shown, or is empty for
// none. Answers to dialogs are scripted in the preparation, since the action itself brings the
// dialog up.
const Wire kWires[] = {
    {"cx_cb_1", nullptr, click("cx.cb_1"), listed, "3 7"},
    {"cx_cb_3", [](Windows& w) { query(w); harness::dialogs().answerSave({}); }, click("cx.cb_3"), nullptr,
     "save:另存为"},
    {"cx_cb_2", nullptr, click("cx.cb_2"), visible("cx"), "closed"},
    {"cx_sle_1_focus", nullptr, [](Windows& w) { harness::focusEvent(w.cx->sle_1, QEvent::FocusIn); }, status,
     "Logon   successful"},
    {"cx_dw_1_header", query,
     [](Windows& w) {
       // Five pixels into section 0 at half height is inside the first header; the click goes to
       // the viewport, which is where the view receives its mouse events.
       QHeaderView* h = table(w)->horizontalHeader();
       harness::mouseClick(h->viewport(), QPoint(h->sectionViewportPosition(0) + 5, h->height() / 2));
     },
     listed, "7 3"},
    {"cx_dw_1_doubleclick",
     [](Windows& w) {
       // The double click needs a listed row to land on, and the modal window it opens needs an
       // answer that closes it, so both are arranged first.
       query(w);
       harness::dialogs().answerModal([](QDialog* d) { d->close(); });
     },
     [](Windows& w) { harness::mouseDoubleClick(table(w)->viewport(), QPoint(5, table(w)->rowViewportPosition(1) + 3)); },
     nullptr, "modal:w_upsql"},
    {"cx_dw_1_doubleclick_empty", nullptr,
     [](Windows& w) { harness::mouseDoubleClick(table(w)->viewport(), QPoint(5, 5)); }, nullptr, ""},
    {"up_cb_4", nullptr, click("up.cb_4"), [](Windows&) { return QGuiApplication::clipboard()->text(); }, "select a"},
    {"up_cb_3", [](Windows&) { harness::dialogs().answerBox(2); }, click("up.cb_3"), nullptr,
     "box:提示|真的要删除数据吗？"},
    {"up_cb_1", nullptr, click("up.cb_1"), nullptr, "box:提示|保存成功!"},
    {"up_cb_2", nullptr, click("up.cb_2"), [](Windows& w) { return QString::number(w.up->isFinished()); }, "1"},
    {"up_esc", nullptr, [](Windows& w) { harness::keyPress(w.up->mle_1, Qt::Key_Escape); },
     [](Windows& w) { return QString::number(w.up->isFinished()); }, "1"},
    {"is_cb_1", nullptr, click("is.cb_1"), nullptr, "box:提示|内容不能为空"},
    {"is_cb_2", nullptr, click("is.cb_2"), visible("is"), "closed"},
    {"ss_cb_1", nullptr, click("ss.cb_1"), nullptr, "box:提示|保存成功!"},
    {"ss_cb_2", nullptr, click("ss.cb_2"), visible("ss"), "closed"},
    {"dr_cb_17", nullptr, click("dr.cb_17"), nullptr, "box:提示|剪贴板中没有内容或不能粘贴"},
    {"dr_cb_17_hover", nullptr, [](Windows& w) { harness::mouseEvent(w.dr->cb_17, QEvent::MouseMove, QPoint(3, 3)); },
     status, "粘贴的内容与顺序与数据窗口列名要一致"},
    {"dr_cb_1", [](Windows&) { harness::dialogs().answerOpen({}); }, click("dr.cb_1"), nullptr, "open:选择文件"},
    {"dr_cb_2",
     [](Windows& w) {
       // The tab parts statement from purpose and the newline ends the row; pasting it gives cb_2
       // a row to save.
       QGuiApplication::clipboard()->setText("select 9\tP\n");
       w.dr->cb_17_clicked();
     },
     click("dr.cb_2"), nullptr, "box:提示|保存成功!"},
    {"dr_cb_3", nullptr, click("dr.cb_3"), visible("dr"), "closed"},
};

class Statements : public statement_test::SqltDb {
 protected:
  void SetUp() override {
    SqltDb::SetUp();
    sqlite("insert into sqlt (sql, purpose, bh) values ('select a', 'P1', 3), ('select b', 'P2', 7)");
    connect();
    // The empty clipboard is what dr_cb_17 expects, and it shows that the text up_cb_4 finds was
    // put there by its click.
    QGuiApplication::clipboard()->clear();
    w.cx = platform::open<w_cxsql>();
    // Opened by hand on statement 3 and shown without a modal loop, so the set-up can go on to the
    // other windows.
    w.up = std::make_unique<w_upsql>(3);
    w.up->onOpen();
    w.up->show();
    w.is = platform::open<w_isql>();
    w.ss = w_ssql::showStatement("select s");
    w.dr = platform::open<w_drsql>();
    // Comes last, so that text left in the status line by the opening of the windows cannot pass
    // for the result of a hover or focus wire.
    harness::frame().microHelp.clear();
  }
  void TearDown() override {
    for (QWidget* top : {static_cast<QWidget*>(w.cx.data()), static_cast<QWidget*>(w.is.data()),
                         static_cast<QWidget*>(w.ss.data()), static_cast<QWidget*>(w.dr.data())})
      if (top) top->close();
    // Destroys the one window owned here before the base disconnects sqlca.
    w.up.reset();
    SqltDb::TearDown();
  }
  // Tab goes round `expected` from its first control and back to it.
  void tabsThrough(QWidget* window, const QStringList& expected) {
    EXPECT_EQ(harness::focusChain(window).join(u' '), expected.join(u' '));
    // Several windows are open, and keyboard focus belongs to the active one.
    QApplication::setActiveWindow(window);
    QWidget* first = platform::control(window, expected.front());
    // One stop more than there are controls proves the round closes: four controls give five
    // names, the last equal to the first.
    EXPECT_EQ(harness::tabWalk(window, first, int(expected.size()) + 1).join(u' '),
              (expected + QStringList{expected.front()}).join(u' '));
  }
  Windows w;
};

// Each wire gets its own database and freshly opened windows, so one that closes a window or saves
// a row does not disturb the next.
class StatementWiring : public Statements, public ::testing::WithParamInterface<Wire> {};

}  // namespace

TEST_P(StatementWiring, ControlRunsItsScript) { EXPECT_EQ(harness::runWire(GetParam(), w), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(EachControl, StatementWiring, ::testing::ValuesIn(kWires), harness::WireName());

TEST_F(Statements, TabWalksEachWindow) {
  tabsThrough(w.cx, {"sle_1", "sle_2", "cb_1", "dw_1", "cb_3", "cb_2"});
  tabsThrough(w.up.get(), {"mle_1", "mle_2", "cb_3", "cb_1", "cb_4", "cb_2"});
  tabsThrough(w.is, {"mle_1", "mle_2", "cb_1", "cb_2"});
  // The purpose of a generated statement comes last.
  tabsThrough(w.ss, {"mle_1", "cb_1", "cb_2", "mle_2"});
  // The save button is a stop once it is enabled (Tab in a grid with rows goes from cell
  // to cell, so the walk is made on the empty grid).
  tabsThrough(w.dr, {"dw_1", "cb_1", "cb_3", "cb_17"});
  // With a pasted row, cb_2 joins the chain between cb_1 and cb_3. Only the chain is compared
  // here, without walking it by Tab.
  QGuiApplication::clipboard()->setText("select 1\tP\n");
  w.dr->cb_17_clicked();
  EXPECT_EQ(harness::focusChain(w.dr).join(u' '), "dw_1 cb_1 cb_2 cb_3 cb_17");
}
