// The single-list check window's controls, their places, texts and hints, and what each
// one is wired to; the scripts are in w_htmd.cpp.

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include "common/f_dw_sort_select.h"
#include "list_check/check_layout.h"
#include "list_check/w_htmd.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/layout.h"

namespace list_check {

// Builds the window in a fixed order: make the controls, place them, connect them, then set the
// tab order. Each later stage uses pointers that createControls assigns, so none of them can be
// moved ahead of it.
w_htmd::w_htmd()
    : platform::SheetWindow(windowClassName(), QStringLiteral("单列表与单列表之间核对"),
                            QSize(5367, 2664), true) {
  createControls();
  placeControls();
  wireScripts();
  // Along the top bar, down the two lists, then the controls under list 1 row by row,
  // and the repeats with their buttons.
  platform::setTabOrder({em_1, ddlb_1, cb_9, dw_1, dw_2, rb_1, rb_2, em_2, em_3, cb_1, cb_2,
                         cb_6, cb_4, cb_3, cb_10, cb_5, cb_11, em_4, dw_3, cb_7, dw_4, cb_8});
}

// Makes the controls and gives them their starting values before wireScripts connects anything, so
// nothing set here can start one of the window's scripts.
void w_htmd::createControls() {
  using platform::makeControl;
  em_4 = makeControl<QLineEdit>(this, "em_4");
  st_7 = makeControl<QLabel>(this, "st_7", QStringLiteral("开始截取位置"));
  cb_11 = makeControl<QPushButton>(this, "cb_11", QStringLiteral("名单字符截取"));
  cb_10 = makeControl<QPushButton>(this, "cb_10", QStringLiteral("粘贴导入"));
  st_6 = makeControl<QLabel>(this, "st_6", QStringLiteral("列"));
  st_5 = makeControl<QLabel>(this, "st_5", QStringLiteral("行"));
  em_3 = makeControl<QSpinBox>(this, "em_3");
  em_2 = makeControl<QSpinBox>(this, "em_2");
  st_4 = makeControl<QLabel>(this, "st_4", QStringLiteral("数据窗口2"));
  st_3 = makeControl<QLabel>(this, "st_3", QStringLiteral("数据窗口1"));
  cb_9 = makeControl<platform::uo_close>(this, "cb_9");
  cb_8 = makeControl<QPushButton>(this, "cb_8", QStringLiteral("另存为"));
  cb_7 = makeControl<QPushButton>(this, "cb_7", QStringLiteral("另存为"));
  st_2 = makeControl<QLabel>(this, "st_2", QStringLiteral("显示"));
  em_1 = makeControl<QSpinBox>(this, "em_1");
  st_1 = makeControl<QLabel>(this, "st_1", QStringLiteral("标识号"));
  // Control names do not carry over between the two check windows: cb_6 saves here but chooses a
  // folder in the two-column window, where it is also another button class. Here cb_3 chooses the
  // folder.
  cb_6 = makeControl<QPushButton>(this, "cb_6", QStringLiteral("保存"));
  cb_5 = makeControl<QPushButton>(this, "cb_5", QStringLiteral("另存为"));
  ddlb_1 = makeControl<QComboBox>(this, "ddlb_1");
  dw_4 = makeControl<platform::DataWindow>(this, "dw_4");
  dw_3 = makeControl<platform::DataWindow>(this, "dw_3");
  cb_4 = makeControl<QPushButton>(this, "cb_4", QStringLiteral("核对名单"));
  cb_3 = makeControl<QPushButton>(this, "cb_3", QStringLiteral("选择文件夹"));
  lb_1 = makeControl<QListWidget>(this, "lb_1");
  rb_2 = makeControl<QRadioButton>(this, "rb_2", QStringLiteral("数据窗口2"));
  cb_2 = makeControl<QPushButton>(this, "cb_2", QStringLiteral("清空"));
  cb_1 = makeControl<QPushButton>(this, "cb_1", QStringLiteral("导入文件"));
  dw_2 = makeControl<platform::DataWindow>(this, "dw_2");
  dw_1 = makeControl<platform::DataWindow>(this, "dw_1");
  rb_1 = makeControl<QRadioButton>(this, "rb_1", QStringLiteral("数据窗口1"));
  gb_1 = makeControl<QGroupBox>(this, "gb_1", QStringLiteral("选择"));
  gb_2 = makeControl<QGroupBox>(this, "gb_2", QStringLiteral("导入EXCEL表的起始行、列"));

  // The two radio buttons are one group; each script keeps the other one in step too.
  auto* group = new QButtonGroup(this);
  group->addButton(rb_1);
  group->addButton(rb_2);
  // List 1 is the chosen one at the start. setChecked does not emit clicked, so rb_1_clicked would
  // not run from this even if it were already connected.
  rb_1->setChecked(true);

  setupCutStart(em_4);
  setupSpin(em_2, 1, 26, 2);
  // The column may go up to 26 here, one more than in the two-column window, because no second
  // column has to fit after it.
  setupSpin(em_3, 1, 26, 1);
  // em_1 stands beside 标识号 and keeps to one digit. The saved-results window counts on that: an end
  // tag left empty there means up to 9, so a larger tag would drop out of such a query.
  setupSpin(em_1, 0, 9, 1);
  // With a single key a name is either found in the other list or not, so there is no entry for a
  // partial match. A combo box selects the first item added to it, so the window opens on 全部.
  ddlb_1->addItems({QStringLiteral("全部"), QStringLiteral("相同"), QStringLiteral("不同")});
  for (QLabel* l : {st_6, st_5, st_2, st_1}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (QWidget* w : std::initializer_list<QWidget*>{st_3, st_4, gb_1, gb_2}) makeBlue(w);

  // All four grids are built for the name alone. Their data object names differ from those of the
  // two-column window, as htmd1 does from htmd11, so the two layouts stay apart.
  dw_1->setDataObject(QStringLiteral("htmd1"), listColumns(CheckKeys::Name, 1, 1641, 151));
  dw_2->setDataObject(QStringLiteral("htmd2"), listColumns(CheckKeys::Name, 2, 1627, 160));
  dw_3->setDataObject(QStringLiteral("cfmd1"), duplicateColumns(CheckKeys::Name, 1, 727, 197));
  dw_4->setDataObject(QStringLiteral("cfmd2"), duplicateColumns(CheckKeys::Name, 2, 667, 256));
  setCountFooter(*dw_3, true);
  setCountFooter(*dw_4, false);
}

// Sets fonts first and places after. The general font goes to every direct child except the close
// button; the labels above the lists, the group boxes and the bold check button are then set
// again, so those calls have to stay below the loop.
void w_htmd::placeControls() {
  using platform::place;
  using platform::setDesignFont;
  const QString arial = QStringLiteral("Arial");
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!qobject_cast<platform::uo_close*>(w)) setDesignFont(w, arial, 12);
  setDesignFont(st_3, arial, 11);
  setDesignFont(st_4, arial, 11);
  setDesignFont(gb_1, arial, 10);
  setDesignFont(gb_2, arial, 10);
  setDesignFont(cb_4, arial, 12, true);

  // Positions count from the window's corner, also for controls within a frame. Across the top,
  // dw_1 ends at 151 + 2021 = 2172, lb_1 runs from 2245 to 2848 and dw_2 from 2889 to 4910, so
  // widening one of them means shifting its neighbours.
  place(em_4, 1317, 2336, 457, 128);
  place(st_7, 805, 2336, 457, 72);
  place(cb_11, 146, 2304, 599, 128);
  place(cb_10, 805, 2132, 599, 128);
  place(st_6, 1655, 1768, 197, 80);
  place(st_5, 1093, 1760, 224, 72);
  place(em_3, 1893, 1732, 224, 128);
  place(em_2, 1353, 1736, 224, 128);
  place(st_4, 3575, 112, 343, 60);
  place(st_3, 741, 112, 343, 60);
  place(cb_9, 4937, 64, 366, 128);
  place(cb_8, 4160, 2140, 457, 128);
  place(cb_7, 3109, 2140, 457, 128);
  place(st_2, 2217, 52, 256, 72);
  place(em_1, 1865, 36, 279, 120);
  place(st_1, 1499, 52, 343, 72);
  place(cb_6, 1472, 1964, 599, 128);
  place(cb_5, 1472, 2132, 599, 128);
  place(ddlb_1, 2478, 44, 352, 120);
  // The repeats grids differ slightly in height: dw_4 ends at 1608 + 496 = 2104 and dw_3 at 2092.
  // Their save buttons start at 2140, so a grid can grow by less than 40 before it touches its
  // button.
  place(dw_4, 3886, 1608, 901, 496);
  place(dw_3, 2912, 1608, 901, 484);
  place(cb_4, 2254, 1964, 599, 128);
  place(cb_3, 137, 2132, 599, 128);
  place(lb_1, 2245, 192, 603, 1392);
  place(rb_2, 389, 1788, 512, 92);
  place(cb_2, 814, 1964, 599, 128);
  place(cb_1, 146, 1964, 599, 128);
  place(dw_2, 2889, 192, 2021, 1392);
  place(dw_1, 151, 192, 2021, 1392);
  place(rb_1, 389, 1664, 535, 92);
  // gb_1 reaches down to 1620 + 292 = 1912 and rb_2 ends at 1788 + 92 = 1880, so the frame holds
  // both radio buttons with little to spare.
  place(gb_1, 174, 1620, 791, 292);
  place(gb_2, 1056, 1632, 1193, 292);
  // Group boxes frame their controls from behind.
  gb_1->lower();
  // Without this the frame, made after em_2 and em_3, would cover them and take their clicks.
  gb_2->lower();
}

// Connects user actions to the scripts. Unlike in the two-column window, the radio buttons have
// scripts too; clicked comes from the user and not from setChecked, so one script can set the
// other button without starting that button's script.
void w_htmd::wireScripts() {
  connect(rb_1, &QRadioButton::clicked, this, &w_htmd::rb_1_clicked);
  connect(rb_2, &QRadioButton::clicked, this, &w_htmd::rb_2_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_htmd::cb_1_clicked);
  connect(cb_10, &QPushButton::clicked, this, &w_htmd::cb_10_clicked);
  connect(cb_3, &QPushButton::clicked, this, &w_htmd::cb_3_clicked);
  connect(cb_4, &QPushButton::clicked, this, &w_htmd::cb_4_clicked);
  connect(cb_11, &QPushButton::clicked, this, &w_htmd::cb_11_clicked);
  // The signal passes the chosen index, which the lambda drops, so the script has to read the
  // choice from ddlb_1 itself. Changing the selection in code does not trigger it.
  connect(ddlb_1, &QComboBox::activated, this, [this] { ddlb_1_modified(); });
  connect(cb_5, &QPushButton::clicked, this, &w_htmd::cb_5_clicked);
  connect(cb_7, &QPushButton::clicked, this, &w_htmd::cb_7_clicked);
  connect(cb_8, &QPushButton::clicked, this, &w_htmd::cb_8_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_htmd::cb_2_clicked);
  connect(cb_6, &QPushButton::clicked, this, &w_htmd::cb_6_clicked);
  // Both lists share the one direction flag; the repeats take no clicks.
  for (platform::DataWindow* dw : {dw_1, dw_2})
    common::attachSortSelect(dw, &ib_flag, &i_lng_lastrow, common::SortSelectMode::SortOnly);
}

}  // namespace list_check
