#pragma once
// The grid's table view: no selection of its own (the grid's selection flags are drawn by
// the model), edits that the window can end and check, and clicks told to the window with
// the object under the pointer.

#include <QTableView>

namespace platform {

class DataWindow;

class GridView final : public QTableView {
 public:
  explicit GridView(DataWindow* dw);

  // Ends the edit in progress; false when its text was refused.
  bool acceptEdit();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  // Called for the viewport, whose width the scroll bars share.
  void resizeEvent(QResizeEvent* e) override;

 private:
  DataWindow* dw_;
};

}  // namespace platform
