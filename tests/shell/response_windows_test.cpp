// A modal window is answered or closed, never set aside: every response window shows a
// close button and neither minimise nor maximise, under any window manager.

#include "common/w_cjwjj.h"
#include "list_check/w_jbz.h"
#include "shell/w_chpwd.h"
#include "shell/w_chpwd1.h"
#include "shell/w_chpwd2.h"
#include "shell/w_login.h"
#include "shell_fixture.h"
#include "sql_library/w_ed.h"
#include "sql_library/w_upsql.h"
#include "timed_batch/w_date.h"
#include "timed_batch/w_week.h"

using namespace shell;

namespace {
class ResponseWindows : public ShellTest {};
}  // namespace

TEST_F(ResponseWindows, HaveACloseButtonOnly) {
  const struct {
    const char* window;
    std::function<std::unique_ptr<QDialog>()> make;
  } cases[] = {
      {"w_login", [] { return std::make_unique<w_login>(nullptr, StartFolders{"/nonexistent", "/nonexistent"}); }},
      {"w_chpwd", [] { return std::make_unique<w_chpwd>(); }},
      {"w_chpwd1", [] { return std::make_unique<w_chpwd1>(); }},
      {"w_chpwd2", [] { return std::make_unique<w_chpwd2>(); }},
      {"w_cjwjj", [] { return std::make_unique<common::w_cjwjj>("/nonexistent"); }},
      {"w_jbz", [] { return std::make_unique<list_check::w_jbz>(1); }},
      {"w_ed", [] { return std::make_unique<sql_library::w_ed>("T1"); }},
      {"w_upsql", [] { return std::make_unique<sql_library::w_upsql>(1); }},
      {"w_week", [] { return std::make_unique<timed_batch::w_week>(); }},
      {"w_date", [] { return std::make_unique<timed_batch::w_date>(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    const auto w = c.make();
    const Qt::WindowFlags f = w->windowFlags();
    EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Dialog);
    // Without the customize hint the window system decorates as it likes.
    EXPECT_TRUE(f & Qt::CustomizeWindowHint);
    EXPECT_TRUE(f & Qt::WindowTitleHint);
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
  }
}
