#include "shell/w_chpwd1.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

#include "platform/globals.h"
#include "platform/layout.h"
#include "platform/services.h"
#include "platform/text.h"
#include "shell/edit_modified.h"

namespace shell {

using platform::Services;

void buildPasswordPair(QDialog* w, const QString& first, const QString& second, QLineEdit** pw,
                       QLineEdit** again, QPushButton** ok, QWidget** cancelSlot) {
  auto* gb_1 = new QGroupBox(w);
  gb_1->setObjectName(QStringLiteral("gb_1"));
  auto* st_2 = new QLabel(first, gb_1);
  st_2->setObjectName(QStringLiteral("st_2"));
  auto* st_1 = new QLabel(second, gb_1);
  st_1->setObjectName(QStringLiteral("st_1"));
  QLineEdit* edits[2];
  for (int i = 0; i < 2; ++i) {
    edits[i] = new QLineEdit(gb_1);
    edits[i]->setObjectName(i == 0 ? QStringLiteral("sle_newpw") : QStringLiteral("sle_newpwag"));
    edits[i]->setEchoMode(QLineEdit::Password);
    edits[i]->setMaxLength(20);
    platform::setDesignFont(edits[i], QStringLiteral("宋体"), 9);
  }
  auto* inner = new QGridLayout(gb_1);
  inner->addWidget(st_2, 0, 0);
  inner->addWidget(edits[0], 0, 1);
  inner->addWidget(st_1, 1, 0);
  inner->addWidget(edits[1], 1, 1);
  auto* button = new QPushButton(QStringLiteral("确定(&Y)"), w);
  button->setObjectName(QStringLiteral("cb_ok"));
  button->setAutoDefault(false);
  platform::setDesignFont(button, QStringLiteral("宋体"), 9);
  auto* slot = new QWidget(w);
  auto* grid = new QGridLayout(w);
  grid->addWidget(gb_1, 0, 0, 1, 2);
  grid->addWidget(button, 1, 0);
  grid->addWidget(slot, 1, 1);
  new QHBoxLayout(slot);
  slot->layout()->setContentsMargins(0, 0, 0, 0);

  QLineEdit* a = edits[0];
  QLineEdit* b = edits[1];
  onModified(a, [b](bool) { b->setFocus(); });
  onModified(b, [a, b](bool) {
    if (b->text() != a->text()) {
      Services::dialogs().MessageBox(QStringLiteral("错误"), QStringLiteral("前后密码不一致，请重输"));
      b->setFocus();
    }
  });
  *pw = a;
  *again = b;
  *ok = button;
  *cancelSlot = slot;
}

w_chpwd1::w_chpwd1()
    : platform::ResponseWindow<bool>(windowClassName(), QStringLiteral("设置从托盘返回时的密码"),
                                     QSize(1500, 640)) {
  QWidget* slot = nullptr;
  buildPasswordPair(this, QStringLiteral("密码"), QStringLiteral("再次输入密码"), &sle_newpw,
                    &sle_newpwag, &cb_ok, &slot);
  cb_close = new platform::uo_close(slot);
  cb_close->setObjectName(QStringLiteral("cb_close"));
  slot->layout()->addWidget(cb_close);
  connect(cb_ok, &QPushButton::clicked, this, &w_chpwd1::cb_ok_clicked);
}

void w_chpwd1::cb_ok_clicked() {
  auto& d = Services::dialogs();
  const QString a = sle_newpw->text();
  const QString b = sle_newpwag->text();
  if (a.isEmpty() || b.isEmpty()) {
    d.MessageBox(QStringLiteral("提示"), QStringLiteral("用户名或密码不能为空"));
    return;
  }
  if (a != b) {
    d.MessageBox(QStringLiteral("错误"), QStringLiteral("前后新密码不一致，请重输"));
    sle_newpw->setFocus();
    return;
  }
  if (platform::Trim(a).isEmpty()) {
    d.MessageBox(QStringLiteral("提示"), QStringLiteral("不能以空字符作为返回密码"));
    return;
  }
  platform::globals().g_fhmm = platform::Trim(a);
  d.MessageBox(QStringLiteral("提示"), QStringLiteral("返回密码设置成功，并保存在内存中。"));
  closeWithReturn(true);
}

}  // namespace shell
