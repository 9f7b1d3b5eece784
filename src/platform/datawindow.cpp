#include "platform/datawindow.h"

#include <unicode/ucol.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QStringDecoder>
#include <QStringMatcher>
#include <QTableView>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/layout.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/xlsx_writer.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// Text of values

QString numberText(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15)
    return QString::number(static_cast<qint64>(v));
  return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

namespace {

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QString dateTimeText(const QDateTime& t) { return t.toString(kDateTimeFormat); }

std::optional<qint64> parseLong(QStringView s) {
  bool ok = false;
  const qint64 v = s.toLongLong(&ok);
  if (ok) return v;
  const double d = s.toDouble(&ok);
  if (ok && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
    return static_cast<qint64>(d);
  return std::nullopt;
}

std::optional<double> parseNumber(QStringView s) {
  bool ok = false;
  const double d = s.toDouble(&ok);
  if (ok && std::isfinite(d)) return d;
  return std::nullopt;
}

std::optional<QDateTime> parseDateTime(const QString& s) {
  for (const QString& f : {QStringLiteral("yyyy-MM-dd hh:mm:ss"), QStringLiteral("yyyy-MM-dd"),
                           QStringLiteral("yyyy-MM-dd hh:mm")}) {
    const QDateTime t = QDateTime::fromString(s, f);
    if (t.isValid()) return t;
  }
  return std::nullopt;
}

// Characters, not UTF-16 units: a pair of surrogates is one character.
qsizetype charCount(QStringView s) { return Len(s); }

inline qsizetype nextChar(QStringView s, qsizetype i) {
  if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) return i + 2;
  return i + 1;
}

// "%" any run, "_" one character, everything else itself.
class LikeMatcher {
 public:
  explicit LikeMatcher(const QString& pattern) : pattern_(pattern) {
    const bool hasUnderscore = pattern.contains(QLatin1Char('_'));
    const qsizetype pct = pattern.count(QLatin1Char('%'));
    if (!hasUnderscore) {
      if (pct == 0) {
        mode_ = Exact;
      } else if (pct == 2 && pattern.size() >= 2 && pattern.front() == QLatin1Char('%') &&
                 pattern.back() == QLatin1Char('%')) {
        mode_ = Contains;
        literal_ = pattern.mid(1, pattern.size() - 2);
        matcher_.setPattern(literal_);
      } else if (pct == 1 && pattern.back() == QLatin1Char('%')) {
        mode_ = Prefix;
        literal_ = pattern.left(pattern.size() - 1);
      } else if (pct == 1 && pattern.front() == QLatin1Char('%')) {
        mode_ = Suffix;
        literal_ = pattern.mid(1);
      }
    }
  }
  bool matches(QStringView s) const {
    switch (mode_) {
      case Exact: return s == QStringView(pattern_);
      case Contains: return literal_.isEmpty() || matcher_.indexIn(s) >= 0;
      case Prefix: return s.startsWith(literal_);
      case Suffix: return s.endsWith(literal_);
      case General: break;
    }
    // Greedy matching with one back-track point at the last "%".
    const QStringView p(pattern_);
    qsizetype si = 0, pi = 0, starP = -1, starS = 0;
    while (si < s.size()) {
      if (pi < p.size() && p[pi] == QLatin1Char('%')) {
        starP = ++pi;
        starS = si;
      } else if (pi < p.size() && p[pi] == QLatin1Char('_')) {
        si = nextChar(s, si);
        ++pi;
      } else if (pi < p.size() && p[pi] == s[si]) {
        ++si;
        ++pi;
      } else if (starP >= 0) {
        pi = starP;
        starS = nextChar(s, starS);
        si = starS;
      } else {
        return false;
      }
    }
    while (pi < p.size() && p[pi] == QLatin1Char('%')) ++pi;
    return pi == p.size();
  }

 private:
  enum Mode { General, Exact, Contains, Prefix, Suffix } mode_ = General;
  QString pattern_;
  QString literal_;
  QStringMatcher matcher_;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Filters

struct RowFilter::Node {
  enum Kind { Eq, Ne, Like, FirstOfRun, Custom, And, Or, Not } kind;
  QString column;
  CellValue value;
  QString pattern;
  std::function<bool(const DataWindow&, qsizetype)> fn;
  std::shared_ptr<const Node> a, b;
};

RowFilter::RowFilter() = default;

RowFilter RowFilter::equals(const QString& column, const CellValue& value) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Eq;
  n->column = column;
  n->value = value;
  return RowFilter(n);
}
RowFilter RowFilter::notEquals(const QString& column, const CellValue& value) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Ne;
  n->column = column;
  n->value = value;
  return RowFilter(n);
}
RowFilter RowFilter::like(const QString& column, const QString& pattern) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Like;
  n->column = column;
  n->pattern = pattern;
  return RowFilter(n);
}
RowFilter RowFilter::firstOfRun(const QString& column) {
  auto n = std::make_shared<Node>();
  n->kind = Node::FirstOfRun;
  n->column = column;
  return RowFilter(n);
}
RowFilter RowFilter::custom(std::function<bool(const DataWindow&, qsizetype)> fn) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Custom;
  n->fn = std::move(fn);
  return RowFilter(n);
}
RowFilter operator&&(const RowFilter& a, const RowFilter& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  auto n = std::make_shared<RowFilter::Node>();
  n->kind = RowFilter::Node::And;
  n->a = a.node_;
  n->b = b.node_;
  return RowFilter(n);
}
RowFilter operator||(const RowFilter& a, const RowFilter& b) {
  if (a.isEmpty() || b.isEmpty()) return RowFilter();
  auto n = std::make_shared<RowFilter::Node>();
  n->kind = RowFilter::Node::Or;
  n->a = a.node_;
  n->b = b.node_;
  return RowFilter(n);
}
RowFilter operator!(const RowFilter& a) {
  auto n = std::make_shared<RowFilter::Node>();
  n->kind = RowFilter::Node::Not;
  n->a = a.isEmpty() ? RowFilter::equals(QString(), CellValue()).node_ : a.node_;
  if (a.isEmpty()) {
    // "not everything": nothing passes.
    n->kind = RowFilter::Node::Custom;
    n->fn = [](const DataWindow&, qsizetype) { return false; };
  }
  return RowFilter(n);
}

// ---------------------------------------------------------------------------------------
// Storage

struct DataWindow::Column {
  ColumnType type = ColumnType::String;
  std::vector<QString> text;
  std::vector<qint64> lng;
  std::vector<double> num;
  std::vector<QDateTime> dt;
  std::vector<quint8> null;

