#include "sql_library/w_dcbase.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "common/list_import.h"
#include "platform/datawindow.h"
#include "platform/layout.h"
#include "platform/services.h"
#include "platform/transaction.h"
#include "sql_library/sql_store.h"

namespace sql_library {

void w_dcbase::showEvent(QShowEvent* e) {
  platform::SheetWindow::showEvent(e);
  if (placed_) return;
  placed_ = true;
  // Once the frame is done showing the sheet: it gives a sheet its design size after the
  // show, which would undo a place taken now.
  QMetaObject::invokeMethod(this, &w_dcbase::fillWorkspace, Qt::QueuedConnection);
}

void w_dcbase::fillWorkspace() {
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (!sub || !sub->mdiArea()) return;  // not a sheet of the frame
  // The whole client area, as the other sheets fill it: the status line lies outside the
  // area here, so any room kept free at the bottom would show as a bare strip.
  sub->setGeometry(sub->mdiArea()->viewport()->rect());
}

void w_dcbase::cb_1_clicked() {
  const DictionaryFilter f =
      dictionaryFilter(sle_1->text(), sle_2->text(), sle_3->text(), sle_4->text());
  if (retrieveDcbase(*dw_1, f) < 0) {
    platform::Services::dialogs().MessageBox(QStringLiteral("查询失败"),
                                             QStringLiteral("出错信息:") + platform::sqlca().SQLErrText);
  }
}

void w_dcbase::cb_3_clicked() { common::f_saveas_dialog(*dw_1); }

}  // namespace sql_library
