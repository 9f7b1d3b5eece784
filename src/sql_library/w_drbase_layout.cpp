// The description import's controls, their places and texts, and what each one is wired
// to; the scripts are in w_drbase.cpp.

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/buttons.h"
#include "platform/datawindow.h"
#include "platform/layout.h"
#include "sql_library/w_drbase.h"

namespace sql_library {

namespace {

std::vector<platform::ColumnDef> loadtb() {
  using platform::ColumnType;
  return {
      {QStringLiteral("tn"), ColumnType::String, QStringLiteral("表名"), 700, 30, true},
      {QStringLiteral("cn"), ColumnType::String, QStringLiteral("字段名"), 700, 30, true},
      {QStringLiteral("dt"), ColumnType::String, QStringLiteral("字段类型"), 450, 20, true},
      {QStringLiteral("dl"), ColumnType::Long, QStringLiteral("字段长度"), 350, 0, true},
      {QStringLiteral("pu"), ColumnType::String, QStringLiteral("表用途"), 900, 50, true},
  };
}

}  // namespace

w_drbase::w_drbase()
    : platform::PopupWindow(windowClassName(), QStringLiteral("从excel文件中导入oracle表信息"), QSize(3200, 2000)) {
  createControls();
  placeControls();
  wireScripts();
}

void w_drbase::createControls() {
  using platform::makeControl;
  // Made in tab order: Tab starts at the grid.
  dw_1 = makeControl<platform::DataWindow>(this, "dw_1");
  cb_1 = makeControl<QPushButton>(this, "cb_1", QStringLiteral("文件导入"));
  cb_2 = makeControl<QPushButton>(this, "cb_2", QStringLiteral("保存"));
  cb_3 = makeControl<platform::uo_close>(this, "cb_3");
  cb_17 = makeControl<platform::uo_button>(this, "cb_17");
  st_1 = makeControl<QLabel>(this, "st_1", QStringLiteral("正在导入......"));
  hpb_1 = makeControl<QProgressBar>(this, "hpb_1");

  cb_17->setText(QStringLiteral("粘贴导入"));
  cb_17->setTag(QStringLiteral("粘贴的内容与顺序与数据窗口列名要一致"));
  dw_1->setDataObject(QStringLiteral("loadtb"), loadtb());
  st_1->setVisible(false);
  hpb_1->setRange(0, 1000);
  hpb_1->setValue(0);
  hpb_1->setTextVisible(false);
  hpb_1->setVisible(false);
  cb_2->setEnabled(false);
}

void w_drbase::placeControls() {
  using platform::place;
  const QString song = QStringLiteral("宋体");
  for (QWidget* w : std::initializer_list<QWidget*>{dw_1, cb_1, cb_2, cb_3})
    platform::setDesignFont(w, song, 10);
  platform::setDesignFont(cb_17, QStringLiteral("Arial"), 10);
  platform::setDesignFont(st_1, QStringLiteral("Arial"), 8);

  // The grid above; under it the two imports on the left, the busy text beside them, the
  // save in the middle and the close on the right; the bar along the bottom.
  place(dw_1, 20, 20, 3140, 1480);
  place(cb_1, 40, 1540, 500, 108);
  place(cb_17, 40, 1680, 500, 108);
  place(st_1, 580, 1558, 700, 72);
  place(cb_2, 1350, 1540, 500, 108);
  place(cb_3, 2620, 1540, 500, 108);
  place(hpb_1, 20, 1860, 3140, 60);
}

void w_drbase::wireScripts() {
  connect(cb_17, &QPushButton::clicked, this, &w_drbase::cb_17_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_drbase::cb_1_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_drbase::cb_2_clicked);
  platform::setTabOrder({dw_1, cb_1, cb_2, cb_3, cb_17});
}

}  // namespace sql_library