  qsizetype size() const { return static_cast<qsizetype>(null.size()); }
  void appendNull() {
    switch (type) {
      case ColumnType::String: text.emplace_back(); break;
      case ColumnType::Long: lng.push_back(0); break;
      case ColumnType::Number: num.push_back(0); break;
      case ColumnType::DateTime: dt.emplace_back(); break;
    }
    null.push_back(1);
  }
  void clear() {
    text.clear();
    lng.clear();
    num.clear();
    dt.clear();
    null.clear();
    text.shrink_to_fit();
  }
  void reserveMore(qsizetype n) {
    const size_t want = null.size() + static_cast<size_t>(n);
    switch (type) {
      case ColumnType::String: text.reserve(want); break;
      case ColumnType::Long: lng.reserve(want); break;
      case ColumnType::Number: num.reserve(want); break;
      case ColumnType::DateTime: dt.reserve(want); break;
    }
    null.reserve(want);
  }
  void appendFrom(Column&& o) {
    text.insert(text.end(), std::make_move_iterator(o.text.begin()),
                std::make_move_iterator(o.text.end()));
    lng.insert(lng.end(), o.lng.begin(), o.lng.end());
    num.insert(num.end(), o.num.begin(), o.num.end());
    dt.insert(dt.end(), o.dt.begin(), o.dt.end());
    null.insert(null.end(), o.null.begin(), o.null.end());
  }
  QString textAt(qsizetype i) const {
    if (null[i]) return QString();
    switch (type) {
      case ColumnType::String: return text[i];
      case ColumnType::Long: return QString::number(lng[i]);
      case ColumnType::Number: return numberText(num[i]);
      case ColumnType::DateTime: return dateTimeText(dt[i]);
    }
    return QString();
  }
  CellValue valueAt(qsizetype i) const {
    if (null[i]) return CellValue();
    switch (type) {
      case ColumnType::String: return text[i];
      case ColumnType::Long: return lng[i];
      case ColumnType::Number: return num[i];
      case ColumnType::DateTime: return dt[i];
    }
    return CellValue();
  }
  // Appends one imported field; nullopt is a missing field.
  void appendField(std::optional<QStringView> f) {
    if (!f) {
      appendNull();
      return;
    }
    switch (type) {
      case ColumnType::String:
        // Lists repeat values row after row (a folder, a result word): such a value
        // shares the text of the row above instead of taking memory of its own.
        if (!null.empty() && !null.back() && QStringView(text.back()) == *f)
          text.push_back(text.back());
        else
          text.emplace_back(f->toString());
        null.push_back(0);
        return;
      case ColumnType::Long:
        if (auto v = parseLong(*f)) {
          lng.push_back(*v);
          null.push_back(0);
          return;
        }
        break;
      case ColumnType::Number:
        if (auto v = parseNumber(*f)) {
          num.push_back(*v);
          null.push_back(0);
          return;
        }
        break;
      case ColumnType::DateTime:
        if (auto v = parseDateTime(f->toString())) {
          dt.push_back(*v);
          null.push_back(0);
          return;
        }
        break;
    }
    appendNull();
  }
  // Field text of an import into row i (already appended as null).
  void setFromText(qsizetype i, const QString& s) {
    switch (type) {
      case ColumnType::String:
        text[i] = s;
        null[i] = 0;
        break;
      case ColumnType::Long:
        if (auto v = parseLong(s)) {
          lng[i] = *v;
          null[i] = 0;
        }
        break;
      case ColumnType::Number:
        if (auto v = parseNumber(s)) {
          num[i] = *v;
          null[i] = 0;
        }
        break;
      case ColumnType::DateTime:
        if (auto v = parseDateTime(s)) {
          dt[i] = *v;
          null[i] = 0;
        }
        break;
    }
  }
};

enum : quint8 { kSelected = 1, kHidden = 2, kDead = 4 };

struct DataWindow::Impl {
  std::vector<Column> cols;
  std::vector<quint8> flags;      // per storage row
  std::vector<qsizetype> all;     // every live row in order, hidden ones included
  std::vector<qsizetype> shown;   // the shown rows, kept only while some are hidden
  bool anyHidden = false;
  // Shown positions (0-based) removed but not yet taken out, strictly decreasing.
  std::vector<qsizetype> pending;
  qsizetype currentId = -1;
  QColor currentColor;
  int baseFontPoints = 0;

  const std::vector<qsizetype>& view() const { return anyHidden ? shown : all; }
  qsizetype storageRows() const { return static_cast<qsizetype>(flags.size()); }
};

// ---------------------------------------------------------------------------------------
// Model and view

class DataWindowModel : public QAbstractTableModel {
 public:
  explicit DataWindowModel(DataWindow* dw) : QAbstractTableModel(dw), dw_(dw) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    if (parent.isValid()) return 0;
    return static_cast<int>(std::min<qsizetype>(dw_->RowCount(), INT_MAX));
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : dw_->columnCount();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= dw_->RowCount()) return {};
    const qsizetype row = index.row() + 1;
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
        return dw_->displayText(row, index.column() + 1);
      case Qt::TextAlignmentRole: {
        const ColumnType t = dw_->columnDef(index.column() + 1).type;
        if (t == ColumnType::Long || t == ColumnType::Number)
          return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
      }
      case Qt::BackgroundRole: {
        if (dw_->IsSelected(row)) return dw_->palette().brush(QPalette::Highlight);
        const QColor& c = dw_->d_->currentColor;
        if (c.isValid() && dw_->idAt(row) == dw_->d_->currentId) return c;
        return {};
      }
      case Qt::ForegroundRole:
        if (dw_->IsSelected(row)) return dw_->palette().brush(QPalette::HighlightedText);
        return {};
      default:
        return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < dw_->columnCount())
      return dw_->columnDef(section + 1).header;
    if (o == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() && dw_->columnDef(index.column() + 1).editable) f |= Qt::ItemIsEditable;
    return f;
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole || !index.isValid()) return false;
    const qsizetype row = index.row() + 1;
    const int col = index.column() + 1;
    const QString text = value.toString();
    const ColumnDef& def = dw_->columnDef(col);
    CellValue v;
    if (text.isEmpty() && def.type != ColumnType::String) {
      v = CellValue();
    } else {
      switch (def.type) {
        case ColumnType::String: v = text; break;
        case ColumnType::Long:
          if (auto n = parseLong(text)) v = *n; else return false;
          break;
        case ColumnType::Number:
          if (auto n = parseNumber(text)) v = *n; else return false;
          break;
        case ColumnType::DateTime:
          if (auto t = parseDateTime(text)) v = *t; else return false;
          break;
      }
    }
    if (dw_->SetItem(row, col, v) != 1) return false;
    emit dw_->itemChanged(row, def.name, text);
    return true;
  }

  void resetAll() {
    beginResetModel();
    endResetModel();
  }
  using QAbstractTableModel::beginInsertRows;
  using QAbstractTableModel::beginResetModel;
  using QAbstractTableModel::endResetModel;
  using QAbstractTableModel::beginRemoveRows;
  using QAbstractTableModel::endInsertRows;
  using QAbstractTableModel::endRemoveRows;

 private:
  DataWindow* dw_;
};

class GridView : public QTableView {
 public:
  explicit GridView(DataWindow* dw) : QTableView(dw), dw_(dw) {
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setMouseTracking(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setWordWrap(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  }

  // Ends the edit in progress; false when its text was refused.
  bool acceptEdit() {
    if (state() != QAbstractItemView::EditingState) return true;
    const QModelIndex idx = currentIndex();
    QWidget* editor = indexWidget(idx);
    if (!editor) return true;
    const QString before = model()->data(idx, Qt::EditRole).toString();
    itemDelegateForIndex(idx)->setModelData(editor, model(), idx);
    const QByteArray prop = editor->metaObject()->userProperty().name();
    const QString typed = editor->property(prop.constData()).toString();
    if (typed != before && model()->data(idx, Qt::EditRole).toString() != typed) {
      // The model refused the text (it does not suit the column).
      const ColumnType t = dw_->columnDef(idx.column() + 1).type;
      if (!(t != ColumnType::String && typed.isEmpty())) return false;
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    const QModelIndex idx = indexAt(e->position().toPoint());
    const Qt::KeyboardModifiers mods = e->modifiers();
    QTableView::mousePressEvent(e);
    if (e->button() != Qt::LeftButton) return;
    if (idx.isValid())
      dw_->deliverClick(idx.row() + 1, idx.column(), false, mods);
    else
      dw_->deliverClick(0, -1, false, mods);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    const QModelIndex idx = indexAt(e->position().toPoint());
    QTableView::mouseDoubleClickEvent(e);
    if (e->button() != Qt::LeftButton) return;
    if (idx.isValid())
      emit dw_->doubleClicked(idx.row() + 1, dw_->columnDef(idx.column() + 1).name);
    else
      emit dw_->doubleClicked(0, QString());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    QTableView::mouseMoveEvent(e);
    emit dw_->mouseMoved();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QTableView::focusOutEvent(e);
    if (e->reason() != Qt::PopupFocusReason && !isAncestorOf(QApplication::focusWidget()))
      emit dw_->focusLost();
  }
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    QTableView::currentChanged(current, previous);
    const qsizetype row = current.isValid() ? current.row() + 1 : 0;
    dw_->d_->currentId = current.isValid() ? dw_->idAt(row) : -1;
    if (dw_->d_->currentColor.isValid()) viewport()->update();
    if (!previous.isValid() || current.row() != previous.row()) emit dw_->rowFocusChanged(row);
  }

 private:
  DataWindow* dw_;
};

// ---------------------------------------------------------------------------------------
// DataWindow

HeaderObject::HeaderObject(const QString& column, QObject* parent)
    : QObject(parent), column_(column) {
  setObjectName(column + QStringLiteral("_t"));
}

QString ImportError::describe() const {
  switch (kind) {
    case None: return QString();
    case NoText: return QStringLiteral("没有可导入的内容");
    case CannotRead: return QStringLiteral("文件不能打开：") + path;
    case TooLong:
      return QStringLiteral("第%1行第%2列的内容超出列宽，未导入任何行").arg(line).arg(column);
    case StartBeyondEnd: return QStringLiteral("起始行超出内容的行数");
  }
  return QString();
}

DataWindow::DataWindow(QWidget* parent) : QWidget(parent), d_(std::make_unique<Impl>()) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  view_ = new GridView(this);
  model_ = new DataWindowModel(this);
  view_->setModel(model_);
  lay->addWidget(view_);
  setFocusProxy(view_);
  d_->baseFontPoints = view_->font().pointSize();
  connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
    deliverClick(0, logical, true, QGuiApplication::keyboardModifiers());
  });
  connect(view_->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this](int logical) {
            if (logical >= 0 && logical < columnCount())
              emit doubleClicked(0, columns_[logical].name + QStringLiteral("_t"));
          });
}

