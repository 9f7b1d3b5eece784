// Each control of the shell's windows used through Qt as a user uses it (a click, a menu
// item, typing and Enter), expecting the first thing its script shows. The window tests
// call the scripts directly; these fail when a control is no longer wired to its script.

#include <QMdiSubWindow>
#include <QMenu>

#include "platform/window.h"
#include "shell/w_about.h"
#include "shell/w_chpwd.h"
#include "shell/w_chpwd1.h"
#include "shell/w_chpwd2.h"
#include "shell/w_config.h"
#include "shell/w_login.h"
#include "shell/w_main.h"
#include "shell_fixture.h"
#include "wiring.h"

using namespace shell;
using harness::Wire;
using platform::globals;

namespace {

// A click on a window's button, made as the user makes it.
template <class W, class B>
std::function<void(W&)> click(B* W::*button) {
  // The row holds a pointer to the member, not a widget, so the table can be built before a window
  // exists; w.*button finds the button in the window the test passes in. A false result from
  // userClick fails the test here, apart from the comparison with the expected text.
  return [button](W& w) { EXPECT_TRUE(harness::userClick(w.*button)) << "no button to click"; };
}
// Text typed into an edit, ended by Enter.
template <class W>
std::function<void(W&)> enter(QLineEdit* W::*edit, const char* text) {
  // text is kept as a bare pointer until the step runs, so a caller has to pass a string that
  // outlives the table, as the literals below do.
  return [edit, text](W& w) { harness::typeAndEnter(w.*edit, QString::fromUtf8(text)); };
}
template <class W>
QString focused(W& w) {
  return w.focusWidget() ? w.focusWidget()->objectName() : QStringLiteral("<none>");
}
// Asks the response window whether it has ended, where closedOrOpen() goes by visibility.
template <class W>
QString finished(W& w) {
  return w.isFinished() ? QStringLiteral("closed") : QStringLiteral("open");
}
// A window that is merely hidden also reads as "closed"; frameState() adds the tray to tell the
// two apart.
QString closedOrOpen(QWidget& w) { return w.isVisible() ? QStringLiteral("open") : QStringLiteral("closed"); }

// ---------------------------------------------------------------- the login window

class LoginWiring : public ShellTest, public ::testing::WithParamInterface<Wire<LoginWiring>> {
 public:
  // Waiting for a user's name and password.
  void loginState() {
    // The account goes in before open(), so it is there when onOpen() runs. The sle_pw case types
    // this "secret"; the cb_ok case enters "x" to be refused.
    accounts("('admin', 'secret')");
    open();
  }
  // The data source is not registered yet: "注册" is offered.
  void registerState() {
    // replace() changes t in place and returns it, so both edits land in the one text. The ini
    // file has to be written before open() creates the window.
    QString t = platform::defaultSettingsText();
    writeIni(t.replace("First=true", "First=false").replace("DSN_Name=tavo", "DSN_Name=wiring_reg"));
    open();
  }
  // The login window gets a callback in place of the real frame: a successful login just sets
  // mainOpened. The callback captures the fixture, so the window must not outlive it.
  void open() {
    w = std::make_unique<w_login>([this] { mainOpened = true; }, StartFolders{dir.path(), "/nonexistent"});
    w->onOpen();
  }

