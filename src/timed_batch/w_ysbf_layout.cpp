// The timed batch window's controls, their places, texts and hints, and what each one is
// wired to; the scripts are in w_ysbf.cpp.

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "common/f_dw_sort_select.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/edit_modified.h"
#include "platform/layout.h"
#include "platform/services.h"
#include "timed_batch/w_ysbf.h"

namespace timed_batch {

namespace {

// One string column, so the grid holds a bare list of source file paths. The footer set in
// createControls counts on this being column 1; a column put in front of it would change what the
// total counts.
std::vector<platform::ColumnDef> ysby() {
  return {{"filey", platform::ColumnType::String, QStringLiteral("源文件名（含路径）"), 2807, 500}};
}

// Starts from the widget's current palette so that its background and other roles stay as they
// are. Three roles are set because the kinds of control draw their text with different ones:
// labels, group boxes and check boxes with WindowText, push buttons with ButtonText, line edits
// with Text. Setting a role without naming a colour group covers the disabled state too, so a
// purple input does not turn grey through its palette.
void colour(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  p.setColor(QPalette::ButtonText, c);
  p.setColor(QPalette::Text, c);
  w->setPalette(p);
}

}  // namespace

// The order of the four steps matters. The control members have no initial value, so
// createControls must fill them before anything else touches them; placeControls then walks the
// window's children, wireScripts connects the controls, and setNaturalTabOrder links them at the
// end.
w_ysbf::w_ysbf()
    : platform::SheetWindow(windowClassName(), QStringLiteral("定时批量处理"), QSize(5902, 2664),
                            true) {
  // Without tracking, Qt sends mouse moves only while a button is held, and mouseMoveEvent would
  // miss a pointer that merely passes over the window.
  setMouseTracking(true);
  createControls();
  placeControls();
  wireScripts();
  setNaturalTabOrder();
}

// Makes the controls in the order of the member list in the header, each with its member name as
// its name, then sets groups, defaults, masks, colours and the grid. Positions and fonts come
// later in placeControls, signals in wireScripts, so nothing done here can start one of the
// window's scripts.
void w_ysbf::createControls() {
  using platform::makeControl;
  using platform::uo_button;
  // This helper and the ones below take plain char literals and decode them as UTF-8, so the
  // Chinese texts come out right only while the source file itself is compiled as UTF-8.
  const auto label = [this](const char* name, const char* text) {
    return makeControl<QLabel>(this, name, QString::fromUtf8(text));
  };
  const auto button = [this](const char* name, const char* text) {
    return makeControl<QPushButton>(this, name, QString::fromUtf8(text));
  };
  // The last argument is the hint, which uo_button carries as its tag. The plain push buttons made
  // by the helper above have no such text.
  const auto hintButton = [this](const char* name, const char* text, const char* tag) {
    auto* b = makeControl<uo_button>(this, name);
    b->setText(QString::fromUtf8(text));
    b->setTag(QString::fromUtf8(tag));
    return b;
  };
  const auto check = [this](const char* name, const char* text) {
    return makeControl<QCheckBox>(this, name, QString::fromUtf8(text));
  };
  const auto radio = [this](const char* name, const char* text) {
    return makeControl<QRadioButton>(this, name, QString::fromUtf8(text));
  };
  const auto edit = [this](const char* name) { return makeControl<QLineEdit>(this, name); };

  st_10 = label("st_10", "0");
  cb_24 = hintButton("cb_24", "重新开始", "查找新内容前，必须先单击此按钮。");
  st_9 = label("st_9", "文件名包含");
  cb_23 = button("cb_23", "查找");
  sle_12 = edit("sle_12");
  cb_5 = hintButton("cb_5", "断开", "断开映射的驱动器");
  sle_9 = edit("sle_9");
  st_8 = label("st_8", "用户名");
  em_2 = edit("em_2");
  st_7 = label("st_7", "计划完成次数：");
  rw_5 = check("rw_5", "5、关机");
  cb_4 = hintButton("cb_4", "确定", "确定执行任务与取消执行任务可以相互切换");
  cb_20 = hintButton("cb_20", "可执行文件", "可执行文件");
  cb_3 = hintButton("cb_3", "目标文件夹", "目标文件夹");
  cb_15 = hintButton("cb_15", "目标文件", "目标文件");
  cb_13 = hintButton("cb_13", "保存",
                     "保存网络共享名称及映射的盘符号至tavo.ini；保存加密过的密码至mima2.gig。");
  cb_19 = hintButton("cb_19", "映射", "映射网络驱动器");
  cb_18 = hintButton("cb_18", "2、执行",
                     "对数据窗口内所列的所有文件进行操作，具体进行什么操作由左边的选项决定。");
  cb_22 = hintButton("cb_22", "2、压缩",
                     "把数据窗口内所列的所有文件压缩到你所指定的文件中，是否使用密码由左边的选项决定。");
  cb_10 = hintButton("cb_10", "保存", "保存加密后的密码到文件mima1.gig；左边文体框显示的也是加密过的密码。");
  cb_21 = hintButton("cb_21", ":", "计算数据窗口内所例文件的大小的总和");
  cbx_11 = check("cbx_11", "计算总文件大小");
  sle_11 = edit("sle_11");
  sle_10 = edit("sle_10");
  cbx_10 = check("cbx_10", "每月");
  cbx_9 = check("cbx_9", "每周");
  cbx_8 = check("cbx_8", "启用日期");
  rw_3 = check("rw_3", "3、映射网络驱动器");
  sle_8 = edit("sle_8");
  rw_2 = check("rw_2", "2、删除、移动或复制");
  sle_7 = edit("sle_7");
  st_6 = label("st_6", "密码");
  sle_6 = edit("sle_6");
  st_4 = label("st_4", "盘符");
  sle_5 = edit("sle_5");
  st_3 = label("st_3", "共享资源");
  rb_7 = radio("rb_7", "复制");
  rb_6 = radio("rb_6", "移动");
  rb_5 = radio("rb_5", "删除（删除文件到回收站）");
  sle_4 = edit("sle_4");
  rb_2 = radio("rb_2", "使用密码");
  rb_1 = radio("rb_1", "不使用密码");
  st_2 = label("st_2", "现在时间:");
  em_1 = edit("em_1");
  st_1 = label("st_1", "执行时间：");
  sle_3 = edit("sle_3");
  rw_4 = check("rw_4", "4、调用可执行文件");
  sle_2 = edit("sle_2");
  rw_1 = check("rw_1", "1、压缩");
  cb_2 = button("cb_2", "反向选择");
  cb_6 = button("cb_6", "复制");
  cb_17 = hintButton("cb_17", "1、粘贴导入", "粘贴的内容与顺序与数据窗口列名要一致");
  cb_16 = hintButton("cb_16", "1、导入文件",
                     "导入包含源文件路径及文件名信息的excel格式的文件(包含路径信息的文件名位于首列）");
  cb_14 = button("cb_14", "删除选中行");
  cb_12 = button("cb_12", "打开资源管理器");
  cbx_4 = check("cbx_4", "包括隐藏文件");
  cb_11 = button("cb_11", "另存为");
  cb_9 = button("cb_9", "创建文件夹");
  rb_4 = radio("rb_4", "过滤");
  rb_3 = radio("rb_3", "不过滤");
  sle_1 = edit("sle_1");
  st_5 = label("st_5", "文件名包含");
  cb_7 = makeControl<platform::uo_close>(this, "cb_7");
  cbx_2 = check("cbx_2", "包括子文件夹");
  cbx_1 = check("cbx_1", "累加");
  cb_8 = button("cb_8", "清空");
  dw_1 = makeControl<platform::DataWindow>(this, "dw_1");
  lb_1 = makeControl<QListWidget>(this, "lb_1");
  cb_1 = button("cb_1", "1、选择文件夹");
  gb_4 = makeControl<QGroupBox>(this, "gb_4", QStringLiteral("是否过滤"));
  gb_1 = makeControl<QGroupBox>(this, "gb_1", QStringLiteral("计划任务表"));
  gb_2 = makeControl<QGroupBox>(this, "gb_2", QStringLiteral("选项"));
  gb_3 = makeControl<QGroupBox>(this, "gb_3", QStringLiteral("选项"));

  // Each radio pair is exclusive within its own group box only.
  pair(rb_3, rb_4);
  pair(rb_1, rb_2);
  // pair takes two buttons only; the third is added to the returned group, so delete, move and
  // copy exclude each other.
  auto* ops = pair(rb_5, rb_6);
  ops->addButton(rb_7);
  // A button group starts with nothing checked, so each of the three gets its default here: no
  // filter, with password, delete to the recycle bin. setChecked does not emit clicked, so
  // rb_3_clicked does not run for the default, nor would it for a later change made in code.
  rb_3->setChecked(true);
  rb_2->setChecked(true);
  rb_5->setChecked(true);
  cbx_2->setChecked(true);
  // cbx_2 is a plain QCheckBox without a setTag of its own, so its hint is kept as a dynamic
  // property. Tracking, switched on next, lets moves without a pressed button reach the event
  // filter that wireScripts installs on it.
  cbx_2->setProperty("tag", QStringLiteral("在点击\"选择源文件夹\"按钮前选择才有效"));
  cbx_2->setMouseTracking(true);

  // The mask fixes digits and the colon by position but not their range: "29:75" fits it as well
  // as "09:30". An untouched box does not read as empty either, since text() drops the blanks but
  // keeps the separators: em_1 gives ":" and em_2, masked below, gives "--".
  em_1->setInputMask(QStringLiteral("99:99"));
  em_1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  em_2->setInputMask(QStringLiteral("9999-99-99"));
  // Read-only stops typing but not setText, so scripts can still fill these boxes. sle_3, the box
  // beside "可执行文件", is not among them and can be typed in.
  for (QLineEdit* e : {sle_2, sle_8, sle_10, sle_11}) e->setReadOnly(true);
  // A password box shows dots; a stored password shows as a fixed mask, never as itself.
  for (QLineEdit* e : {sle_4, sle_7}) e->setEchoMode(QLineEdit::Password);
  for (QLabel* l : {st_5, st_9}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  const QColor blue(0, 0, 255), purple(128, 0, 128);
  for (QGroupBox* g : {gb_1, gb_2, gb_3, gb_4}) colour(g, blue);
  // The list type is spelled out because labels, line edits and check boxes have different pointer
  // types, from which the compiler cannot deduce a common one. The loops above mix no types and
  // need no such help.
  for (QWidget* w : std::initializer_list<QWidget*>{st_3, sle_5, st_4, sle_6, st_8, sle_9, st_6, sle_7,
                                                    cbx_8, em_2, cbx_9, sle_10, cbx_10, sle_11, st_7})
    colour(w, purple);

  dw_1->setDataObject(QStringLiteral("ysby"), ysby());
  dw_1->setCurrentRowColor(QColor(174, 195, 255));
  // The lambda captures nothing and counts on the grid it is handed. Null names do not add to the
  // total: five rows with one null name show "总数:4".
  dw_1->setFooter([](const platform::DataWindow& dw) {
    return QStringLiteral("总数:") + QString::number(dw.countNotNull(1));
  });
}

// Qt makes radio buttons with a common parent exclude each other, and all seven here are children
// of the window, since the group boxes are only frames. Without separate groups, choosing "过滤"
// would clear "使用密码". The window is the group's parent and deletes it; the returned pointer serves
// only to add more buttons.
QButtonGroup* w_ysbf::pair(QRadioButton* a, QRadioButton* b) {
  auto* g = new QButtonGroup(this);
  g->addButton(a);
  g->addButton(b);
  return g;
}

// Coordinates are on the scale of the 5902 by 2664 size given to the constructor and count from
// the window, not from the group box around a control. rb_3 at x 1175, for example, lies inside
// gb_4, which spans 1138 to 1952. Moving a group box therefore means moving its contents as well.
void w_ysbf::placeControls() {
  using platform::place;
  using platform::setDesignFont;
  const QString arial = QStringLiteral("Arial");
  // The empty name matches any child, and the direct-children option keeps the loop from setting
  // fonts on the inner widgets of composite controls such as the grid. A control added to
  // createControls gets its font here without further work.
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // The close button is passed over and keeps the font it has.
    if (qobject_cast<platform::uo_close*>(w)) continue;
    const bool large = qobject_cast<platform::uo_button*>(w) || w == cb_1 || w == cb_8 || w == sle_1;
    setDesignFont(w, arial, large ? 12 : 10);
  }
  // Used for most hint buttons. cb_16, cb_17 and cb_7 take only the height, while the narrow
  // buttons "保存" and "断开" are given 343 by 120.
  constexpr int kW = 457, kH = 128;  // the hint button's own size

  // The list: two rows above the grid, the grid, two rows below it.
  place(st_5, 5, 100, 590, 72);
  place(sle_1, 613, 56, 457, 128);
  place(gb_4, 1138, 12, 814, 192);
  place(rb_3, 1175, 80, 347, 92);
  place(rb_4, 1600, 76, 288, 92);
  place(cb_9, 2025, 24, 535, 128);
  place(cb_12, 2633, 24, 549, 128);
  place(cbx_1, 3305, 40, 270, 92);
  place(cbx_2, 3730, 40, 571, 92);
  place(cbx_4, 4389, 40, 571, 92);
  place(cbx_11, 5010, 40, 594, 80);
  place(cb_21, 5632, 0, 50, 152);
  place(cb_1, 3173, 200, 695, 128);
  place(cb_16, 3986, 200, 471, kH);
  place(cb_17, 4576, 200, 471, kH);
  place(cb_7, 5157, 200, 503, kH);
  place(dw_1, 37, 256, 2779, 1952);
  // Fills the gap between the grid, which ends at 37 + 2779 = 2816, and the plans, which start at
  // 3173; its own right edge is 2889 + 219 = 3108.
  place(lb_1, 2889, 672, 219, 1024);
  place(cb_11, 110, 2240, 503, 128);
  place(cb_6, 695, 2240, 462, 128);
  place(cb_14, 1239, 2240, 485, 128);
  place(cb_2, 1806, 2240, 457, 128);
  place(cb_8, 2382, 2240, 457, 128);
  place(st_9, 219, 2412, 457, 72);
  place(sle_12, 695, 2400, 1024, 128);
  place(cb_23, 1806, 2400, 457, 128);
  place(cb_24, 2382, 2400, kW, kH);

  // Plan 1 by hand.
  place(cb_22, 3173, 480, kW, kH);
  place(gb_2, 3657, 384, 1975, 256);
  place(rb_1, 3730, 480, 498, 80);
  place(rb_2, 4279, 480, 421, 80);
  place(sle_4, 4718, 460, 343, 128);
  place(cb_10, 5266, 480, 343, 120);

  // Plan 2 by hand.
  place(cb_18, 3173, 768, kW, kH);
  place(gb_3, 3657, 672, 1975, 288);
  place(rb_5, 3730, 800, 928, 100);
  place(rb_6, 4791, 800, 329, 100);
  place(rb_7, 5230, 800, 366, 100);

  // Plan 3, the network drive.
  place(cb_19, 3173, 1056, kW, kH);
  place(st_3, 3657, 1024, 293, 80);
  place(sle_5, 3986, 992, 800, 128);
  place(st_4, 4818, 1024, 183, 80);
  place(sle_6, 5010, 992, 201, 128);
  place(cb_13, 5266, 1000, 343, 120);
  place(st_8, 3666, 1192, 219, 80);
  place(sle_9, 3986, 1172, 457, 128);
  place(st_6, 4526, 1192, 192, 80);
  place(sle_7, 4754, 1172, 457, 128);
  place(cb_5, 5266, 1172, 343, 120);

  // The plans of the chain.
  place(gb_1, 3255, 1344, 2341, 800);
  // The five plan boxes stand 136 apart, from 1432 to 1976, and the last ends at 2104, inside the
  // frame's lower edge of 1344 + 800 = 2144. A sixth row would need a taller frame, and the
  // schedule row starts at 2212.
  place(rw_1, 3365, 1432, 457, 128);
  place(cb_15, 4279, 1408, kW, kH);
  place(sle_2, 4791, 1408, 750, 120);
  place(rw_2, 3365, 1568, 901, 128);
  place(cb_3, 4279, 1568, kW, kH);
  place(sle_8, 4791, 1568, 750, 120);
  place(rw_3, 3365, 1704, 809, 128);
  place(rw_4, 3365, 1840, 809, 128);
  place(cb_20, 4279, 1824, kW, kH);
  place(sle_3, 4791, 1824, 750, 128);
  place(rw_5, 3365, 1976, 475, 128);
  place(st_7, 4059, 2016, 1399, 64);
  place(st_10, 2871, 1824, 361, 72);

  // Time and days of the schedule.
  place(st_1, 2999, 2240, 439, 128);
  place(em_1, 3438, 2212, 457, 128);
  place(cb_4, 4169, 2212, kW, kH);
  place(st_2, 4791, 2240, 841, 128);
  place(cbx_8, 3013, 2444, 402, 100);
  place(em_2, 3438, 2432, 379, 100);
  place(cbx_9, 4023, 2444, 256, 100);
  place(sle_10, 4311, 2432, 457, 100);
  place(cbx_10, 4919, 2444, 256, 100);
  place(sle_11, 5193, 2432, 457, 100);

  // Group boxes frame their controls from behind.
  for (QGroupBox* g : {gb_1, gb_2, gb_3, gb_4}) g->lower();
}

// Runs once, after createControls: the tables below copy the control pointers, so a control made
// later would not be connected. Running it twice would connect the scripts twice, and a click
// would then start them twice.
void w_ysbf::wireScripts() {
  // QAbstractButton is the common base of push, hint and radio buttons, so one table and one loop
  // serve them all. A script listed here must be a member without arguments; the checked flag of
  // clicked is dropped.
  const struct {
    QAbstractButton* control;
    void (w_ysbf::*script)();
  } clicks[] = {
      {cb_1, &w_ysbf::cb_1_clicked},   {cb_16, &w_ysbf::cb_16_clicked}, {cb_17, &w_ysbf::cb_17_clicked},
      {cb_8, &w_ysbf::cb_8_clicked},   {cb_21, &w_ysbf::cb_21_clicked}, {cb_2, &w_ysbf::cb_2_clicked},
      {cb_14, &w_ysbf::cb_14_clicked}, {rb_4, &w_ysbf::rb_4_clicked},   {rb_3, &w_ysbf::rb_3_clicked},
      {cb_6, &w_ysbf::cb_6_clicked},   {cb_11, &w_ysbf::cb_11_clicked}, {cb_12, &w_ysbf::cb_12_clicked},
      {cb_9, &w_ysbf::cb_9_clicked},   {cb_23, &w_ysbf::cb_23_clicked}, {cb_24, &w_ysbf::cb_24_clicked},
      {cb_15, &w_ysbf::cb_15_clicked}, {cb_22, &w_ysbf::cb_22_clicked}, {cb_10, &w_ysbf::cb_10_clicked},
      {cb_3, &w_ysbf::cb_3_clicked},   {cb_18, &w_ysbf::cb_18_clicked}, {cb_19, &w_ysbf::cb_19_clicked},
      {cb_5, &w_ysbf::cb_5_clicked},   {cb_13, &w_ysbf::cb_13_clicked},
  };
  platform::onModified(sle_7, [this](bool) { sle_7_modified(); });
  for (const auto& c : clicks) connect(c.control, &QAbstractButton::clicked, this, c.script);

  // The two members go in by address, so the sort helper and the window's scripts work on the same
  // sort direction and the same Shift anchor; a script that resets either one changes what the
  // next click on the grid does.
  common::attachSortSelect(dw_1, &ib_flag, &i_lng_lastrow, common::SortSelectMode::SortAndKeyMarks);
  connect(dw_1, &platform::DataWindow::doubleClicked, this,
          [this](qsizetype row, const QString&) { dw_1_doubleclicked(row); });
  connect(dw_1, &platform::DataWindow::mouseMoved, this, [] {
    platform::SetMicroHelp(QStringLiteral("在数据窗口中某行双击，能打开该行对应的文件。"));
  });
  // Takes over the text still being edited when the grid loses the focus, so that a script reading
  // the rows afterwards gets the new name instead of the old one.
  connect(dw_1, &platform::DataWindow::focusLost, this, [this] { dw_1->AcceptText(); });

  // The status line explains a control while it has the focus.
  const struct {
    QWidget* control;
    const char* hint;
  } hints[] = {
      {sle_1, "名单(用于筛选源文件)中需要加入统一的后缀名，也可在此输入后缀名，但不用输入."},
      {cbx_4, "在点击\"选择源文件夹\"按钮前选择才有效"},
      {cbx_1, "在点击\"选择源文件夹\"按钮前选择在有效"},
  };
  // The filter is told only which object is watched, so the hint is stored on the control itself
  // under kFocusHint. Another control gets a focus hint by a new line in the table.
  for (const auto& h : hints) {
    h.control->setProperty(kFocusHint, QString::fromUtf8(h.hint));
    h.control->installEventFilter(this);
  }
  // cbx_2 explains itself under the pointer.
  cbx_2->installEventFilter(this);
  connect(cb_4, &QAbstractButton::clicked, this, &w_ysbf::cb_4_clicked);
  // Qt changes a check box before it emits clicked, so the scripts of the three boxes find the new
  // state in isChecked().
  connect(cbx_8, &QAbstractButton::clicked, this, &w_ysbf::cbx_8_clicked);
  connect(cbx_9, &QAbstractButton::clicked, this, &w_ysbf::cbx_9_clicked);
  connect(cbx_10, &QAbstractButton::clicked, this, &w_ysbf::cbx_10_clicked);
  connect(cb_20, &QAbstractButton::clicked, this, &w_ysbf::cb_20_clicked);
}

// Replaces the order Qt takes from creation, which follows the member list and jumps about the
// screen.
void w_ysbf::setNaturalTabOrder() {
  // Along the two rows above the grid, down the grid and the rows under it, then down
  // the plans on the right, each row left to right. "计算总文件大小" is no tab stop.
  cbx_11->setFocusPolicy(Qt::ClickFocus);
  // A new control that takes the focus should be entered here at its place on the screen. The
  // read-only boxes are listed too, since they can still take the focus for selecting and copying
  // their text.
  platform::setTabOrder({sle_1,  rb_3,  rb_4,  cb_9,   cb_12,  cbx_1,  cbx_2,  cbx_4, cb_21,
                         cb_1,   cb_16, cb_17, cb_7,   dw_1,   cb_11,  cb_6,   cb_14, cb_2,
                         cb_8,   sle_12, cb_23, cb_24, cb_22,  rb_1,   rb_2,   sle_4, cb_10,
                         cb_18,  rb_5,  rb_6,  rb_7,   cb_19,  sle_5,  sle_6,  cb_13, sle_9,
                         sle_7,  cb_5,  rw_1,  cb_15,  sle_2,  rw_2,   cb_3,   sle_8, rw_3,
                         rw_4,   cb_20, sle_3, rw_5,   em_1,   cb_4,   cbx_8,  em_2,  cbx_9,
                         sle_10, cbx_10, sle_11});
}

}  // namespace timed_batch