DataWindow::~DataWindow() = default;

QTableView* DataWindow::view() const { return view_; }

void DataWindow::setDataObject(const QString& dataObject, std::vector<ColumnDef> columns) {
  dataObject_ = dataObject;
  columns_ = std::move(columns);
  for (HeaderObject* h : headers_) delete h;
  headers_.clear();
  d_ = std::make_unique<Impl>();
  d_->baseFontPoints = view_->font().pointSize();
  for (const ColumnDef& c : columns_) {
    Column col;
    col.type = c.type;
    d_->cols.push_back(std::move(col));
    headers_.push_back(new HeaderObject(c.name, this));
  }
  filter_ = RowFilter();
  sort_.clear();
  model_->resetAll();
  applyZoom();
}

int DataWindow::columnNumber(const QString& name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].name == name) return static_cast<int>(i) + 1;
  return 0;
}

int DataWindow::resolveColumn(const QString& name) const { return columnNumber(name) - 1; }

HeaderObject* DataWindow::headerObject(const QString& name) const {
  for (HeaderObject* h : headers_)
    if (h->objectName() == name) return h;
  return nullptr;
}

void DataWindow::settle() const {
  Impl& d = *d_;
  if (d.pending.empty()) return;
  auto dead = [&d](qsizetype id) { return (d.flags[id] & kDead) != 0; };
  d.all.erase(std::remove_if(d.all.begin(), d.all.end(), dead), d.all.end());
  if (d.anyHidden)
    d.shown.erase(std::remove_if(d.shown.begin(), d.shown.end(), dead), d.shown.end());
  d.pending.clear();
}

qsizetype DataWindow::RowCount() const {
  return static_cast<qsizetype>(d_->view().size() - d_->pending.size());
}

qsizetype DataWindow::FilteredCount() const {
  settle();
  if (!d_->anyHidden) return 0;
  return static_cast<qsizetype>(d_->all.size() - d_->shown.size());
}

qsizetype DataWindow::idAt(qsizetype row) const {
  if (row < 1) return -1;
  const qsizetype p = row - 1;
  if (!d_->pending.empty() && p >= d_->pending.back()) settle();
  const auto& v = d_->view();
  if (p >= static_cast<qsizetype>(v.size())) return -1;
  return v[p];
}

qsizetype DataWindow::appendStorageRow() {
  for (Column& c : d_->cols) c.appendNull();
  d_->flags.push_back(0);
  return d_->storageRows() - 1;
}

void DataWindow::structureChanged() {
  if (!redraw_) {
    dirty_ = true;
    return;
  }
  model_->resetAll();
}

void DataWindow::cellChanged(qsizetype row, int col0) {
  if (!redraw_) {
    dirty_ = true;
    return;
  }
  const QModelIndex i = model_->index(static_cast<int>(row - 1), col0);
  emit model_->dataChanged(i, i);
}

qsizetype DataWindow::InsertRow(qsizetype before) {
  settle();
  Impl& d = *d_;
  const qsizetype n = RowCount();
  if (before < 0 || before > n) return -1;
  const qsizetype id = appendStorageRow();
  qsizetype row;
  if (before == 0) {
    row = n + 1;
    if (redraw_) model_->beginInsertRows({}, int(n), int(n));
    d.all.push_back(id);
    if (d.anyHidden) d.shown.push_back(id);
  } else {
    row = before;
    if (redraw_) model_->beginInsertRows({}, int(before - 1), int(before - 1));
    const qsizetype nextId = d.view()[before - 1];
    if (d.anyHidden) {
      d.shown.insert(d.shown.begin() + (before - 1), id);
      auto it = std::find(d.all.begin(), d.all.end(), nextId);
      d.all.insert(it, id);
    } else {
      d.all.insert(d.all.begin() + (before - 1), id);
    }
  }
  if (redraw_)
    model_->endInsertRows();
  else
    dirty_ = true;
  return row;
}

int DataWindow::DeleteRow(qsizetype row) {
  if (row == 0) row = GetRow();
  const qsizetype id = idAt(row);
  if (id < 0) return -1;
  Impl& d = *d_;
  if (redraw_) model_->beginRemoveRows({}, int(row - 1), int(row - 1));
  d.flags[id] = kDead;
  for (Column& c : d.cols)
    if (c.type == ColumnType::String) c.text[id] = QString();  // frees the text now
  if (d.currentId == id) d.currentId = -1;
  d.pending.push_back(row - 1);
  if (redraw_)
    model_->endRemoveRows();
  else
    dirty_ = true;
  return 1;
}

int DataWindow::Reset() {
  auto fresh = std::make_unique<Impl>();
  fresh->baseFontPoints = d_->baseFontPoints;
  fresh->currentColor = d_->currentColor;
  for (const ColumnDef& c : columns_) {
    Column col;
    col.type = c.type;
    fresh->cols.push_back(std::move(col));
  }
  if (redraw_) model_->beginResetModel();
  d_ = std::move(fresh);
  if (redraw_)
    model_->endResetModel();
  else
    dirty_ = true;
  return 1;
}

// --- cells ---

bool DataWindow::storeValue(qsizetype id, int col0, const CellValue& v) {
  Column& c = d_->cols[col0];
  const ColumnDef& def = columns_[col0];
  if (std::holds_alternative<std::monostate>(v)) {
    if (c.type == ColumnType::String) c.text[id] = QString();
    c.null[id] = 1;
    return true;
  }
  switch (c.type) {
    case ColumnType::String: {
      QString s;
      if (auto* t = std::get_if<QString>(&v)) s = *t;
      else if (auto* l = std::get_if<qint64>(&v)) s = QString::number(*l);
      else if (auto* n = std::get_if<double>(&v)) s = numberText(*n);
      else if (auto* t2 = std::get_if<QDateTime>(&v)) s = dateTimeText(*t2);
      if (def.limit > 0 && s.size() > def.limit && charCount(s) > def.limit) return false;
      c.text[id] = s;
      c.null[id] = 0;
      return true;
    }
    case ColumnType::Long: {
      std::optional<qint64> x;
      if (auto* l = std::get_if<qint64>(&v)) x = *l;
      else if (auto* n = std::get_if<double>(&v)) {
        if (std::isfinite(*n)) x = static_cast<qint64>(std::llround(*n));
      } else if (auto* t = std::get_if<QString>(&v)) x = parseLong(*t);
      if (!x) return false;
      c.lng[id] = *x;
      c.null[id] = 0;
      return true;
    }
    case ColumnType::Number: {
      std::optional<double> x;
      if (auto* l = std::get_if<qint64>(&v)) x = static_cast<double>(*l);
      else if (auto* n = std::get_if<double>(&v)) x = *n;
      else if (auto* t = std::get_if<QString>(&v)) x = parseNumber(*t);
      if (!x) return false;
      c.num[id] = *x;
      c.null[id] = 0;
      return true;
    }
    case ColumnType::DateTime: {
      std::optional<QDateTime> x;
      if (auto* t = std::get_if<QDateTime>(&v)) {
        if (t->isValid()) x = *t;
      } else if (auto* s = std::get_if<QString>(&v)) {
        x = parseDateTime(*s);
      }
      if (!x) return false;
      c.dt[id] = *x;
      c.null[id] = 0;
      return true;
    }
  }
  return false;
}

