// Each control of the timed batch window used through Qt as a user uses it (a click, the
// focus, the pointer), expecting the first thing its script shows. The window tests call
// the scripts directly; these fail when a control is no longer wired to its script.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "harness.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/window.h"
#include "timed_batch/w_ysbf.h"
#include "wiring.h"
#include "ysbf_fixture.h"

using timed_batch::w_ysbf;
using Wire = harness::Wire<w_ysbf>;

namespace {

// Controls are looked up by their name when a wire runs, not when the tables are built, because
// the tables are static and exist before any window does. QLatin1 conversion is enough here since
// control names are plain ASCII.
QWidget* named(w_ysbf& w, const char* control) {
  return platform::control(&w, QString::fromLatin1(control));
}

// --- what the user does

std::function<void(w_ysbf&)> click(const char* control) {
  // The lambda keeps the pointer, not a copy of the text, so the name must outlive the table;
  // string literals do. EXPECT_TRUE records a failed click without leaving the wire.
  return [control](w_ysbf& w) { EXPECT_TRUE(harness::userClick(named(w, control))) << "no button to click"; };
}
// The direction is passed in so that one helper serves both the hints shown on FocusIn and the
// sle_1_leave row, which expects an empty status line after FocusOut.
std::function<void(w_ysbf&)> focus(const char* control, QEvent::Type type) {
  return [control, type](w_ysbf& w) { harness::focusEvent(named(w, control), type); };
}

// Mouse events for the grid have to reach the Qt view inside dw_1, not dw_1 itself. findChild
// searches all levels and returns null when there is no such view; the callers don't check for
// that.
QTableView* table(w_ysbf& w) { return w.dw_1->findChild<QTableView*>(); }

// The dw_1_header row inserts /b, /c, /a and expects /c,/b,/a after this single click, so the
// first click must sort downwards. The starting order matches neither sort direction, so an
// unsorted grid can't pass.
void clickHeader(w_ysbf& w) {
  QHeaderView* h = table(w)->horizontalHeader();
  // The data window counts columns from 1 and Qt counts header sections from 0: column 1 is
  // section 0.
  const int col = w.dw_1->columnNumber(QStringLiteral("filey")) - 1;
  // The event goes to the header's viewport, whose coordinates already allow for horizontal
  // scrolling. The middle of the section is used because a press near its edge can start a column
  // resize: a section at 40, 100 wide, is clicked at x 90.
  harness::mouseClick(h->viewport(),
                      QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2));
}

// A point of the window's own surface: in the gap between the grid and the buttons on
// its right, level with the grid's top, where no control lies.
void pointerOnFreeSurface(w_ysbf& w) {
  // Halfway between the grid's right edge and the button's left edge: 400 and 420 give x 410.
  // geometry() is relative to the parent widget, so the sum holds while both are direct children
  // of the window.
  const QPoint at((w.dw_1->geometry().right() + w.cb_1->geometry().left()) / 2, w.dw_1->y() + 10);
  // If a layout change puts a control here, the assertion returns from this function before the
  // move is sent, so the failure names the cause and not just a stale status text.
  ASSERT_EQ(w.childAt(at), nullptr) << "the point is on a control";
  harness::mouseEvent(&w, QEvent::MouseMove, at);
}

// --- the window made ready

void rows(w_ysbf& w, const QStringList& paths) {
  for (const QString& p : paths) {
    // Inserting at 0 appends, and the call returns the new row's number for SetItem. The cb_23
    // wire relies on this: a.txt becomes row 1 and b.txt row 2.
    const qsizetype r = w.dw_1->InsertRow(0);
    w.dw_1->SetItem(r, QStringLiteral("filey"), p);
  }
}
void oneRow(w_ysbf& w) { rows(w, {QStringLiteral("/x/a.txt")}); }

