// Values in tavo.ini that try to bend the database connection, met where the user
// meets them: the login window at start and the settings window's save.

#include <QFile>

#include "platform/autostart.h"
#include "platform/profile.h"
#include "shell/w_config.h"
#include "shell/w_login.h"
#include "shell_fixture.h"

using namespace shell;
using platform::globals;

namespace {

class ConnectionSettingsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The other database would let anyone in as well: only its marker tells it apart.
    other = path("other.db");
    QFile::copy(path("tavo.db"), other);
    sqlite("INSERT INTO sqlt (sql, purpose) VALUES ('', 'own')");
    QProcess p;
    p.start("sqlite3", {"-bail", other, "INSERT INTO sqlt (sql, purpose) VALUES ('', 'other')"});
    ASSERT_TRUE(p.waitForFinished(harness::kChildLimitMs));
  }
  // Starts the login window with these settings; "own", "other", or "" when it did not
  // connect.
  QString login(const QString& user, const QString& pw, bool* mainOpened) {
    QString t = platform::defaultSettingsText();
    t.replace("USER_Name=", "USER_Name=" + user).replace("USER_pw=", "USER_pw=" + pw);
    writeIni(t);
    *mainOpened = false;
    w_login w([mainOpened] { *mainOpened = true; }, StartFolders{dir.path(), "/nonexistent"});
    w.onOpen();
    if (!platform::sqlca().isConnected()) return QString();
    const auto row = platform::sqlca().selectRow("SELECT purpose FROM sqlt");
    platform::sqlca().disconnect();
    return row ? (*row)[0].toString() : QString("<none>");
  }
  QByteArray ini() { return harness::readFile(path("tavo.ini")); }
  QString other;
};

}  // namespace

TEST_F(ConnectionSettingsTest, UserNameAndPasswordCannotLeadToAnotherDatabase) {
  const QString hostile = "x};Database=" + other + ";y={";
  struct Case {
    QString user, pw;
    QString reached;
  } cases[] = {
      {hostile, "", ""},
      {"", hostile, ""},
      {"", "x;Database=" + other, ""},
      // A password holding the characters of the ODBC syntax still logs in.
      {"", "p=w;}{.dsn", "own"},
      {"a.dsn", "{", "own"},
      {"}", ";", "own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.user + " / " + c.pw).toStdString());
    harness::dialogs().clear();
    bool mainOpened = false;
    EXPECT_EQ(login(c.user, c.pw, &mainOpened), c.reached);
    EXPECT_EQ(mainOpened, !c.reached.isEmpty());
    if (c.reached.isEmpty()) {
      EXPECT_EQ(harness::dialogs().boxes(),
                QStringList{"提示|请单击登录窗口中的注册按钮(自动对注册ODBC数据源)"});
    }
  }
}

TEST_F(ConnectionSettingsTest, ALineBreakInASettingIsRefusedAndWritesNothing) {
  globals().profile = path("tavo.ini");
  globals().ls_path = dir.path();
  const QByteArray before = ini();
  w_config w;
  w.onOpen();
  w.show();
  auto* dsn = platform::control<QLineEdit>(&w, "sle_1");
  ASSERT_TRUE(dsn);
  dsn->setText("tavo\r\n[Start]\r\nFirst=true");
  ASSERT_EQ(dsn->text().count('\n'), 2);
  w.cb_1_clicked();
  EXPECT_EQ(harness::dialogs().boxes(), QStringList{"错误|保存失败：" + path("tavo.ini")});
  EXPECT_EQ(ini(), before);
  EXPECT_TRUE(w.isVisible());
  platform::removeAutostart("qmr_closem");
}
