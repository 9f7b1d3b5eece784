#pragma once
// What the two column-tool windows share: the grid `dw_1`, the step buttons, the
// separator edit and the toolbar under the grids (clear, duplicate filter, unfilter, save
// as, copy, close). Each window places them, adds its own controls and says which grid the
// toolbar's grid buttons act on.

#include "platform/window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class DataWindow;
class uo_button;
class uo_close;
}  // namespace platform

namespace column_tools {

class ColumnToolWindow : public platform::PopupWindow {
  Q_OBJECT
 public:
  ColumnToolWindow(const QString& name, const QString& title, QSize designUnits);

  // The shared controls.
  QPushButton* cb_4 = nullptr;
  QPushButton* cb_3 = nullptr;
  QPushButton* cb_8 = nullptr;
  platform::uo_close* cb_7 = nullptr;
  platform::uo_button* cb_17 = nullptr;
  QPushButton* cb_2 = nullptr;
  QPushButton* cb_6 = nullptr;
  QPushButton* cb_1 = nullptr;
  QLineEdit* sle_1 = nullptr;
  QLabel* st_7 = nullptr;
  QPushButton* cb_11 = nullptr;
  platform::DataWindow* dw_1 = nullptr;

  // The grid "重复过滤", "取消过滤", "另存为" and "复制" act on.
  virtual platform::DataWindow* chosenGrid() { return dw_1; }

  // The toolbar's scripts.
  void cb_1_clicked();   // "1、导入文件", into dw_1
  void cb_17_clicked();  // "1、粘贴导入", into dw_1
  void cb_8_clicked();   // "清空" dw_1
  void cb_3_clicked();   // "重复过滤"
  void cb_4_clicked();   // "取消过滤"
  void cb_2_clicked();   // "另存为"
  void cb_6_clicked();   // "复制"

 protected:
  // Makes the shared controls in the window's creation order, the step button with its
  // caption and the edit with its initial separator.
  void createToolbar(const QString& stepCaption, const QString& separator);
  void createGrid();
  // The step column (the imports, the step button, the separator and its label) from the
  // top left corner (x, y), `width` wide; the toolbar as one row at the left from height y.
  // Layout units.
  void placeSteps(int x, int y, int width);
  void placeToolbar(int y);
  // The fonts of every control made so far, and a window of fixed size with a minimize
  // box and no maximize box.
  void finishLayout();
  // Tab starts at `first` when the window opens, though other controls were made before it.
  void startTabAt(QWidget* first);
  // Connects the toolbar's buttons to their scripts.
  void wireToolbar();
};

}  // namespace column_tools
