// The renaming window's controls, their places, texts and hints, and what each one is
// wired to; the scripts are in w_frn.cpp.

#include "file_rename/w_frn.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <algorithm>
#include <array>

#include "common/f_dw_sort_select.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/layout.h"
#include "platform/services.h"

namespace file_rename {

namespace {

// The column order matters beyond its looks: the hint on cb_17 asks the user to paste content in
// the order of the grid's columns, so moving a column here changes what has to be pasted. xh is
// the one numeric column.
std::vector<platform::ColumnDef> frn1() {
  using platform::ColumnType;
  return {
      {"xh", ColumnType::Long, QStringLiteral("序号"), 165, 0, false, {}, /*fitsNumbers=*/true},
      {"ypath", ColumnType::String, QStringLiteral("源文件路径"), 681, 0, true},
      {"filey", ColumnType::String, QStringLiteral("源文件名"), 485, 0, true},
      {"filen", ColumnType::String, QStringLiteral("目标文件名"), 517, 0, true},
      {"npath", ColumnType::String, QStringLiteral("目标文件路径"), 544, 0, true},
      {"jg", ColumnType::String, QStringLiteral("结果"), 197, 0, true},
      {"zml", ColumnType::String, QStringLiteral("源文件夹子目录"), 1143, 0, true},
  };
}

// Changes a copy, because palette() hands back a const reference, and then sets it on the widget.
// Both text roles are set since a style may draw a group box title or a check box caption with
// either of them; the other colours stay as they were.
void blue(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, QColor(0, 0, 255));
  p.setColor(QPalette::ButtonText, QColor(0, 0, 255));
  w->setPalette(p);
}

}  // namespace

// The four steps depend on their order: createControls assigns every control pointer that the
// others dereference, and placeControls sets the y positions by which orderParameterFields,
// reached through setNaturalTabOrder, sorts. The size is in the same design units as the calls to
// place, so a control has to end within it: gb_2 ends at 4380 + 1320 = 5700 of 5719.
w_frn::w_frn()
    : platform::SheetWindow(windowClassName(), QStringLiteral("文件批量改名"), QSize(5719, 2660),
                            true) {
  // Without tracking, Qt reports mouse moves only while a button is held down, and mouseMoveEvent
  // would miss a pointer that merely passes over the window.
  setMouseTracking(true);
  createControls();
  placeControls();
  wireScripts();
  setNaturalTabOrder();
}

