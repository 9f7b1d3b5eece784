/*
 * Runs the login window from its open event to the point where it opens the main window, waits for
 * a login, offers registration or ends the program. The settings and account rows are prepared
 * first, because open() carries out the whole start in one call; after that the tests press
 * buttons or send keys. Results are read from the globals, the connection sqlca(), the recorded
 * message boxes and the ini files. Where the program would end, harness::Halted is thrown, so a
 * test can catch it. Globals, connection and boxes outlive a window, so loops reset them before
 * the next one.
 */
#include <QKeyEvent>
#include <QApplication>

#include "platform/odbc_source.h"
#include "platform/profile.h"
#include "shell/w_login.h"
#include "shell_fixture.h"

using namespace shell;
using platform::globals;

namespace {

// What one start produced: the window itself and whether its callback asked for the main window.
struct Start {
  bool mainOpened = false;
  std::unique_ptr<w_login> w;
};

class LoginTest : public ShellTest {
 protected:
  // Runs the login window's open event with this test's folder as the current one.
  Start open(const QString& exeFolder = "/nonexistent") {
    Start s;
    s.w = std::make_unique<w_login>([m = &s.mainOpened] { *m = true; },
                                    StartFolders{dir.path(), exeFolder});
    // The event is called directly and the window is not shown here first, so later checks use
    // isVisibleTo() rather than isVisible().
    s.w->onOpen();
    return s;
  }
  QString ini(const QString& section, const QString& key) {
    return platform::ProfileString(path("tavo.ini"), section, key, "<none>");
  }
  QString odbcIni(const QString& dsn, const QString& key) {
    return platform::ProfileString(harness::home() + "/.odbc.ini", dsn, key, "<none>");
  }
  // Sends one key press per character, so the edit handles the text as user input. setText() would
  // not do: the Enter tests depend on the edit knowing that the user changed it.
  void type(QWidget* w, const QString& text) {
    w->setFocus();
    for (QChar c : text) {
      QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &e);
    }
  }
  // Delivers the key to the given widget whatever has the focus, and returns after it has been
  // handled.
  void key(QWidget* w, int k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
};

// Works by replacing text, so the default settings must contain "dlms=0" and "zdqd=0" literally;
// if they did not, the replacement would silently change nothing and the defaults would be tested.
QString withKeys(const QString& dlms, const QString& zdqd) {
  QString t = platform::defaultSettingsText();
  t.replace("dlms=0", "dlms=" + dlms);
  t.replace("zdqd=0", "zdqd=" + zdqd);
  return t;
}

}  // namespace

