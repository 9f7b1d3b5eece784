#pragma once
// "选择日期": the day-of-month picker of "每月". It hands back the chosen days ascending,
// each followed by "#" ("1#15#31#"); closing it by its title bar chooses nothing.

#include <QString>
#include <array>

#include "platform/window.h"

class QCheckBox;
class QPushButton;

namespace timed_batch {

class w_date : public platform::ResponseWindow<QString> {
  Q_OBJECT
 public:
  w_date();
  static QString windowClassName() { return QStringLiteral("w_date"); }
  // Opens the picker and waits for it: the day list, "" when nothing was chosen.
  static QString choose();

  void cb_1_clicked();  // "确定"

  std::array<QCheckBox*, 31> cbx{};  // cbx_1 "1日" .. cbx_31 "31日"
  QPushButton* cb_1;
};

}  // namespace timed_batch
