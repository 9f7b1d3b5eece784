#pragma once
// What a tool window may ask of the main window, without knowing the shell.

#include <QString>

class QWidget;

namespace platform {

class Frame {
 public:
  virtual ~Frame() = default;
  virtual void SetMicroHelp(const QString& text) = 0;
  // Adds the notification-area icon; false (after telling the user) when that is not
  // possible, and then the caller keeps the frame visible.
  virtual bool addtotray() = 0;
  virtual void removefromtray() = 0;
  // Places a window as a sheet in the frame's client area.
  virtual void openSheet(QWidget* sheet, bool maximized) = 0;
  virtual void activateSheet(QWidget* sheet) = 0;
  virtual void setFrameVisible(bool visible) = 0;
  virtual bool frameVisible() const = 0;
  // The frame's own widget, parent of popups; may be null (no frame yet).
  virtual QWidget* widget() = 0;
};

}  // namespace platform
