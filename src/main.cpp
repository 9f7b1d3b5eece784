#include <QApplication>
#include <QLocale>

#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/start_up.h"
#include "shell/kelv.h"

int main(int argc, char** argv) {
  // Before Qt and the database drivers read the locale from the environment.
  platform::prepareProcess();
  platform::setUpMemory();
  QApplication app(argc, argv);
  // Without it Qt's own buttons and file dialogs would speak English in a Chinese program.
  platform::loadQtTranslation();
  // Qt's texts that follow the default locale (file type names in the file dialogs) speak
  // the program's language too.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  return shell::kelv(app);
}