// A list file for the import, and the dialog answer that picks it.
void listFile(const char* name, const QByteArray& text) {
  // The answer is queued before the click, since the dialog opens while the click is being
  // handled. Each caller picks its own file name under the temporary home.
  const QString path = harness::home() + QStringLiteral("/wiring/") + QLatin1String(name);
  harness::writeFile(path, text);
  harness::dialogs().answerOpen(path);
}

// --- what is seen

QString status(w_ysbf&) { return harness::frame().microHelp; }
// Rows count from 1, and an empty grid gives an empty string. A null cell is written as <null>,
// which keeps it apart from a cell holding empty text.
QString listed(w_ysbf& w) {
  QStringList out;
  for (qsizetype r = 1; r <= w.dw_1->RowCount(); ++r)
    out << w.dw_1->GetItemString(r, QStringLiteral("filey")).value_or(QStringLiteral("<null>"));
  return out.join(u',');
}
// Boxes come first, then the rows, parted by " / ". For cb_16 this gives the box title and text,
// the separator, then /d/p.txt with its own leading slash.
QString boxesAndRows(w_ysbf& w) { return harness::dialogs().boxes().join(u';') + QStringLiteral(" / ") + listed(w); }

// A focus hint: the control shows its text in the status line as it takes the focus.
Wire hint(const char* name, const char* control, const char* text) {
  return {name, nullptr, focus(control, QEvent::FocusIn), status, QString::fromUtf8(text)};
}
// A hint button shows its tag when the pointer comes onto it, whether or not its click
// has a script yet.
Wire tag(const char* control, const char* text) {
  // The wire's name is the bare control name, because EachHasItsTagChecked compares it with the
  // buttons' object names. Anything added to it here would break that comparison.
  return {control,
          nullptr,
          [control](w_ysbf& w) { harness::mouseEnter(named(w, control)); },
          status,
          QString::fromUtf8(text)};
}
// The suffix goes on the test name alone and uses characters gtest accepts: cb_4 is reported as
// cb_4_pointer.
std::string tagName(const Wire& wire) { return std::string(wire.name) + "_pointer"; }

