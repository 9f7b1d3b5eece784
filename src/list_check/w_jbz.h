#pragma once
// "添加备注": writes a free note into one saved check result (htt1.bz), the record the
// saved-results window passes by its number. The note starts empty; the dialog stays
// open after each save.

#include "platform/window.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class uo_close;
}

namespace list_check {

class w_jbz : public platform::ResponseWindow<bool> {
  Q_OBJECT
 public:
  explicit w_jbz(qint64 recordNumber);
  static QString windowClassName() { return QStringLiteral("w_jbz"); }
  static constexpr int kNoteLimit = 50;  // the width of htt1.bz

  qint64 lsbh = 0;  // the record being annotated

  QLabel* st_2;
  QLabel* st_1;
  QLabel* st_3;
  QPlainTextEdit* mle_1;
  QPushButton* cb_1;
  platform::uo_close* cb_2;

  void cb_1_clicked();   // "保存(&S)"
};

}  // namespace list_check
