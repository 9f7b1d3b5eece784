#include "shell/w_main.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

#include "platform/globals.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/services.h"
#include "platform/time_of_day.h"
#include "platform/tray.h"
#include "platform/window.h"
#include "shell/w_chpwd2.h"
#include "timed_batch/w_ysbf.h"

namespace shell {

QString trayTip(bool automaticMode, const QString& gjsj) {
  if (automaticMode && platform::isTimeOfDay(gjsj)) return QStringLiteral("关机时间:") + gjsj;
  return QStringLiteral("Trinkwell");
}

w_main::~w_main() {
  if (platform::Services::frame() == this) platform::Services::setFrame(nullptr);
  if (g_htray) platform::tray().hide();
}

void w_main::onOpen() {
  const auto& g = platform::globals();
  if (g.g_dlms) m_main_->disableDatabaseItems();
  if (g.g_zdqd) platform::open<timed_batch::w_ysbf>();
}

QString w_main::microHelp() const { return status_->text(); }

void w_main::SetMicroHelp(const QString& text) { status_->setText(text); }

bool w_main::addtotray() {
  const auto& g = platform::globals();
  auto& dialogs = platform::Services::dialogs();
  platform::Tray& tray = platform::tray();
  // Without a notification area the frame would hide with no way back.
  if (!tray.isAvailable()) {
    dialogs.MessageBox(QStringLiteral("提示"), QStringLiteral("系统托盘不可用"));
    return false;
  }
  const QIcon icon = platform::loadIconFile(platform::joinPath(g.ls_path, QStringLiteral("t1.ico")));
  if (icon.isNull()) {
    dialogs.MessageBox(QStringLiteral("提示"), QStringLiteral("不能装载图标!"));
    return false;
  }
  QString gjsj;
  if (g.g_zdqd)
    gjsj = platform::ProfileString(g.profile, QStringLiteral("other"), QStringLiteral("gjsj"), QString());
  tray.show(icon, trayTip(g.g_zdqd, gjsj), m_main1_);
  g_htray = true;
  return true;
}

void w_main::removefromtray() { platform::tray().hide(); }

void w_main::returnFromTray() {
  if (!platform::globals().g_fhmm.isEmpty()) {
    // Only the right password brings the frame back; a closed dialog does not.
    const auto answer = platform::openResponse<w_chpwd2>();
    // "退出" of the icon's menu may have closed the frame while the password was asked.
    if (!answer || *answer != QLatin1String("1") || closed_) return;
  }
  removefromtray();
  setFrameVisible(true);
  if (QWidget* batch = platform::openWindow(timed_batch::w_ysbf::windowClassName()))
    batch->setVisible(true);
}

void w_main::openSheet(QWidget* sheet, bool maximized) {
  QMdiSubWindow* sub = mdi_1->addSubWindow(sheet);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowIcon(sheet->windowIcon());
  // The sheet closes itself (Esc, "取消(&Q)"): its frame in the client area goes with it.
  connect(sheet, &QObject::destroyed, sub, [sub] { sub->close(); });
  const QSize designSize = sheet->size();
  if (maximized) {
    sub->showMaximized();
  } else {
    sub->show();
    // A sheet places its controls itself and suggests no size, so the sub-window would
    // shrink to its title bar: it gets the sheet's size plus its own frame.
    if (!sub->isMaximized()) sub->resize(designSize + (sub->size() - sheet->size()));
  }
  mdi_1->setActiveSubWindow(sub);
}

void w_main::activateSheet(QWidget* sheet) {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(sheet->parentWidget())) {
    sub->show();
    mdi_1->setActiveSubWindow(sub);
  } else {
    sheet->show();
    sheet->raise();
  }
}

void w_main::setFrameVisible(bool visible) {
  if (visible) {
    if (isMinimized()) showMaximized();
    show();
    raise();
    activateWindow();
  } else {
    hide();
  }
}

bool w_main::frameVisible() const { return isVisible(); }

void w_main::closeEvent(QCloseEvent* e) {
  // As an MDI frame closes: each sheet is asked first, and one that refuses (saying why
  // itself) keeps the frame and the sheets after it open.
  for (QMdiSubWindow* sub : mdi_1->subWindowList(QMdiArea::CreationOrder)) {
    // Qt clears the attribute as it closes a sheet's frame: this one closed before and
    // its deletion waits for a routine to end.
    if (!sub->testAttribute(Qt::WA_DeleteOnClose)) continue;
    if (!sub->close()) {
      e->ignore();
      return;
    }
  }
  if (g_htray) removefromtray();
  closed_ = true;
  e->accept();
}

}  // namespace shell