// The group boxes and the controls inside their frames are all made as children of the window, so
// a frame does not own, move or hide what it surrounds. A control added here also needs a place in
// placeControls and, if it takes the focus, a position in setNaturalTabOrder.
void w_frn::createControls() {
  using platform::uo_button;
  using platform::uo_close;
  cb_15 = platform::makeControl<uo_button>(this, "cb_15");
  cb_6 = platform::makeControl<QPushButton>(this, "cb_6", QStringLiteral("复制"));
  cb_17 = platform::makeControl<uo_button>(this, "cb_17");
  cb_16 = platform::makeControl<uo_button>(this, "cb_16");
  cb_14 = platform::makeControl<QPushButton>(this, "cb_14", QStringLiteral("删除选中行"));
  cb_13 = platform::makeControl<QPushButton>(this, "cb_13", QStringLiteral("删除选中文件"));
  cb_12 = platform::makeControl<QPushButton>(this, "cb_12", QStringLiteral("打开资源管理器"));
  cbx_4 = platform::makeControl<QCheckBox>(this, "cbx_4", QStringLiteral("包括隐藏文件"));
  cb_11 = platform::makeControl<QPushButton>(this, "cb_11", QStringLiteral("另存为"));
  cb_10 = platform::makeControl<QPushButton>(this, "cb_10", QStringLiteral("导入名单筛选源文件"));
  rb_8 = platform::makeControl<QRadioButton>(this, "rb_8", QStringLiteral("否"));
  rb_7 = platform::makeControl<QRadioButton>(this, "rb_7", QStringLiteral("是"));
  vpb_1 = platform::makeControl<QProgressBar>(this, "vpb_1");
  cb_9 = platform::makeControl<QPushButton>(this, "cb_9", QStringLiteral("创建文件夹"));
  rb_4 = platform::makeControl<QRadioButton>(this, "rb_4", QStringLiteral("过滤"));
  rb_3 = platform::makeControl<QRadioButton>(this, "rb_3", QStringLiteral("不过滤"));
  sle_1 = platform::makeControl<QLineEdit>(this, "sle_1");
  st_5 = platform::makeControl<QLabel>(this, "st_5", QStringLiteral("源文件名包含"));
  em_4 = platform::makeControl<QSpinBox>(this, "em_4");
  st_4 = platform::makeControl<QLabel>(this, "st_4", QStringLiteral("Excel文件导入列1至"));
  cb_7 = platform::makeControl<uo_close>(this, "cb_7");
  cbx_3 = platform::makeControl<QCheckBox>(this, "cbx_3", QStringLiteral("保留源文件夹子目录结构"));
  pb_1 = platform::makeControl<QPushButton>(this, "pb_1", QStringLiteral("3、选择目标文件夹"));
  cb_3 = platform::makeControl<QPushButton>(this, "cb_3", QStringLiteral("4、执行"));
  rb_6 = platform::makeControl<QRadioButton>(this, "rb_6", QStringLiteral("复制"));
  rb_5 = platform::makeControl<QRadioButton>(this, "rb_5", QStringLiteral("移动"));
  cbx_2 = platform::makeControl<QCheckBox>(this, "cbx_2", QStringLiteral("包括子文件夹"));
  cbx_1 = platform::makeControl<QCheckBox>(this, "cbx_1", QStringLiteral("累加"));
  cb_8 = platform::makeControl<QPushButton>(this, "cb_8", QStringLiteral("清空"));
  cb_5 = platform::makeControl<QPushButton>(this, "cb_5", QStringLiteral("预览"));
  st_3 = platform::makeControl<QLabel>(this, "st_3", QStringLiteral("标志字符"));
  st_2 = platform::makeControl<QLabel>(this, "st_2", QStringLiteral("截取长度"));
  st_1 = platform::makeControl<QLabel>(this, "st_1", QStringLiteral("从第几个开始截取"));
  em_3 = platform::makeControl<QLineEdit>(this, "em_3");
  em_2 = platform::makeControl<QLineEdit>(this, "em_2");
  em_1 = platform::makeControl<QLineEdit>(this, "em_1");
  ddlb_1 = platform::makeControl<QComboBox>(this, "ddlb_1");
  rb_2 = platform::makeControl<QRadioButton>(this, "rb_2", QStringLiteral("按目标文件名操作"));
  rb_1 = platform::makeControl<QRadioButton>(this, "rb_1", QStringLiteral("按源文件名操作"));
  cb_4 = platform::makeControl<QPushButton>(this, "cb_4", QStringLiteral("导入新文件名"));
  cb_2 = platform::makeControl<QPushButton>(this, "cb_2", QStringLiteral("导出源文件名"));
  dw_1 = platform::makeControl<platform::DataWindow>(this, "dw_1");
  lb_1 = platform::makeControl<QListWidget>(this, "lb_1");
  cb_1 = platform::makeControl<QPushButton>(this, "cb_1", QStringLiteral("1、选择源文件夹"));
  // Made after the controls they surround, the boxes would be stacked above them; placeControls
  // lowers them again.
  gb_1 = platform::makeControl<QGroupBox>(this, "gb_1", QStringLiteral("2、对应表操作"));
  gb_2 = platform::makeControl<QGroupBox>(this, "gb_2", QStringLiteral("2、字符串操作"));
  gb_3 = platform::makeControl<QGroupBox>(this, "gb_3", QStringLiteral("操作方式"));
  gb_4 = platform::makeControl<QGroupBox>(this, "gb_4", QStringLiteral("是否过滤"));
  gb_5 = platform::makeControl<QGroupBox>(this, "gb_5", QStringLiteral("是否覆盖同名文件"));

  // cb_16 and cb_15 share one caption, so their tags tell the two imports apart: the first
  // describes a list with file paths in its leading column, the second an ordinary table whose
  // import ends at an empty second column.
  cb_16->setText(QStringLiteral("1、导入文件"));
  cb_16->setTag(QStringLiteral(
      "导入包含源文件路径及文件名信息的excel格式的文件(包含路径信息的文件名位于首列）"));
  cb_15->setText(QStringLiteral("1、导入文件"));
  cb_15->setTag(QStringLiteral("导入普通exce文件，通常用于批量筛选。第二列内容为空时结束导入。"));
  cb_17->setText(QStringLiteral("1、粘贴导入"));
  cb_17->setTag(QStringLiteral("粘贴的内容与顺序与数据窗口列名要一致"));

  // Each radio pair is exclusive within its own group box only.
  pair(rb_3, rb_4);
  pair(rb_1, rb_2);
  pair(rb_5, rb_6);
  pair(rb_7, rb_8);
  // These checks have to follow the pairing; without the groups each one would clear the one
  // before, and only rb_7 would stay on. The window thus starts with no filter, working on source
  // names, copying, and overwriting files of the same name.
  rb_3->setChecked(true);
  rb_1->setChecked(true);
  rb_6->setChecked(true);
  rb_7->setChecked(true);
  // Nothing in the setup enables the run button again; that is left to the scripts.
  cb_3->setEnabled(false);

  vpb_1->setOrientation(Qt::Vertical);
  // The bar counts in thousandths whatever the number of files, so progress has to be scaled
  // first: 30 of 120 rows corresponds to 250.
  vpb_1->setRange(0, 1000);
  vpb_1->setValue(0);
  vpb_1->setTextVisible(false);

  // The spin box clamps to these bounds, so a script that reads its value gets 1, 2 or 3, in line
  // with the hint in wireScripts.
  em_4->setRange(1, 3);
  em_4->setSingleStep(1);
  em_4->setValue(1);
  // An empty text passes as well as one or two digits, so code that reads em_1 or em_2 must expect
  // an empty field. One validator serves both edits; setValidator takes no ownership, hence the
  // window as its parent.
  const auto* twoDigits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), this);
  em_1->setValidator(twoDigits);
  em_2->setValidator(twoDigits);
  // Unlike the two edits above, this one takes any characters, up to three, because it holds text
  // to look for and not a number.
  em_3->setMaxLength(3);

  // The prompt fills index 0, so the digit that starts each operation equals its index:
  // "7.修改文件扩展名" is item 7. An entry inserted in the middle would break that match. The prompt is
  // also the current item at first, as Qt selects the first entry added to an empty combo box.
  ddlb_1->addItems({QStringLiteral(".选择字符串操作方式"), QStringLiteral("1.按位置与长度"),
                    QStringLiteral("2.从某字符后开始"), QStringLiteral("3.字符替换"),
                    QStringLiteral("4.大写字母转小写"), QStringLiteral("5.小写字母转大写"),
                    QStringLiteral("6.截取连续英文字母"), QStringLiteral("7.修改文件扩展名"),
                    QStringLiteral("8.保留原文件名"), QStringLiteral("9.除去数字后加等差序号")});

  st_5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  st_1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  st_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  st_3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  st_4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Kept under "tag" and not under kFocusHint, since this text belongs to the pointer and not to
  // the focus. Tracking lets the moves arrive without a pressed button.
  cbx_2->setProperty("tag", QStringLiteral("在点击\"选择源文件夹\"按钮前选择才有效"));
  cbx_2->setMouseTracking(true);
  for (QGroupBox* g : {gb_1, gb_2, gb_3, gb_4, gb_5}) blue(g);
  blue(cbx_3);

  dw_1->setDataObject(QStringLiteral("frn1"), frn1());
}

