#include "file_rename/w_frn.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include "common/f_dw_sort_select.h"
#include "common/list_import.h"
#include "common/list_routines.h"
#include "file_rename/list_match.h"
#include "file_rename/name_ops.h"
#include "file_rename/rename_run.h"
#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/esc_monitor.h"
#include "platform/layout.h"
#include "platform/resize.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/workbook.h"

namespace file_rename {

using platform::Services;

namespace {

const QString kTip = QStringLiteral("提示");
const QString kNoSource = QStringLiteral("还没有源文件");

std::vector<platform::ColumnDef> frn1() {
  using platform::ColumnType;
  return {
      {"xh", ColumnType::Long, QStringLiteral("序号"), 165},
      {"ypath", ColumnType::String, QStringLiteral("源文件路径"), 681, 0, true},
      {"filey", ColumnType::String, QStringLiteral("源文件名"), 485, 0, true},
      {"filen", ColumnType::String, QStringLiteral("目标文件名"), 517, 0, true},
      {"npath", ColumnType::String, QStringLiteral("目标文件路径"), 544, 0, true},
      {"jg", ColumnType::String, QStringLiteral("结果"), 197, 0, true},
      {"zml", ColumnType::String, QStringLiteral("源文件夹子目录"), 1143, 0, true},
  };
}

void blue(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, QColor(0, 0, 255));
  p.setColor(QPalette::ButtonText, QColor(0, 0, 255));
  w->setPalette(p);
}

}  // namespace

w_frn::w_frn()
    : platform::SheetWindow(windowClassName(), QStringLiteral("文件批量改名"), QSize(5719, 2660),
                            true) {
  setMouseTracking(true);
  createControls();
  placeControls();
  wireScripts();
}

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
  gb_1 = platform::makeControl<QGroupBox>(this, "gb_1", QStringLiteral("2、对应表操作"));
  gb_2 = platform::makeControl<QGroupBox>(this, "gb_2", QStringLiteral("2、字符串操作"));
  gb_3 = platform::makeControl<QGroupBox>(this, "gb_3", QStringLiteral("操作方式"));
  gb_4 = platform::makeControl<QGroupBox>(this, "gb_4", QStringLiteral("是否过滤"));
  gb_5 = platform::makeControl<QGroupBox>(this, "gb_5", QStringLiteral("是否覆盖同名文件"));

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
  rb_3->setChecked(true);
  rb_1->setChecked(true);
  rb_6->setChecked(true);
  rb_7->setChecked(true);
  cb_3->setEnabled(false);

  vpb_1->setOrientation(Qt::Vertical);
  vpb_1->setRange(0, 1000);
  vpb_1->setValue(0);
  vpb_1->setTextVisible(false);

  em_4->setRange(1, 3);
  em_4->setSingleStep(1);
  em_4->setValue(1);
  const auto* twoDigits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), this);
  em_1->setValidator(twoDigits);
  em_2->setValidator(twoDigits);
  em_3->setMaxLength(3);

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
  cbx_2->setProperty("tag", QStringLiteral("在点击\"选择源文件夹\"按钮前选择才有效"));
  cbx_2->setMouseTracking(true);
  for (QGroupBox* g : {gb_1, gb_2, gb_3, gb_4, gb_5}) blue(g);
  blue(cbx_3);

  dw_1->setDataObject(QStringLiteral("frn1"), frn1());
}

QButtonGroup* w_frn::pair(QRadioButton* a, QRadioButton* b) {
  auto* g = new QButtonGroup(this);
  g->addButton(a);
  g->addButton(b);
  return g;
}

void w_frn::placeControls() {
  using platform::place;
  using platform::setDesignFont;
  const QString arial = QStringLiteral("Arial");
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
  connect(ddlb_1, &QComboBox::activated, this, [this] { ddlb_1_modified(); });
  common::attachSortSelect(dw_1, &ib_flag, &i_lng_lastrow);
  connect(dw_1, &platform::DataWindow::doubleClicked, this,
          [this](qsizetype row, const QString&) { dw_1_doubleclicked(row); });
  connect(dw_1, &platform::DataWindow::mouseMoved, this, [] {
    platform::SetMicroHelp(QStringLiteral("在数据窗口中某行双击，能打开该行对应的文件。"));
  });
  connect(dw_1, &platform::DataWindow::focusLost, this, [this] { dw_1->AcceptText(); });
  // Losing the focus from either operation button makes the run available again.
  for (QWidget* w : std::initializer_list<QWidget*>{cbx_1, cbx_2, cbx_3, cbx_4, cb_10, cb_3,
                                                   sle_1, em_4, rb_1, rb_2, rb_5, rb_6})
    w->installEventFilter(this);
}

