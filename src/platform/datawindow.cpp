/*
 * Joins a table view to a GridData, so that windows call one object for rows, drawing, clicks and
 * files. A call that changes cells, selection flags or a whole column goes to the grid first, and
 * only a result of 1 makes the model announce the change. The model's signals lead back here,
 * where they make the column fit and the footer due. While redraw is off the model is frozen, so
 * calls that need model indexes ask stale() first, and SetRedraw(true) catches up.
 */
#include "platform/datawindow.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/datawindow_model.h"
#include "platform/datawindow_view.h"
#include "platform/layout.h"
#include "platform/save_target.h"
#include "platform/services.h"

namespace platform {

HeaderObject::HeaderObject(const QString& column, QObject* parent)
    : QObject(parent), column_(column) {
  // deliverClick() builds the same name and headerObject() looks it up: column "xh" is found as
  // "xh_t".
  setObjectName(column + QStringLiteral("_t"));
}

DataWindow::DataWindow(QWidget* parent) : QWidget(parent) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  view_ = new GridView(this);
  model_ = new DataWindowModel(this, &grid_);
  view_->setModel(model_);
  lay->addWidget(view_);
  setFocusProxy(view_);
  baseFontPoints_ = view_->font().pointSize();
  connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
    deliverClick(0, logical, true, QGuiApplication::keyboardModifiers());
  });
  // Numbers with more digits or fewer, or fewer rows: the columns fit them again.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(model_, signal, this, &DataWindow::fitDue);
  connect(model_, &QAbstractItemModel::modelReset, this, &DataWindow::fitDue);
  connect(model_, &QAbstractItemModel::layoutChanged, this, &DataWindow::fitDue);
  connect(model_, &QAbstractItemModel::dataChanged, this, &DataWindow::fitDue);
  connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int logical, int, int width) { sectionResized(logical, width); });
  connect(view_->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this](int logical) {
            if (logical >= 0 && logical < columnCount())
              emit doubleClicked(0, columnDef(logical + 1).name + QStringLiteral("_t"));
          });
}

// Left to the QWidget base, the child objects would be deleted only after grid_ and the other
// members were gone.
DataWindow::~DataWindow() {
  // The view and the model read the rows to the last; they go before the rows do.
  delete view_;
  grid_.setListener(nullptr);
  delete model_;
}

QTableView* DataWindow::view() const { return view_; }

void DataWindow::setDataObject(const QString& dataObject, std::vector<ColumnDef> columns) {
  dataObject_ = dataObject;
  for (HeaderObject* h : headers_) delete h;
  headers_.clear();
  for (const ColumnDef& c : columns) headers_.push_back(new HeaderObject(c.name, this));
  baseFontPoints_ = view_->font().pointSize();
  grid_.setColumns(std::move(columns));
  // Sized after setColumns(), since columnCount() asks the grid; px 0 in each entry drops the
  // widths the user gave the former columns.
  userWidths_.assign(size_t(columnCount()), UserWidth());
  applyZoom();
}

HeaderObject* DataWindow::headerObject(const QString& name) const {
  for (HeaderObject* h : headers_)
    if (h->objectName() == name) return h;
  return nullptr;
}

// --- cells ---

int DataWindow::SetItem(qsizetype row, int column, const CellValue& value) {
  const int rc = grid_.SetItem(row, column, value);
  // The grid has checked row and column by now; the model counts columns from 0. A refused value
  // is not announced.
  if (rc == 1) model_->cellChanged(row, column - 1);
  return rc;
}

int DataWindow::SetItem(qsizetype row, int column, const QString& value) {
  const int rc = grid_.SetItem(row, column, value);
  if (rc == 1) model_->cellChanged(row, column - 1);
  return rc;
}

int DataWindow::SetItem(qsizetype row, const QString& column, const CellValue& value) {
  return SetItem(row, columnNumber(column), value);
}

// --- selection and current row ---

int DataWindow::SelectRow(qsizetype row, bool select) {
  const int rc = grid_.SelectRow(row, select);
  if (rc == 1) model_->rowColoursChanged(row);
  return rc;
}

int DataWindow::SetRow(qsizetype row) {
  if (grid_.SetRow(row) != 1) return -1;
  // The grid holds the current row in any case; the view's cursor moves only while the model is
  // not stale. It keeps its column, or takes column 0 when there is no cursor, as an invalid index
  // gives -1.
  if (!model_->stale()) {
    const int col = std::max(0, view_->currentIndex().column());
    view_->setCurrentIndex(model_->index(int(row - 1), col));
  }
  return 1;
}

int DataWindow::ScrollToRow(qsizetype row) {
  if (row < 1 || row > RowCount()) return -1;
  if (!model_->stale()) view_->scrollTo(model_->index(int(row - 1), 0), QAbstractItemView::PositionAtCenter);
  return 1;
}