int DataWindow::SetItem(qsizetype row, int column, const CellValue& value) {
  if (column < 1 || column > columnCount()) return -1;
  const qsizetype id = idAt(row);
  if (id < 0) return -1;
  if (!storeValue(id, column - 1, value)) return -1;
  cellChanged(row, column - 1);
  return 1;
}

int DataWindow::SetItem(qsizetype row, int column, const QString& value) {
  if (column < 1 || column > columnCount()) return -1;
  Column& c = d_->cols[column - 1];
  if (c.type != ColumnType::String) return SetItem(row, column, CellValue(value));
  const qsizetype id = idAt(row);
  if (id < 0) return -1;
  const int limit = columns_[column - 1].limit;
  if (limit > 0 && value.size() > limit && charCount(value) > limit) return -1;
  c.text[id] = value;
  c.null[id] = 0;
  cellChanged(row, column - 1);
  return 1;
}

int DataWindow::SetItem(qsizetype row, const QString& column, const CellValue& value) {
  return SetItem(row, columnNumber(column), value);
}

std::optional<QString> DataWindow::GetItemString(qsizetype row, int column) const {
  if (column < 1 || column > columnCount()) return std::nullopt;
  const qsizetype id = idAt(row);
  if (id < 0) return std::nullopt;
  const Column& c = d_->cols[column - 1];
  if (c.null[id]) return std::nullopt;
  return c.textAt(id);
}

std::optional<QString> DataWindow::GetItemString(qsizetype row, const QString& column) const {
  return GetItemString(row, columnNumber(column));
}

std::optional<double> DataWindow::GetItemNumber(qsizetype row, int column) const {
  if (column < 1 || column > columnCount()) return std::nullopt;
  const qsizetype id = idAt(row);
  if (id < 0) return std::nullopt;
  const Column& c = d_->cols[column - 1];
  if (c.null[id]) return std::nullopt;
  switch (c.type) {
    case ColumnType::Long: return static_cast<double>(c.lng[id]);
    case ColumnType::Number: return c.num[id];
    case ColumnType::String: return parseNumber(c.text[id]);
    case ColumnType::DateTime: return std::nullopt;
  }
  return std::nullopt;
}

std::optional<double> DataWindow::GetItemNumber(qsizetype row, const QString& column) const {
  return GetItemNumber(row, columnNumber(column));
}

std::optional<QDateTime> DataWindow::GetItemDateTime(qsizetype row, const QString& column) const {
  const int col = columnNumber(column);
  if (col < 1) return std::nullopt;
  const qsizetype id = idAt(row);
  if (id < 0) return std::nullopt;
  const Column& c = d_->cols[col - 1];
  if (c.null[id]) return std::nullopt;
  if (c.type == ColumnType::DateTime) return c.dt[id];
  if (c.type == ColumnType::String) return parseDateTime(c.text[id]);
  return std::nullopt;
}

CellValue DataWindow::GetItem(qsizetype row, int column) const {
  if (column < 1 || column > columnCount()) return CellValue();
  const qsizetype id = idAt(row);
  if (id < 0) return CellValue();
  return d_->cols[column - 1].valueAt(id);
}

CellValue DataWindow::valueAt(qsizetype storageRow, int column) const {
  if (column < 1 || column > columnCount() || storageRow < 0 ||
      storageRow >= d_->storageRows())
    return CellValue();
  return d_->cols[column - 1].valueAt(storageRow);
}

QString DataWindow::displayText(qsizetype row, int column) const {
  if (column < 1 || column > columnCount()) return QString();
  const qsizetype id = idAt(row);
  if (id < 0) return QString();
  return d_->cols[column - 1].textAt(id);
}

// --- filter and find ---

namespace {

using Pred = std::function<bool(qsizetype id, qsizetype prevId)>;

}  // namespace

bool DataWindow::checkFilter(const RowFilter& f) const {
  std::function<bool(const RowFilter::Node*)> ok = [&](const RowFilter::Node* n) -> bool {
    if (!n) return true;
    switch (n->kind) {
      case RowFilter::Node::Eq:
      case RowFilter::Node::Ne:
      case RowFilter::Node::Like:
      case RowFilter::Node::FirstOfRun: return columnNumber(n->column) > 0;
      case RowFilter::Node::Custom: return true;
      case RowFilter::Node::And:
      case RowFilter::Node::Or: return ok(n->a.get()) && ok(n->b.get());
      case RowFilter::Node::Not: return ok(n->a.get());
    }
    return false;
  };
  return ok(f.node_.get());
}

int DataWindow::SetFilter(const RowFilter& filter) {
  if (!checkFilter(filter)) return -1;
  filter_ = filter;
  return 1;
}

// Builds the evaluation of a filter against this grid's columns.
static Pred compileFilter(const DataWindow& dw, const RowFilter::Node* n,
                          const std::function<const void*(int)>& colPtr);

int DataWindow::Filter() {
  settle();
  Impl& d = *d_;
  Pred pred;
  if (!filter_.isEmpty()) {
    pred = compileFilter(*this, filter_.node_.get(),
                         [this](int col0) -> const void* { return &d_->cols[col0]; });
  }
  if (!pred) {
    for (qsizetype id : d.all) d.flags[id] &= ~kHidden;
    d.shown.clear();
    d.shown.shrink_to_fit();
    d.anyHidden = false;
  } else {
    std::vector<qsizetype> shown;
    shown.reserve(d.all.size());
    qsizetype prev = -1;
    for (qsizetype id : d.all) {
      if (pred(id, prev)) {
        d.flags[id] &= ~kHidden;
        shown.push_back(id);
      } else {
        d.flags[id] |= kHidden;
      }
      prev = id;
    }
    d.anyHidden = shown.size() != d.all.size();
    if (d.anyHidden)
      d.shown = std::move(shown);
    else
      d.shown.clear();
  }
  structureChanged();
  return 1;
}

qsizetype DataWindow::Find(const RowFilter& filter, qsizetype start, qsizetype end) const {
  if (!checkFilter(filter)) return -1;
  settle();
  const auto& v = d_->view();
  const qsizetype n = static_cast<qsizetype>(v.size());
  if (n == 0) return 0;
  Pred pred;
  if (!filter.isEmpty())
    pred = compileFilter(*this, filter.node_.get(),
                         [this](int col0) -> const void* { return &d_->cols[col0]; });
  start = std::clamp<qsizetype>(start, 1, n);
  end = std::clamp<qsizetype>(end, 1, n);
  const qsizetype step = start <= end ? 1 : -1;
  for (qsizetype r = start;; r += step) {
    const qsizetype id = v[r - 1];
    const qsizetype prev = r >= 2 ? v[r - 2] : -1;
    if (!pred || pred(id, prev)) return r;
    if (r == end) break;
  }
  return 0;
}