bool w_frn::eventFilter(QObject* watched, QEvent* e) {
  static const QHash<QString, QString> focusHints = {
      {"cbx_1", QStringLiteral("在点击\"选择源文件夹\"按钮前选择在有效")},
      {"cbx_3", QStringLiteral("在点击\"选择目标文件夹\"按钮前选择才有效")},
      {"cbx_4", QStringLiteral("在点击\"选择源文件夹\"按钮前选择才有效")},
      {"cb_10", QStringLiteral("按名单顺序在数据窗口源文件名列中查找，并保留找到的记录。在导入过程中按ESC键可中途退出")},
      {"cb_3", QStringLiteral("在执行过程中按ESC键可中途退出")},
      {"sle_1", QStringLiteral("名单(用于筛选源文件)中需要加入统一的后缀名，也可在此输入后缀名，但不用输入.")},
      {"em_4", QStringLiteral("输入的值只对导入Excel文件有效，且不能少于1,大于3")},
      {"rb_1", QStringLiteral("源文件名不为空时才能进行操作")},
      {"rb_2", QStringLiteral("目标文件名不为空时才能进行操作")},
      {"rb_5", QStringLiteral("源文件夹可以和目标文件夹相同,相同时文件不移动")},
      {"rb_6", QStringLiteral("复制文件只在源文件夹与目标文件夹不同时有效")},
  };
  const QString name = watched->objectName();
  if (e->type() == QEvent::FocusIn) {
    auto it = focusHints.find(name);
    if (it != focusHints.end()) platform::SetMicroHelp(it.value());
  } else if (e->type() == QEvent::FocusOut) {
    if (watched == sle_1) platform::SetMicroHelp(QString());
    if (watched == rb_5 || watched == rb_6) cb_3->setEnabled(true);
  } else if (e->type() == QEvent::MouseMove && watched == cbx_2) {
    platform::SetMicroHelp(cbx_2->property("tag").toString());
  }
  return platform::SheetWindow::eventFilter(watched, e);
}

void w_frn::mouseMoveEvent(QMouseEvent* e) {
  // The window's own tag is empty: the free surface clears the status line. Moves that
  // a control let through to the window leave that control's hint in place.
  if (!childAt(e->position().toPoint())) platform::SetMicroHelp(QString());
  platform::SheetWindow::mouseMoveEvent(e);
}

void w_frn::onOpen() {
  platform::f_resize(this, 1290, true);
  for (QWidget* w : std::initializer_list<QWidget*>{st_1, st_2, st_3, em_1, em_2, em_3, cb_5, lb_1})
    w->hide();
  ddlb_1->setCurrentIndex(0);
  oldy1 = st_3->y();
  oldy2 = em_3->y();
}

void w_frn::closeEvent(QCloseEvent* e) {
  if (!xhjs) {
    Services::dialogs().MessageBox(kTip, QStringLiteral("导入或导出操作未结束，不能关闭窗口。"));
    e->ignore();
    return;
  }
  platform::SheetWindow::closeEvent(e);
}

void w_frn::cb_1_clicked() {
  vpb_1->setValue(0);
  common::FolderImport spec;
  spec.dw = dw_1;
  spec.window = this;
  spec.dialogTitle = QStringLiteral("选择欲批量更名的源文件所在文件夹");
  spec.append = cbx_1->isChecked();
  spec.recursive = cbx_2->isChecked();
  spec.includeHidden = cbx_4->isChecked();
  if (!common::f_folder_import(spec, ls_path1)) return;
  if (rb_1->isChecked()) cb_5->setVisible(!ddlb_1->currentText().startsWith(u'.'));
}

