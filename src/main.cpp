#include <QApplication>

#include "shell/kelv.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return shell::kelv(app);
}
