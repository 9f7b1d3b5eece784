// The saved-results window's controls, their places, texts and hints, and what each one is
// wired to; the scripts are in w_htmtww.cpp.

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/f_dw_sort_select.h"
#include "list_check/htt1_store.h"
#include "list_check/w_htmtww.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/layout.h"

namespace list_check {

void w_htmtww::createControls() {
  using platform::makeControl;
  gb_1 = makeControl<QGroupBox>(this, "gb_1", QStringLiteral("查询条件"));
  st_2 = makeControl<QLabel>(this, "st_2", QStringLiteral("结果"));
  sle_1 = makeControl<QLineEdit>(this, "sle_1");
  st_14 = makeControl<QLabel>(this, "st_14", QStringLiteral("日期起"));
  em_srsq1 = makeControl<QLineEdit>(this, "em_srsq1");
  st_10 = makeControl<QLabel>(this, "st_10", QStringLiteral("日期止"));
  em_srsq2 = makeControl<QLineEdit>(this, "em_srsq2");
  st_5 = makeControl<QLabel>(this, "st_5", QStringLiteral("名单"));
  sle_3 = makeControl<QLineEdit>(this, "sle_3");
  st_3 = makeControl<QLabel>(this, "st_3", QStringLiteral("标识号起"));
  em_2 = makeControl<TagSpin>(this, "em_2");
  st_4 = makeControl<QLabel>(this, "st_4", QStringLiteral("标识号止"));
  em_3 = makeControl<TagSpin>(this, "em_3");
  dw_1 = makeControl<platform::DataWindow>(this, "dw_1");
  cb_1 = makeControl<QPushButton>(this, "cb_1", QStringLiteral("查询"));
  cb_4 = makeControl<QPushButton>(this, "cb_4", QStringLiteral("删除选中"));
  cb_3 = makeControl<QPushButton>(this, "cb_3", QStringLiteral("删除全部"));
  cb_2 = makeControl<QPushButton>(this, "cb_2", QStringLiteral("另存为"));
  cb_5 = makeControl<platform::uo_close>(this, "cb_5");
  gb_2 = makeControl<QGroupBox>(this, "gb_2", QStringLiteral("双击"));
  rb_1 = makeControl<QRadioButton>(this, "rb_1", QStringLiteral("打开文件"));
  rb_2 = makeControl<QRadioButton>(this, "rb_2", QStringLiteral("添加备注"));

  for (QLabel* l : {st_2, st_14, st_10, st_5, st_3, st_4}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The date mask keeps its dashes; what is typed between them is checked by the query.
  for (QLineEdit* e : {em_srsq1, em_srsq2}) e->setInputMask(QStringLiteral("9999-99-99"));
  auto* group = new QButtonGroup(this);
  group->addButton(rb_1);
  group->addButton(rb_2);
  rb_1->setChecked(true);

  setupHtmdcx(*dw_1);
  dw_1->setFooter([](const platform::DataWindow& dw) { return QStringLiteral("总数:") + QString::number(dw.RowCount()); });
}

void w_htmtww::placeControls() {
  using platform::place;
  const QString arial = QStringLiteral("Arial");
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w != cb_5) platform::setDesignFont(w, arial, 12);

  // The filters: two rows in the group box at the top.
  place(gb_1, 30, 0, 4500, 380);
  place(st_2, 40, 128, 320, 72);
  place(sle_1, 380, 120, 1000, 88);
  place(st_14, 1460, 128, 440, 72);
  place(em_srsq1, 1920, 120, 900, 88);
  place(st_10, 2900, 128, 440, 72);
  place(em_srsq2, 3360, 120, 900, 88);
  place(st_5, 40, 258, 320, 72);
  place(sle_3, 380, 250, 1000, 88);
  place(st_3, 1460, 258, 440, 72);
  place(em_2, 1920, 250, 900, 88);
  place(st_4, 2900, 258, 440, 72);
  place(em_3, 3360, 250, 900, 88);

  // The list fills the rest on the left; the buttons stand in a column on the right.
  place(dw_1, 30, 400, 4500, 2220);
  place(cb_1, 4640, 40, 900, 120);
  place(cb_4, 4640, 200, 900, 120);
  place(cb_3, 4640, 360, 900, 120);
  place(cb_2, 4640, 520, 900, 120);
  place(gb_2, 4620, 700, 940, 360);
  place(rb_1, 4700, 830, 800, 80);
  place(rb_2, 4700, 940, 800, 80);
  place(cb_5, 4640, 1160, 900, 120);

  for (QGroupBox* g : {gb_1, gb_2}) g->lower();
}

void w_htmtww::wireScripts() {
  connect(cb_1, &QPushButton::clicked, this, &w_htmtww::cb_1_clicked);
  connect(cb_4, &QPushButton::clicked, this, &w_htmtww::cb_4_clicked);
  connect(cb_3, &QPushButton::clicked, this, &w_htmtww::cb_3_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_htmtww::cb_2_clicked);
  common::attachSortSelect(dw_1, &ib_flag, &i_lng_lastrow);
  connect(dw_1, &platform::DataWindow::doubleClicked, this,
          [this](qsizetype row, const QString&) { dw_1_doubleclicked(row); });
  sle_1->installEventFilter(this);
  sle_3->installEventFilter(this);

  // Along the two rows of filters, then the buttons down the right, the list last.
  platform::setTabOrder({sle_1, em_srsq1, em_srsq2, sle_3, em_2, em_3, cb_1, cb_4, cb_3, cb_2, rb_1,
                         rb_2, cb_5, dw_1});
}

}  // namespace list_check