void w_frn::cb_2_clicked() {
  if (dw_1->RowCount() < 1) {
    Services::dialogs().MessageBox(kTip, kNoSource);
    return;
  }
  const platform::FileChoice choice = Services::dialogs().GetFileSaveName(
      QStringLiteral("打开文件"), QStringLiteral("TXT"),
      QStringLiteral("文本文件 (*.TXT),*.TXT,Excel文件 (*.xls),*.xls"));
  if (choice.rc != 1) return;
  switch (common::writeColumnLines(*dw_1, QStringLiteral("filey"), choice.path)) {
    case common::LinesWritten::Ok: break;
    case common::LinesWritten::CannotOpen:
      Services::dialogs().MessageBox(kTip, QStringLiteral("文件不能打开"));
      break;
    case common::LinesWritten::WriteError:
      Services::dialogs().MessageBox(kTip, QStringLiteral("文件写入错误"));
      break;
  }
}

void w_frn::cb_8_clicked() {
  common::f_clear_grid(*dw_1);
  vpb_1->setValue(0);
  sle_1->clear();
}

void w_frn::dw_1_doubleclicked(qsizetype row) {
  common::f_open_file(*dw_1, row, QStringLiteral("ypath"), QStringLiteral("filey"),
                      QStringLiteral("数据窗口为空的情况下，不能通过双击打开源文件"));
}

void w_frn::ddlb_1_modified() {
  const QString mode = ddlb_1->currentText().left(1);
  cb_5->setVisible(mode != QLatin1String("."));
  vpb_1->setValue(0);
  const auto show = [](std::initializer_list<QWidget*> ws, bool on) {
    for (QWidget* w : ws) w->setVisible(on);
  };
  if (mode == QLatin1String(".") || mode == QLatin1String("4") || mode == QLatin1String("5") ||
      mode == QLatin1String("6") || mode == QLatin1String("8")) {
    show({st_1, st_2, st_3, em_1, em_2, em_3}, false);
  } else if (mode == QLatin1String("1")) {
    st_1->setText(QStringLiteral("从第几个开始截取"));
    st_2->setText(QStringLiteral("字符截取总个数"));
    show({st_1, em_1, st_2, em_2}, true);
    show({st_3, em_3}, false);
  } else if (mode == QLatin1String("2")) {
    st_3->move(st_3->x(), st_1->y());
    em_3->move(em_3->x(), em_1->y());
    st_3->setText(QStringLiteral("标致位置的字符"));
    st_2->setText(QStringLiteral("字符截取总个数"));
    show({st_2, em_2, st_3, em_3}, true);
    show({st_1, em_1}, false);
  } else if (mode == QLatin1String("7")) {
    st_3->move(st_3->x(), st_1->y());
    em_3->move(em_3->x(), em_1->y());
    st_3->setText(QStringLiteral("新文件扩展名"));
    show({st_3, em_3}, true);
    show({st_1, em_1, st_2, em_2}, false);
  } else if (mode == QLatin1String("3")) {
    st_1->setText(QStringLiteral("从第几个开始替换"));
    st_2->setText(QStringLiteral("要替换字符个数"));
    st_3->setText(QStringLiteral("用来替换的字符"));
    st_3->move(st_3->x(), oldy1);
    em_3->move(em_3->x(), oldy2);
    show({st_1, st_2, st_3, em_1, em_2, em_3}, true);
  } else if (mode == QLatin1String("9")) {
    st_1->setText(QStringLiteral("等差数列的公差"));
    show({st_1, em_1}, true);
    show({st_2, em_2, st_3, em_3}, false);
  }
}

