// The login's questions give the same answers on SQLite and on PostgreSQL: user names
// compare without the case of A-Z (and only of A-Z), passwords with case.

#include <gtest/gtest.h>

#include "engine_db.h"
#include "platform/transaction.h"
#include "shell/password_store.h"

using namespace shell;
using engine_test::EngineTest;

namespace {
class PasswordsOnEngine : public EngineTest {};
}  // namespace

TEST_P(PasswordsOnEngine, UserNamesCompareWithoutCase) {
  struct Case {
    const char *rows, *name, *pw;
    bool accepted;
  } cases[] = {
      {"('admin', 'pw')", "Admin", "pw", true},
      {"('admin', 'pw')", "ADMIN", "PW", false},  // the password keeps its case
      {"('admin', 'a'), ('ADMIN', 'b')", "Admin", "b", true},
      {"('admin', 'a'), ('ADMIN', 'b')", "Admin", "c", false},
      {"('admin', NULL)", "aDmIn", "whatever", true},
      {"('Émile', 'x')", "émile", "x", false},  // letters beyond A-Z keep their case
      {"('Émile', 'x')", "Émile", "x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rows) + " " + c.name + "/" + c.pw);
    cli(QStringLiteral("DELETE FROM password; INSERT INTO password (user1, pw) VALUES ") + c.rows);
    connect();
    EXPECT_EQ(passwordAccepted(c.name, c.pw), c.accepted);
    platform::sqlca().disconnect();
  }
}

TEST_P(PasswordsOnEngine, ReplacedAccountIsTheOnlyOne) {
  connect();
  EXPECT_EQ(countEmptyAccounts(true), 1);
  ASSERT_TRUE(replaceAccount("Chen", "新密码"));
  EXPECT_EQ(countEmptyAccounts(false), 0);
  EXPECT_TRUE(passwordAccepted("chen", "新密码"));
  EXPECT_EQ(cli("select user1, pw from password"), "Chen|新密码");
}

INSTANTIATE_TEST_SUITE_P(Engines, PasswordsOnEngine, engine_test::engines(), engine_test::engineName);