// Each row holds a name, a preparation, the user's action, a reader for the result and the
// expected text. A null preparation leaves the window as opened. Rows with a null reader expect a
// dialog record, its kind first: box, folder, open, save or modal. The lambdas run later, one
// window per test, so rows don't depend on their order.
const Wire kWires[] = {
    // The source list.
    {"cb_1", [](w_ysbf&) { harness::dialogs().answerFolder({}); }, click("cb_1"), nullptr,
     "folder:选择欲压缩或备份的文件所在文件夹"},
    {"cb_16", [](w_ysbf&) { listFile("paths.txt", "/d/p.txt\n"); }, click("cb_16"), boxesAndRows,
     "提示|导入成功 / /d/p.txt"},
    {"cb_17", [](w_ysbf&) { QGuiApplication::clipboard()->setText(QString()); }, click("cb_17"),
     nullptr, "box:提示|剪贴板中没有内容或不能粘贴"},
    {"cb_8",
     [](w_ysbf& w) {
       // Both the list and the text field are filled so that "0|" proves both were emptied: no
       // rows, the separator, no text.
       oneRow(w);
       w.sle_1->setText(QStringLiteral("doc"));
     },
     click("cb_8"), [](w_ysbf& w) { return QString::number(w.dw_1->RowCount()) + u'|' + w.sle_1->text(); },
     "0|"},
    {"cb_21", nullptr, click("cb_21"), nullptr, "box:提示|还没有导入,不能计算总文件大小"},
    {"cb_2", nullptr, click("cb_2"), status, "数据窗口中无数据"},
    {"cb_14", nullptr, click("cb_14"), nullptr, "box:提示|还没有导入"},
    {"rb_4", nullptr, click("rb_4"), nullptr, "box:提示|还没有源文件"},
    {"rb_3",
     [](w_ysbf& w) {
       rows(w, {QStringLiteral("/x/a.txt"), QStringLiteral("/x/b.txt")});
       // SetFilter states the condition and Filter applies it. Only /x/b.txt matches %b%, so one
       // row is left and the expected 2 needs the click to bring a.txt back.
       w.dw_1->SetFilter(platform::RowFilter::like(QStringLiteral("filey"), QStringLiteral("%b%")));
       w.dw_1->Filter();
       // setChecked doesn't emit clicked(), so rb_4 is selected without a user click, and the
       // click on rb_3 is a real change of choice.
       w.rb_4->setChecked(true);
     },
     click("rb_3"), [](w_ysbf& w) { return QString::number(w.dw_1->RowCount()); }, "2"},
    {"cb_6",
     [](w_ysbf& w) {
       oneRow(w);
       // The clipboard is shared by the whole process. A known text is put there first so that the
       // expected path can't be left over from an earlier test.
       QGuiApplication::clipboard()->setText(QStringLiteral("before"));
     },
     click("cb_6"), [](w_ysbf&) { return QGuiApplication::clipboard()->text(); }, "/x/a.txt\n"},
    {"cb_11",
     [](w_ysbf& w) {
       oneRow(w);
       harness::dialogs().answerSave({});
     },
     click("cb_11"), nullptr, "save:另存为"},
    {"cb_12", [](w_ysbf& w) { w.ls_path1 = QStringLiteral("/src"); }, click("cb_12"),
     [](w_ysbf&) { return harness::opener().opened.join(u';'); }, "folder:/src"},
    {"cb_9", [](w_ysbf&) { harness::dialogs().answerFolder({}); }, click("cb_9"), nullptr,
     "folder:选择文件夹（新文件夹在该文件夹下创建）"},
    // The name search.
    {"cb_23",
     [](w_ysbf& w) {
       rows(w, {QStringLiteral("/x/a.txt"), QStringLiteral("/x/b.txt")});
       // "b.t" occurs in /x/b.txt but not in /x/a.txt, so the search must pass row 1 and stop at
       // row 2.
       w.sle_12->setText(QStringLiteral("b.t"));
     },
     click("cb_23"), [](w_ysbf& w) { return w.cb_23->text() + u'|' + QString::number(w.dw_1->GetRow()); },
     "继续查找|2"},
    {"cb_24",
     [](w_ysbf& w) {
       // A search already under way. All three values differ from the expected "查找|1|", so a click
       // that resets only some of them fails.
       w.il_found = 3;
       w.sle_12->setText(QStringLiteral("b"));
       w.cb_23->setText(QStringLiteral("继续查找"));
     },
     click("cb_24"),
     [](w_ysbf& w) { return w.cb_23->text() + u'|' + QString::number(w.il_found) + u'|' + w.sle_12->text(); },
     "查找|1|"},
    // The plans by their buttons, and the passwords.
    {"cb_15", [](w_ysbf& w) { w.pfile0 = QStringLiteral("7zz"); }, click("cb_15"), nullptr,
     "box:提示|数据窗口中无数据，表示还没有选择要压缩的文件"},
    {"cb_22", [](w_ysbf& w) { w.pfile0 = QStringLiteral("7zz"); }, click("cb_22"), nullptr,
     "box:提示|数据窗口中无数据，表示还没有选择要压缩的文件"},
    {"cb_10",
     [](w_ysbf& w) {
       w.sle_4->setText(QStringLiteral("pw"));
       // This must follow setText, which clears the modified flag of a QLineEdit; set the other
       // way round, the field would not look edited by the user.
       w.sle_4->setModified(true);
     },
     click("cb_10"), nullptr, "box:请记住|你输入的密码是:pw"},
    {"cb_3", nullptr, click("cb_3"), nullptr, "box:提示|数据窗口中还没有源文件，不能执行该任务。"},
    {"cb_18", nullptr, click("cb_18"), nullptr, "box:提示|还没有源文件"},
    {"cb_19", [](w_ysbf& w) { w.sle_6->setText(QStringLiteral("Z:")); }, click("cb_19"), nullptr,
     "box:提示|映射失败"},
    {"cb_5", nullptr, click("cb_5"), nullptr, "box:提示|断开不成功！"},
    {"cb_13", nullptr, click("cb_13"), nullptr, "box:请记住|你输入的密码是:"},
    {"sle_7", nullptr,
     [](w_ysbf& w) {
       w.sle_7->setFocus();
       // The spaces around the word are deliberate: webpw is expected as "typed", so the entry
       // must be trimmed on its way there.
       harness::typeAndEnter(w.sle_7, QStringLiteral(" typed "));
     },
     [](w_ysbf& w) { return w.webpw; }, "typed"},
    // The schedule.
    {"cb_4",
     [](w_ysbf& w) {
       // The fixture's clock stands at 09:41:30, so this time is three and a half minutes ahead,
       // on the same day.
       w.em_1->setText(QStringLiteral("09:45"));
       w.rw_5->setChecked(true);
     },
     click("cb_4"), [](w_ysbf& w) { return w.cb_4->text(); }, "撤销"},
    {"cbx_8", [](w_ysbf& w) { w.cbx_9->setChecked(true); }, click("cbx_8"),
     [](w_ysbf& w) { return QString::number(w.cbx_8->isChecked()) + QString::number(w.cbx_9->isChecked()); },
     "10"},
    {"cbx_9", [](w_ysbf&) { harness::dialogs().answerModal([](QDialog* d) { d->close(); }); },
     click("cbx_9"), nullptr, "modal:w_week"},
    {"cbx_10", [](w_ysbf&) { harness::dialogs().answerModal([](QDialog* d) { d->close(); }); },
     click("cbx_10"), nullptr, "modal:w_date"},
    {"cb_20", [](w_ysbf&) { harness::dialogs().answerOpen({}); }, click("cb_20"), nullptr,
     "open:打开文件"},

    // The window.
    {"cb_7", nullptr, click("cb_7"),
     [](w_ysbf& w) { return w.isVisible() ? QStringLiteral("open") : QStringLiteral("closed"); }, "closed"},
    {"cb_7_while_busy", [](w_ysbf& w) { w.xhjs = false; }, click("cb_7"), nullptr,
     "box:提示|导入或导出操作未结束，不能关闭窗口。"},
    {"free_surface_pointer", [](w_ysbf&) { platform::SetMicroHelp(QStringLiteral("x")); },
     pointerOnFreeSurface, status, ""},

    // The grid.
    {"dw_1_header", [](w_ysbf& w) { rows(w, {QStringLiteral("/b"), QStringLiteral("/c"), QStringLiteral("/a")}); }, clickHeader, listed, "/c,/b,/a"},
    {"dw_1_doubleclick", nullptr,
     [](w_ysbf& w) { harness::mouseDoubleClick(table(w)->viewport(), QPoint(5, 5)); }, nullptr,
     "box:提示|数据窗口为空，或双击的地方不在记录区内"},
    {"dw_1_pointer", nullptr,
     [](w_ysbf& w) { harness::mouseEvent(table(w)->viewport(), QEvent::MouseMove, QPoint(5, 5)); },
     status, "在数据窗口中某行双击，能打开该行对应的文件。"},

    // Hints in the status line.
    hint("sle_1_focus", "sle_1", "名单(用于筛选源文件)中需要加入统一的后缀名，也可在此输入后缀名，但不用输入."),
    hint("cbx_4_focus", "cbx_4", "在点击\"选择源文件夹\"按钮前选择才有效"),
    hint("cbx_1_focus", "cbx_1", "在点击\"选择源文件夹\"按钮前选择在有效"),
    {"sle_1_leave", [](w_ysbf&) { platform::SetMicroHelp(QStringLiteral("x")); },
     focus("sle_1", QEvent::FocusOut), status, ""},
    {"cbx_2_pointer", nullptr,
     [](w_ysbf& w) { harness::mouseEvent(w.cbx_2, QEvent::MouseMove, QPoint(2, 2)); }, status,
     "在点击\"选择源文件夹\"按钮前选择才有效"},
};

