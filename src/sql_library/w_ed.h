#pragma once
// "oracle表用途修改": rewrites the purpose of one described table. The browser passes the
// table's name and leaves its purpose in l_tablen; the dialog stays open after each save.

#include "platform/window.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class uo_close;
}

namespace sql_library {

class w_ed : public platform::ResponseWindow<bool> {
  Q_OBJECT
 public:
  explicit w_ed(const QString& tableName);
  static QString windowClassName() { return QStringLiteral("w_ed"); }
  static constexpr int kPurposeLimit = 50;  // the width of base0.purpose
  void onOpen() override;

  platform::uo_close* cb_2;
  QPlainTextEdit* mle_1;
  QPushButton* cb_1;
  QLabel* st_3;
  QLabel* st_2;
  QLabel* st_1;

  void cb_1_clicked();   // "保存(&S)"

 private:
  QString tableName_;
};

}  // namespace sql_library
