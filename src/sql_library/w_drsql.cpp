#include "sql_library/w_drsql.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

#include "common/list_import.h"
#include "platform/csv.h"
#include "platform/datawindow.h"
#include "platform/services.h"
#include "platform/workbook.h"
#include "sql_library/sql_store.h"

namespace sql_library {

using platform::Services;

namespace {

using Rows = std::vector<std::vector<std::optional<QString>>>;
constexpr int kColumns = 2;  // sqlu, sqlp

// The clipboard's text as the grid's rows: tab-separated, one record a line, and a field
// in double quotes (as a spreadsheet copies a cell with line breaks) is one field, so a
// statement of several lines stays one statement.
Rows clipboardRows(const QString& text) {
  Rows rows;
  platform::CsvReader reader(text, QLatin1Char('\t'), platform::CsvReader::Quotes::WellFormed);
  while (reader.next()) {
    std::vector<std::optional<QString>> row(kColumns);
    const auto& fields = reader.fields();
    // A statement keeps its line breaks as "\n", also when it was copied on Windows.
    for (int c = 0; c < kColumns && c < int(fields.size()); ++c)
      row[size_t(c)] = fields[size_t(c)].toString().replace(QLatin1String("\r\n"), QLatin1String("\n"));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Adds the rows after those in the grid; says why and changes nothing when they do not fit.
bool appendRows(platform::DataWindow& dw, Rows&& rows) {
  if (rows.empty()) {
    Services::dialogs().MessageBox(QStringLiteral("提示"), QStringLiteral("没有可导入的内容"));
    return false;
  }
  dw.SetRedraw(false);
  const qsizetype added = dw.ImportRows(std::move(rows), false);
  dw.SetRedraw(true);
  if (added < 0) {
    Services::dialogs().MessageBox(QStringLiteral("提示"), dw.lastImportError().describe());
    return false;
  }
  return true;
}

}  // namespace

void w_drsql::cb_17_clicked() {
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) {
    Services::dialogs().MessageBox(QStringLiteral("提示"), QStringLiteral("剪贴板中没有内容或不能粘贴"));
    return;
  }
  if (appendRows(*dw_1, clipboardRows(text))) cb_2->setEnabled(true);
}

void w_drsql::cb_1_clicked() {
  auto& dialogs = Services::dialogs();
  const platform::FileChoice choice = dialogs.GetFileOpenName(
      QStringLiteral("选择文件"), QStringLiteral("xls"), QStringLiteral("Excel文件(*.xls;*.xlsx),*.xls;*.xlsx"));
  if (choice.rc != 1) {
    dialogs.MessageBox(QStringLiteral("信息提示"), QStringLiteral("没有指定导入文件!"));
    return;
  }
  if (choice.path.isEmpty()) return;
  Rows rows;
  {
    platform::Workbook book;
    const platform::Worksheet* sheet = book.open(choice.path) ? book.activeSheet() : nullptr;
    if (!sheet) {
      common::sayCannotOpen(choice.path);
      return;
    }
    // Cell by cell, so that a cell's line breaks stay inside its statement; a cell without
    // a value is the empty text, as a spreadsheet's copy gives it.
    rows = sheet->rowsAsText(1, kColumns);
    for (auto& row : rows) {
      row.resize(kColumns);
      for (auto& field : row)
        if (!field) field = QStringLiteral("");
    }
  }
  if (!appendRows(*dw_1, std::move(rows))) return;
  cb_1->setEnabled(false);
  cb_2->setEnabled(true);
}

void w_drsql::cb_2_clicked() {
  std::vector<StatementRow> rows;
  const qsizetype n = dw_1->RowCount();
  rows.reserve(size_t(n));
  for (qsizetype r = 1; r <= n; ++r) rows.push_back({dw_1->GetItemString(r, 1), dw_1->GetItemString(r, 2)});
  auto& dialogs = Services::dialogs();
  if (const qsizetype bad = firstUnsavableRow(rows)) {
    dw_1->SetRow(bad);
    dw_1->ScrollToRow(bad);
    dialogs.MessageBox(QStringLiteral("提示"), unsavableRowText(bad));
    return;
  }
  const ImportOutcome out = importStatements(rows);
  if (!out.ok) {
    // Nothing was stored: the rows stay in the grid to be saved again.
    if (out.sweepFailed)
      dialogs.MessageBox(QStringLiteral("数据库错!cur_product"), QStringLiteral("出错信息:") + out.error);
    else
      dialogs.MessageBox(QStringLiteral("保存失败"), QStringLiteral("出错信息:") + out.error);
    return;
  }
  cb_2->setEnabled(false);
  cb_1->setEnabled(true);
  dw_1->Reset();
  dialogs.MessageBox(QStringLiteral("提示"), QStringLiteral("保存成功!"));
}

}  // namespace sql_library