static Pred compileFilter(const DataWindow& dw, const RowFilter::Node* n,
                          const std::function<const void*(int)>& colPtr) {
  using Node = RowFilter::Node;
  using Column = DataWindow::Column;
  switch (n->kind) {
    case Node::Eq:
    case Node::Ne: {
      const int col0 = dw.columnNumber(n->column) - 1;
      const auto* c = static_cast<const Column*>(colPtr(col0));
      const bool negate = n->kind == Node::Ne;
      const CellValue& v = n->value;
      Pred eq;
      if (std::holds_alternative<std::monostate>(v)) {
        eq = [c](qsizetype id, qsizetype) { return c->null[id] != 0; };
      } else if (c->type == ColumnType::String) {
        QString want;
        if (auto* t = std::get_if<QString>(&v)) want = *t;
        else if (auto* l = std::get_if<qint64>(&v)) want = QString::number(*l);
        else if (auto* x = std::get_if<double>(&v)) want = numberText(*x);
        else if (auto* t2 = std::get_if<QDateTime>(&v)) want = dateTimeText(*t2);
        eq = [c, want](qsizetype id, qsizetype) { return !c->null[id] && c->text[id] == want; };
      } else if (c->type == ColumnType::DateTime) {
        std::optional<QDateTime> want;
        if (auto* t = std::get_if<QDateTime>(&v)) want = *t;
        else if (auto* s = std::get_if<QString>(&v)) want = parseDateTime(*s);
        eq = [c, want](qsizetype id, qsizetype) {
          return want && !c->null[id] && c->dt[id] == *want;
        };
      } else {
        std::optional<double> want;
        if (auto* l = std::get_if<qint64>(&v)) want = static_cast<double>(*l);
        else if (auto* x = std::get_if<double>(&v)) want = *x;
        else if (auto* s = std::get_if<QString>(&v)) want = parseNumber(*s);
        if (c->type == ColumnType::Long)
          eq = [c, want](qsizetype id, qsizetype) {
            return want && !c->null[id] && static_cast<double>(c->lng[id]) == *want;
          };
        else
          eq = [c, want](qsizetype id, qsizetype) {
            return want && !c->null[id] && c->num[id] == *want;
          };
      }
      if (!negate) return eq;
      // "not equal" never holds for a null cell against a value, as in SQL.
      const bool nullValue = std::holds_alternative<std::monostate>(v);
      return [eq, c, nullValue](qsizetype id, qsizetype p) {
        if (!nullValue && c->null[id]) return false;
        return !eq(id, p);
      };
    }
    case Node::Like: {
      const int col0 = dw.columnNumber(n->column) - 1;
      const auto* c = static_cast<const Column*>(colPtr(col0));
      auto m = std::make_shared<LikeMatcher>(n->pattern);
      if (c->type == ColumnType::String)
        return [c, m](qsizetype id, qsizetype) { return !c->null[id] && m->matches(c->text[id]); };
      return [c, m](qsizetype id, qsizetype) {
        return !c->null[id] && m->matches(c->textAt(id));
      };
    }
    case Node::FirstOfRun: {
      const int col0 = dw.columnNumber(n->column) - 1;
      const auto* c = static_cast<const Column*>(colPtr(col0));
      return [c](qsizetype id, qsizetype prev) {
        if (prev < 0) return true;
        if (c->null[id] || c->null[prev]) return c->null[id] != c->null[prev];
        switch (c->type) {
          case ColumnType::String: return c->text[id] != c->text[prev];
          case ColumnType::Long: return c->lng[id] != c->lng[prev];
          case ColumnType::Number: return c->num[id] != c->num[prev];
          case ColumnType::DateTime: return c->dt[id] != c->dt[prev];
        }
        return true;
      };
    }
    case Node::Custom: {
      const DataWindow* p = &dw;
      auto fn = n->fn;
      return [p, fn](qsizetype id, qsizetype) { return fn(*p, id); };
    }
    case Node::And: {
      Pred a = compileFilter(dw, n->a.get(), colPtr), b = compileFilter(dw, n->b.get(), colPtr);
      return [a, b](qsizetype id, qsizetype p) { return a(id, p) && b(id, p); };
    }
    case Node::Or: {
      Pred a = compileFilter(dw, n->a.get(), colPtr), b = compileFilter(dw, n->b.get(), colPtr);
      return [a, b](qsizetype id, qsizetype p) { return a(id, p) || b(id, p); };
    }
    case Node::Not: {
      Pred a = compileFilter(dw, n->a.get(), colPtr);
      return [a](qsizetype id, qsizetype p) { return !a(id, p); };
    }
  }
  return {};
}

// --- sort ---

int DataWindow::SetSort(std::vector<SortKey> keys) {
  for (const SortKey& k : keys)
    if (columnNumber(k.column) < 1) return -1;
  sort_ = std::move(keys);
  return 1;
}

int DataWindow::SetSort(const QString& spec) {
  std::vector<SortKey> keys;
  for (const QString& part : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) continue;
    if (words.size() > 2) return -1;
    SortKey k;
    k.column = words[0];
    if (words.size() == 2) {
      const QString dir = words[1].toUpper();
      if (dir == QLatin1String("D")) k.ascending = false;
      else if (dir != QLatin1String("A")) return -1;
    }
    keys.push_back(k);
  }
  return SetSort(std::move(keys));
}

namespace {

// Collation keys of one text column for the rows being sorted, made on several threads.
struct TextKeys {
  std::vector<std::vector<uint8_t>> arenas;
  std::vector<const uint8_t*> ptr;
  std::vector<uint32_t> len;
  std::vector<uint64_t> prefix;  // first eight key bytes, big-endian, for quick compares
};

UCollator* openChineseCollator() {
  UErrorCode st = U_ZERO_ERROR;
  UCollator* c = ucol_open("zh_CN", &st);
  if (U_FAILURE(st)) return nullptr;
  return c;
}

void makeTextKeys(const std::vector<QString>& text, const std::vector<quint8>& null,
                  const std::vector<qsizetype>& ids, TextKeys* out) {
  const size_t n = ids.size();
  out->ptr.assign(n, nullptr);
  out->len.assign(n, 0);
  out->prefix.assign(n, 0);
  UCollator* base = openChineseCollator();
  if (!base) return;
  const size_t threads =
      n < 20000 ? 1 : std::min<size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
  out->arenas.assign(threads, {});
  std::vector<std::vector<size_t>> offsets(threads);
  auto work = [&](size_t t, size_t from, size_t to) {
    UErrorCode st = U_ZERO_ERROR;
    UCollator* coll = threads == 1 ? base : ucol_clone(base, &st);
    std::vector<uint8_t>& arena = out->arenas[t];
    arena.reserve((to - from) * 24);
    std::vector<size_t>& offs = offsets[t];
    offs.reserve(to - from);
    uint8_t buf[512];
    for (size_t i = from; i < to; ++i) {
      const qsizetype id = ids[i];
      offs.push_back(arena.size());
      if (null[id]) {
        out->len[i] = 0;
        continue;
      }
      const QString& s = text[id];
      const UChar* u = reinterpret_cast<const UChar*>(s.utf16());
      int32_t need = ucol_getSortKey(coll, u, static_cast<int32_t>(s.size()), buf, sizeof buf);
      if (need <= static_cast<int32_t>(sizeof buf)) {
        arena.insert(arena.end(), buf, buf + need);
      } else {
        const size_t at = arena.size();
        arena.resize(at + need);
        ucol_getSortKey(coll, u, static_cast<int32_t>(s.size()), arena.data() + at, need);
      }
      out->len[i] = static_cast<uint32_t>(need);
    }
    if (coll != base) ucol_close(coll);
  };
  std::vector<std::thread> pool;
  const size_t chunk = (n + threads - 1) / threads;
  for (size_t t = 0; t < threads; ++t) {
    const size_t from = t * chunk, to = std::min(n, from + chunk);
    if (threads == 1)
      work(t, from, to);
    else
      pool.emplace_back(work, t, from, to);
  }
  for (auto& th : pool) th.join();
  ucol_close(base);
  for (size_t t = 0; t < threads; ++t) {
    const size_t from = t * chunk, to = std::min(n, from + chunk);
    for (size_t i = from; i < to; ++i) {
      out->ptr[i] = out->arenas[t].data() + offsets[t][i - from];
      uint64_t p = 0;
      const uint32_t l = out->len[i];
      for (uint32_t k = 0; k < 8; ++k) p = (p << 8) | (k < l ? out->ptr[i][k] : 0);
      out->prefix[i] = p;
    }
  }
}

}  // namespace

