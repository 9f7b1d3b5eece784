/*
 * Opens the main frame without the login and works it through its menu, toolbar and tray menu.
 * Settings and global flags have to be in place before open(), which builds the frame, shows it
 * and runs its open event. Items are found by their object names and the windows they open by
 * class name through platform::openWindow(); a window is a sheet if a QMdiSubWindow holds it. The
 * fixture's tray object records what the frame asks of the notification area, and it outlives the
 * frame.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>

#include "platform/layout.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "shell/kelv.h"
#include "shell/w_main.h"
#include "shell_fixture.h"

using namespace shell;
using platform::globals;

namespace {

class MainTest : public ShellTest {
 protected:
  // The login window sets these two in a normal start; here the frame is opened without one.
  void SetUp() override {
    ShellTest::SetUp();
    globals().profile = path("tavo.ini");
    globals().ls_path = dir.path();
  }
  // The frame has to go before the base class takes down what it uses. Left to the member's
  // destructor, it would be destroyed after TearDown.
  void TearDown() override {
    frame.reset();
    ShellTest::TearDown();
  }
  // onOpen() comes after show() because it may hide the frame again in automatic mode; the other
  // order would bring a hidden frame back.
  w_main& open() {
    frame = std::make_unique<w_main>();
    frame->show();
    frame->onOpen();
    return *frame;
  }
  QAction* item(const char* name) { return frame->menu()->item(QString::fromUtf8(name)); }
  // The list is in order of creation, so first() is the sheet opened earliest.
  QList<QMdiSubWindow*> sheets() { return frame->mdi_1->subWindowList(); }

  std::unique_ptr<w_main> frame;
};

}  // namespace

TEST_F(MainTest, MenuHoldsEveryItemInOrder) {
  open();
  EXPECT_EQ(frame->windowTitle(), "Trinkwell");
  EXPECT_EQ(platform::Services::frame(), frame.get());
  const QStringList expected{
      "m_sql语句表查询", "m_新增sql语句", "m_录入sql语句0", "m_导入sql语句", "m_oracle表查询",
      "m_业务表维护", "m_业务表导出", "m_业务表导入", "m_文件批量处理", "m_数据核对",
      "m_数据核对0", "m_二二核对", "m_导入核对表1", "m_合并Ｂ列", "m_转换a列", "m_压缩和备份",
      "m_关于", "m_隐藏至托盘", "m_设置返回密码", "m_关于0", "m_用户与密码修改0", "m_软件设置",
      "m_退出", "m_0"};
  EXPECT_EQ(frame->menu()->itemNames(), expected);
  // An item's name is no guide to its text: the one named for export reads "oracle表导入", and m_关于
  // is the menu "其他". Look items up by name and check the text separately.
  EXPECT_EQ(item("m_业务表导出")->text(), "oracle表导入");
  EXPECT_EQ(item("m_合并Ｂ列")->text(), "合并Ｂ列");
  EXPECT_EQ(item("m_关于")->text(), "其他");
  EXPECT_EQ(item("m_0")->text(), "");
  QStringList bar;
  for (QAction* a : frame->menuBar()->actions()) bar << a->text();
  EXPECT_EQ(bar, (QStringList{"SQL语句表查询", "新增SQL语句", "oracle表查询", "oracle表维护", "文件批量改名",
                              "名单核对", "定时批量处理", "其他", "退出", ""}));
  QStringList tips;
  for (QAction* a : frame->menu()->toolbar()->actions()) tips << a->toolTip();
  EXPECT_EQ(tips, (QStringList{"oracle表查询及生成SQL语句", "文件批量处理", "名单核对", "退出"}));
  EXPECT_EQ(frame->microHelp(), MicroHelpDefault());
  EXPECT_TRUE(sheets().isEmpty());
  // A toolbar button is the same as its item.
  frame->menu()->toolbar()->actions().at(1)->trigger();
  ASSERT_EQ(sheets().size(), 1);
  EXPECT_EQ(sheets().first()->widget()->windowTitle(), "文件批量改名");
}

TEST_F(MainTest, WithoutDatabaseExactlySixItemsAreOff) {
  for (bool dlms : {false, true}) {
    SCOPED_TRACE(dlms);
    globals().g_dlms = dlms;
    open();
    for (const QString& name : frame->menu()->itemNames()) {
      // Both directions are checked: items in databaseItems() are off when g_dlms is set, and the
      // remaining ones must stay on. With g_dlms false nothing is off.
      const bool off = m_main::databaseItems().contains(name);
      EXPECT_EQ(frame->menu()->item(name)->isEnabled(), !(dlms && off)) << name.toStdString();
    }
    // The toolbar button of "oracle表查询" goes with its item.
    EXPECT_EQ(frame->menu()->toolbar()->actions().first()->isEnabled(), !dlms);
    // open() builds the new frame before its assignment destroys the old one, so without this two
    // frames would exist at once.
    frame.reset();
  }
}

TEST_F(MainTest, EachWindowOpensOnceAsItsKind) {
  open();
  struct Case {
    const char* item;
    const char* window;
    const char* title;
    bool sheet;
    bool maximized;
  } cases[] = {
      {"m_sql语句表查询", "w_cxsql", "查询保存的SQL语句", true, false},
      {"m_录入sql语句0", "w_isql", "录入SQL语句", false, false},
      {"m_导入sql语句", "w_drsql", "导入SQL语句", false, false},
      {"m_oracle表查询", "w_base0", "oracle表查询（可生成SQL语句）", true, true},
      {"m_业务表导出", "w_drbase", "从excel文件中导入oracle表信息", false, false},
      {"m_业务表导入", "w_dcbase", "导出保存的oracle表结构信息", true, false},
      {"m_文件批量处理", "w_frn", "文件批量改名", true, true},
      {"m_数据核对0", "w_htmd", "单列表与单列表之间核对", true, true},
      {"m_二二核对", "w_htmd1", "二列表与二列表之间核对", true, true},
      {"m_导入核对表1", "w_htmtww", "名单查询、修改、删除", true, true},
      {"m_合并Ｂ列", "w_hbbl", "合并B列（A列相同时）", false, false},
      {"m_转换a列", "w_cfal", "A列复合字段转单一字段", false, false},
      {"m_压缩和备份", "w_ysbf", "定时批量处理", true, true},
      {"m_关于0", "w_about", "关于", false, false},
      {"m_软件设置", "w_config", "软件设置", false, false},
  };
  // The windows stay open from row to row, so the number of sheets grows: the eight sheet rows
  // bring it to 8, and the dialog rows leave it unchanged.
  int expectedSheets = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    item(c.item)->trigger();
    item(c.item)->trigger();  // the second choice brings the same window forward
    QWidget* w = platform::openWindow(c.window);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
    // Null for a window without a subwindow around it, which is how a dialog is told from a sheet.
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    EXPECT_EQ(sub != nullptr, c.sheet);
    if (c.sheet) {
      ++expectedSheets;
      // A sheet opened while another is maximized opens maximized too, as in any MDI
      // frame; the sheet's own state is what it asks for.
      EXPECT_EQ(static_cast<platform::SheetWindow*>(w)->startsMaximized(), c.maximized);
      if (c.maximized) {
        EXPECT_TRUE(sub->isMaximized());
      }
    } else {
      EXPECT_TRUE(w->isWindow());
      EXPECT_TRUE(w->isVisible());
    }
    // A second copy from the repeated trigger would show up here as one sheet too many.
    EXPECT_EQ(sheets().size(), expectedSheets);
  }
  // Every open sheet is listed under "其他" after its items.
  QMenu* other = frame->menu()->sheetMenu();
  // The list of sheets is filled when the menu is about to show; sending the signal by hand does
  // this without popping up the menu.
  emit other->aboutToShow();
  QStringList listed;
  for (QAction* a : other->actions())
    if (!a->objectName().startsWith("m_") && !a->isSeparator()) listed << a->text();
  EXPECT_EQ(listed.size(), expectedSheets);
  // Compared by its end, since an entry may carry something in front of the title.
  EXPECT_TRUE(listed.first().endsWith("查询保存的SQL语句"));
  // Choosing a listed sheet activates it.
  other->actions().last()->trigger();
  // The last entry is the sheet opened last, that of m_压缩和备份.
  EXPECT_EQ(frame->mdi_1->activeSubWindow()->widget()->windowTitle(), "定时批量处理");
}

// A sheet places its controls itself, so it has no size of its own to suggest: one that
// is not maximized opens at its design size, not as a bare title bar.
TEST_F(MainTest, ASheetOpensAtItsDesignSize) {
  open();
  frame->resize(1366, 768);
  // The frame is new, so no maximized sheet is open that would make this one open maximized too.
  item("m_sql语句表查询")->trigger();
  QWidget* w = platform::openWindow("w_cxsql");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->size(), QSize(platform::unitsToPxX(3600), platform::unitsToPxY(2200)));
}

// The export list fills the frame's client area to its bottom edge, and its controls
// fill the sheet: no bare strip stands below it.
TEST_F(MainTest, TheExportSheetFillsTheClientArea) {
  open();
  frame->resize(1366, 768);
  item("m_业务表导入")->trigger();
  QWidget* w = platform::openWindow("w_dcbase");
  ASSERT_TRUE(w);
  auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  ASSERT_TRUE(sub);
  // Delivers resize and layout events still waiting in the queue, so the sizes below are final.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(sub->geometry(), frame->mdi_1->viewport()->rect());
  // Both rectangles are in the subwindow's coordinates: the area inside its border and title must
  // be covered completely.
  EXPECT_EQ(w->geometry(), sub->contentsRect());
}

TEST_F(MainTest, ClosingASheetFreesItsPlace) {
  open();
  item("m_数据核对0")->trigger();
  QWidget* w = platform::openWindow("w_htmd");
  ASSERT_TRUE(w);
  sheets().first()->close();
  // A closed sheet is deleted later, through a posted event. Outside an event loop that event has
  // to be requested by its type, or the sheet would still exist at the next check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(platform::openWindow("w_htmd"), nullptr);
  EXPECT_TRUE(sheets().isEmpty());
  item("m_数据核对0")->trigger();
  EXPECT_EQ(sheets().size(), 1);
}

// An empty text is kept as empty; the line does not return to its default.
TEST_F(MainTest, StatusLineKeepsTheLastText) {
  open();
  platform::SetMicroHelp("正在执行：1");
  EXPECT_EQ(frame->microHelp(), "正在执行：1");
  platform::SetMicroHelp("");
  EXPECT_EQ(frame->microHelp(), "");
}

// The frame may disappear only once the tray icon is there, since otherwise the user could not get
// it back. Both failures show a message and leave the frame visible with no icon.
TEST_F(MainTest, HidingToTheTray) {
  struct Case {
    const char* name;
    bool available;
    bool iconThere;
    QStringList boxes;
    bool hidden;
  } cases[] = {
      {"icon shown", true, true, {}, true},
      {"no notification area", false, true, {"提示|系统托盘不可用"}, false},
      {"icon file missing", true, false, {"提示|不能装载图标!"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::dialogs().clear();
    tray->available = c.available;
    // The icon file is not put back, so this row has to stay last.
    if (!c.iconThere) QFile::remove(path("t1.ico"));
    open();
    item("m_隐藏至托盘")->trigger();
    EXPECT_EQ(harness::dialogs().boxes(), c.boxes);
    EXPECT_EQ(frame->isVisible(), !c.hidden);
    EXPECT_EQ(tray->shown, c.hidden);
    EXPECT_EQ(frame->trayAdded(), c.hidden);
    if (c.hidden) {
      EXPECT_EQ(tray->tip, "Trinkwell");
      EXPECT_EQ(tray->menu, frame->m_main1());
      // "返回" without a return password brings the frame back at once.
      frame->m_main1()->actions().first()->trigger();
      EXPECT_TRUE(frame->isVisible());
      EXPECT_FALSE(tray->shown);
    }
    frame.reset();
  }
}

// The shutdown time appears if the mode is automatic and the text is a valid time. An empty text
// and the impossible hour 25 both fall back to the program's name.
TEST_F(MainTest, TrayTipShowsTheShutdownTimeOnlyInAutomaticMode) {
  EXPECT_EQ(trayTip(true, "22:30"), "关机时间:22:30");
  EXPECT_EQ(trayTip(true, ""), "Trinkwell");
  EXPECT_EQ(trayTip(true, "25:00"), "Trinkwell");
  EXPECT_EQ(trayTip(false, "22:30"), "Trinkwell");
}

TEST_F(MainTest, AutomaticModeOpensTheBatchWindowAndHides) {
  for (const char* gjsj : {"22:30", ""}) {
    SCOPED_TRACE(gjsj);
    // The same pair of flags the login leaves behind in automatic mode.
    globals().g_dlms = globals().g_zdqd = true;
    globals().g_scdk = true;
    // Written before open(), because the frame decides on hiding while it opens.
    platform::SetProfileString(path("tavo.ini"), "other", "gjsj", gjsj);
    open();
    QWidget* batch = platform::openWindow("w_ysbf");
    ASSERT_TRUE(batch);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(batch->parentWidget()));
    // True if the text is not empty. The batch window opens in both passes, but the frame hides in
    // the tray just for the one with a time.
    const bool timed = *gjsj != 0;
    EXPECT_EQ(frame->isVisible(), !timed);
    EXPECT_EQ(tray->shown, timed);
    if (timed) {
      EXPECT_EQ(tray->tip, "关机时间:22:30");
    }
    EXPECT_FALSE(item("m_oracle表查询")->isEnabled());
    frame.reset();
    // The tray object is shared by both passes; a leftover true from the first would fail the
    // second, which expects no icon.
    tray->shown = false;
  }
}

TEST_F(MainTest, ExitClosesTheFrameAndRemovesTheIcon) {
  open();
  item("m_隐藏至托盘")->trigger();
  ASSERT_TRUE(tray->shown);
  // Hiding has already made the frame invisible. It is shown again first, or the check after the
  // exit would hold even if the exit did nothing.
  frame->setFrameVisible(true);
  item("m_退出")->trigger();
  EXPECT_FALSE(frame->isVisible());
  EXPECT_FALSE(tray->shown);
}
