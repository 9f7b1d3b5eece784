/*
 * Connects the single-list window's controls to the shared list functions, with md as the only
 * key. Each handler calls lists() afresh, so it acts on the list chosen at the time of the click.
 * The two radio handlers keep the buttons opposite and the tag number in step, and cb_6_clicked
 * stores the chosen list's shown rows and then removes them.
 */
#include "list_check/w_htmd.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "common/list_import.h"
#include "common/list_routines.h"
#include "list_check/htt1_store.h"
#include "platform/datawindow.h"
#include "platform/globals.h"
#include "platform/resize.h"
#include "platform/services.h"
#include "platform/text.h"

namespace list_check {

using platform::Services;

// Values go in by position, so their order must follow the fields of CheckLists; two swapped grids
// would still compile. The cast is needed because window is a non-const pointer.
CheckLists w_htmd::lists() const {
  return CheckLists{dw_1, dw_2, dw_3, dw_4, rb_1, const_cast<w_htmd*>(this), CheckKeys::Name};
}

void w_htmd::onOpen() {
  platform::f_resize(this, 1280, true);
  lb_1->hide();
  ddlb_1->setCurrentIndex(0);
  if (platform::globals().g_dlms) cb_6->setEnabled(false);
}

// Choosing a list also sets the tag number to that list's number.
void w_htmd::rb_1_clicked() {
  // Unchecking counts as choosing the other list, so one of the two buttons stays checked.
  if (rb_1->isChecked()) {
    em_1->setValue(1);
    rb_2->setChecked(false);
  } else {
    rb_2->setChecked(true);
    em_1->setValue(2);
  }
}

void w_htmd::rb_2_clicked() {
  if (rb_2->isChecked()) {
    em_1->setValue(2);
    rb_1->setChecked(false);
  } else {
    rb_1->setChecked(true);
    em_1->setValue(1);
  }
}

void w_htmd::cb_1_clicked() { importFile(lists(), em_2->cleanText(), em_3->cleanText()); }

void w_htmd::cb_10_clicked() { pasteImport(lists()); }

void w_htmd::cb_3_clicked() { folderImport(lists(), ls_path1); }

void w_htmd::cb_4_clicked() { runCheck(lists(), cb_4); }

void w_htmd::cb_11_clicked() { nameCut(lists(), em_4->text()); }

void w_htmd::ddlb_1_modified() { resultFilter(lists(), ddlb_1->currentText()); }

void w_htmd::cb_5_clicked() { common::f_saveas_dialog(lists().chosen()); }

void w_htmd::cb_7_clicked() { common::f_saveas_dialog(*dw_3); }

void w_htmd::cb_8_clicked() { common::f_saveas_dialog(*dw_4); }

void w_htmd::cb_2_clicked() { common::f_clear_grid(lists().chosen()); }

void w_htmd::cb_6_clicked() {
  const QDate rq = Services::clock().now().date();
  // The tag is whatever em_1 holds now, while the rows come from the list rb_1 selects; a number
  // changed by hand is stored as typed. Tag and date are read once and shared by all rows.
  const qint64 bs = platform::Integer(em_1->cleanText());
  platform::DataWindow& dw = lists().chosen();
  const qsizetype n = dw.RowCount();
  std::vector<SavedRow> rows;
  rows.reserve(size_t(n));
  for (qsizetype r = 1; r <= n; ++r) {
    SavedRow row;
    // A null number or name leaves the field as SavedRow initialises it.
    if (const auto xh = dw.GetItemNumber(r, QStringLiteral("xh"))) row.xh = qint64(*xh);
    if (const auto md = dw.GetItemString(r, QStringLiteral("md"))) row.md = platform::Trim(*md);
    row.jg = dw.GetItemString(r, QStringLiteral("jg"));
    rows.push_back(std::move(row));
  }
  if (!rows.empty()) {
    const StoreResult stored = insertCheckResults(rows, bs, rq);
    // Leaving here keeps every row in the list, so a failed store can be repeated.
    if (!stored.ok) {
      Services::dialogs().MessageBox(QStringLiteral("插入htt1表失败"),
                                     QStringLiteral("出错信息:") + stored.error);
      return;
    }
  }
  // Only the rows stored leave the list: rows the result filter hides were never stored.
  dw.SetRedraw(false);
  // Goes from the last row up because each removal renumbers the rows below it: counting up over 3
  // rows would remove the first and third and miss the second.
  for (qsizetype r = n; r >= 1; --r) dw.DeleteRow(r);
  dw.SetRedraw(true);
}

}  // namespace list_check