int DataWindow::Sort() {
  if (sort_.empty()) return -1;
  settle();
  Impl& d = *d_;
  const size_t n = d.all.size();
  if (n < 2) return 1;

  struct Key {
    const Column* col;
    bool asc;
    TextKeys text;
  };
  std::vector<Key> keys;
  for (const SortKey& k : sort_) {
    Key key{&d.cols[columnNumber(k.column) - 1], k.ascending, {}};
    if (key.col->type == ColumnType::String)
      makeTextKeys(key.col->text, key.col->null, d.all, &key.text);
    keys.push_back(std::move(key));
  }
  // Three-way compare of rows at positions a and b of `all` on one key, ascending.
  auto cmpKey = [&](const Key& k, uint32_t a, uint32_t b) -> int {
    const qsizetype ia = d.all[a], ib = d.all[b];
    const bool na = k.col->null[ia], nb = k.col->null[ib];
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    switch (k.col->type) {
      case ColumnType::String: {
        const TextKeys& t = k.text;
        if (t.prefix[a] != t.prefix[b]) return t.prefix[a] < t.prefix[b] ? -1 : 1;
        const uint32_t la = t.len[a], lb = t.len[b];
        if (la > 8 || lb > 8) {
          const int c = std::memcmp(t.ptr[a], t.ptr[b], std::min(la, lb));
          if (c != 0) return c < 0 ? -1 : 1;
          if (la != lb) return la < lb ? -1 : 1;
        } else if (la != lb) {
          return la < lb ? -1 : 1;
        }
        const int c = QString::compare(k.col->text[ia], k.col->text[ib], Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
      }
      case ColumnType::Long: {
        const qint64 x = k.col->lng[ia], y = k.col->lng[ib];
        return x < y ? -1 : (x > y ? 1 : 0);
      }
      case ColumnType::Number: {
        const double x = k.col->num[ia], y = k.col->num[ib];
        return x < y ? -1 : (x > y ? 1 : 0);
      }
      case ColumnType::DateTime: {
        const QDateTime &x = k.col->dt[ia], &y = k.col->dt[ib];
        return x < y ? -1 : (y < x ? 1 : 0);
      }
    }
    return 0;
  };
  // Each row's record carries the first eight bytes of its first text key, so that most
  // comparisons touch nothing but the records (a null's record is 0, below every key).
  struct Rec {
    uint64_t prefix;
    uint32_t pos;
  };
  std::vector<Rec> recs(n);
  const Key& first = keys.front();
  const bool byPrefix = first.col->type == ColumnType::String;
  for (uint32_t i = 0; i < n; ++i) recs[i] = {byPrefix ? first.text.prefix[i] : 0, i};
  auto less = [&](const Rec& a, const Rec& b) {
    if (a.prefix != b.prefix) return first.asc ? a.prefix < b.prefix : a.prefix > b.prefix;
    for (const Key& k : keys) {
      const int c = cmpKey(k, a.pos, b.pos);
      if (c != 0) return k.asc ? c < 0 : c > 0;
    }
    return false;
  };
  // Runs side by side, then merged pairwise; both steps keep equal rows in their order.
  const size_t runs =
      n < 50000 ? 1 : std::min<size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<size_t> bounds;
  for (size_t t = 0; t <= runs; ++t) bounds.push_back(n * t / runs);
  {
    std::vector<std::thread> pool;
    for (size_t t = 1; t < runs; ++t)
      pool.emplace_back([&, t] { std::stable_sort(recs.begin() + bounds[t], recs.begin() + bounds[t + 1], less); });
    std::stable_sort(recs.begin(), recs.begin() + bounds[1], less);
    for (auto& th : pool) th.join();
  }
  std::vector<Rec> spare(runs > 1 ? n : 0);
  while (bounds.size() > 2) {
    std::vector<size_t> merged;
    std::vector<std::thread> pool;
    for (size_t i = 0; i + 1 < bounds.size(); i += 2) {
      merged.push_back(bounds[i]);
      if (i + 2 < bounds.size()) {
        const size_t a = bounds[i], m = bounds[i + 1], b = bounds[i + 2];
        pool.emplace_back([&, a, m, b] {
          std::merge(recs.begin() + a, recs.begin() + m, recs.begin() + m, recs.begin() + b,
                     spare.begin() + a, less);
        });
      } else {
        std::copy(recs.begin() + bounds[i], recs.begin() + bounds[i + 1], spare.begin() + bounds[i]);
      }
    }
    merged.push_back(n);
    for (auto& th : pool) th.join();
    recs.swap(spare);
    bounds = std::move(merged);
  }
  std::vector<qsizetype> sorted(n);
  for (size_t i = 0; i < n; ++i) sorted[i] = d.all[recs[i].pos];
  d.all = std::move(sorted);
  if (d.anyHidden) {
    d.shown.clear();
    for (qsizetype id : d.all)
      if (!(d.flags[id] & kHidden)) d.shown.push_back(id);
  }
  structureChanged();
  return 1;
}

// --- selection and current row ---

int DataWindow::SelectRow(qsizetype row, bool select) {
  if (row == 0) {
    settle();
    for (qsizetype id : d_->all) {
      if (select) d_->flags[id] |= kSelected;
      else d_->flags[id] &= ~kSelected;
    }
    if (redraw_) view_->viewport()->update();
    else dirty_ = true;
    return 1;
  }
  const qsizetype id = idAt(row);
  if (id < 0) return -1;
  if (select) d_->flags[id] |= kSelected;
  else d_->flags[id] &= ~kSelected;
  if (redraw_) {
    const QModelIndex a = model_->index(int(row - 1), 0);
    const QModelIndex b = model_->index(int(row - 1), std::max(0, columnCount() - 1));
    emit model_->dataChanged(a, b, {Qt::BackgroundRole, Qt::ForegroundRole});
  } else {
    dirty_ = true;
  }
  return 1;
}

bool DataWindow::IsSelected(qsizetype row) const {
  const qsizetype id = idAt(row);
  return id >= 0 && (d_->flags[id] & kSelected);
}

qsizetype DataWindow::GetSelectedRow(qsizetype after) const {
  settle();
  const auto& v = d_->view();
  for (qsizetype r = std::max<qsizetype>(after, 0); r < static_cast<qsizetype>(v.size()); ++r)
    if (d_->flags[v[r]] & kSelected) return r + 1;
  return 0;
}

qsizetype DataWindow::GetRow() const {
  if (d_->currentId < 0) return 0;
  settle();
  const auto& v = d_->view();
  auto it = std::find(v.begin(), v.end(), d_->currentId);
  return it == v.end() ? 0 : (it - v.begin()) + 1;
}

int DataWindow::SetRow(qsizetype row) {
  const qsizetype id = idAt(row);
  if (id < 0) return -1;
  d_->currentId = id;
  if (!dirty_) {
    const int col = std::max(0, view_->currentIndex().column());
    view_->setCurrentIndex(model_->index(int(row - 1), col));
  }
  return 1;
}

// --- drawing ---

int DataWindow::SetRedraw(bool redraw) {
  if (redraw == redraw_) return 1;
  redraw_ = redraw;
  view_->setUpdatesEnabled(redraw);
  if (redraw && dirty_) {
    dirty_ = false;
    const qsizetype current = GetRow();
    model_->resetAll();
    if (current > 0)
      view_->setCurrentIndex(model_->index(int(current - 1), 0));
  }
  return 1;
}

void DataWindow::setZoom(int percent) {
  zoom_ = std::clamp(percent, 10, 1000);
  applyZoom();
}

void DataWindow::applyZoom() {
  QFont f = view_->font();
  const int base = d_->baseFontPoints > 0 ? d_->baseFontPoints : 9;
  f.setPointSizeF(base * zoom_ / 100.0);
  view_->setFont(f);
  view_->horizontalHeader()->setFont(f);
  const int rowPx = std::max(8, QFontMetrics(f).height() + 6);
  view_->verticalHeader()->setDefaultSectionSize(rowPx);
  view_->verticalHeader()->setMinimumSectionSize(std::min(rowPx, 8));
  for (int i = 0; i < columnCount(); ++i)
    view_->setColumnWidth(i, std::max(4, unitsToPxX(columns_[i].width) * zoom_ / 100));
}

void DataWindow::setCurrentRowColor(const QColor& c) {
  d_->currentColor = c;
  view_->viewport()->update();
}

// --- clicks ---

void DataWindow::deliverClick(qsizetype row, int col0, bool onHeader,
                              Qt::KeyboardModifiers mods) {
  QString dwo;
  if (col0 >= 0 && col0 < columnCount())
    dwo = onHeader ? columns_[col0].name + QStringLiteral("_t") : columns_[col0].name;
  if (onHeader)
    if (HeaderObject* h = headerObject(dwo)) emit h->clicked();
  emit clicked(onHeader ? 0 : row, dwo, mods);
}

int DataWindow::AcceptText() { return view_->acceptEdit() ? 1 : -1; }

// --- import ---

namespace {

// Splits one line of comma-separated values with double quotes.
void splitCsvLine(QStringView line, std::vector<QString>* out) {
  out->clear();
  QString field;
  bool quoted = false, wasQuoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar ch = line[i];
    if (quoted) {
      if (ch == QLatin1Char('"')) {
        if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
          field += QLatin1Char('"');
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += ch;
      }
    } else if (ch == QLatin1Char(',')) {
      out->push_back(field);
      field.clear();
      wasQuoted = false;
    } else if (ch == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
      quoted = wasQuoted = true;
    } else {
      field += ch;
    }
  }
  out->push_back(field);
}

// Lines of a text: LF or CRLF ends a line; a final empty line is dropped.
template <class Fn>
void forEachLine(QStringView text, Fn fn) {
  qsizetype start = 0;
  const qsizetype n = text.size();
  while (start < n) {
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = n;
    qsizetype stop = end;
    if (stop > start && text[stop - 1] == QLatin1Char('\r')) --stop;
    if (!fn(text.mid(start, stop - start))) return;
    start = end + 1;
  }
}

}  // namespace

