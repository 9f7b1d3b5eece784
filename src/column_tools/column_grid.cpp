/*
 * Works on the `hmal` grid, where rows come in by whole-sheet import and later steps read only the
 * shown rows. Merge and split take views of the cells through `shownCells`, hand them to the
 * functions of column_ops.h and write the results back afterwards, never while the cells are still
 * being read. The duplicate filter and the merge both sort by A first, because each compares a row
 * only with its neighbours. Import and merge report their own outcome in a message box, so callers
 * need not.
 */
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

// The result is a view into `text`, so the caller's string must outlive it.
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

// `shownStorageRows` gives the storage index of each shown row, so position i of the result is the
// grid's shown row i + 1.
std::vector<TextCell> shownCells(const DataWindow& dw, int column) {
  const platform::GridData& g = dw.grid();
  const platform::ColumnCells c = g.column(column);
  const std::vector<qsizetype>& ids = g.shownStorageRows();
  std::vector<TextCell> out;
  out.reserve(ids.size());
  for (qsizetype id : ids) {
    if (c.isNull(id))
      out.emplace_back(std::nullopt);
    else
      out.emplace_back(c.text(id));
  }
  return out;
}

void f_unfilter(DataWindow& dw) {
  dw.SetFilter(platform::RowFilter());
  dw.Filter();
}

void f_dup_filter(DataWindow& dw) {
  // One pause spans both filters and the sort, so the steps between are not painted.
  const platform::RedrawPause once(dw);
  // Rows hidden by an earlier filter must return first, or they would miss the new comparison.
  f_unfilter(dw);
  dw.SetSort(QStringLiteral("al A"));
  dw.Sort();
  // Needs the sort above: A values x, y, x become x, x, y, and the first of each run leaves x, y.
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
    // A sheet with one column yields rows of one field, so B is filled with empty text only where
    // the sheet has a B column.
    const int width = std::min(sheet->columnCount(), kB);
    rows = sheet->rowsAsText(kA, width);
    // A copy of the sheet's columns carried an empty cell as an empty field, and the grid
    // takes an empty field as the empty text.
    for (auto& row : rows)
      for (auto& field : row)
        if (!field) field = QStringLiteral("");
  }
  // Columns A and B empty all the way down would only add blank rows.
  if (common::allBlank(rows)) {
    dialogs.MessageBox(kTip, QStringLiteral("没有可导入的内容"));
    return -1;
  }
  // Declared outside the block so that the redraw pause has ended before a message box opens.
  qsizetype added;
  {
    const platform::RedrawPause once(dw);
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
  // The views live only inside this lambda; each run owns its text, so the writes below cannot
  // leave it dangling.
  const std::vector<MergedRun> runs = [&] {
    const std::vector<TextCell> a = shownCells(dw, kA), b = shownCells(dw, kB);
    return mergeRuns(a, b, separator);
  }();
  const int limit = dw.columnDef(kB).limit;
  // Every run is checked before the first write, so a refusal leaves all B values as they were,
  // though the rows stay sorted. `run.first` counts from 0 and the message from 1: 4 is reported
  // as row 5.
  for (const MergedRun& run : runs) {
    if (platform::overLimit(run.text, limit)) {
      Services::dialogs().MessageBox(
          kTip, QStringLiteral("合并后第%1行第%2列的内容超出列宽，未合并任何行").arg(run.first + 1).arg(kB));
      return false;
    }
  }
  {
    const platform::RedrawPause once(dw);
    // The positions hold only for the order the sort gave, so nothing may reorder the rows before
    // this loop ends.
    for (const MergedRun& run : runs)
      for (qsizetype r = run.first; r < run.first + run.count; ++r) dw.SetItem(r + 1, kB, run.text);
  }
  Services::dialogs().MessageBox(QString(), QStringLiteral("合并结束"));
  return true;
}

void f_split_a(const DataWindow& from, DataWindow& to, const QString& separatorText) {
  // Returns before `to` is touched, so its earlier rows stay.
  if (from.RowCount() < 1) return;
  const std::vector<TextCell> a = shownCells(from, kA), b = shownCells(from, kB);
  platform::NewRows rows = to.grid().newRows();
  rows.reserve(qsizetype(a.size()));
  const QStringView empty(u"", 0);  // an empty B is the empty text, not no value
  splitRows(a, b, separatorOf(separatorText), [&](const SplitRow& row) {
    rows.append(kA, TextCell(row.a));
    // A null view is swapped for `empty`, which has a data pointer, so a B with empty text stays
    // distinct from a B without value.
    rows.append(kB, row.b ? TextCell(row.b->isNull() ? empty : *row.b) : std::nullopt);
  });
  to.appendRows(std::move(rows), true);
}

}  // namespace column_tools