// A nonzero zdqd gives automatic mode, which sets both flags and skips the database; a nonzero
// dlms alone sets just g_dlms and skips it too. With both zero the accounts decide: exactly one
// row with name and password null or empty opens the main window directly, whatever other users
// exist. None or two such rows make the window wait for a login.
TEST_F(LoginTest, ModesFollowTheSettings) {
  struct Case {
    const char* name;
    QString dlms, zdqd, accounts;
    bool removeDb;
    bool mainOpened, g_dlms, g_zdqd, connected, waitsForLogin, registerState;
  } cases[] = {
      {"automatic", "0", "1", "(NULL, NULL)", false, true, true, true, false, false, false},
      {"automatic beats dlms", "1", "2", "(NULL, NULL)", false, true, true, true, false, false, false},
      {"without database", "5", "0", "(NULL, NULL)", false, true, true, false, false, false, false},
      {"direct entry", "0", "0", "(NULL, NULL)", false, true, false, false, true, false, false},
      {"direct entry with empty texts and other users", "0", "0",
       "('', ''), ('admin', 'x'), ('bob', NULL)", false, true, false, false, true, false, false},
      {"direct entry with null name and empty password", "0", "0", "(NULL, '')", false, true, false,
       false, true, false, false},
      {"two empty accounts ask", "0", "0", "(NULL, NULL), ('', '')", false, false, false, false, true,
       true, false},
      {"no empty account asks", "0", "0", "('admin', 'pw')", false, false, false, false, true, true,
       false},
      {"no rows ask", "0", "0", "", false, false, false, false, true, true, false},
      {"connection failed", "0", "0", "(NULL, NULL)", true, false, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::sqlca().disconnect();
    // Flags left true by the automatic rows could otherwise reach the "direct entry" rows, which
    // expect both to be false.
    globals() = platform::Globals();
    harness::dialogs().clear();
    writeIni(withKeys(c.dlms, c.zdqd));
    accounts(c.accounts);
    if (c.removeDb) QFile::remove(path("tavo.db"));
    Start s = open();
    EXPECT_EQ(s.mainOpened, c.mainOpened);
    // The login window finishes exactly when it opens the main window; in the other states it
    // stays for the user.
    EXPECT_EQ(s.w->isFinished(), c.mainOpened);
    EXPECT_EQ(globals().g_dlms, c.g_dlms);
    EXPECT_EQ(globals().g_zdqd, c.g_zdqd);
    EXPECT_EQ(globals().profile, path("tavo.ini"));
    EXPECT_EQ(globals().ls_path, dir.path());
    EXPECT_EQ(platform::sqlca().isConnected(), c.connected);
    // The buttons matter just in the rows where the window stays. The two states exclude each
    // other: waiting shows cb_ok and hides cb_reg, a failed connection the reverse.
    if (c.waitsForLogin || c.registerState) {
      EXPECT_EQ(s.w->cb_ok->isVisibleTo(s.w.get()), c.waitsForLogin);
      EXPECT_EQ(s.w->cb_reg->isVisibleTo(s.w.get()), c.registerState);
    }
    if (c.registerState)
      EXPECT_EQ(harness::dialogs().boxes(),
                QStringList{"提示|请单击登录窗口中的注册按钮(自动对注册ODBC数据源)"});
    else
      EXPECT_TRUE(harness::dialogs().boxes().isEmpty());
    // Without the database nothing is registered, and First stays as it was.
    EXPECT_EQ(ini("Start", "First"), c.g_dlms ? "true" : "false");
    // Puts the database back, so a row added after this one starts with a file.
    if (c.removeDb) makeDatabase();
  }
}

// NoCreat=1 tells the SQLite driver not to create a missing database file. Empty user and password
// stay in the connect string as bare "UID=;PWD=", without braces.
TEST_F(LoginTest, FirstStartRegistersTheDataSource) {
  Start s = open();
  EXPECT_TRUE(s.mainOpened);
  EXPECT_EQ(ini("Start", "First"), "false");
  EXPECT_EQ(odbcIni("tavo", "Driver"), "SQLite3");
  EXPECT_EQ(odbcIni("tavo", "Database"), path("tavo.db"));
  EXPECT_EQ(odbcIni("tavo", "NoCreat"), "1");
  EXPECT_EQ(platform::sqlca().DBParm, "ConnectString='DSN=tavo;UID=;PWD='");
  EXPECT_TRUE(platform::sqlca().AutoCommit);
}

// A data source of the configured name that the user pointed elsewhere: another driver,
// or our driver on another database file.
struct OtherSource {
  const char* name;
  QString driver, database;
};
// The second row keeps the driver SQLite3, so comparing the driver alone would mistake it for the
// program's own source.
std::vector<OtherSource> otherSources(const QString& folder) {
  return {{"another driver", "OfficeServer", folder + "/officedb"}, {"another database", "SQLite3", folder + "/other.db"}};
}

TEST_F(LoginTest, FirstStartLeavesAnotherDataSourceAlone) {
  for (const OtherSource& c : otherSources(dir.path())) {
    SCOPED_TRACE(c.name);
    // The previous pass left First=false in the file; without fresh settings the second source
    // would not go through a first start.
    writeIni(platform::defaultSettingsText());
    setDataSource(c.driver, c.database);
    // The whole file is compared byte by byte, so an added key or a reordered section would show
    // as well.
    const QByteArray entry = harness::readFile(harness::home() + "/.odbc.ini");
    platform::sqlca().disconnect();
    harness::dialogs().clear();
    Start s = open();
    EXPECT_EQ(harness::readFile(harness::home() + "/.odbc.ini"), entry);
    EXPECT_EQ(ini("Start", "First"), "false");
    // The source is used as it stands: the other file has no tables, the driver is none.
    EXPECT_FALSE(s.mainOpened);
    harness::dialogs().clear();
  }
}

TEST_F(LoginTest, RegisterButtonReplacesAnotherDataSourceOnlyAfterYes) {
  for (const OtherSource& c : otherSources(dir.path())) {
    for (const bool yes : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (yes ? " yes" : " no"));
      QString t = platform::defaultSettingsText();
      // With First=false the open event registers nothing, which leaves the decision to the
      // button.
      writeIni(t.replace("First=true", "First=false"));
      setDataSource(c.driver, c.database);
      const QByteArray entry = harness::readFile(harness::home() + "/.odbc.ini");
      platform::sqlca().disconnect();
      Start s = open();
      // Drops the notice from the failed open, so that boxes[0] below is the button's question.
      harness::dialogs().clear();
      // Answers are button numbers: 1 is yes, 2 is no.
      harness::dialogs().answerBox(yes ? 1 : 2);
      bool halted = false;
      // After "no" the connection can fail a second time and end the program, so Halted is
      // accepted here; after "yes" it counts as a failure below.
      try {
        s.w->cb_reg_clicked();
      } catch (harness::Halted&) {
        halted = true;
      }
      const QStringList boxes = harness::dialogs().boxes();
      ASSERT_FALSE(boxes.isEmpty());
      EXPECT_EQ(boxes[0], "确认替换数据源|数据源“tavo”已指向其他驱动程序或数据库，是否替换为本程序的数据库？");
      if (yes) {
        EXPECT_FALSE(halted);
        EXPECT_EQ(odbcIni("tavo", "Driver"), "SQLite3");
        EXPECT_EQ(odbcIni("tavo", "Database"), path("tavo.db"));
        EXPECT_TRUE(s.mainOpened);
      } else {
        // Nothing written; the connection tried the source as it stands.
        EXPECT_EQ(harness::readFile(harness::home() + "/.odbc.ini"), entry);
        EXPECT_FALSE(s.mainOpened);
      }
      harness::dialogs().clear();
    }
  }
}