int DataWindow::TrimShown(int column) {
  const int rc = grid_.TrimShown(column);
  if (rc == 1) model_->columnChanged(column - 1);
  return rc;
}

int DataWindow::NumberShown(int column) {
  const int rc = grid_.NumberShown(column);
  if (rc == 1) model_->columnChanged(column - 1);
  return rc;
}

int DataWindow::FillShown(int column, const QString& text) {
  const int rc = grid_.FillShown(column, text);
  if (rc == 1) model_->columnChanged(column - 1);
  return rc;
}

// --- drawing ---

int DataWindow::SetRedraw(bool redraw) {
  // Pauses are not counted: after two calls with false, one with true draws again. RedrawPause
  // therefore restores the state it found.
  if (redraw == redraw_) return 1;
  redraw_ = redraw;
  view_->setUpdatesEnabled(redraw);
  if (!redraw) {
    model_->freeze();
    return 1;
  }
  // The grid remembers the current row by itself, so it can place the view's cursor anew when
  // thaw() returns true; the column then is 0.
  const qsizetype current = GetRow();
  if (model_->thaw() && current > 0) view_->setCurrentIndex(model_->index(int(current - 1), 0));
  if (footerLabel_) footerDue();
  fitDue();
  return 1;
}

void DataWindow::setZoom(int percent) {
  zoom_ = std::clamp(percent, 10, 1000);
  applyZoom();
}

void DataWindow::applyZoom() {
  QFont f = view_->font();
  // pointSize() is -1 for a font sized in pixels; 9 points serve then.
  const int base = baseFontPoints_ > 0 ? baseFontPoints_ : 9;
  // Scaled from the base and not from the font in place, so calls of setZoom() do not build up:
  // base 9 at 150 gives 13.5, and 100 brings back 9.
  f.setPointSizeF(base * zoom_ / 100.0);
  view_->setFont(f);
  view_->horizontalHeader()->setFont(f);
  if (footerLabel_) footerLabel_->setFont(f);
  // Six pixels beyond the text height, and never below 8: a height of 15 gives 21, a height of 1
  // gives 8.
  const int rowPx = std::max(8, QFontMetrics(f).height() + 6);
  view_->verticalHeader()->setDefaultSectionSize(rowPx);
  view_->verticalHeader()->setMinimumSectionSize(std::min(rowPx, 8));
  fitColumns(true);
}

void DataWindow::setFooter(std::function<QString(const DataWindow&)> text) {
  footer_ = std::move(text);
  // The label and its connections are made once; a later call only swaps the function, so one
  // change does not trigger the handler twice.
  if (!footerLabel_) {
    footerLabel_ = new QLabel(this);
    footerLabel_->setObjectName(QStringLiteral("footer"));
    footerLabel_->setContentsMargins(4, 1, 4, 1);
    footerLabel_->setFont(view_->font());
    layout()->addWidget(footerLabel_);
    // Any change of the rows makes the footer due; it is worked out once the changes of
    // one script are over, so a loop over a million rows does not count them each time.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
      connect(model_, signal, this, &DataWindow::footerDue);
    connect(model_, &QAbstractItemModel::modelReset, this, &DataWindow::footerDue);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &DataWindow::footerDue);
    connect(model_, &QAbstractItemModel::dataChanged, this, &DataWindow::footerDue);
  }
  footerLabel_->setText(footerText());
}

QString DataWindow::footerText() const { return footer_ ? footer_(*this) : QString(); }

void DataWindow::footerDue() {
  if (footerPending_) return;
  footerPending_ = true;
  // A zero timer runs when control returns to the event loop, and `this` as context cancels it if
  // the widget is destroyed first.
  QTimer::singleShot(0, this, [this] {
    // Cleared before the redraw test, or a timer that fires during a pause would block every later
    // one.
    footerPending_ = false;
    if (!redraw_) return;  // SetRedraw(true) brings it up to date
    footerLabel_->setText(footerText());
  });
}

qsizetype DataWindow::countNotNull(int column) const {
  qsizetype n = 0;
  const qsizetype rows = RowCount();
  for (qsizetype r = 1; r <= rows; ++r)
    if (!grid_.isNull(r, column)) ++n;
  return n;
}

void DataWindow::setCurrentRowColor(const QColor& c) {
  currentColor_ = c;
  view_->viewport()->update();
}

// --- clicks and edits ---

void DataWindow::deliverClick(qsizetype row, int col0, bool onHeader,
                              Qt::KeyboardModifiers mods) {
  QString dwo;
  if (col0 >= 0 && col0 < columnCount()) {
    dwo = columnDef(col0 + 1).name;
    if (onHeader) dwo += QStringLiteral("_t");
  }
  // The header object's signal comes first, then the general one, with row 0 and the same "_t"
  // name.
  if (onHeader)
    if (HeaderObject* h = headerObject(dwo)) emit h->clicked();
  emit clicked(onHeader ? 0 : row, dwo, mods);
}

