#include "shell/kelv.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>

#include "platform/layout.h"

namespace shell {

int kelv(QApplication& app) {
  QApplication::setApplicationName(QStringLiteral("kelv"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/t1.ico")));
  platform::installFontSubstitutions();

  QMainWindow frame;
  frame.setWindowTitle(QStringLiteral("Trinkwell"));
  frame.setCentralWidget(new QMdiArea(&frame));
  frame.resize(1024, 700);
  frame.show();
  return app.exec();
}

}  // namespace shell
