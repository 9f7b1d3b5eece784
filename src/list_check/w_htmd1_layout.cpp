// The two-column check window's controls, their places, texts and hints, and what each
// one is wired to; the scripts are in w_htmd1.cpp.

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "common/f_dw_sort_select.h"
#include "list_check/check_layout.h"
#include "list_check/w_htmd1.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/layout.h"

namespace list_check {

// The control pointers have no initial values, so createControls must run first: placeControls and
// wireScripts both use them, and placeControls also searches the window's children for the fonts.
// The tab order needs the finished controls as well.
w_htmd1::w_htmd1()
    : platform::SheetWindow(windowClassName(), QStringLiteral("二列表与二列表之间核对"),
                            QSize(5902, 2664), true) {
  // Qt reports mouse moves only while a button is held unless tracking is on; with it,
  // mouseMoveEvent also sees the pointer pass over the window's bare areas.
  setMouseTracking(true);
  createControls();
  placeControls();
  wireScripts();
  // Along the top bar, down the two lists, then the controls under list 1 row by row,
  // and the repeats with their buttons.
  platform::setTabOrder({ddlb_1, cb_9, dw_1, dw_2, rb_1, rb_2, em_2, em_3, cb_4, cb_1, cb_6,
                         cb_10, cb_2, cb_11, em_4, cb_5, dw_3, cb_7, dw_4, cb_8});
}

// Makes the controls, then fills them. The radio buttons and number boxes get the window as
// parent, not the group box drawn around them, so gb_1 and gb_2 are mere frames.
void w_htmd1::createControls() {
  using platform::makeControl;
  cb_6 = makeControl<platform::uo_button>(this, "cb_6");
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
  cb_5 = makeControl<QPushButton>(this, "cb_5", QStringLiteral("另存为"));
  ddlb_1 = makeControl<QComboBox>(this, "ddlb_1");
  dw_4 = makeControl<platform::DataWindow>(this, "dw_4");
  dw_3 = makeControl<platform::DataWindow>(this, "dw_3");
  cb_4 = makeControl<QPushButton>(this, "cb_4", QStringLiteral("核对名单"));
  lb_1 = makeControl<QListWidget>(this, "lb_1");
  rb_2 = makeControl<QRadioButton>(this, "rb_2", QStringLiteral("数据窗口2"));
  cb_2 = makeControl<QPushButton>(this, "cb_2", QStringLiteral("清空"));
  cb_1 = makeControl<QPushButton>(this, "cb_1", QStringLiteral("导入文件"));
  dw_2 = makeControl<platform::DataWindow>(this, "dw_2");
  dw_1 = makeControl<platform::DataWindow>(this, "dw_1");
  rb_1 = makeControl<QRadioButton>(this, "rb_1", QStringLiteral("数据窗口1"));
  gb_1 = makeControl<QGroupBox>(this, "gb_1", QStringLiteral("选择"));
  gb_2 = makeControl<QGroupBox>(this, "gb_2", QStringLiteral("导入EXCEL表的起始行、列"));

  cb_6->setText(QStringLiteral("选择文件夹"));
  cb_6->setTag(QStringLiteral("可导入文件名（含路径）及文件大小（字节）信息"));

  // The radio buttons have no scripts: they only mark the list the buttons act on.
  auto* group = new QButtonGroup(this);
  group->addButton(rb_1);
  group->addButton(rb_2);
  // The group is exclusive, so with one button checked from the start there is always a chosen
  // list for the buttons to act on.
  rb_1->setChecked(true);

  setupCutStart(em_4);
  // em_2 stands beside the label 行 and sets the row; em_3 below stands beside 列 and sets the
  // column. Its limit of 25 leaves room for the second column of the pair: 25 is read with 26.
  setupSpin(em_2, 1, 26, 2);
  // The import reads this column and the next one.
  setupSpin(em_3, 1, 25, 1);
  // Two keys give three outcomes besides 全部. If list 1 holds (A, 10), then (A, 10) in list 2
  // agrees in full, (A, 12) agrees in the first column only, and a list without A gives no match.
  ddlb_1->addItems({QStringLiteral("全部"), QStringLiteral("全相同"), QStringLiteral("前列同"),
                    QStringLiteral("全不同")});
  for (QLabel* l : {st_6, st_5, st_2}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The element type is spelled out because labels and group boxes are mixed, and a plain braced
  // list cannot deduce one common pointer type from them.
  for (QWidget* w : std::initializer_list<QWidget*>{st_3, st_4, gb_1, gb_2}) makeBlue(w);

  // One constant feeds all four grids, so the lists and their repeats are built for the same keys.
  // The 1 or 2 after it ties dw_1 and dw_3 to the first list, dw_2 and dw_4 to the second.
  const CheckKeys two = CheckKeys::NameAndSecond;
  dw_1->setDataObject(QStringLiteral("htmd11"), listColumns(two, 1, 1280, 256));
  dw_2->setDataObject(QStringLiteral("htmd22"), listColumns(two, 2, 1289, 256));
  dw_3->setDataObject(QStringLiteral("cfmd11"), duplicateColumns(two, 1, 727, 197));
  dw_4->setDataObject(QStringLiteral("cfmd22"), duplicateColumns(two, 2, 727, 197));
  setCountFooter(*dw_3, true);
  setCountFooter(*dw_4, true);
}

void w_htmd1::placeControls() {
  using platform::place;
  using platform::setDesignFont;
  const QString arial = QStringLiteral("Arial");
  // Only direct children are visited, which leaves the inner parts of compound controls alone; the
  // close button and cb_6 are skipped by type. The loop must come before the three calls after it,
  // or it would overwrite their smaller and bold fonts.
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!qobject_cast<platform::uo_close*>(w) && !qobject_cast<platform::uo_button*>(w))
      setDesignFont(w, arial, 12);
  setDesignFont(gb_1, arial, 10);
  setDesignFont(gb_2, arial, 10);
  setDesignFont(cb_4, arial, 12, true);

  // The figures are left, top, width and height in the units of the window's design size, measured
  // from the window even for controls inside a group box. Moving gb_1 therefore means moving rb_1
  // and rb_2 too: it spans 430 to 1221 across, and rb_1 ends at 645 + 535 = 1180.
  place(cb_6, 805, 1952, 599, 128);
  place(em_4, 1353, 2176, 457, 128);
  place(st_7, 841, 2176, 457, 72);
  place(cb_11, 183, 2144, 599, 128);
  place(cb_10, 1426, 1952, 599, 128);
  place(st_6, 1911, 1768, 197, 80);
  place(st_5, 1349, 1760, 224, 72);
  place(em_3, 2149, 1732, 224, 128);
  place(em_2, 1609, 1736, 224, 128);
  place(st_4, 4123, 80, 400, 80);
  place(st_3, 1106, 80, 400, 80);
  place(cb_9, 4937, 41, 366, 128);
  place(cb_8, 4891, 2204, 457, 128);
  place(cb_7, 3840, 2204, 457, 128);
  place(st_2, 2729, 52, 256, 72);
  place(cb_5, 2048, 2144, 599, 128);
  place(ddlb_1, 2990, 44, 352, 120);
  place(dw_4, 4690, 1672, 951, 496);
  place(dw_3, 3657, 1664, 951, 496);
  place(cb_4, 2816, 1728, 599, 128);
  place(lb_1, 2853, 192, 219, 1376);
  place(rb_2, 645, 1788, 512, 92);
  place(cb_2, 2048, 1952, 599, 128);
  place(cb_1, 183, 1952, 599, 128);
  place(dw_2, 3182, 192, 2601, 1392);
  place(dw_1, 151, 192, 2601, 1392);
  place(rb_1, 645, 1664, 535, 92);
  place(gb_1, 430, 1620, 791, 292);
  place(gb_2, 1312, 1632, 1193, 292);
  // The boxes were made last and would lie above the controls they surround, taking their clicks;
  // lowering puts them behind.
  gb_1->lower();
  gb_2->lower();
}

void w_htmd1::wireScripts() {
  connect(cb_1, &QPushButton::clicked, this, &w_htmd1::cb_1_clicked);
  connect(cb_10, &QPushButton::clicked, this, &w_htmd1::cb_10_clicked);
  connect(cb_6, &QPushButton::clicked, this, &w_htmd1::cb_6_clicked);
  connect(cb_4, &QPushButton::clicked, this, &w_htmd1::cb_4_clicked);
  connect(cb_11, &QPushButton::clicked, this, &w_htmd1::cb_11_clicked);
  // activated fires when the user picks an entry, even the current one again, but not when code
  // changes the selection, so setting the box from a script does not start this one.
  connect(ddlb_1, &QComboBox::activated, this, [this] { ddlb_1_modified(); });
  connect(cb_5, &QPushButton::clicked, this, &w_htmd1::cb_5_clicked);
  connect(cb_7, &QPushButton::clicked, this, &w_htmd1::cb_7_clicked);
  connect(cb_8, &QPushButton::clicked, this, &w_htmd1::cb_8_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_htmd1::cb_2_clicked);
  // Both lists receive the address of the same ib_flag, so a header sort in one list affects the
  // direction of the next sort in the other. dw_3 and dw_4 are not attached.
  for (platform::DataWindow* dw : {dw_1, dw_2})
    common::attachSortSelect(dw, &ib_flag, &i_lng_lastrow, common::SortSelectMode::SortOnly);
}

}  // namespace list_check
