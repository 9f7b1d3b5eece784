#pragma once
// The window "名单查询、修改、删除": the saved check results (table htt1) listed by tag,
// date, name and result; the listed or selected records deleted; the list saved to a file;
// a double click opens the record's file or the note editor.

#include <QAbstractSpinBox>

#include "platform/window.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class DataWindow;
class uo_close;
}  // namespace platform

namespace list_check {

// A number edit of up to five digits with spin buttons that may also stay empty, so that
// an untouched box can be told from a typed 0.
class TagSpin : public QAbstractSpinBox {
  Q_OBJECT
 public:
  explicit TagSpin(QWidget* parent = nullptr);
  void setText(const QString& text);
  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;

 protected:
  StepEnabled stepEnabled() const override;
};

class w_htmtww : public platform::SheetWindow {
  Q_OBJECT
 public:
  w_htmtww();
  static QString windowClassName() { return QStringLiteral("w_htmtww"); }
  void onOpen() override;

  // Instance variables of the window.
  qsizetype i_lng_lastrow = 0;  // anchor of Shift selection
  bool ib_flag = false;         // the next header sort is ascending

  // Controls.
  QGroupBox* gb_1;
  QLabel* st_2;
  QLineEdit* sle_1;
  QLabel* st_14;
  QLineEdit* em_srsq1;
  QLabel* st_10;
  QLineEdit* em_srsq2;
  QLabel* st_5;
  QLineEdit* sle_3;
  QLabel* st_3;
  TagSpin* em_2;
  QLabel* st_4;
  TagSpin* em_3;
  platform::DataWindow* dw_1;
  QPushButton* cb_1;
  QPushButton* cb_4;
  QPushButton* cb_3;
  QPushButton* cb_2;
  platform::uo_close* cb_5;
  QGroupBox* gb_2;
  QRadioButton* rb_1;
  QRadioButton* rb_2;

  // The scripts behind the controls.
  void cb_1_clicked();  // "查询"
  void cb_4_clicked();  // "删除选中"
  void cb_3_clicked();  // "删除全部"
  void cb_2_clicked();  // "另存为"
  void dw_1_doubleclicked(qsizetype row);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Layout (w_htmtww_layout.cpp).
  void createControls();
  void placeControls();
  void wireScripts();
  // Scripts (w_htmtww.cpp).
  void deleteRows(bool selectedOnly);
};

}  // namespace list_check