// Radio buttons with the same parent exclude one another by default, and all eight here are
// children of the window. A button in a QButtonGroup follows its group instead, so checking rb_1
// clears rb_2 but leaves rb_3 alone. The window owns the group; the group does not own its
// buttons.
QButtonGroup* w_frn::pair(QRadioButton* a, QRadioButton* b) {
  auto* g = new QButtonGroup(this);
  g->addButton(a);
  g->addButton(b);
  return g;
}

// Each call gives x, y, width and height. Below the top bar the window has three parts: the grid
// and its bar up to x 3060, the middle column from 3100 to 4340 and the right one from 4380 to
// 5700. A group box and the controls in its frame have to be moved together, as they are siblings.
void w_frn::placeControls() {
  using platform::place;
  using platform::setDesignFont;
  const QString arial = QStringLiteral("Arial");
  // The general size of 12 comes first because the loops after it override it for single controls.
  // Taking direct children only leaves out the inner parts of composite controls, such as the edit
  // inside em_4, and the two uo_ types keep their own font.
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!qobject_cast<platform::uo_button*>(w) && !qobject_cast<platform::uo_close*>(w))
      setDesignFont(w, arial, 12);
  for (QWidget* w : std::initializer_list<QWidget*>{st_1, st_2, st_3}) setDesignFont(w, arial, 11);
  for (QWidget* w : std::initializer_list<QWidget*>{cb_6, cb_14, st_4, gb_1, gb_2})
    setDesignFont(w, arial, 10);
  for (QWidget* w : std::initializer_list<QWidget*>{cbx_3, gb_3, gb_4, gb_5})
    setDesignFont(w, arial, 9);

  // Top bar.
  place(st_5, 20, 44, 520, 80);
  place(sle_1, 560, 36, 800, 96);
  place(gb_4, 1390, 0, 780, 172);
  place(rb_3, 1430, 84, 340, 76);
  place(rb_4, 1800, 84, 340, 76);
  place(cb_9, 2220, 32, 560, 104);
  place(cb_12, 2800, 32, 720, 104);
  place(cbx_1, 3560, 44, 380, 80);
  place(cbx_2, 3960, 44, 700, 80);
  place(cbx_4, 4680, 44, 560, 80);
  place(cb_7, 5260, 32, 420, 104);

  // Grid, its progress bar and the row under it.
  place(dw_1, 20, 180, 2940, 2260);
  // Same top and height as the grid, so the bar runs along its whole side; the grid ends at 20 +
  // 2940 = 2960, which leaves a gap of 20.
  place(vpb_1, 2980, 180, 80, 2260);
  place(cb_11, 20, 2480, 520, 120);
  place(cb_6, 580, 2480, 520, 120);
  place(cb_14, 1140, 2480, 560, 120);
  place(cb_8, 1740, 2480, 520, 120);
  place(cb_13, 2300, 2480, 620, 120);

  // Middle column: the imports and the list operations.
  place(cb_1, 3120, 180, 1200, 120);
  place(cb_16, 3120, 320, 1200, 120);
  place(cb_15, 3120, 460, 1200, 120);
  place(cb_17, 3120, 600, 1200, 120);
  place(gb_1, 3100, 760, 1240, 720);
  place(cb_10, 3140, 850, 1160, 120);
  place(cb_2, 3140, 1000, 1160, 120);
  place(st_4, 3140, 1168, 800, 80);
  place(em_4, 3960, 1156, 340, 96);
  place(cb_4, 3140, 1300, 1160, 120);
  place(lb_1, 3120, 1520, 400, 200);

  // Right column: the string operations, the target and the run.
  place(gb_2, 4380, 160, 1320, 1340);
  place(rb_1, 4420, 240, 1240, 76);
  place(rb_2, 4420, 340, 1240, 76);
  place(ddlb_1, 4420, 460, 1240, 104);
  place(st_1, 4400, 868, 860, 76);
  // The three parameter edits start 164 apart, at 828, 992 and 1156, which makes the first Tab
  // order em_1, em_2, em_3.
  place(em_1, 5280, 828, 380, 96);
  place(st_2, 4400, 1028, 860, 76);
  place(em_2, 5280, 992, 380, 96);
  place(st_3, 4400, 1192, 860, 76);
  place(em_3, 5280, 1156, 380, 96);
  place(cb_5, 5080, 1340, 580, 120);
  place(cbx_3, 4400, 1540, 1300, 80);
  place(pb_1, 4400, 1650, 1280, 120);
  place(gb_3, 4380, 1800, 1320, 210);
  place(rb_5, 4460, 1896, 500, 76);
  place(rb_6, 5060, 1896, 500, 76);
  place(gb_5, 4380, 2040, 1320, 210);
  place(rb_7, 4460, 2136, 500, 76);
  place(rb_8, 5060, 2136, 500, 76);
  place(cb_3, 4400, 2300, 1280, 140);

  // Group boxes frame their controls from behind.
  for (QGroupBox* g : {gb_1, gb_2, gb_3, gb_4, gb_5}) g->lower();
}

