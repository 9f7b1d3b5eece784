#include "column_tools/column_grid.h"

#include "common/list_import.h"
#include "platform/datawindow.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/workbook.h"

namespace column_tools {

using platform::DataWindow;
using platform::Services;

namespace {

constexpr int kA = 1, kB = 2;  // the columns of hmal
const QString kTip = QStringLiteral("提示");

// Redraw off for as long as it lives; the grid then shows what changed in one update.
class RedrawPaused {
 public:
  explicit RedrawPaused(DataWindow& dw) : dw_(dw), was_(dw.redraw()) { dw_.SetRedraw(false); }
  ~RedrawPaused() {
    if (was_) dw_.SetRedraw(true);
  }
  RedrawPaused(const RedrawPaused&) = delete;
  RedrawPaused& operator=(const RedrawPaused&) = delete;

 private:
  DataWindow& dw_;
  bool was_;
};

QStringView separatorOf(const QString& text) { return trimBlanks(text); }

}  // namespace

std::vector<platform::ColumnDef> hmal() {
  using platform::ColumnType;
  return {
      {QStringLiteral("al"), ColumnType::String, QStringLiteral("A列"), 700, 1000, true},
      {QStringLiteral("bl"), ColumnType::String, QStringLiteral("B列"), 900, 3000, true},
  };
}

void setUpHmal(DataWindow& dw) {
  dw.setDataObject(QStringLiteral("hmal"), hmal());
  // No colon after "总数" in this grid's count line, unlike the other lists'.
  dw.setFooter([](const DataWindow& d) {
    return QStringLiteral("总数") + QString::number(d.countNotNull(kA));
  });
}

std::vector<TextCell> shownCells(const DataWindow& dw, int column) {
  const platform::GridData& g = dw.grid();
  const platform::grid_detail::Column& c = g.cells()[size_t(column - 1)];
  const std::vector<qsizetype>& ids = g.shownStorageRows();
  std::vector<TextCell> out;
  out.reserve(ids.size());
  for (qsizetype id : ids) {
    if (c.null[size_t(id)])
      out.emplace_back(std::nullopt);
    else
      out.emplace_back(c.text[id]);
  }
  return out;
}

void f_unfilter(DataWindow& dw) {
  dw.SetFilter(platform::RowFilter());
  dw.Filter();
}

void f_dup_filter(DataWindow& dw) {
  RedrawPaused once(dw);
  f_unfilter(dw);
  dw.SetSort(QStringLiteral("al A"));
  dw.Sort();
  dw.SetFilter(platform::RowFilter::firstOfRun(QStringLiteral("al")));
  dw.Filter();
}

qsizetype f_import_sheet(DataWindow& dw) {
  auto& dialogs = Services::dialogs();
  const platform::FileChoice choice = dialogs.GetFileOpenName(
      QStringLiteral("选择文件"), QStringLiteral("xls"),
      QStringLiteral("Excel文件(*.xls;*.xlsx),*.xls;*.xlsx"));
  if (choice.rc != 1) {
    dialogs.MessageBox(kTip, QStringLiteral("文件选择失败!"));
    return -1;
  }
  if (choice.path.isEmpty()) {
    dialogs.MessageBox(kTip, QStringLiteral("文件名不能为空!"));
    return -1;
  }
  std::vector<std::vector<std::optional<QString>>> rows;
  {
    platform::Workbook book;
    const platform::Worksheet* sheet = book.open(choice.path) ? book.activeSheet() : nullptr;
    if (!sheet) {
      common::sayCannotOpen(choice.path);
      return -1;
    }
    const int width = std::min(sheet->columnCount(), kB);
    rows = sheet->rowsAsText(kA, width);
    // A copy of the sheet's columns carried an empty cell as an empty field, and the grid
    // takes an empty field as the empty text.
    for (auto& row : rows)
      for (auto& field : row)
        if (!field) field = QStringLiteral("");
  }
  if (rows.empty()) {
    dialogs.MessageBox(kTip, QStringLiteral("没有可导入的内容"));
    return -1;
  }
  qsizetype added;
  {
    RedrawPaused once(dw);
    added = dw.ImportRows(std::move(rows), false);
  }
  if (added < 0) {
    dialogs.MessageBox(kTip, dw.lastImportError().describe());
    return -1;
  }
  dialogs.MessageBox(QStringLiteral("信息提示"), QStringLiteral("导入完成!"));
  return added;
}

bool f_merge_b(DataWindow& dw, const QString& separatorText) {
  const QStringView separator = separatorOf(separatorText);
  dw.SetSort(QStringLiteral("al A"));
  dw.Sort();
  const std::vector<MergedRun> runs = [&] {
    const std::vector<TextCell> a = shownCells(dw, kA), b = shownCells(dw, kB);
    return mergeRuns(a, b, separator);
  }();
  const int limit = dw.columnDef(kB).limit;
  for (const MergedRun& run : runs) {
    if (platform::grid_detail::overLimit(run.text, limit)) {
      Services::dialogs().MessageBox(
          kTip, QStringLiteral("合并后第%1行第%2列的内容超出列宽，未合并任何行").arg(run.first + 1).arg(kB));
      return false;
    }
  }
  {
    RedrawPaused once(dw);
    for (const MergedRun& run : runs)
      for (qsizetype r = run.first; r < run.first + run.count; ++r) dw.SetItem(r + 1, kB, run.text);
  }
  Services::dialogs().MessageBox(QString(), QStringLiteral("合并结束"));
  return true;
}

void f_split_a(const DataWindow& from, DataWindow& to, const QString& separatorText) {
  if (from.RowCount() < 1) return;
  const std::vector<TextCell> a = shownCells(from, kA), b = shownCells(from, kB);
  std::vector<platform::grid_detail::Column> cols = to.grid().emptyColumns();
  for (auto& c : cols) c.reserveMore(qsizetype(a.size()));
  const QStringView empty(u"", 0);  // an empty B is the empty text, not no value
  qsizetype count = 0;
  splitRows(a, b, separatorOf(separatorText), [&](const SplitRow& row) {
    cols[kA - 1].appendField(TextCell(row.a));
    cols[kB - 1].appendField(row.b ? TextCell(row.b->isNull() ? empty : *row.b) : std::nullopt);
    ++count;
  });
  std::vector<std::vector<platform::grid_detail::Column>> pieces;
  pieces.push_back(std::move(cols));
  to.appendColumns(std::move(pieces), count, true);
}

}  // namespace column_tools