void w_frn::cb_5_clicked() {
  const qsizetype rows = dw_1->RowCount();
  if (rows < 1) {
    Services::dialogs().MessageBox(kTip, kNoSource);
    return;
  }
  const NameOp op = nameOpFromItem(ddlb_1->currentText());
  if (op == NameOp::None) {
    Services::dialogs().MessageBox(kTip, QStringLiteral("请在1至9中选择字符串操作方式"));
    return;
  }
  NameOpParams params;
  params.start = platform::Integer(em_1->text());
  params.count = platform::Integer(em_2->text());
  params.text = em_3->text();
  const bool fromSource = rb_1->isChecked();

  std::vector<PreviewRow> input;
  input.reserve(static_cast<size_t>(rows));
  for (qsizetype r = 1; r <= rows; ++r)
    input.push_back({dw_1->GetItemString(r, QStringLiteral("filey")),
                     dw_1->GetItemString(r, QStringLiteral("filen"))});
  const auto names = previewNames(input, op, params, fromSource);

  vpb_1->setMaximum(static_cast<int>(std::min<qsizetype>(rows, INT_MAX)));
  dw_1->SetRedraw(false);
  // Deleting from the last row backwards keeps the numbers of the rows still to visit.
  for (qsizetype r = rows; r >= 1; --r) {
    const auto& name = names[static_cast<size_t>(r - 1)];
    if (name)
      dw_1->SetItem(r, QStringLiteral("filen"), *name);
    else
      dw_1->DeleteRow(r);
  }
  dw_1->SetRedraw(true);
  vpb_1->setValue(vpb_1->maximum());
  cb_3->setEnabled(true);
}

void w_frn::pb_1_clicked() {
  vpb_1->setValue(0);
  const qsizetype rows = dw_1->RowCount();
  if (rows < 1) {
    Services::dialogs().MessageBox(kTip, kNoSource);
    return;
  }
  QString chosen = ls_path2;
  if (Services::dialogs().GetFolder(QStringLiteral("选择欲放置更名后的文件所在的目标文件夹\r\n"
                                                   "（目标文件夹允许和源文件夹相同）"),
                                    chosen) != 1) {
    Services::dialogs().MessageBox(kTip, QStringLiteral("目标文件夹选择被取消"));
    return;
  }
  ls_path2 = chosen;
  const bool keep = cbx_3->isChecked();
  dw_1->SetRedraw(false);
  for (qsizetype r = 1; r <= rows; ++r) {
    const auto folder = targetFolderFor(ls_path2, keep, dw_1->GetItemString(r, QStringLiteral("zml")));
    if (folder)
      dw_1->SetItem(r, QStringLiteral("npath"), *folder);
    else
      dw_1->SetItemNull(r, QStringLiteral("npath"));
  }
  dw_1->SetRedraw(true);
  cb_3->setEnabled(true);
}

void w_frn::cb_3_clicked() {
  const qsizetype rows = dw_1->RowCount();
  if (rows < 1) {
    Services::dialogs().MessageBox(kTip, kNoSource);
    return;
  }
  cb_3->setEnabled(false);
  vpb_1->setMaximum(static_cast<int>(std::min<qsizetype>(rows, INT_MAX)));

  const auto trimmed = [this](qsizetype r, const char* column) -> std::optional<QString> {
    auto v = dw_1->GetItemString(r, QLatin1String(column));
    if (v) *v = platform::Trim(*v);
    return v;
  };
  std::vector<RunRow> input;
  input.reserve(static_cast<size_t>(rows));
  for (qsizetype r = 1; r <= rows; ++r)
    input.push_back({trimmed(r, "ypath"), trimmed(r, "filey"), trimmed(r, "filen"),
                     trimmed(r, "npath")});

  RunOptions options;
  options.move = rb_5->isChecked();
  options.overwrite = rb_7->isChecked();
  options.targetFolder = ls_path2;

  RunOutcome outcome;
  {
    platform::EscMonitor esc(this);
    RunCallbacks callbacks;
    callbacks.beforeRow = [](qint64 row) {
      platform::SetMicroHelp(QStringLiteral("正在执行：") + QString::number(row));
    };
    callbacks.escPressed = [&esc] { return esc.pressed(); };
    callbacks.afterRow = [this](qint64 row, RowResult result) {
      dw_1->SetItem(row, QStringLiteral("jg"), resultWord(result));
      vpb_1->setValue(static_cast<int>(std::min<qint64>(row, INT_MAX)));
    };
    outcome = runRename(input, options, callbacks);
  }

  // However the run ends, the button works again: a stopped run used to leave the
  // window without a way to start another one.
  cb_3->setEnabled(true);
  const QString message = stopMessage(outcome.end);
  if (!message.isEmpty()) Services::dialogs().MessageBox(kTip, message);
  if (outcome.end != RunEnd::Completed) return;
  dw_1->SetFilter(platform::RowFilter());
  dw_1->Filter();
  Services::dialogs().MessageBox(kTip, QStringLiteral("操作完成"));
}

