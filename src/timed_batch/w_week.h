#pragma once
// "选择星期": the weekday picker of "每周". It hands back the chosen weekdays as digits,
// Monday 1 .. Sunday 7, ascending ("135"); closing it by its title bar chooses nothing.

#include <QString>
#include <array>

#include "platform/window.h"

class QCheckBox;
class QPushButton;

namespace timed_batch {

class w_week : public platform::ResponseWindow<QString> {
  Q_OBJECT
 public:
  w_week();
  static QString windowClassName() { return QStringLiteral("w_week"); }
  // Opens the picker and waits for it: the weekday digits, "" when nothing was chosen.
  static QString choose();

  void cb_1_clicked();  // "确定"

  std::array<QCheckBox*, 7> cbx{};  // cbx_1 "星期一" .. cbx_7 "星期日"
  QPushButton* cb_1;
};

}  // namespace timed_batch
