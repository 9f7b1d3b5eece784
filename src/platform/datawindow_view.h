#pragma once
// The grid's table view: no selection of its own (the grid's selection flags are drawn by
// the model), edits that the window can end and check, and clicks told to the window with
// the object under the pointer. Its column header tells the user's resizes of a column
// from those the window makes as it fits the columns.

#include <QHeaderView>
#include <QTableView>

namespace platform {

class DataWindow;

// While the left button is held on the header, a section resized there is the user's
// doing (a drag of its edge, or a double click on it that fits it to its texts) unless the
// window is fitting its columns just then. The window hears when the user lets go.
class GridHeader final : public QHeaderView {
 public:
  GridHeader(DataWindow* dw, QWidget* parent);
  bool held() const { return held_; }

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  DataWindow* dw_;
  bool held_ = false;
};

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