void w_frn::setBar(qint64 position) {
  vpb_1->setValue(static_cast<int>(std::clamp<qint64>(position, 0, INT_MAX)));
}

void w_frn::importList(common::SheetRowReader readRow) {
  common::ListImport spec;
  spec.dw = dw_1;
  spec.window = this;
  spec.running = &xhjs;
  spec.append = cbx_1->isChecked();
  spec.readRow = std::move(readRow);
  common::f_import_excel(spec);
}

void w_frn::cb_15_clicked() { importList(rowFromSheet); }

void w_frn::cb_16_clicked() { importList(pathRowFromSheet); }

void w_frn::cb_17_clicked() { common::f_paste_import(*dw_1, cbx_1->isChecked()); }

void w_frn::cb_6_clicked() { common::f_copy_clipboard(*dw_1); }

void w_frn::cb_11_clicked() { common::f_saveas_dialog(*dw_1); }

void w_frn::cb_10_clicked() {
  auto& dialogs = Services::dialogs();
  const qsizetype n = dw_1->RowCount();
  if (n < 1) {
    dialogs.MessageBox(kTip, kNoSource);
    return;
  }
  vpb_1->setMaximum(static_cast<int>(std::min<qsizetype>(n, INT_MAX)));
  const QString suffix = platform::Trim(sle_1->text());
  const std::optional<QString> path =
      common::askListFile(QStringLiteral("TXT"), common::nameListFilter());
  if (!path) return;
  // The list is read whole first: nothing of it stays open, however the match ends.
  const std::optional<NameList> list = readNameList(*path);
  if (!list) {
    common::sayCannotOpen(*path);
    return;
  }

  MatchOutcome outcome;
  {
    platform::EscMonitor esc(this);
    MatchCallbacks callbacks;
    qint64 entries = 0;
    callbacks.stop = [&esc, &entries] {
      // Pending key presses are looked at every few hundred entries; an Esc that has
      // already arrived is seen at once.
      return (++entries % 256 == 0) ? esc.pressed() : esc.latched();
    };
    callbacks.progress = [this](qint64 position) { setBar(position); };
    outcome = markListedRows(*dw_1, *list, suffix, callbacks);
  }
  if (outcome.stopped) return;
  if (outcome.hits < 1) {
    dialogs.MessageBox(kTip, QStringLiteral("没有和名单相同的源文件"));
    return;
  }
  const int answer = dialogs.MessageBox(
      kTip, QStringLiteral("按确定将过滤丢未找到的记录，否则将删除未找到的记录(只在数据窗口中删除)"),
      platform::Icon::Exclamation, platform::Buttons::OKCancel, 2);
  if (answer == 1) {
    dw_1->SetFilter(foundRows());
    dw_1->Filter();
    setBar(n);
    rb_3->setChecked(false);
    rb_4->setChecked(true);
    return;
  }
  keepFoundRows(*dw_1);
  setBar(n);
}