namespace {

// One piece of an import's text, parsed on its own thread.
struct ParsedChunk {
  std::vector<DataWindow::Column> cols;
  qsizetype rows = 0;
  qsizetype lines = 0;
  qsizetype errorLine = 0;  // 1-based within the chunk, 0 when it fitted
  int errorColumn = 0;
};

}  // namespace

qsizetype DataWindow::ImportString(const QString& text, qsizetype startLine, bool replace) {
  importError_ = ImportError();
  if (text.isEmpty()) {
    importError_.kind = ImportError::NoText;
    return -1;
  }
  // Lines before the first one to import.
  QStringView rest(text);
  qsizetype skipped = 0;
  while (skipped < startLine - 1 && !rest.isEmpty()) {
    const qsizetype nl = rest.indexOf(QLatin1Char('\n'));
    rest = nl < 0 ? QStringView() : rest.mid(nl + 1);
    ++skipped;
  }
  if (skipped < startLine - 1 || rest.isEmpty()) {
    importError_.kind = ImportError::StartBeyondEnd;
    return -1;
  }

  return importViews(cutAtLineEnds(rest), skipped, replace);
}

std::vector<QStringView> DataWindow::cutAtLineEnds(QStringView rest) {
  // Large texts are cut at line ends into pieces parsed side by side.
  const qsizetype kPiece = 1 << 20;
  const size_t hw = std::max(1u, std::thread::hardware_concurrency());
  const size_t pieces = rest.size() < 2 * kPiece ? 1 : std::min<size_t>(hw, 16);
  std::vector<QStringView> parts;
  {
    QStringView r = rest;
    const qsizetype target = rest.size() / qsizetype(pieces) + 1;
    while (!r.isEmpty()) {
      if (parts.size() + 1 == pieces || r.size() <= target) {
        parts.push_back(r);
        break;
      }
      qsizetype cut = r.indexOf(QLatin1Char('\n'), target);
      if (cut < 0) {
        parts.push_back(r);
        break;
      }
      parts.push_back(r.left(cut + 1));
      r = r.mid(cut + 1);
    }
  }
  return parts;
}

qsizetype DataWindow::importViews(const std::vector<QStringView>& parts, qsizetype skipped,
                                  bool replace) {
  const int ncol = columnCount();
  std::vector<ParsedChunk> chunks(parts.size());
  auto parse = [&](size_t k) {
    ParsedChunk& ch = chunks[k];
    ch.cols.resize(ncol);
    for (int c = 0; c < ncol; ++c) {
      ch.cols[c].type = columns_[c].type;
      ch.cols[c].reserveMore(parts[k].size() / 64);
    }
    forEachLine(parts[k], [&](QStringView line) {
      ++ch.lines;
      qsizetype pos = 0;
      const qsizetype len = line.size();
      for (int c = 0; c < ncol; ++c) {
        if (pos > len) {
          ch.cols[c].appendField(std::nullopt);
          continue;
        }
        qsizetype tab = line.indexOf(QLatin1Char('\t'), pos);
        if (tab < 0) tab = len;
        const QStringView field = line.mid(pos, tab - pos);
        const int limit = columns_[c].limit;
        if (limit > 0 && field.size() > limit && charCount(field) > limit) {
          ch.errorLine = ch.lines;
          ch.errorColumn = c + 1;
          return false;
        }
        ch.cols[c].appendField(field);
        pos = tab + 1;
      }
      ++ch.rows;
      return true;
    });
  };
  if (chunks.size() == 1) {
    parse(0);
  } else {
    std::vector<std::thread> pool;
    for (size_t k = 0; k < chunks.size(); ++k) pool.emplace_back(parse, k);
    for (auto& t : pool) t.join();
  }
  qsizetype before = skipped, rows = 0;
  for (const ParsedChunk& ch : chunks) {
    if (ch.errorLine > 0) {
      importError_ = {ImportError::TooLong, before + ch.errorLine, ch.errorColumn, QString()};
      return -4;
    }
    before += ch.lines;
    rows += ch.rows;
  }

  // Everything fitted: only now does the grid change.
  if (replace) Reset();
  settle();
  Impl& d = *d_;
  const qsizetype first = d.storageRows();
  for (int c = 0; c < ncol; ++c) {
    d.cols[c].reserveMore(rows);
    for (ParsedChunk& ch : chunks) d.cols[c].appendFrom(std::move(ch.cols[c]));
  }
  d.flags.resize(first + rows, 0);
  d.all.reserve(d.all.size() + rows);
  for (qsizetype i = 0; i < rows; ++i) d.all.push_back(first + i);
  if (d.anyHidden)
    for (qsizetype i = 0; i < rows; ++i) d.shown.push_back(first + i);
  structureChanged();
  return rows;
}

qsizetype DataWindow::importParsed(std::vector<std::vector<std::optional<QString>>>&& rows,
                                   bool replace) {
  importError_ = ImportError();
  const int ncol = columnCount();
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < ncol && c < static_cast<int>(rows[r].size()); ++c) {
      const auto& f = rows[r][c];
      const int limit = columns_[c].limit;
      if (f && limit > 0 && f->size() > limit && charCount(*f) > limit) {
        importError_ = {ImportError::TooLong, static_cast<qsizetype>(r + 1), c + 1, QString()};
        return -4;
      }
    }
  if (replace) Reset();
  settle();
  Impl& d = *d_;
  const qsizetype first = d.storageRows();
  for (int c = 0; c < ncol; ++c) {
    Column& col = d.cols[c];
    col.reserveMore(static_cast<qsizetype>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
      col.appendNull();
      if (c < static_cast<int>(rows[r].size()) && rows[r][c])
        col.setFromText(first + static_cast<qsizetype>(r), *rows[r][c]);
    }
  }
  const qsizetype n = static_cast<qsizetype>(rows.size());
  d.flags.resize(first + n, 0);
  for (qsizetype i = 0; i < n; ++i) d.all.push_back(first + i);
  if (d.anyHidden)
    for (qsizetype i = 0; i < n; ++i) d.shown.push_back(first + i);
  structureChanged();
  return n;
}

qsizetype DataWindow::ImportRows(const std::vector<std::vector<std::optional<QString>>>& rows,
                                 bool replace) {
  auto copy = rows;
  return importParsed(std::move(copy), replace);
}

qsizetype DataWindow::ImportRows(std::vector<std::vector<std::optional<QString>>>&& rows,
                                 bool replace) {
  return importParsed(std::move(rows), replace);
}

