#include "platform/tray.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>

#include "platform/file_ops.h"

namespace platform {

namespace {

class SystemTray final : public Tray {
 public:
  ~SystemTray() override { delete icon_; }
  bool isAvailable() override { return QSystemTrayIcon::isSystemTrayAvailable(); }
  void show(const QIcon& icon, const QString& tip, QMenu* menu) override {
    if (!icon_) icon_ = new QSystemTrayIcon;
    icon_->setIcon(icon);
    icon_->setToolTip(tip);
    icon_->setContextMenu(menu);
    icon_->show();
  }
  void hide() override {
    if (icon_) icon_->hide();
  }
  bool isShown() const override { return icon_ && icon_->isVisible(); }

 private:
  QSystemTrayIcon* icon_ = nullptr;
};

std::unique_ptr<Tray>& slot() {
  static std::unique_ptr<Tray> t;
  return t;
}

}  // namespace

Tray& tray() {
  auto& t = slot();
  if (!t) t = std::make_unique<SystemTray>();
  return *t;
}

void setTray(std::unique_ptr<Tray> t) { slot() = std::move(t); }

QIcon loadIconFile(const QString& path) {
  // Only a regular file is read: the open of a FIFO would wait for a writer for good. The
  // name's extension says the format first, as it does for a path.
  QFile file;
  if (!openRegularFile(QFile::encodeName(path), file)) return QIcon();
  QImageReader reader(&file, QFileInfo(path).suffix().toLower().toLatin1());
  const QImage image = reader.read();
  if (image.isNull()) return QIcon();
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace platform
