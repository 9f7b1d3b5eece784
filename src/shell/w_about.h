#pragma once
// The About window: a picture and five lines, four of them links opened in the browser.

#include <QLabel>

#include "platform/window.h"

namespace shell {

class w_about : public platform::PopupWindow {
  Q_OBJECT
 public:
  w_about();
  static QString windowClassName() { return QStringLiteral("w_about"); }

  QLabel* p_1;
  QLabel* st_5;
  QLabel* st_4;
  QLabel* st_3;
  QLabel* st_2;
  QLabel* st_1;
  QWidget* ln_1;

  // The address a link item opens; empty for the two lines that are no links.
  static QString linkOf(const QString& control);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
};

}  // namespace shell