qsizetype DataWindow::ImportFile(const QString& path, qsizetype startLine, bool replace) {
  QString text;
  {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
      importError_ = {ImportError::CannotRead, 0, 0, path};
      return -8;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
      importError_ = {ImportError::CannotRead, 0, 0, path};
      return -8;
    }
    // UTF-8 when the bytes are valid UTF-8, else GB18030; decoded in one pass.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    const bool csv = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    if (!csv && startLine <= 1 && bytes.size() >= (4 << 20)) {
      // A line feed byte never occurs inside a character in UTF-8 or GB18030, so the
      // bytes can be cut at line feeds and the pieces decoded side by side.
      const size_t n = std::min<size_t>(16, std::max(1u, std::thread::hardware_concurrency()));
      std::vector<QByteArrayView> pieces;
      QByteArrayView r(bytes);
      const qsizetype target = r.size() / qsizetype(n) + 1;
      while (!r.isEmpty()) {
        const qsizetype cut = pieces.size() + 1 == n || r.size() <= target
                                  ? -1
                                  : r.indexOf('\n', target);
        if (cut < 0) {
          pieces.push_back(r);
          break;
        }
        pieces.push_back(r.first(cut + 1));
        r = r.sliced(cut + 1);
      }
      std::vector<QString> decoded(pieces.size());
      std::vector<char> bad(pieces.size(), 0);
      std::vector<std::thread> pool;
      for (size_t k = 0; k < pieces.size(); ++k)
        pool.emplace_back([&, k] {
          QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
          decoded[k] = dec.decode(pieces[k]);
          bad[k] = dec.hasError();
        });
      for (auto& t : pool) t.join();
      if (std::find(bad.begin(), bad.end(), 1) != bad.end()) {
        pool.clear();
        for (size_t k = 0; k < pieces.size(); ++k)
          pool.emplace_back([&, k] {
            QStringDecoder dec("GB18030");
            decoded[k] = dec.decode(pieces[k]);
          });
        for (auto& t : pool) t.join();
      }
      bytes = QByteArray();
      importError_ = ImportError();
      std::vector<QStringView> views;
      for (const QString& d : decoded)
        if (!d.isEmpty()) views.push_back(d);
      if (views.empty()) {
        importError_ = {ImportError::NoText, 0, 0, path};
        return -1;
      }
      return importViews(views, 0, replace);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(bytes);
    if (utf8.hasError()) text = decodeText(bytes);
  }
  if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
    return ImportString(text, startLine, replace);
  if (text.isEmpty()) {
    importError_ = {ImportError::NoText, 0, 0, path};
    return -1;
  }
  std::vector<std::vector<std::optional<QString>>> rows;
  std::vector<QString> fields;
  qsizetype lineNo = 0;
  forEachLine(QStringView(text), [&](QStringView line) {
    if (++lineNo < startLine) return true;
    splitCsvLine(line, &fields);
    std::vector<std::optional<QString>> row(fields.begin(), fields.end());
    rows.push_back(std::move(row));
    return true;
  });
  if (lineNo < startLine) {
    importError_ = {ImportError::StartBeyondEnd, 0, 0, path};
    return -1;
  }
  const qsizetype r = importParsed(std::move(rows), replace);
  if (r < 0 && importError_.kind == ImportError::TooLong) importError_.line += startLine - 1;
  return r;
}

qsizetype DataWindow::ImportClipboard(qsizetype startLine, bool replace) {
  const QString text = QGuiApplication::clipboard()->text();
  return ImportString(text, startLine, replace);
}

// --- export ---

namespace {

QString csvField(const QString& s) {
  if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) &&
      !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')))
    return s;
  QString q = s;
  q.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

QString DataWindow::exportText(bool headings) const {
  settle();
  QString out;
  const int ncol = columnCount();
  const auto& rows = d_->view();
  // One pass to size the text, so that a million rows are not copied again as it grows.
  qsizetype size = 0;
  for (int c = 0; c < ncol; ++c) {
    const Column& col = d_->cols[c];
    if (col.type != ColumnType::String) {
      size += qsizetype(rows.size()) * 12;
      continue;
    }
    for (qsizetype id : rows) size += col.text[id].size();
  }
  out.reserve(size + qsizetype(rows.size()) * ncol + 1024);
  // A tab or line break inside a value would start another field or row: it goes as a blank.
  const auto put = [&out](const QString& v) {
    const qsizetype at = out.size();
    out += v;
    for (qsizetype i = at; i < out.size(); ++i) {
      const QChar ch = out.at(i);
      if (ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
        out[i] = QLatin1Char(' ');
    }
  };
  if (headings) {
    for (int c = 0; c < ncol; ++c) {
      if (c) out += QLatin1Char('\t');
      put(columns_[c].header);
    }
    out += QLatin1Char('\n');
  }
  for (qsizetype id : rows) {
    for (int c = 0; c < ncol; ++c) {
      if (c) out += QLatin1Char('\t');
      const Column& col = d_->cols[c];
      if (col.null[id]) continue;
      if (col.type == ColumnType::String)
        put(col.text[id]);
      else
        put(col.textAt(id));
    }
    out += QLatin1Char('\n');
  }
  return out;
}

int DataWindow::SaveAs() {
  const FileChoice fc = Services::dialogs().GetFileSaveName(
      QStringLiteral("另存为"), QStringLiteral("txt"),
      QStringLiteral("文本文件 (*.txt),*.txt,CSV文件 (*.csv),*.csv,Excel文件 (*.xlsx),*.xlsx"));
  if (fc.rc != 1 || fc.path.isEmpty()) return 0;
  const QString suffix = QFileInfo(fc.path).suffix().toLower();
  const SaveAsType t = suffix == QLatin1String("csv")    ? SaveAsType::CSV
                       : suffix == QLatin1String("xlsx") ? SaveAsType::Excel
                                                         : SaveAsType::Text;
  const int rc = SaveAs(fc.path, t, true);
  if (rc != 1)
    Services::dialogs().MessageBox(QStringLiteral("错误"), QStringLiteral("保存失败：") + fc.path,
                                   Icon::StopSign);
  return rc;
}

int DataWindow::SaveAs(const QString& file, SaveAsType type, bool headings) {
  settle();
  if (type == SaveAsType::Clipboard) {
    QGuiApplication::clipboard()->setText(exportText(headings));
    return 1;
  }
  if (file.isEmpty()) {
    const FileChoice fc = Services::dialogs().GetFileSaveName(
        QStringLiteral("另存为"),
        type == SaveAsType::CSV ? QStringLiteral("csv")
                                : (type == SaveAsType::Excel ? QStringLiteral("xlsx")
                                                             : QStringLiteral("txt")),
        type == SaveAsType::CSV     ? QStringLiteral("CSV文件 (*.csv),*.csv")
        : type == SaveAsType::Excel ? QStringLiteral("Excel文件 (*.xlsx),*.xlsx")
                                    : QStringLiteral("文本文件 (*.txt),*.txt"));
    if (fc.rc != 1 || fc.path.isEmpty()) return 0;
    return SaveAs(fc.path, type, headings);
  }
  const int ncol = columnCount();
  if (type == SaveAsType::Text) return writeTextFile(file, exportText(headings)) ? 1 : -1;
  if (type == SaveAsType::CSV) {
    QString out;
    if (headings) {
      for (int c = 0; c < ncol; ++c) {
        if (c) out += QLatin1Char(',');
        out += csvField(columns_[c].header);
      }
      out += QLatin1String("\r\n");
    }
    for (qsizetype id : d_->view()) {
      for (int c = 0; c < ncol; ++c) {
        if (c) out += QLatin1Char(',');
        out += csvField(d_->cols[c].textAt(id));
      }
      out += QLatin1String("\r\n");
    }
    return writeTextFile(file, out) ? 1 : -1;
  }
  // Excel: written beside the target first, so a failure leaves an older file whole.
  const auto& rows = d_->view();
  if (static_cast<qsizetype>(rows.size()) + (headings ? 1 : 0) > 1048576) return -1;
  const QFileInfo fi(file);
  QString tmp;
  {
    QTemporaryFile probe(fi.absolutePath() + QStringLiteral("/.saveas-XXXXXX.xlsx"));
    if (!probe.open()) return -1;
    tmp = probe.fileName();
  }
  XlsxWriter xw(tmp, true);
  xw.addSheet();
  const int dateFmt = xw.addNumberFormat(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
  for (int c = 0; c < ncol; ++c) xw.setColumnWidth(c, c, std::max(4.0, columns_[c].width / 36.0));
  int r = 0;
  if (headings) {
    for (int c = 0; c < ncol; ++c) xw.writeString(r, c, columns_[c].header);
    ++r;
  }
  for (qsizetype id : rows) {
    for (int c = 0; c < ncol; ++c) {
      const Column& col = d_->cols[c];
      if (col.null[id]) continue;
      switch (col.type) {
        case ColumnType::String: xw.writeString(r, c, col.text[id]); break;
        case ColumnType::Long: xw.writeNumber(r, c, static_cast<double>(col.lng[id])); break;
        case ColumnType::Number: xw.writeNumber(r, c, col.num[id]); break;
        case ColumnType::DateTime: xw.writeDateTime(r, c, col.dt[id], dateFmt); break;
      }
    }
    ++r;
  }
  if (!xw.ok() || !xw.close()) {
    QFile::remove(tmp);
    return -1;
  }
  QFile::remove(file);
  if (!QFile::rename(tmp, file)) {
    QFile::remove(tmp);
    return -1;
  }
  return 1;
}

}  // namespace platform