// A source counts as the program's own when its driver and database already match, so registering
// it again needs no confirmation.
TEST_F(LoginTest, RegisterButtonAsksNothingForItsOwnDataSource) {
  QString t = platform::defaultSettingsText();
  writeIni(t.replace("First=true", "First=false"));
  ASSERT_TRUE(platform::regodbc("tavo", path("tavo.db")));
  Start s = open();
  harness::dialogs().clear();
  // open() has already connected through this source; the button has to connect anew.
  platform::sqlca().disconnect();
  s.w->cb_reg_clicked();
  EXPECT_TRUE(harness::dialogs().boxes().isEmpty());
  EXPECT_TRUE(s.mainOpened);
}

// "True" and "TRUE" differ from "true" in case alone and still count as false. The unknown DSN
// name shows that nothing was registered: the connection fails and the register button appears.
TEST_F(LoginTest, OnlyTheExactTextTrueRegistersAndCommits) {
  QString t = platform::defaultSettingsText();
  t.replace("First=true", "First=True").replace("AutoCommit=true", "AutoCommit=TRUE");
  t.replace("DSN_Name=tavo", "DSN_Name=never_registered");
  writeIni(t);
  Start s = open();
  EXPECT_FALSE(platform::sqlca().AutoCommit);
  EXPECT_EQ(odbcIni("never_registered", "Driver"), "<none>");
  EXPECT_TRUE(s.w->cb_reg->isVisibleTo(s.w.get()));
  harness::dialogs().clear();
}

TEST_F(LoginTest, RegisterButtonRegistersAndRetriesOnce) {
  // A name that was never registered, and a file without the DBMS key: the button's
  // second attempt must still use the ODBC interface.
  QString t = platform::defaultSettingsText();
  // The DBMS line is removed together with its line break, so no blank line stays behind in the
  // section.
  t.replace("First=true", "First=false").replace("DSN_Name=tavo", "DSN_Name=later").replace("DBMS=ODBC\r\n", "");
  // The semicolon would end the UID value in a connect string, so the name has to come out in
  // braces: a;b becomes UID={a;b}, while the empty password stays bare.
  t.replace("USER_Name=", "USER_Name=a;b");
  writeIni(t);
  Start s = open();
  ASSERT_TRUE(s.w->cb_reg->isVisibleTo(s.w.get()));
  EXPECT_FALSE(s.mainOpened);
  // A second failed attempt ends the program; catching it here reports the message boxes instead
  // of an unexplained exception.
  try {
    s.w->cb_reg_clicked();
  } catch (harness::Halted&) {
    ADD_FAILURE() << harness::dialogs().boxes().join("\n").toStdString();
  }
  EXPECT_TRUE(platform::sqlca().isConnected()) << platform::sqlca().SQLErrText.toStdString();
  EXPECT_EQ(platform::sqlca().DBParm, "ConnectString='DSN=later;UID={a;b};PWD='");
  EXPECT_EQ(odbcIni("later", "Database"), path("tavo.db"));
  EXPECT_EQ(ini("Start", "First"), "false");  // the button does not write it
  EXPECT_TRUE(s.mainOpened);                   // the one account is null in both columns
}