  // Null until a state function has called open(), so a row of kLogin needs a setup step before
  // its action can use the window.
  std::unique_ptr<w_login> w;
  bool mainOpened = false;
};

// An empty string when the callback did not run, so a failed login differs from the expected "main
// opened".
QString mainWindowOpened(LoginWiring& t) { return t.mainOpened ? QStringLiteral("main opened") : QString(); }

// A row gives its name, the setup, the user's action, a function that reads the result, and the
// expected text. Where the reader is null, the expected text is an event such as "box:" with title
// and message, or "halted". The functions take the fixture, not the window, because the window is
// created during the setup.
const Wire<LoginWiring> kLogin[] = {
    {"cb_ok",
     [](LoginWiring& t) {
       // setText() presses no Enter, so the script behind cb_ok can be reached by the click alone.
       // "x" differs from the stored "secret", which leads to the error box.
       t.loginState();
       t.w->sle_name->setText("admin");
       t.w->sle_pw->setText("x");
     },
     [](LoginWiring& t) { EXPECT_TRUE(harness::userClick(t.w->cb_ok)); }, nullptr,
     "box:登录错误|请输入正确的用户名或密码"},
    {"cb_reg", [](LoginWiring& t) { t.registerState(); },
     [](LoginWiring& t) { EXPECT_TRUE(harness::userClick(t.w->cb_reg)); }, mainWindowOpened, "main opened"},
    {"cb_cancel", [](LoginWiring& t) { t.loginState(); },
     [](LoginWiring& t) { EXPECT_TRUE(harness::userClick(t.w->cb_cancel)); }, nullptr, "halted"},
    {"sle_name", [](LoginWiring& t) { t.loginState(); },
     [](LoginWiring& t) { harness::typeAndEnter(t.w->sle_name, "admin"); },
     [](LoginWiring& t) { return focused(*t.w); }, "sle_pw"},
    {"sle_pw",
     [](LoginWiring& t) {
       t.loginState();
       t.w->sle_name->setText("admin");
     },
     [](LoginWiring& t) { harness::typeAndEnter(t.w->sle_pw, "secret"); }, mainWindowOpened, "main opened"},
};

TEST_P(LoginWiring, ControlRunsItsScript) {
  // TEST_P derives its own class from the fixture; this reference gives runWire the LoginWiring
  // that the functions in the table take.
  LoginWiring& t = *this;
  EXPECT_EQ(harness::runWire(GetParam(), t), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(EachControl, LoginWiring, ::testing::ValuesIn(kLogin), harness::WireName());

// ---------------------------------------------------------------- the frame and its menu

class MainWiring : public ShellTest, public ::testing::WithParamInterface<Wire<MainWiring>> {
 public:
  // The base runs first and the globals are set before the frame exists, so whatever the frame
  // reads from them while it is constructed and opened belongs to this test.
  void SetUp() override {
    ShellTest::SetUp();
    globals().profile = path("tavo.ini");
    globals().ls_path = dir.path();
    frame = std::make_unique<w_main>();
    frame->show();
    frame->onOpen();
  }
  // The frame goes before the base cleans up. Left to the unique_ptr, it would be destroyed with
  // the fixture, after TearDown() had finished.
  void TearDown() override {
    frame.reset();
    ShellTest::TearDown();
  }
  // A menu item, toolbar button or tray menu item by its name.
  QAction* action(const char* name) { return frame->findChild<QAction*>(QString::fromUtf8(name)); }
  QList<QMdiSubWindow*> sheets() { return frame->mdi_1->subWindowList(); }

  using ShellTest::tray;
  std::unique_ptr<w_main> frame;
};

// The program's windows that are open, by class name.
QString openWindows(MainWiring&) {
  // The result follows this list, not the order of opening, and joins several names with commas:
  // an item that opened w_isql besides w_cxsql would give "w_cxsql,w_isql" and fail. A new window
  // has to be added here, or openWindows() does not report it.
  static const char* const names[] = {"w_cxsql", "w_isql", "w_drsql", "w_base0", "w_drbase",
                                      "w_dcbase", "w_frn", "w_htmd", "w_htmd1", "w_htmtww",
                                      "w_hbbl", "w_cfal", "w_ysbf", "w_about", "w_config"};
  QStringList open;
  for (const char* n : names)
    if (platform::openWindow(QString::fromLatin1(n))) open << QString::fromLatin1(n);
  return open.join(u',');
}
// Hiding to the tray and leaving the program both make the frame invisible. The tray part
// separates "closed, in the tray" from plain "closed".
QString frameState(MainWiring& t) {
  return closedOrOpen(*t.frame) + (t.tray->shown ? QStringLiteral(", in the tray") : QString());
}

// Returns the step instead of doing it, so the same function serves as a row's action or as its
// setup. To run it at once, call the result with the fixture, as intoTray() does.
std::function<void(MainWiring&)> choose(const char* name) {
  return [name](MainWiring& t) {
    // The name is matched exactly against the object names below the frame, and a renamed item
    // gives null. The ASSERT macros leave just this lambda; runWire is not stopped by them.
    QAction* a = t.action(name);
    ASSERT_NE(a, nullptr) << name;
    // trigger() needs no visible menu, so this check stands in for the user, who could not choose
    // a disabled item.
    ASSERT_TRUE(a->isEnabled());
    a->trigger();
  };
}
// An item that opens a window.
Wire<MainWiring> opens(const char* test, const char* item, const char* window) {
  // The expected text is one class name, so the row also fails when another window of the list in
  // openWindows() is open.
  return {test, nullptr, choose(item), openWindows, QString::fromLatin1(window)};
}
// An item that runs a response window: the user closes it again at once.
Wire<MainWiring> asks(const char* test, const char* item, const char* window) {
  // The answer is set up before the item is chosen: the window is modal, and after the trigger it
  // would be too late to close it. The expected text is then, for example, "modal:w_chpwd1".
  return {test, [](MainWiring&) { harness::dialogs().answerModal([](QDialog* d) { d->reject(); }); },
          choose(item), nullptr, QStringLiteral("modal:") + QString::fromLatin1(window)};
}
// The tray rows start from a hidden frame. Without this, tray_return would find the frame "open"
// before its item had done anything.
void intoTray(MainWiring& t) { choose("m_隐藏至托盘")(t); }

// Row names become part of test names, which GoogleTest wants unique and made of letters, digits
// and underscores, so they are kept apart from the item names. Read a row by its window: m_业务表导出
// opens w_drbase and m_业务表导入 opens w_dcbase. Toolbar items are actions of their own, with names
// ending in _tb, and need their own rows.
const Wire<MainWiring> kMain[] = {
    opens("sql_query", "m_sql语句表查询", "w_cxsql"),
    opens("sql_entry", "m_录入sql语句0", "w_isql"),
    opens("sql_import", "m_导入sql语句", "w_drsql"),
    opens("table_query", "m_oracle表查询", "w_base0"),
    opens("table_import", "m_业务表导出", "w_drbase"),
    opens("table_export", "m_业务表导入", "w_dcbase"),
    opens("file_rename", "m_文件批量处理", "w_frn"),
    opens("list_check", "m_数据核对0", "w_htmd"),
    opens("pair_check", "m_二二核对", "w_htmd1"),
    opens("list_upkeep", "m_导入核对表1", "w_htmtww"),
    opens("merge_b", "m_合并Ｂ列", "w_hbbl"),
    opens("split_a", "m_转换a列", "w_cfal"),
    opens("timed_batch", "m_压缩和备份", "w_ysbf"),
    opens("about", "m_关于0", "w_about"),
    opens("settings", "m_软件设置", "w_config"),
    asks("return_password", "m_设置返回密码", "w_chpwd1"),
    asks("account", "m_用户与密码修改0", "w_chpwd"),
    {"hide_to_tray", nullptr, choose("m_隐藏至托盘"), frameState, "closed, in the tray"},
    {"exit", nullptr, choose("m_退出"), frameState, "closed"},
    opens("toolbar_table_query", "m_oracle表查询_tb", "w_base0"),
    opens("toolbar_file_rename", "m_文件批量处理_tb", "w_frn"),
    opens("toolbar_list_check", "m_数据核对0_tb", "w_htmd"),
    {"toolbar_exit", nullptr, choose("m_退出_tb"), frameState, "closed"},
    {"tray_return", intoTray, choose("m_粘贴p"), frameState, "open"},
    {"tray_exit", intoTray, choose("m_全选a"), frameState, "closed"},
    // "其他" lists the open sheets after its items when it opens; choosing one brings it
    // to the front.
    {"other_lists_sheets", choose("m_文件批量处理"),
     [](MainWiring& t) {
       // popup() returns at once, unlike exec(), but still announces the menu's opening, which is
       // when the sheets are listed. The entries are read after hide(). With one sheet open the
       // last entry is "&1" and its title.
       QMenu* other = t.frame->menu()->sheetMenu();
       other->popup(QPoint(0, 0));
       other->hide();
     },
     [](MainWiring& t) { return t.frame->menu()->sheetMenu()->actions().last()->text(); },
     "&1 文件批量改名"},
    {"other_sheet_entry",
     [](MainWiring& t) {
       // The order matters: the list check opens second and lies in front, so bringing the rename
       // sheet forward is a visible change. With one sheet it would be active already.
       choose("m_文件批量处理")(t);
       choose("m_数据核对0")(t);
       QMenu* other = t.frame->menu()->sheetMenu();
       other->popup(QPoint(0, 0));
       other->hide();
     },
     [](MainWiring& t) {
       // Counted from the end because the menu's own items come first. With n of them and two
       // sheets the size is n + 2, so size - 2 is index n, the sheet opened first.
       const QList<QAction*> entries = t.frame->menu()->sheetMenu()->actions();
       entries.at(entries.size() - 2)->trigger();
     },
     [](MainWiring& t) { return t.frame->mdi_1->activeSubWindow()->widget()->windowTitle(); },
     "文件批量改名"},
    // A sheet that closes itself takes its place in the client area with it.
    {"sheet_closes_itself", choose("m_文件批量处理"),
     [](MainWiring&) {
       platform::openWindow("w_frn")->close();
       // deleteLater() takes effect when its event is delivered, and no event loop runs between
       // the action and the count. This delivers pending deletions, so a sheet waiting for its
       // deletion is not counted.
       QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
     },
     [](MainWiring& t) { return QString::number(t.sheets().size()); }, "0"},
};

TEST_P(MainWiring, ItemRunsItsScript) {
  MainWiring& t = *this;
  EXPECT_EQ(harness::runWire(GetParam(), t), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(EachItem, MainWiring, ::testing::ValuesIn(kMain), harness::WireName());

// ---------------------------------------------------------------- settings and passwords

class ConfigWiring : public ShellTest, public ::testing::WithParamInterface<Wire<w_config>> {
 protected:
  // Both globals are set before the test body constructs w_config, so settings that go through
  // them stay in the test's own folder.
  void SetUp() override {
    ShellTest::SetUp();
    globals().profile = path("tavo.ini");
    globals().ls_path = dir.path();
  }
};

// cb_4 gets an empty answer in advance, as if the user cancelled; the row expects just the file
// dialog and its title.
const Wire<w_config> kConfig[] = {
    {"cb_1", nullptr, click(&w_config::cb_1), nullptr, "box:提示|保存成功。"},
    {"cb_3", nullptr, click(&w_config::cb_3), nullptr, "box:提示|ini文件恢复成功。"},
    {"cb_4", [](w_config&) { harness::dialogs().answerOpen({}); }, click(&w_config::cb_4), nullptr,
     "open:选择文件"},
    {"cb_2", nullptr, click(&w_config::cb_2), [](w_config& w) { return closedOrOpen(w); }, "closed"},
};

TEST_P(ConfigWiring, ControlRunsItsScript) {
  // The window lives on the stack, so it can still be asked for its visibility after cb_2 has
  // closed it. It has to be shown first, or "closed" would be true before the click.
  w_config w;
  w.onOpen();
  w.show();
  EXPECT_EQ(harness::runWire(GetParam(), w), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(EachControl, ConfigWiring, ::testing::ValuesIn(kConfig), harness::WireName());

// The three password windows, each with its table.
template <class W>
class PasswordWiring : public ShellTest, public ::testing::WithParamInterface<Wire<W>> {
 protected:
  // The shared body of the three suites: TEST_P needs a concrete fixture, so each alias has its
  // own TEST_P that calls this. GetParam() needs this-> because its base class depends on W.
  void run() {
    // Set before the window exists and equal for the three windows. The cb_ok case of w_chpwd2
    // enters "x", which differs from it.
    globals().g_fhmm = QStringLiteral("pw");
    W w;
    w.show();
    EXPECT_EQ(harness::runWire(this->GetParam(), w), this->GetParam().expected);
  }
};

using AccountWiring = PasswordWiring<w_chpwd>;
// Each row gets a new window with its edits unfilled. So Enter after "b" in sle_2 compares it with
// an empty sle_1 and brings the mismatch box, while "a" in sle_1 just moves the focus on.
// sle_newpw and sle_newpwag form the same kind of pair.
const Wire<w_chpwd> kAccount[] = {
    {"cb_ok", nullptr, click(&w_chpwd::cb_ok), nullptr, "box:提示|用户名或密码不能为空"},
    {"cb_close", nullptr, click(&w_chpwd::cb_close), finished<w_chpwd>, "closed"},
    {"sle_1", nullptr, enter(&w_chpwd::sle_1, "a"), focused<w_chpwd>, "sle_2"},
    {"sle_2", nullptr, enter(&w_chpwd::sle_2, "b"), nullptr, "box:错误|前后用户不一致，请重输"},
    {"sle_newpw", nullptr, enter(&w_chpwd::sle_newpw, "a"), focused<w_chpwd>, "sle_newpwag"},
    {"sle_newpwag", nullptr, enter(&w_chpwd::sle_newpwag, "b"), nullptr, "box:错误|前后密码不一致，请重输"},
};
TEST_P(AccountWiring, ControlRunsItsScript) { run(); }
INSTANTIATE_TEST_SUITE_P(EachControl, AccountWiring, ::testing::ValuesIn(kAccount), harness::WireName());

using ReturnPasswordWiring = PasswordWiring<w_chpwd1>;
const Wire<w_chpwd1> kReturnPassword[] = {
    {"cb_ok", nullptr, click(&w_chpwd1::cb_ok), nullptr, "box:提示|用户名或密码不能为空"},
    {"cb_close", nullptr, click(&w_chpwd1::cb_close), finished<w_chpwd1>, "closed"},
    {"sle_newpw", nullptr, enter(&w_chpwd1::sle_newpw, "a"), focused<w_chpwd1>, "sle_newpwag"},
    {"sle_newpwag", nullptr, enter(&w_chpwd1::sle_newpwag, "b"), nullptr, "box:错误|前后密码不一致，请重输"},
};
TEST_P(ReturnPasswordWiring, ControlRunsItsScript) { run(); }
INSTANTIATE_TEST_SUITE_P(EachControl, ReturnPasswordWiring, ::testing::ValuesIn(kReturnPassword),
                         harness::WireName());

using AskReturnPasswordWiring = PasswordWiring<w_chpwd2>;
// Unlike in the two tables above, cb_ok is clicked with something entered, so the expected box is
// the one for a wrong password, not the one for empty fields.
const Wire<w_chpwd2> kAskReturnPassword[] = {
    {"cb_ok", [](w_chpwd2& w) { w.sle_newpw->setText("x"); }, click(&w_chpwd2::cb_ok), nullptr,
     "box:提示|密码输入错误，请重新输入。"},
    {"sle_newpw", nullptr, enter(&w_chpwd2::sle_newpw, "a"), focused<w_chpwd2>, "sle_newpwag"},
    {"sle_newpwag", nullptr, enter(&w_chpwd2::sle_newpwag, "b"), nullptr, "box:错误|前后密码不一致，请重输"},
};
TEST_P(AskReturnPasswordWiring, ControlRunsItsScript) { run(); }
INSTANTIATE_TEST_SUITE_P(EachControl, AskReturnPasswordWiring, ::testing::ValuesIn(kAskReturnPassword),
                         harness::WireName());

// ---------------------------------------------------------------- About

class AboutWiring : public ::testing::TestWithParam<Wire<w_about>> {};

// label is both the row's name and the name of the control to click. The address is taken from
// linkOf("st_2") and path is appended without a separator, so st_4 expects that address followed
// by "docs/". Opened pages are joined with ";", so a click that opens two pages fails.
Wire<w_about> link(const char* label, const char* path) {
  return {label, nullptr,
          [label](w_about& w) {
            harness::mouseClick(platform::control(&w, QString::fromLatin1(label)), QPoint(2, 2));
          },
          [](w_about&) { return harness::opener().opened.join(u';'); },
          QStringLiteral("url:") + w_about::linkOf(QStringLiteral("st_2")) + QLatin1String(path)};
}

const Wire<w_about> kAbout[] = {
    link("p_1", ""),
    link("st_2", ""),
    link("st_4", "docs/"),
    link("st_5", "issues/"),
};

TEST_P(AboutWiring, LinkOpensItsPage) {
  // The window is neither shown nor given onOpen(), so its links have to work from construction
  // on.
  w_about w;
  EXPECT_EQ(harness::runWire(GetParam(), w), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(EachLink, AboutWiring, ::testing::ValuesIn(kAbout), harness::WireName());

}  // namespace
