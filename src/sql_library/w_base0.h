#pragma once
// The table dictionary's browser "oracle表查询（可生成SQL语句）": described tables listed by
// four filters; the focused table's columns and purpose beside and below the list; columns
// picked by click, Ctrl-click and Shift-click for the SELECT generator that shares the
// window; a double click on a table opens its purpose editor.

#include "platform/window.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class DataWindow;
class uo_close;
}  // namespace platform

namespace sql_library {

class w_base0 : public platform::SheetWindow {
  Q_OBJECT
 public:
  w_base0();
  static QString windowClassName() { return QStringLiteral("w_base0"); }
  void onOpen() override;

  qsizetype i_lng_lastrow = 0;  // anchor of Shift selection in the column list

  // The browser.
  QLabel* st_5;
  QLineEdit* sle_1;
  QLabel* st_1;
  QLineEdit* sle_2;
  QPushButton* cb_1;
  QLabel* st_2;
  QLineEdit* sle_3;
  QLabel* st_3;
  QLineEdit* sle_4;
  platform::uo_close* cb_11;
  QLabel* st_4;
  platform::DataWindow* dw_2;
  QLabel* st_6;
  platform::DataWindow* dw_3;
  QLabel* st_8;
  // The generator.
  QLabel* st_7;
  QPlainTextEdit* mle_2;
  QPushButton* cb_3;
  QPushButton* cb_4;
  QPushButton* cb_5;
  QPushButton* cb_6;
  QPushButton* cb_7;
  QPushButton* cb_8;
  QPushButton* cb_2;
  QPlainTextEdit* mle_1;
  QPushButton* cb_10;
  platform::uo_close* cb_9;

  // The scripts behind the controls.
  void cb_1_clicked();  // "查询"
  void dw_2_rowfocuschanged(qsizetype currentrow);
  void dw_2_doubleclicked();
  void dw_3_clicked(qsizetype row, Qt::KeyboardModifiers mods);
  void dw_3_rbuttondown(qsizetype row);
  void operator_clicked(const QString& text);  // cb_3 to cb_8
  void cb_2_clicked();   // "生成SQL"
  void cb_10_clicked();  // "保存SQL"

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Layout (w_base0_layout.cpp).
  void createControls();
  void placeControls();
  void wireScripts();

  int focusRuns_ = 0;  // row-focus steps run so far, to tell whether a query ran them
};

}  // namespace sql_library
