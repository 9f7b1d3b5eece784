#pragma once
// The frame: the menu and toolbar, the client area that holds the sheets, the status
// line, and the notification-area icon.

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>

#include "platform/frame.h"
#include "shell/m_main.h"

namespace shell {

class w_main : public QMainWindow, public platform::Frame {
  Q_OBJECT
 public:
  // Registers itself as the program's frame.
  w_main();
  ~w_main() override;
  static QString windowClassName() { return QStringLiteral("w_main"); }

  // The open event: runs after the frame is shown.
  void onOpen();

  m_main* menu() const { return m_main_; }
  QMdiArea* mdi_1;
  // The icon's pop-up menu: "返回" and "退出".
  QMenu* m_main1() const { return m_main1_; }
  QString microHelp() const;
  bool trayAdded() const { return g_htray; }

  // The tray menu's "返回".
  void returnFromTray();

  // Frame
  void SetMicroHelp(const QString& text) override;
  bool addtotray() override;
  void removefromtray() override;
  void openSheet(QWidget* sheet, bool maximized) override;
  void activateSheet(QWidget* sheet) override;
  void setFrameVisible(bool visible) override;
  bool frameVisible() const override;
  QWidget* widget() override { return this; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  m_main* m_main_;
  QLabel* status_;
  QMenu* m_main1_;
  bool g_htray = false;
  bool closed_ = false;  // the close was accepted; deletion may still wait for a routine
};

// The tip of the notification-area icon: the shutdown time in automatic mode when the
// settings hold a valid one, otherwise the frame's title.
QString trayTip(bool automaticMode, const QString& gjsj);

}  // namespace shell