// Meant to run once per window, since a second call would connect each script again and run it
// twice per click. The clicked signal does not come from setChecked, so code that checks rb_3 or
// rb_4 has to call the script itself if it wants its effect.
void w_frn::wireScripts() {
  connect(cb_1, &QPushButton::clicked, this, &w_frn::cb_1_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_frn::cb_2_clicked);
  connect(cb_8, &QPushButton::clicked, this, &w_frn::cb_8_clicked);
  connect(cb_5, &QPushButton::clicked, this, &w_frn::cb_5_clicked);
  connect(pb_1, &QPushButton::clicked, this, &w_frn::pb_1_clicked);
  connect(cb_3, &QPushButton::clicked, this, &w_frn::cb_3_clicked);
  connect(cb_15, &QPushButton::clicked, this, &w_frn::cb_15_clicked);
  connect(cb_16, &QPushButton::clicked, this, &w_frn::cb_16_clicked);
  connect(cb_17, &QPushButton::clicked, this, &w_frn::cb_17_clicked);
  connect(cb_6, &QPushButton::clicked, this, &w_frn::cb_6_clicked);
  connect(cb_11, &QPushButton::clicked, this, &w_frn::cb_11_clicked);
  connect(cb_10, &QPushButton::clicked, this, &w_frn::cb_10_clicked);
  connect(cb_4, &QPushButton::clicked, this, &w_frn::cb_4_clicked);
  connect(cb_14, &QPushButton::clicked, this, &w_frn::cb_14_clicked);
  connect(cb_13, &QPushButton::clicked, this, &w_frn::cb_13_clicked);
  connect(cb_12, &QPushButton::clicked, this, &w_frn::cb_12_clicked);
  connect(cb_9, &QPushButton::clicked, this, &w_frn::cb_9_clicked);
  connect(rb_4, &QRadioButton::clicked, this, &w_frn::rb_4_clicked);
  connect(rb_3, &QRadioButton::clicked, this, &w_frn::rb_3_clicked);
  // activated is sent only when the user picks an entry, even the current one again; setting the
  // index from code does not run the script.
  connect(ddlb_1, &QComboBox::activated, this, [this] { ddlb_1_modified(); });
  // Sort direction and Shift anchor stay members of the window and are handed over by address, so
  // a script that changes them also changes what the next header sort or Shift selection does.
  common::attachSortSelect(dw_1, &ib_flag, &i_lng_lastrow);
  connect(dw_1, &platform::DataWindow::doubleClicked, this,
          [this](qsizetype row, const QString&) { dw_1_doubleclicked(row); });
  connect(dw_1, &platform::DataWindow::mouseMoved, this, [] {
    platform::SetMicroHelp(QStringLiteral("在数据窗口中某行双击，能打开该行对应的文件。"));
  });
  // Accepts text still being edited in a cell as the focus leaves, for instance when the user goes
  // straight from the cell to a button.
  connect(dw_1, &platform::DataWindow::focusLost, this, [this] { dw_1->AcceptText(); });

  // The status line explains a control while it has the focus.
  const struct {
    QWidget* control;
    const char* hint;
  } hints[] = {
      {cbx_1, "在点击\"选择源文件夹\"按钮前选择在有效"},
      {cbx_3, "在点击\"选择目标文件夹\"按钮前选择才有效"},
      {cbx_4, "在点击\"选择源文件夹\"按钮前选择才有效"},
      {cb_10, "按名单顺序在数据窗口源文件名列中查找，并保留找到的记录。在导入过程中按ESC键可中途退出"},
      {cb_3, "在执行过程中按ESC键可中途退出"},
      {sle_1, "名单(用于筛选源文件)中需要加入统一的后缀名，也可在此输入后缀名，但不用输入."},
      {em_4, "输入的值只对导入Excel文件有效，且不能少于1,大于3"},
      {rb_1, "源文件名不为空时才能进行操作"},
      {rb_2, "目标文件名不为空时才能进行操作"},
      {rb_5, "源文件夹可以和目标文件夹相同,相同时文件不移动"},
      {rb_6, "复制文件只在源文件夹与目标文件夹不同时有效"},
  };
  for (const auto& h : hints) {
    // The text is copied into the property, so the local table may go away. The filter routes the
    // control's events through the window's eventFilter; a control with the property but no filter
    // would stay silent.
    h.control->setProperty(kFocusHint, QString::fromUtf8(h.hint));
    h.control->installEventFilter(this);
  }
  // cbx_2 explains itself under the pointer.
  cbx_2->installEventFilter(this);
}

