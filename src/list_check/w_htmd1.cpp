/*
 * Connects the two-column window's controls to the same shared functions, with md and zs as keys.
 * That choice makes a workbook import read two columns, the folder import fill zs with file sizes,
 * and the check add a second pass by name alone.
 */
#include "list_check/w_htmd1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "common/list_import.h"
#include "common/list_routines.h"
#include "platform/datawindow.h"
#include "platform/resize.h"
#include "platform/services.h"

namespace list_check {

// Filled by position, in the field order of CheckLists; the keys value here is what sets this
// window apart from w_htmd.
CheckLists w_htmd1::lists() const {
  return CheckLists{dw_1, dw_2, dw_3, dw_4, rb_1, const_cast<w_htmd1*>(this), CheckKeys::NameAndSecond};
}

void w_htmd1::onOpen() {
  platform::f_resize(this, 1280, true);
  lb_1->hide();
  ddlb_1->setCurrentIndex(0);
}

void w_htmd1::mouseMoveEvent(QMouseEvent* e) {
  // The window's own tag is empty: its free surface clears the hint that the folder
  // button leaves in the status line.
  if (!childAt(e->position().toPoint())) platform::SetMicroHelp(QString());
  platform::SheetWindow::mouseMoveEvent(e);
}

void w_htmd1::cb_1_clicked() { importFile(lists(), em_2->cleanText(), em_3->cleanText()); }

void w_htmd1::cb_10_clicked() { pasteImport(lists()); }

// Here cb_6 is the folder import, whereas in w_htmd it stores and removes rows.
void w_htmd1::cb_6_clicked() { folderImport(lists(), ls_path1); }

void w_htmd1::cb_4_clicked() { runCheck(lists(), cb_4); }

void w_htmd1::cb_11_clicked() { nameCut(lists(), em_4->text()); }

void w_htmd1::ddlb_1_modified() { resultFilter(lists(), ddlb_1->currentText()); }

void w_htmd1::cb_5_clicked() { common::f_saveas_dialog(lists().chosen()); }

void w_htmd1::cb_7_clicked() { common::f_saveas_dialog(*dw_3); }

void w_htmd1::cb_8_clicked() { common::f_saveas_dialog(*dw_4); }

void w_htmd1::cb_2_clicked() { common::f_clear_grid(lists().chosen()); }

}  // namespace list_check
