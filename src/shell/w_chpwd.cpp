#include "shell/w_chpwd.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "platform/services.h"
#include "platform/transaction.h"
#include "shell/edit_modified.h"

namespace shell {

using platform::Services;

bool replaceAccount(const QString& user, const QString& password) {
  auto& t = platform::sqlca();
  platform::TransactionScope work(t);
  if (!work.ok()) return false;
  if (!t.execute(QStringLiteral("DELETE FROM password"))) return false;
  if (!t.execute(QStringLiteral("INSERT INTO password (user1, pw) VALUES (?, ?)"), {user, password}))
    return false;
  return work.commit();
}

namespace {
QLineEdit* maskedEdit(QWidget* parent, const QString& name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setEchoMode(QLineEdit::Password);
  e->setMaxLength(20);
  return e;
}
}  // namespace

w_chpwd::w_chpwd()
    : platform::ResponseWindow<bool>(windowClassName(), QStringLiteral("更改用户及密码"), QSize(1600, 1000)) {
  auto* gb_2 = new QGroupBox(this);
  gb_2->setObjectName(QStringLiteral("gb_2"));
  auto* gb_1 = new QGroupBox(this);
  gb_1->setObjectName(QStringLiteral("gb_1"));
  sle_1 = maskedEdit(gb_2, QStringLiteral("sle_1"));
  sle_2 = maskedEdit(gb_2, QStringLiteral("sle_2"));
  sle_newpw = maskedEdit(gb_1, QStringLiteral("sle_newpw"));
  sle_newpwag = maskedEdit(gb_1, QStringLiteral("sle_newpwag"));
  auto label = [](QWidget* p, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), p);
    l->setObjectName(QString::fromUtf8(name));
    return l;
  };
  auto* g2 = new QGridLayout(gb_2);
  g2->addWidget(label(gb_2, "st_3", "新用户"), 0, 0);
  g2->addWidget(sle_1, 0, 1);
  g2->addWidget(label(gb_2, "st_4", "再次输入新用户"), 1, 0);
  g2->addWidget(sle_2, 1, 1);
  auto* g1 = new QGridLayout(gb_1);
  g1->addWidget(label(gb_1, "st_2", "新密码"), 0, 0);
  g1->addWidget(sle_newpw, 0, 1);
  g1->addWidget(label(gb_1, "st_1", "再次输入新密码"), 1, 0);
  g1->addWidget(sle_newpwag, 1, 1);
  cb_ok = new QPushButton(QStringLiteral("确定(&Y)"), this);
  cb_ok->setObjectName(QStringLiteral("cb_ok"));
  cb_ok->setAutoDefault(false);
  cb_close = new platform::uo_close(this);
  cb_close->setObjectName(QStringLiteral("cb_close"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(gb_2, 0, 0, 1, 2);
  grid->addWidget(gb_1, 1, 0, 1, 2);
  grid->addWidget(cb_ok, 2, 0);
  grid->addWidget(cb_close, 2, 1);
  setTabOrder(sle_1, sle_2);
  setTabOrder(sle_2, sle_newpw);
  setTabOrder(sle_newpw, sle_newpwag);
  setTabOrder(sle_newpwag, cb_ok);
  setTabOrder(cb_ok, cb_close);
  sle_1->setFocus();

  onModified(sle_1, [this](bool) { sle_2->setFocus(); });
  onModified(sle_2, [this](bool) {
    if (sle_2->text() != sle_1->text()) {
      Services::dialogs().MessageBox(QStringLiteral("错误"), QStringLiteral("前后用户不一致，请重输"));
      sle_2->setFocus();
    } else {
      sle_newpw->setFocus();
    }
  });
  onModified(sle_newpw, [this](bool) { sle_newpwag->setFocus(); });
  onModified(sle_newpwag, [this](bool) {
    if (sle_newpwag->text() != sle_newpw->text()) {
      Services::dialogs().MessageBox(QStringLiteral("错误"), QStringLiteral("前后密码不一致，请重输"));
      sle_newpwag->setFocus();
    }
  });
  connect(cb_ok, &QPushButton::clicked, this, &w_chpwd::cb_ok_clicked);
}

void w_chpwd::cb_ok_clicked() {
  auto& d = Services::dialogs();
  if (sle_1->text().isEmpty() || sle_2->text().isEmpty() || sle_newpw->text().isEmpty() ||
      sle_newpwag->text().isEmpty()) {
    d.MessageBox(QStringLiteral("提示"), QStringLiteral("用户名或密码不能为空"));
    return;
  }
  if (sle_1->text() != sle_2->text()) {
    d.MessageBox(QStringLiteral("错误"), QStringLiteral("前后新用户不一致，请重输"));
    sle_1->setFocus();
    return;
  }
  // Both pairs are checked before anything is written.
  if (sle_newpw->text() != sle_newpwag->text()) {
    d.MessageBox(QStringLiteral("错误"), QStringLiteral("前后新密码不一致，请重输"));
    sle_newpw->setFocus();
    return;
  }
  if (replaceAccount(sle_1->text(), sle_newpw->text())) {
    d.MessageBox(QStringLiteral("提示"), QStringLiteral("用户已成功更改"));
    d.MessageBox(QStringLiteral("提示"), QStringLiteral("密码已成功更改"));
  } else {
    d.MessageBox(QStringLiteral("错误"), QStringLiteral("无法更改用户"));
    d.MessageBox(QStringLiteral("错误"), QStringLiteral("无法更改密码"));
  }
  closeWithReturn(true);
}

}  // namespace shell
