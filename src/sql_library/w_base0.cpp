#include "sql_library/w_base0.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTableView>

#include "common/f_dw_sort_select.h"
#include "platform/datawindow.h"
#include "platform/globals.h"
#include "platform/resize.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/transaction.h"
#include "sql_library/select_gen.h"
#include "sql_library/sql_store.h"
#include "sql_library/w_ed.h"
#include "sql_library/w_ssql.h"

namespace sql_library {

namespace {

const QString kNoPurpose = QStringLiteral("表的用途");

// The text of a column in a row, "" for a null cell or a missing row.
QString cellText(const platform::DataWindow& dw, qsizetype row, const QString& column) {
  return dw.GetItemString(row, column).value_or(QString());
}

}  // namespace

void w_base0::onOpen() {
  // The grids are moved and resized with the other controls; their zoom stays.
  platform::f_resize(this, 1280, false);
  // The table list is bound to sqlca by its layout; nothing is read before "查询".
}

void w_base0::cb_1_clicked() {
  const DictionaryFilter f =
      dictionaryFilter(sle_1->text(), sle_2->text(), sle_3->text(), sle_4->text());
  const int before = focusRuns_;
  if (retrieveBase0(*dw_2, f) < 0) {
    platform::Services::dialogs().MessageBox(QStringLiteral("查询失败"),
                                             QStringLiteral("出错信息:") + platform::sqlca().SQLErrText);
    return;
  }
  // A query that found nothing leaves no current table; the column list must not keep the
  // columns of a table that is no longer listed.
  if (focusRuns_ == before) dw_2_rowfocuschanged(dw_2->GetRow());
}

void w_base0::dw_2_rowfocuschanged(qsizetype currentrow) {
  ++focusRuns_;
  const qsizetype row = dw_2->GetRow();
  if (row < 1) {
    dw_3->Reset();
    st_8->setText(kNoPurpose);
    return;
  }
  dw_2->SelectRow(0, false);
  dw_2->SelectRow(currentrow == row ? currentrow : row, true);
  const QString purpose = cellText(*dw_2, row, QStringLiteral("purpose"));
  platform::globals().l_tablen = purpose;
  if (retrieveBase2(*dw_3, cellText(*dw_2, row, QStringLiteral("table_name"))) < 0) {
    dw_3->Reset();
    platform::Services::dialogs().MessageBox(QStringLiteral("查询失败"),
                                             QStringLiteral("出错信息:") + platform::sqlca().SQLErrText);
  }
  st_8->setText(QStringLiteral("该表的用途：") + purpose);
}

void w_base0::dw_2_doubleclicked() {
  const qsizetype row = dw_2->GetRow();
  if (row < 1) return;
  platform::openResponse<w_ed>(cellText(*dw_2, row, QStringLiteral("table_name")));
}

void w_base0::dw_3_clicked(qsizetype row, Qt::KeyboardModifiers mods) {
  // The selection rules of the list windows without their header sort.
  bool noSort = false;
  common::f_dw_sort_select(*dw_3, noSort, i_lng_lastrow, row, QString(), mods);
}

void w_base0::dw_3_rbuttondown(qsizetype row) {
  if (row < 1 || row > dw_3->RowCount()) return;
  mle_2->setPlainText(appendColumnName(mle_2->toPlainText(), cellText(*dw_3, row, QStringLiteral("column_nam"))));
  mle_2->moveCursor(QTextCursor::End);
}

void w_base0::operator_clicked(const QString& text) {
  mle_2->setPlainText(appendOperator(mle_2->toPlainText(), text));
  mle_2->moveCursor(QTextCursor::End);
}

void w_base0::cb_2_clicked() {
  // Without a current table there is nothing to select from: the statement stays as it is.
  const qsizetype current = dw_2->GetRow();
  if (current < 1) return;
  QStringList picked;
  const qsizetype listed = dw_3->RowCount();
  for (qsizetype row = 1; row <= listed; ++row)
    if (dw_3->IsSelected(row)) picked << cellText(*dw_3, row, QStringLiteral("column_nam"));
  const QString statement = generateSelect(picked, listed, cellText(*dw_2, current, QStringLiteral("table_name")),
                                           mle_2->toPlainText());
  mle_1->setPlainText(statement);
  QGuiApplication::clipboard()->setText(statement);
}

void w_base0::cb_10_clicked() { w_ssql::showStatement(platform::Trim(mle_1->toPlainText())); }

bool w_base0::eventFilter(QObject* watched, QEvent* e) {
  if (watched == dw_3->view()->viewport() && e->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() == Qt::RightButton) {
      const QModelIndex idx = dw_3->view()->indexAt(me->position().toPoint());
      dw_3_rbuttondown(idx.isValid() ? idx.row() + 1 : 0);
      return true;  // the current row and the selection stay
    }
  }
  return platform::SheetWindow::eventFilter(watched, e);
}

}  // namespace sql_library
