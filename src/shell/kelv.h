#pragma once
// The application object: makes the program's system objects, opens the login window
// and runs the event loop until the last window closes.

class QApplication;

namespace shell {

int kelv(QApplication& app);

}  // namespace shell