// Differs from the start on purpose of the test data: one row of two empty texts opens the main
// window in the open event, but after the button it leads to the login, with cb_ok shown and
// cb_reg hidden.
TEST_F(LoginTest, RegisterButtonCountsOnlyNullAccounts) {
  accounts("('', '')");
  QString t = platform::defaultSettingsText();
  t.replace("First=true", "First=false").replace("DSN_Name=tavo", "DSN_Name=later2");
  writeIni(t);
  Start s = open();
  harness::dialogs().clear();
  s.w->cb_reg_clicked();
  EXPECT_FALSE(s.mainOpened);
  EXPECT_TRUE(s.w->cb_ok->isVisibleTo(s.w.get()));
  EXPECT_FALSE(s.w->cb_reg->isVisibleTo(s.w.get()));
}

// The failed open is the first failure, the button's attempt the second. That one shows the
// driver's message, then the name and file needed to set up the source by hand, and ends.
TEST_F(LoginTest, SecondFailureNamesTheSourceAndEnds) {
  QFile::remove(path("tavo.db"));
  Start s = open();
  harness::dialogs().clear();
  EXPECT_THROW(s.w->cb_reg_clicked(), harness::Halted);
  const QStringList boxes = harness::dialogs().boxes();
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_TRUE(boxes[0].startsWith("连接数据库失败|"));
  // Boxes are recorded as title|text, so a longer string means the error text is not empty.
  EXPECT_GT(boxes[0].size(), QString("连接数据库失败|").size());
  EXPECT_EQ(boxes[1], "请自行配制ODBC数据源|DNS名为:tavo数据库名:" + path("tavo.db"));
  // SQLite would normally create a missing file on connecting; an empty database must not take the
  // place of the lost one.
  EXPECT_FALSE(QFile::exists(path("tavo.db")));
}

// An empty file name stands for a cancelled open dialog. Neither start folder has a tavo.ini, so
// there is nothing to go on with.
TEST_F(LoginTest, MissingSettingsFileAndCancelledDialogEnds) {
  QFile::remove(path("tavo.ini"));
  harness::dialogs().answerOpen(QString());
  EXPECT_THROW(open(), harness::Halted);
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"提示|无法打开初始化文件"});
}

// tries() starts at 1 and rises with each refusal: "Secret" makes it 2, the unknown user 3, and
// the third refusal ends the program with a different text. "secret " fails because a trailing
// blank is not trimmed.
TEST_F(LoginTest, ThreeWrongTriesEndTheProgram) {
  accounts("('admin', 'secret')");
  Start s = open();
  s.w->sle_name->setText("admin");
  s.w->sle_pw->setText("Secret");  // case counts
  s.w->cb_ok_clicked();
  s.w->sle_name->setText("nobody");
  s.w->sle_pw->setText("");
  s.w->cb_ok_clicked();
  EXPECT_EQ(s.w->tries(), 3);
  EXPECT_EQ(s.w->sle_name->text(), "nobody");  // the edits keep their text
  s.w->sle_name->setText("admin");
  s.w->sle_pw->setText("secret ");
  EXPECT_THROW(s.w->cb_ok_clicked(), harness::Halted);
  EXPECT_EQ(harness::dialogs().boxes(),
            (QStringList{"登录错误|请输入正确的用户名或密码", "登录错误|请输入正确的用户名或密码",
                         "登录错误|对不起，你无权使用本系统!"}));
  for (const auto& shown : harness::dialogs().shown())
    EXPECT_EQ(shown.icon, platform::Icon::Exclamation);
  EXPECT_FALSE(s.mainOpened);
}