// The order is built from three chains that share their end points: the first stops at ddlb_1,
// orderParameterFields leads from there to cb_5, and the last starts at cb_5. Changing one of
// these two controls in one chain means changing it in the next as well.
void w_frn::setNaturalTabOrder() {
  // Along the top bar, down the grid and the buttons under it, then down the middle
  // column and the right one, each group left to right and top to bottom.
  platform::setTabOrder({sle_1, rb_3,  rb_4,  cb_9,  cb_12, cbx_1, cbx_2, cbx_4, cb_7,
                         dw_1,  cb_11, cb_6,  cb_14, cb_8,  cb_13, cb_1,  cb_16, cb_15,
                         cb_17, cb_10, cb_2,  em_4,  cb_4,  lb_1,  rb_1,  rb_2,  ddlb_1});
  orderParameterFields();
  platform::setTabOrder({cb_5, cbx_3, pb_1, rb_5, rb_6, rb_7, rb_8, cb_3});
}

void w_frn::orderParameterFields() {
  // The operation moves its fields about: Tab takes them as they now stand, top to bottom,
  // and leaves them for the preview button, never back into the drop-down.
  std::array<QWidget*, 3> fields{em_1, em_2, em_3};
  // If an operation put em_3 at 900 between em_1 at 828 and em_2 at 992, the result would be em_1,
  // em_3, em_2. The sort is stable, so fields at the same height keep their order from the array.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
  platform::setTabOrder({ddlb_1, fields[0], fields[1], fields[2], cb_5});
}

}  // namespace file_rename