// Every hint button of the window, its tag under the pointer.
const Wire kTags[] = {
    tag("cb_21", "计算数据窗口内所例文件的大小的总和"),
    tag("cb_16", "导入包含源文件路径及文件名信息的excel格式的文件(包含路径信息的文件名位于首列）"),
    tag("cb_17", "粘贴的内容与顺序与数据窗口列名要一致"),
    tag("cb_24", "查找新内容前，必须先单击此按钮。"),
    tag("cb_22", "把数据窗口内所列的所有文件压缩到你所指定的文件中，是否使用密码由左边的选项决定。"),
    tag("cb_10", "保存加密后的密码到文件mima1.gig；左边文体框显示的也是加密过的密码。"),
    tag("cb_18", "对数据窗口内所列的所有文件进行操作，具体进行什么操作由左边的选项决定。"),
    tag("cb_19", "映射网络驱动器"),
    tag("cb_13", "保存网络共享名称及映射的盘符号至tavo.ini；保存加密过的密码至mima2.gig。"),
    tag("cb_5", "断开映射的驱动器"),
    tag("cb_15", "目标文件"),
    tag("cb_3", "目标文件夹"),
    tag("cb_20", "可执行文件"),
    tag("cb_4", "确定执行任务与取消执行任务可以相互切换"),
};

