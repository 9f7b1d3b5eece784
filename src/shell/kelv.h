#pragma once
// The application object: makes the program's system objects, opens the login window
// and runs the event loop until the frame closes.

#include <QString>

class QApplication;

namespace shell {

int kelv(QApplication& app);

// The status line's text until a window sets another.
QString MicroHelpDefault();

// Opens the frame as start-up does (shown maximized, then its open event). The login
// window calls it once.
void openMainWindow();

}  // namespace shell