void w_frn::cb_4_clicked() {
  auto& dialogs = Services::dialogs();
  const int columns = std::clamp(em_4->value(), 1, 3);
  qsizetype rows = dw_1->RowCount();
  bool append = false;
  if (rows < 1) {
    rows = platform::Long(sle_1->text());
    if (rows < 1) {
      dialogs.MessageBox(kTip, QStringLiteral("还没有源文件。如想用于合并Excel文件的列，请在“源文件名包含”后输入总行数"));
      return;
    }
    append = true;
  }
  const std::optional<QString> path =
      common::askListFile(QStringLiteral("TXT"), common::nameListFilter());
  if (!path) return;
  vpb_1->setMaximum(static_cast<int>(std::min<qsizetype>(rows, INT_MAX)));
  const QString filen = QStringLiteral("filen");

  dw_1->SetRedraw(false);
  if (common::isWorkbookFile(*path)) {
    platform::Workbook book;
    if (!book.open(*path) || !book.firstSheet()) {
      dw_1->SetRedraw(true);
      common::sayCannotOpen(*path);
      return;
    }
    const platform::Worksheet& sheet = *book.firstSheet();
    for (qsizetype r = 1; r <= rows; ++r) {
      if (append) dw_1->InsertRow(0);
      // Rows past the sheet's last one get an empty name, like empty rows of the sheet.
      const QString name = r <= sheet.rowCount() ? joinedCells(sheet, static_cast<int>(r), columns)
                                                 : QString();
      dw_1->SetItem(r, filen, name);
    }
  } else {
    QStringList lines;
    if (!platform::readTextLines(*path, &lines)) {
      dw_1->SetRedraw(true);
      common::sayCannotOpen(*path);
      return;
    }
    const std::vector<QString> names = namesFromLines(lines, rows);
    // With an empty grid there is no row to take a name from a text list.
    for (qsizetype r = 1; r <= static_cast<qsizetype>(names.size()); ++r)
      dw_1->SetItem(r, filen, names[static_cast<size_t>(r - 1)]);
  }
  dw_1->SetRedraw(true);
  cb_3->setEnabled(true);
  setBar(rows);
}

void w_frn::cb_14_clicked() { common::f_delete_selected(*dw_1, cb_14); }

void w_frn::cb_13_clicked() {
  auto& dialogs = Services::dialogs();
  if (dw_1->RowCount() < 1) {
    dialogs.MessageBox(kTip, kNoSource);
    return;
  }
  qint64 selected = 0;
  for (qsizetype i = dw_1->RowCount(); i >= 1; --i) {
    if (!dw_1->IsSelected(i)) continue;
    ++selected;
    const QString path =
        platform::Trim(dw_1->GetItemString(i, QStringLiteral("ypath")).value_or(QString())) +
        platform::Trim(dw_1->GetItemString(i, QStringLiteral("filey")).value_or(QString()));
    // A bare name from a list is no file of ours: it would be looked for wherever the
    // program happens to run. A folder is never deleted from here.
    const QFileInfo info(path);
    const bool exists = path.startsWith(u'/') && (info.isSymLink() || (info.exists() && !info.isDir()));
    if (!exists) {
      dialogs.MessageBox(kTip, QStringLiteral("不存在文件") + path);
      continue;
    }
    const int answer = dialogs.MessageBox(
        kTip, QStringLiteral("按确定将删除文件，而且不能从回收站还原文件（") + path + QStringLiteral("。）"),
        platform::Icon::Question, platform::Buttons::OKCancel);
    if (answer != 1) continue;
    // The file system would remove a read-only file all the same: its owner's write bit
    // is the user's own protection, as everywhere in the program.
    const bool writable = info.isSymLink() || info.permission(QFile::WriteOwner);
    if (writable && QFile::remove(path))
      dw_1->DeleteRow(i);
    else
      dialogs.MessageBox(kTip, QStringLiteral("删除失败"));
  }
  if (selected < 1)
    dialogs.MessageBox(QStringLiteral("没有选择要删除的文件"),
                       QStringLiteral("请按住Ctrl键或Shift键后，用鼠标左键选择"));
}

void w_frn::cb_12_clicked() { common::f_open_explorer(ls_path2, ls_path1); }

void w_frn::cb_9_clicked() { common::f_target_folder(ls_path2); }

void w_frn::rb_4_clicked() {
  if (dw_1->RowCount() < 1) {
    Services::dialogs().MessageBox(kTip, kNoSource);
    return;
  }
  const QString t = platform::Trim(sle_1->text());
  if (t.isEmpty()) {
    dw_1->SetFilter(foundRows());
    dw_1->Filter();
    platform::SetMicroHelp(QStringLiteral("提示在过滤的文件名为空的情况下，就过滤丢未找到的记录"));
    return;
  }
  dw_1->SetFilter(platform::RowFilter::like(QStringLiteral("filey"), u'%' + t + u'%'));
  dw_1->Filter();
}

void w_frn::rb_3_clicked() {
  rb_4->setChecked(false);
  dw_1->SetFilter(platform::RowFilter());
  dw_1->Filter();
}

}  // namespace file_rename
