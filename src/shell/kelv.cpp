#include "shell/kelv.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QScreen>

#include "platform/layout.h"
#include "platform/transaction.h"
#include "platform/window.h"
#include "shell/w_login.h"
#include "shell/w_main.h"

namespace shell {

QString MicroHelpDefault() { return QStringLiteral("欢迎使用 Trinkwell"); }

void openMainWindow() {
  auto* frame = new w_main;
  frame->setAttribute(Qt::WA_DeleteOnClose);
  // The program ends with its frame, also while the frame is hidden in the
  // notification area and a dialog of its own closes.
  QObject::connect(frame, &QObject::destroyed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  // Maximized also where no window manager does it.
  if (QScreen* screen = QGuiApplication::primaryScreen()) frame->setGeometry(screen->availableGeometry());
  frame->showMaximized();
  frame->onOpen();
}

int kelv(QApplication& app) {
  QApplication::setApplicationName(QStringLiteral("kelv"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/t1.ico")));
  QApplication::setQuitOnLastWindowClosed(false);
  platform::installFontSubstitutions();

  bool opened = false;
  platform::openResponse<w_login>([&opened] {
    opened = true;
    openMainWindow();
  });
  int rc = 0;
  if (opened) rc = app.exec();
  platform::sqlca().disconnect();
  return rc;
}

}  // namespace shell
