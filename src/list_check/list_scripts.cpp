/*
 * Carries out the list buttons of both check windows on the grids handed over in a CheckLists. The
 * imports and the name cut act on the list that chosen() gives at that moment, while the filter
 * and the check take both lists. File and paste imports end in prepareRows, which covers every
 * shown row; the folder import marks just the rows it added. The check later compares md, and zs
 * with two keys, and writes its findings over the initial results in jg.
 */
#include "list_check/list_scripts.h"

#include <QPushButton>
#include <QRadioButton>

#include "common/list_import.h"
#include "common/list_routines.h"
#include "list_check/name_check.h"
#include "platform/datawindow.h"
#include "platform/services.h"
#include "platform/text.h"

namespace list_check {

using platform::DataWindow;
using platform::Services;

namespace {

const QString kTip = QStringLiteral("提示");
const QString kInfo = QStringLiteral("信息提示");
const QString kMd = QStringLiteral("md");
const QString kZs = QStringLiteral("zs");
const QString kXh = QStringLiteral("xh");
const QString kJg = QStringLiteral("jg");

void tell(const QString& title, const QString& text) {
  Services::dialogs().MessageBox(title, text);
}

// Numbers every shown row by its place and gives it the initial result; with `trim` the
// keys lose the blanks around them first.
void prepareRows(DataWindow& dw, CheckKeys keys, bool trim) {
  const QString initial = initialResult(keys);
  const bool two = keys == CheckKeys::NameAndSecond;
  const int md = dw.columnNumber(kMd), zs = dw.columnNumber(kZs);
  const int xh = dw.columnNumber(kXh), jg = dw.columnNumber(kJg);
  const platform::RedrawPause quiet(dw);
  if (trim) {
    // The check compares texts as they stand: without this, " A" in one list would not pair with
    // "A" in the other.
    dw.TrimShown(md);
    if (two) dw.TrimShown(zs);
  }
  dw.NumberShown(xh);
  dw.FillShown(jg, initial);
}

// The workbook's column `column` (and the next, with two keys) from row `startRow` on.
// Says why and gives nothing when the file cannot be read or holds nothing to import there.
std::optional<std::vector<common::GridFields>> readSheetColumns(const QString& path, int startRow,
                                                                int column, bool two,
                                                                QWidget* window) {
  std::optional<common::SheetRows> read =
      common::readListRows(path, common::sheetColumns(startRow, column, two ? 2 : 1), window, false);
  if (!read) {
    common::sayCannotOpen(path);
    return std::nullopt;
  }
  // Must come before the start row test: for an empty sheet and start row 1 that test (1 > 0)
  // would blame the start row instead.
  if (read->sheetRows < 1) {
    tell(kTip, QStringLiteral("没有可导入的内容"));
    return std::nullopt;
  }
  // The last row is still a valid start: of 10 rows, 10 passes and 11 is refused.
  if (startRow > read->sheetRows) {
    tell(kTip, QStringLiteral("起始行超出内容的行数"));
    return std::nullopt;
  }
  // A column empty from the start row on would only add blank rows.
  if (common::allBlank(read->rows)) {
    tell(kTip, QStringLiteral("没有可导入的内容"));
    return std::nullopt;
  }
  // A member of a local is not moved on return by itself; without the move the whole sheet's rows
  // would be copied.
  return std::move(read->rows);
}

}  // namespace

std::vector<platform::ColumnDef> listColumns(CheckKeys keys, int listNumber, int mdWidth,
                                            int xhWidth) {
  using platform::ColumnType;
  const QString n = QString::number(listNumber);
  // The lists are narrower than their columns at every zoom: the texts give way to the
  // numbers and results, which stand at the grid's right edge.
  std::vector<platform::ColumnDef> cols{
      {kMd, ColumnType::String, QStringLiteral("名单") + n, mdWidth, 255, true, {}, false, /*givesWay=*/true}};
  if (keys == CheckKeys::NameAndSecond)
    cols.push_back({kZs, ColumnType::String, QStringLiteral("住所") + n, 1129, 255, true, {}, false,
                    /*givesWay=*/true});
  cols.push_back({kXh, ColumnType::Long, QStringLiteral("序号"), xhWidth, 0, true, {}, /*fitsNumbers=*/true});
  const bool two = keys == CheckKeys::NameAndSecond;
  // The column's values come from checkResults, the same texts that checkLists writes, so a new
  // result has to be added there and not here.
  cols.push_back({kJg, ColumnType::String, QStringLiteral("结果"), two ? 192 : 183, two ? 6 : 4, true,
                  checkResults(keys)});
  return cols;
}

// The order name, [second key,] number must stay: sortAndSetAside fills the rows it moves here by
// position. The second key is called zs as in the list grids, but name and number are dmd and dxh.
std::vector<platform::ColumnDef> duplicateColumns(CheckKeys keys, int listNumber, int dmdWidth,
                                                 int dxhWidth) {
  using platform::ColumnType;
  const QString n = QString::number(listNumber);
  // The grid is narrower than its columns: the texts give way to the numbers, which stand
  // at its right edge.
  std::vector<platform::ColumnDef> cols{{QStringLiteral("dmd"), ColumnType::String,
                                         QStringLiteral("重复名单") + n, dmdWidth, 255, true, {}, false,
                                         /*givesWay=*/true}};
  if (keys == CheckKeys::NameAndSecond)
    cols.push_back({kZs, ColumnType::String, QStringLiteral("重复住所") + n, 978, 255, true, {}, false,
                    /*givesWay=*/true});
  cols.push_back({QStringLiteral("dxh"), ColumnType::Long, QStringLiteral("序号"), dxhWidth, 0, true, {},
                  /*fitsNumbers=*/true});
  return cols;
}

void setCountFooter(DataWindow& dw, bool withLabel) {
  // The flag is captured by value because the grid calls this after setCountFooter has returned.
  // Rows with a null name are not counted: three names and one null give 3.
  dw.setFooter([withLabel](const DataWindow& d) {
    const QString count = QString::number(d.countNotNull(d.columnNumber(QStringLiteral("dmd"))));
    return withLabel ? QStringLiteral("总数:") + count : count;
  });
}

bool CheckLists::firstChosen() const { return rb_1->isChecked(); }

DataWindow& CheckLists::chosen() const { return firstChosen() ? *dw_1 : *dw_2; }

void importFile(const CheckLists& lists, const QString& rowText, const QString& columnText) {
  // Both numbers serve the workbook branch alone, so they are checked there; a text import goes
  // ahead whatever was typed.
  const int startRow = platform::Integer(rowText);
  const int column = platform::Integer(columnText);
  const platform::FileChoice choice = Services::dialogs().GetFileOpenName(
      QStringLiteral("打开文件"), QStringLiteral("xls"),
      QStringLiteral("Excel文件(*.xls;*.xlsx),*.xls;*.xlsx,文本文件 (*.TXT),*.TXT"));
  if (choice.rc != 1) {
    tell(kTip, QStringLiteral("文件选择失败!"));
    return;
  }
  if (choice.path.isEmpty()) {
    tell(kTip, QStringLiteral("文件名不能为空!"));
    return;
  }
  const bool two = lists.keys == CheckKeys::NameAndSecond;
  DataWindow& dw = lists.chosen();
  // Only the last three characters are compared, without a dot: "a.txt" and "a_TXT" both count as
  // text files.
  if (choice.path.right(3).toUpper() == QLatin1String("TXT")) {
    // The lambda ends the redraw pause before an error message opens or prepareRows starts a pause
    // of its own.
    const qsizetype added = [&] {
      const platform::RedrawPause quiet(dw);
      return dw.ImportFile(choice.path);
    }();
    // Only a negative count is an error; an import of 0 rows still goes on to prepareRows and the
    // closing message.
    if (added < 0) {
      tell(kTip, dw.lastImportError().describe());
      return;
    }
  } else {
    // The sheet has 26 columns to offer, and the two-column import takes two of them.
    if (column < 1 || column > (two ? 25 : 26) || startRow < 1) {
      // With two keys, column 25 reads 25 and 26 and is the last one possible.
      tell(kTip, QStringLiteral("请输入正确的起始行和列"));
      return;
    }
    // Start row and column are in range from here on. An empty result needs no message, as
    // readSheetColumns has already told the reason.
    auto rows = readSheetColumns(choice.path, startRow, column, two, lists.window);
    if (!rows) return;
    const qsizetype added = [&] {
      const platform::RedrawPause quiet(dw);
      return dw.ImportRows(std::move(*rows));
    }();
    if (added < 0) {
      tell(kTip, dw.lastImportError().describe());
      return;
    }
  }
  prepareRows(dw, lists.keys, true);
  tell(kInfo, QStringLiteral("导入完成!"));
}

void pasteImport(const CheckLists& lists) {
  DataWindow& dw = lists.chosen();
  if (!common::f_paste_import(dw, true)) return;
  // No trimming on this path: the names stay as f_paste_import left them, and any blanks around
  // them count in the check.
  prepareRows(dw, lists.keys, false);
  tell(kInfo, QStringLiteral("导入完成!"));
}

void folderImport(const CheckLists& lists, QString& folder) {
  const bool two = lists.keys == CheckKeys::NameAndSecond;
  DataWindow& dw = lists.chosen();
  common::FolderImport spec;
  spec.dw = &dw;
  spec.window = lists.window;
  spec.dialogTitle = QStringLiteral("选择欲批量更名的源文件所在文件夹");
  spec.seqColumn = kXh;
  spec.folderColumn.clear();
  spec.nameColumn = kMd;
  spec.subfolderColumn.clear();
  spec.fullPath = true;
  spec.append = true;
  spec.recursive = true;
  spec.includeHidden = true;
  // With two keys the file size becomes the second key, so two files pair fully only when both
  // path and size agree. The one-key grid has no zs column to receive it.
  spec.measureSizes = two;
  spec.sizeColumn = two ? kZs : QString();
  spec.clearStatus = false;
  spec.doneText.clear();
  // Taken before the scan, as it marks where the appended rows begin: with 3 rows before and 2
  // files found, rows 4 and 5 get the initial result.
  const qsizetype before = dw.RowCount();
  if (!common::f_folder_import(spec, folder)) return;
  // The rows of the scan start the check as every imported row does; older rows keep
  // their numbers and results.
  const QString initial = initialResult(lists.keys);
  const int jg = dw.columnNumber(kJg);
  {
    const platform::RedrawPause quiet(dw);
    // A row without this text would be missed by the result filter until a check has run.
    for (qsizetype r = before + 1; r <= dw.RowCount(); ++r) dw.SetItem(r, jg, initial);
  }
  // This hint stays in the status line; the two-column window clears it in its mouseMoveEvent.
  platform::SetMicroHelp(QStringLiteral("导入完成"));
  tell(kTip, QStringLiteral("完成"));
}

void nameCut(const CheckLists& lists, const QString& startText) {
  // No range check is needed here, as cutName keeps the whole name for a start below 1. Start 3
  // turns "abcde" into "cde".
  const int start = platform::Integer(startText);
  const bool first = lists.firstChosen();
  DataWindow& dw = lists.chosen();
  const qsizetype rows = dw.RowCount();
  if (rows < 1) {
    tell(kInfo, first ? QStringLiteral("数据窗口1无数据，不能进行截取操作!")
                      : QStringLiteral("数据窗口2无数据，不能进行截取操作!"));
    return;
  }
  const int md = dw.columnNumber(kMd);
  {
    const platform::RedrawPause quiet(dw);
    // Only list 2 is trimmed before the cut: with start 2, " abc" becomes "abc" in list 1 but "bc"
    // in list 2. Null names are skipped, and jg is left alone, so results of an earlier check
    // still refer to the uncut names.
    for (qsizetype r = 1; r <= rows; ++r)
      if (const auto cut = cutName(dw.GetItemString(r, md), start, !first)) dw.SetItem(r, md, *cut);
  }
  tell(kInfo, QStringLiteral("截取完成!"));
}

void resultFilter(const CheckLists& lists, const QString& item) {
  // The item is compared with jg as a value, so its text must match a result of checkResults
  // exactly. A default RowFilter lets every row through.
  const platform::RowFilter filter = item == QStringLiteral("全部")
                                         ? platform::RowFilter()
                                         : platform::RowFilter::equals(kJg, platform::CellValue(item));
  // SetFilter only hands over the condition and Filter applies it. The duplicate grids are left
  // out, having no jg column. The filter stays set afterwards, so later steps such as the name cut
  // reach only the rows it shows.
  for (DataWindow* dw : {lists.dw_1, lists.dw_2}) {
    dw->SetFilter(filter);
    dw->Filter();
  }
}

void runCheck(const CheckLists& lists, QPushButton* button) {
  button->setEnabled(false);
  // Repeats leave dw_1 and dw_2 for the ends of dw_3 and dw_4, which are not emptied first, so a
  // later check adds to what is there. The counts it returns are not used.
  checkLists(*lists.dw_1, *lists.dw_2, *lists.dw_3, *lists.dw_4, lists.keys);
  tell(kTip, QStringLiteral("核对结束"));
  button->setEnabled(true);
}

}  // namespace list_check