TEST_F(LoginTest, RightPasswordAfterTwoWrongOnes) {
  accounts("('admin', 'secret')");
  Start s = open();
  s.w->sle_name->setText("admin");
  s.w->sle_pw->setText("x");
  s.w->cb_ok_clicked();
  // Pressing the button again with unchanged text counts as another try, unlike Enter in the
  // password. tries() is now 3, and one more attempt is still allowed.
  s.w->cb_ok_clicked();
  s.w->sle_name->setText("ADMIN");  // the database compares names without case
  s.w->sle_pw->setText("secret");
  s.w->cb_ok_clicked();
  EXPECT_TRUE(s.mainOpened);
  EXPECT_TRUE(s.w->isFinished());
}

TEST_F(LoginTest, EmptyNameIsIgnoredAndNotCounted) {
  accounts("('admin', 'secret')");
  Start s = open();
  s.w->sle_pw->setText("secret");
  // Five clicks are more than the three refusals that end the program, so counting them would
  // throw here.
  for (int i = 0; i < 5; ++i) s.w->cb_ok_clicked();
  EXPECT_EQ(s.w->tries(), 1);
  EXPECT_TRUE(harness::dialogs().boxes().isEmpty());
}

// Name and password must fit within the same row: "c" is bob's password and does not admit admin.
// A stored name with a trailing blank is a different name.
TEST_F(LoginTest, WhichRowsLetAUserIn) {
  struct Case {
    const char* rows;
    const char* name;
    const char* pw;
    bool accepted;
  } cases[] = {
      {"('admin', NULL)", "admin", "", true},            // no password: anything goes
      {"('admin', NULL)", "admin", "whatever", true},
      {"('admin', 'a'), ('admin', 'b')", "admin", "b", true},  // several rows, one fits
      {"('admin', 'a'), ('admin', 'b')", "admin", "c", false},
      {"('admin', 'a'), ('bob', 'c')", "admin", "c", false},
      {"('admin', '')", "admin", "", true},
      {"('admin ', 'a')", "admin", "a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows + std::string(" ") + c.name + "/" + c.pw);
    accounts(c.rows);
    platform::sqlca().disconnect();
    // The window is opened for its connection; passwordAccepted() then asks the database directly.
    Start s = open();
    EXPECT_EQ(passwordAccepted(c.name, c.pw), c.accepted);
  }
}

TEST_F(LoginTest, EnterInThePasswordLogsInOnlyAfterAChange) {
  accounts("('admin', 'secret')");
  Start s = open();
  type(s.w->sle_name, "admin");
  key(s.w->sle_name, Qt::Key_Return);
  EXPECT_EQ(s.w->focusWidget(), s.w->sle_pw);
  type(s.w->sle_pw, "wrong");
  key(s.w->sle_pw, Qt::Key_Return);
  EXPECT_EQ(s.w->tries(), 2);
  key(s.w->sle_pw, Qt::Key_Return);  // unchanged: nothing
  EXPECT_EQ(s.w->tries(), 2);
  // Emptied first, so that the field holds just "secret" and not the earlier text as well.
  s.w->sle_pw->clear();
  type(s.w->sle_pw, "secret");
  key(s.w->sle_pw, Qt::Key_Enter);
  EXPECT_TRUE(s.mainOpened);
}

// A null password accepts any input, even an empty one, so it is the Enter handling that holds the
// login back. Typing and deleting "x" leaves the field changed but empty, and no try is counted.
TEST_F(LoginTest, EnterWithAnEmptyPasswordDoesNothing) {
  accounts("('admin', NULL)");
  Start s = open();
  type(s.w->sle_name, "admin");
  type(s.w->sle_pw, "x");
  key(s.w->sle_pw, Qt::Key_Backspace);
  key(s.w->sle_pw, Qt::Key_Return);
  EXPECT_FALSE(s.mainOpened);
  EXPECT_EQ(s.w->tries(), 1);
}

TEST_F(LoginTest, EscAndCancelEndTheProgram) {
  accounts("('admin', 'secret')");
  {
    Start s = open();
    EXPECT_THROW(s.w->cb_cancel->click(), harness::Halted);
  }
  {
    Start s = open();
    s.w->show();
    // The key goes to the name field, as when the user presses Esc while typing there.
    EXPECT_THROW(key(s.w->sle_name, Qt::Key_Escape), harness::Halted);
  }
}
