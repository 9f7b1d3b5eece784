/*
 * Collects description rows in dw_1 from the clipboard or a workbook's active sheet, then checks
 * them and hands them to importDescriptions in one call. The grid is the only place the rows live
 * between import and save. The buttons carry the order of work: either import enables cb_2, and a
 * file import also disables cb_1 until a save succeeds. A failed check or save leaves the grid
 * filled, so the user can try again.
 */
#include "sql_library/w_drbase.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "common/list_import.h"
#include "platform/datawindow.h"
#include "platform/services.h"
#include "platform/workbook.h"
#include "sql_library/sql_store.h"

namespace sql_library {

using platform::Services;

namespace {

const QString kInfo = QStringLiteral("信息提示");
constexpr int kSheetColumns = 5;  // columns A to E: table, column, type, length, purpose

std::optional<QString> textAt(const platform::DataWindow& dw, qsizetype row, int column) {
  return dw.GetItemString(row, column);
}

std::vector<DescriptionRow> gridRows(const platform::DataWindow& dw) {
  std::vector<DescriptionRow> rows;
  rows.reserve(size_t(dw.RowCount()));
  for (qsizetype r = 1; r <= dw.RowCount(); ++r) {
    DescriptionRow d{textAt(dw, r, 1), textAt(dw, r, 2), textAt(dw, r, 3), std::nullopt, textAt(dw, r, 5)};
    // Read as a variant, since this column is numeric: without a qint64 in the cell, dl stays
    // nullopt rather than becoming 0.
    const platform::CellValue length = dw.GetItem(r, 4);
    if (const qint64* n = std::get_if<qint64>(&length)) d.dl = *n;
    rows.push_back(std::move(d));
  }
  return rows;
}

}  // namespace

// The import that follows blocks the event loop, so the label is painted at once; otherwise it
// could not appear before the work is over.
void w_drbase::showBusy(bool busy) {
  st_1->setVisible(busy);
  if (busy) st_1->repaint();
}

void w_drbase::setBar(qsizetype done, qsizetype total) {
  // The bar counts in per mille, so that no number of rows is too many for it.
  const int value = total > 0 ? int(done * 1000 / total) : 0;
  // Skips repaints that would show nothing new: of 5000 rows, done counts 10 to 14 all give 2.
  if (value == hpb_1->value()) return;
  hpb_1->setValue(value);
  hpb_1->repaint();
}

void w_drbase::cb_17_clicked() {
  if (common::f_paste_import(*dw_1, true)) cb_2->setEnabled(true);
}

void w_drbase::cb_1_clicked() {
  auto& dialogs = Services::dialogs();
  const platform::FileChoice choice = dialogs.GetFileOpenName(
      QStringLiteral("选择文件"), QStringLiteral("xls"), QStringLiteral("Excel文件(*.xls;*.xlsx),*.xls;*.xlsx"));
  if (choice.rc != 1) {
    dialogs.MessageBox(kInfo, QStringLiteral("没有指定导入文件!"));
    return;
  }
  if (choice.path.isEmpty()) return;
  showBusy(true);
  std::vector<std::vector<std::optional<QString>>> rows;
  {
    // The sheet belongs to the workbook, so it is used only inside this block; the texts outlive
    // it in rows.
    platform::Workbook book;
    const platform::Worksheet* sheet = book.open(choice.path) ? book.activeSheet() : nullptr;
    if (!sheet) {
      showBusy(false);
      common::sayCannotOpen(choice.path);
      return;
    }
    rows = sheet->rowsAsText(1, std::min(sheet->columnCount(), kSheetColumns));
    // A copy of the sheet carried an empty cell within its columns as an empty field.
    for (auto& row : rows)
      for (auto& field : row)
        if (!field) field = QStringLiteral("");
  }
  if (rows.empty()) {
    showBusy(false);
    dialogs.MessageBox(QStringLiteral("提示"), QStringLiteral("没有可导入的内容"));
    return;
  }
  dw_1->SetRedraw(false);
  const qsizetype added = dw_1->ImportRows(std::move(rows), false);
  // Comes before the result is examined, so a failed import also turns drawing back on.
  dw_1->SetRedraw(true);
  showBusy(false);
  if (added < 0) {
    dialogs.MessageBox(QStringLiteral("提示"), dw_1->lastImportError().describe());
    return;
  }
  cb_1->setEnabled(false);
  cb_2->setEnabled(true);
}

void w_drbase::cb_2_clicked() {
  auto& dialogs = Services::dialogs();
  const std::vector<DescriptionRow> rows = gridRows(*dw_1);
  const qsizetype total = qsizetype(rows.size());
  hpb_1->setVisible(true);
  setBar(0, total);
  // Rows count from 1, so 0 means that no row is bad and any other result can go straight to
  // SetRow.
  if (const qsizetype bad = firstIncompleteRow(rows)) {
    dw_1->SetRow(bad);
    dw_1->ScrollToRow(bad);
    dialogs.MessageBox(kInfo, QStringLiteral("表名、字段名、字段类型不能为空!"));
    return;
  }
  if (const qsizetype bad = firstUnsavableRow(rows)) {
    dw_1->SetRow(bad);
    dw_1->ScrollToRow(bad);
    dialogs.MessageBox(QStringLiteral("提示"), unsavableRowText(bad));
    return;
  }
  const DictionaryResult r = importDescriptions(rows, [this, total](qsizetype done) { setBar(done, total); });
  if (!r.ok) {
    // Nothing was stored: the rows stay for another try.
    setBar(0, total);
    dialogs.MessageBox(QStringLiteral("保存失败"), QStringLiteral("出错信息:") + r.error);
    return;
  }
  setBar(total, total);
  // With the save disabled and the grid emptied, a further click cannot store the same rows twice.
  cb_2->setEnabled(false);
  cb_1->setEnabled(true);
  dw_1->Reset();
  dialogs.MessageBox(QStringLiteral("提示"), QStringLiteral("保存成功!"));
}

}  // namespace sql_library