int DataWindow::AcceptText() { return view_->acceptEdit() ? 1 : -1; }

// --- clipboard and files ---

qsizetype DataWindow::ImportClipboard(qsizetype startLine, bool replace) {
  return grid_.ImportString(QGuiApplication::clipboard()->text(), startLine, replace);
}

namespace {

// The types Save As offers, in the dialog's order.
struct SaveType {
  SaveAsType type;
  QString description;
  QString extension;
};

const std::vector<SaveType>& saveTypes() {
  // Text must stay first: saveTypeOf() and SaveAs() fall back on the front entry.
  static const std::vector<SaveType> types = {
      {SaveAsType::Text, QStringLiteral("文本文件 (*.txt)"), QStringLiteral("txt")},
      {SaveAsType::CSV, QStringLiteral("CSV文件 (*.csv)"), QStringLiteral("csv")},
      {SaveAsType::Excel, QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral("xlsx")}};
  return types;
}

const SaveType& saveTypeOf(SaveAsType type) {
  for (const SaveType& t : saveTypes())
    if (t.type == type) return t;
  return saveTypes().front();
}

// The save dialog's filter offering `types`.
QString saveFilter(std::initializer_list<SaveAsType> types) {
  QStringList parts;
  for (SaveAsType type : types) {
    const SaveType& t = saveTypeOf(type);
    // Each type adds a description and a pattern, so Text and CSV give "文本文件 (*.txt),*.txt,CSV文件
    // (*.csv),*.csv".
    parts << t.description << QStringLiteral("*.") + t.extension;
  }
  return parts.join(u',');
}

// A name typed without extension gets the extension of the type it is saved as.
QString withExtension(const QString& path, const SaveType& type) {
  // Any suffix counts, even one of another type: for CSV, "list" becomes "list.csv" while
  // "list.txt" stays.
  if (!QFileInfo(path).suffix().isEmpty()) return path;
  return path + QLatin1Char('.') + type.extension;
}

// Writes the rows to a file the user chose in the save dialog, and says so when that
// fails: the user waits for no answer from a caller. 1 written, -1 failed.
int saveChosen(const GridData& grid, const QString& path, SaveAsType type, bool headings) {
  QString refusal;
  QByteArray kept;
  if (grid.writeFile(path, type, headings, &refusal, &kept)) return 1;
  // A refusal is a reason the grid gives in words; without one, the message is built from the path
  // and from what writeFile() put in `kept`.
  if (!refusal.isEmpty())
    Services::dialogs().MessageBox(QStringLiteral("保存失败"), QStringLiteral("出错信息:") + refusal);
  else
    Services::dialogs().MessageBox(QStringLiteral("错误"), saveFailedText(path, kept),
                                   Icon::StopSign);
  return -1;
}

}  // namespace

int DataWindow::SaveAs() {
  const FileChoice fc = Services::dialogs().GetFileSaveName(
      QStringLiteral("另存为"), QStringLiteral("txt"),
      saveFilter({SaveAsType::Text, SaveAsType::CSV, SaveAsType::Excel}));
  if (fc.rc != 1 || fc.path.isEmpty()) return 0;
  // The type chosen decides the format; a dialog that does not tell it leaves it to the
  // extension typed, and text it is without one.
  QString path = fc.path;
  const SaveType* chosen = nullptr;
  for (const SaveType& t : saveTypes())
    if (!fc.filter.isEmpty() && t.description == fc.filter) chosen = &t;
  if (chosen) {
    path = withExtension(path, *chosen);
  } else {
    const QString suffix = QFileInfo(path).suffix();
    chosen = &saveTypes().front();
    // Case is ignored, so "list.CSV" is written as CSV; an unknown suffix keeps the text entry and
    // the name as typed.
    for (const SaveType& t : saveTypes())
      if (suffix.compare(t.extension, Qt::CaseInsensitive) == 0) chosen = &t;
  }
  return saveChosen(grid_, path, chosen->type, true);
}

int DataWindow::SaveAs(const QString& file, SaveAsType type, bool headings) {
  if (type == SaveAsType::Clipboard) {
    QGuiApplication::clipboard()->setText(exportText(headings));
    return 1;
  }
  if (file.isEmpty()) {
    // The caller fixed the format, so the dialog offers that one type and the extension typed does
    // not change it.
    const SaveType& t = saveTypeOf(type);
    const FileChoice fc = Services::dialogs().GetFileSaveName(QStringLiteral("另存为"),
                                                              t.extension, saveFilter({type}));
    if (fc.rc != 1 || fc.path.isEmpty()) return 0;
    return saveChosen(grid_, withExtension(fc.path, t), type, headings);
  }
  return grid_.writeFile(file, type, headings) ? 1 : -1;
}

}  // namespace platform
