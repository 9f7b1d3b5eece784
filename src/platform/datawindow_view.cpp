/*
 * Passes what the user does in the table on to the DataWindow: clicks, row changes, lost focus,
 * width changes and the end of a header drag. Handlers let Qt's base class act first and then
 * report, so the window hears of an event once the view has dealt with it. Rows are told counted
 * from 1, with 0 for none.
 */
#include "platform/datawindow_view.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QResizeEvent>

#include "platform/datawindow.h"

namespace platform {

GridHeader::GridHeader(DataWindow* dw, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), dw_(dw) {}

void GridHeader::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) held_ = true;
  QHeaderView::mousePressEvent(e);
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press of a double click comes as this event alone.
  if (e->button() == Qt::LeftButton) held_ = true;
  // The flag must be up before this call: a double click on a section's edge resizes the column
  // inside it.
  QHeaderView::mouseDoubleClickEvent(e);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* e) {
  // held_ stays true through the base handling, so a resize finished there still counts as the
  // user's.
  QHeaderView::mouseReleaseEvent(e);
  if (e->button() != Qt::LeftButton || !held_) return;
  held_ = false;
  dw_->headerReleased();
}

GridView::GridView(DataWindow* dw) : QTableView(dw), dw_(dw) {
  // Comes before the horizontalHeader() settings below, which would otherwise go to the header it
  // replaces.
  setHorizontalHeader(new GridHeader(dw, this));
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  // Without tracking, moves arrive only while a button is down.
  setMouseTracking(true);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->hide();
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  setWordWrap(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

bool GridView::acceptEdit() {
  if (state() != QAbstractItemView::EditingState) return true;
  const QModelIndex idx = currentIndex();
  QWidget* editor = indexWidget(idx);
  if (!editor) return true;
  // Read before setModelData overwrites it: text left unchanged passes without the check below.
  const QString before = model()->data(idx, Qt::EditRole).toString();
  itemDelegateForIndex(idx)->setModelData(editor, model(), idx);
  const QByteArray prop = editor->metaObject()->userProperty().name();
  const QString typed = editor->property(prop.constData()).toString();
  if (typed != before && model()->data(idx, Qt::EditRole).toString() != typed) {
    // The model refused the text (it does not suit the column).
    const ColumnType t = dw_->columnDef(idx.column() + 1).type;
    // An emptied cell of a non-text column passes whatever the model reads back; otherwise the
    // editor stays open with the typed text.
    if (!(t != ColumnType::String && typed.isEmpty())) return false;
  }
  closeEditor(editor, QAbstractItemDelegate::NoHint);
  return true;
}

void GridView::mousePressEvent(QMouseEvent* e) {
  // Looked up before the base handling, which can scroll the cells under the pointer. A press that
  // moves the current cell also runs currentChanged there, so rowFocusChanged comes before the
  // click.
  const QModelIndex idx = indexAt(e->position().toPoint());
  const Qt::KeyboardModifiers mods = e->modifiers();
  QTableView::mousePressEvent(e);
  if (e->button() != Qt::LeftButton) return;
  if (idx.isValid())
    dw_->deliverClick(idx.row() + 1, idx.column(), false, mods);
  else
    dw_->deliverClick(0, -1, false, mods);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* e) {
  const QModelIndex idx = indexAt(e->position().toPoint());
  QTableView::mouseDoubleClickEvent(e);
  if (e->button() != Qt::LeftButton) return;
  if (idx.isValid())
    emit dw_->doubleClicked(idx.row() + 1, dw_->columnDef(idx.column() + 1).name);
  else
    emit dw_->doubleClicked(0, QString());
}

void GridView::mouseMoveEvent(QMouseEvent* e) {
  QTableView::mouseMoveEvent(e);
  emit dw_->mouseMoved();
}

void GridView::focusOutEvent(QFocusEvent* e) {
  QTableView::focusOutEvent(e);
  // Focus moving to a popup or to a child, such as the cell's editor, is not a loss.
  if (e->reason() != Qt::PopupFocusReason && !isAncestorOf(QApplication::focusWidget()))
    emit dw_->focusLost();
}

void GridView::resizeEvent(QResizeEvent* e) {
  QTableView::resizeEvent(e);
  if (e->size().width() != e->oldSize().width()) dw_->viewportWidthChanged();
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  const qsizetype row = current.isValid() ? current.row() + 1 : 0;
  GridData& grid = dw_->grid_;
  // Stored before the signal, so that its handlers already find the new row.
  grid.setCurrentStorageRow(current.isValid() ? grid.storageRow(row) : -1);
  if (dw_->currentRowColor().isValid()) viewport()->update();
  // A move within one row stays silent; losing the current cell reports row 0.
  if (!previous.isValid() || current.row() != previous.row()) emit dw_->rowFocusChanged(row);
}

}  // namespace platform
