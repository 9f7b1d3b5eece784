#pragma once
// The grid's rows as a Qt table model: the view asks only for the cells it paints. While
// the window's redraw is off the model is frozen: it goes on reporting the rows it last
// reported, notes that something changed, and tells the views of it all in one reset when
// it thaws.

#include <QAbstractTableModel>

#include "platform/datawindow_core.h"

namespace platform {

class DataWindow;

class DataWindowModel final : public QAbstractTableModel, public GridData::Listener {
 public:
  DataWindowModel(DataWindow* dw, GridData* grid);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  void freeze();
  // Ends the freeze; true when anything changed meanwhile (the views were then reset).
  bool thaw();
  // Something changed that the views have not been told of.
  bool stale() const { return stale_; }
  void cellChanged(qsizetype row, int col0) {
    if (frozen_)
      stale_ = true;  // a million SetItem calls with redraw off come this way
    else
      tellCellChanged(row, col0);
  }
  // Every shown cell of a column changed.
  void columnChanged(int col0);
  // The selection colours of shown row `row` changed; 0: of every row.
  void rowColoursChanged(qsizetype row);

  void beginReset() override;
  void endReset() override;
  void beginInsert(qsizetype row) override;
  void endInsert() override;
  void beginRemove(qsizetype row) override;
  void endRemove() override;

 private:
  int liveRows() const;
  void tellCellChanged(qsizetype row, int col0);

  DataWindow* dw_;
  GridData* grid_;
  bool frozen_ = false;
  bool stale_ = false;
  int frozenRows_ = 0;
};

}  // namespace platform