// The window fixture joined to the parameter interface, so that each table row gets a freshly
// opened window and its own program folder.
class YsbfWiring : public YsbfWindow, public ::testing::WithParamInterface<Wire> {
 protected:
  void SetUp() override {
    // The base comes first: it sets the program folder, the settings path and the clock, which
    // have to be in place before the window opens.
    YsbfWindow::SetUp();
    open();
    // A fatal failure in SetUp makes gtest skip the test body, which dereferences w without a
    // check.
    ASSERT_TRUE(w);
    // The status line belongs to the shared frame and outlives the window. Clearing it after
    // opening means a hint seen later comes from the wire itself, not from the opening or an
    // earlier test.
    harness::frame().microHelp.clear();
  }
};

}  // namespace

TEST_P(YsbfWiring, ControlRunsItsScript) { EXPECT_EQ(harness::runWire(GetParam(), *w), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(EachControl, YsbfWiring, ::testing::ValuesIn(kWires), harness::WireName());
// Several controls, cb_4 among them, are in both tables. This second instantiation runs the same
// test body on the tags, with its own prefix and the _pointer names.
INSTANTIATE_TEST_SUITE_P(EachHintButton, YsbfWiring, ::testing::ValuesIn(kTags),
                         [](const ::testing::TestParamInfo<Wire>& info) { return tagName(info.param); });

// Built on the plain window fixture, whose SetUp doesn't open the window, so the test below opens
// it itself.
class YsbfHintButtons : public YsbfWindow {};

// Every hint button of the window is in the table above: a new one must show its tag too.
TEST_F(YsbfHintButtons, EachHasItsTagChecked) {
  open();
  QStringList buttons, checked;
  // findChildren goes through all levels, so buttons inside group boxes count too. A button
  // without an object name adds an empty entry and makes the comparison fail.
  for (auto* b : w->findChildren<platform::uo_button*>()) buttons << b->objectName();
  for (const Wire& t : kTags) checked << QString::fromLatin1(t.name);
  // Both lists are sorted because the widget tree and the table have unrelated orders. Repeats are
  // kept, so a tag listed twice fails as well.
  buttons.sort();
  checked.sort();
  // The check works both ways: a button without a tag fails, and so does a tag whose button is
  // gone. Joined strings make the failure print both lists in full.
  EXPECT_EQ(buttons.join(u' '), checked.join(u' '));
}
