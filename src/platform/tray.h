#pragma once
// The notification-area icon. The frame asks through this service so that tests use a
// recording stand-in and never depend on the desktop having a notification area.

#include <QIcon>
#include <QString>
#include <memory>

class QMenu;

namespace platform {

class Tray {
 public:
  virtual ~Tray() = default;
  // False when the desktop has no notification area.
  virtual bool isAvailable() = 0;
  // Shows the icon with its tip; `menu` pops up on the icon's context click.
  virtual void show(const QIcon& icon, const QString& tip, QMenu* menu) = 0;
  virtual void hide() = 0;
  virtual bool isShown() const = 0;
};

Tray& tray();
// Takes ownership; null restores the real notification area.
void setTray(std::unique_ptr<Tray> t);

// The icon in a file, or a null icon when the file is missing, is no regular file or is no
// image.
QIcon loadIconFile(const QString& path);

}  // namespace platform
