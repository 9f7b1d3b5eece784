#pragma once
// "SQL语句维护与应用": one stored statement, chosen by its number, to copy onto the
// clipboard, change or delete. Modal; it stays open after each action.

#include "platform/window.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class uo_close;
}

namespace sql_library {

class w_upsql : public platform::ResponseWindow<bool> {
  Q_OBJECT
 public:
  explicit w_upsql(qint64 number);
  static QString windowClassName() { return QStringLiteral("w_upsql"); }
  void onOpen() override;

  qint64 ls_bh = 0;  // the statement shown; fixed at open, also after a delete

  QPushButton* cb_4;
  QPushButton* cb_3;
  QLabel* st_3;
  QPushButton* cb_1;
  QPlainTextEdit* mle_1;
  QLabel* st_1;
  QPlainTextEdit* mle_2;
  platform::uo_close* cb_2;

  void cb_4_clicked();  // "复制SQL"
  void cb_3_clicked();  // "删除"
  void cb_1_clicked();  // "修改"
};

}  // namespace sql_library
