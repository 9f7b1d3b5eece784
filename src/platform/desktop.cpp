/*
 * Implements the desktop services on Linux: files, folders and links go to QDesktopServices, power
 * off to systemctl. Both classes are stateless and reached only through the factories at the end.
 */
#include "platform/desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <memory>

namespace platform {

namespace {

class DesktopOpener final : public Opener {
 public:
  bool openFile(const QString& path) override {
    // fromLocalFile keeps characters such as "#" part of the path.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  }
  bool openFolder(const QString& path) override {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  }
  bool openUrl(const QString& url) override { return QDesktopServices::openUrl(QUrl(url)); }
};

class SystemPower final : public Power {
 public:
  bool powerOff(bool force) override {
    QStringList args{QStringLiteral("poweroff")};
    if (force) args << QStringLiteral("-i");
    // True means only that systemctl was started, not that the machine will go down.
    return QProcess::startDetached(QStringLiteral("systemctl"), args);
  }
};

}  // namespace

std::unique_ptr<Opener> makeDesktopOpener() { return std::make_unique<DesktopOpener>(); }
std::unique_ptr<Power> makeSystemPower() { return std::make_unique<SystemPower>(); }

}  // namespace platform
