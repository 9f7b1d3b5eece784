#pragma once
// Message boxes, folder and file dialogs, and modal windows. Every window asks through
// this service so that tests can script the answers and read what was shown.

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/busy.h"

class QDialog;
class QMessageBox;
class QWidget;

namespace platform {

enum class Icon { Information, StopSign, Exclamation, Question, None };
// YesYesToAllNoCancel: "是", "全部是", "否", "取消" (the replace question of a file batch).
enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore, YesYesToAllNoCancel };

// Result of a file dialog: rc is 1 when a file was chosen, 0 when cancelled, -1 on error.
struct FileChoice {
  int rc = 0;
  QString path;  // full path
  QString name;  // file name alone
  // The type chosen in a save dialog: the description of its entry in the filter, as
  // given (e.g. "Excel文件 (*.xlsx)"); empty when the dialog cannot tell.
  QString filter;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Returns the number of the button pressed, counted from 1 in the order of the set.
  virtual int MessageBox(const QString& title, const QString& text, Icon icon = Icon::Information,
                         Buttons buttons = Buttons::OK, int defaultButton = 1) = 0;
  // 1 and the folder in `folder` when one was chosen, 0 when cancelled.
  virtual int GetFolder(const QString& title, QString& folder) = 0;
  // `filter` is in the runtime's form: "description,pattern[,description,pattern...]"
  // with several patterns of one entry separated by ";".
  virtual FileChoice GetFileOpenName(const QString& title, const QString& extension,
                                     const QString& filter, const QString& initialFolder = {}) = 0;
  virtual FileChoice GetFileSaveName(const QString& title, const QString& extension,
                                     const QString& filter, const QString& initialFolder = {}) = 0;
  // Runs a window modally and returns when it has closed.
  virtual void runModal(QDialog* dialog) = 0;
};

// The window a dialog belongs to: the active window, else the modal window running, else
// the window the previous dialog belonged to while it is still shown, else the frame.
// Right after a dialog closes the window system has not yet handed the focus back, so the
// active window alone would leave the next box to the frame.
QWidget* dialogOwner();

// Held for the time a dialog is shown: it finds the owner, and when the dialog has closed
// gives that window the top and the focus back, since the window manager hands them to
// whatever it likes (often the frame, which then covers a popup). The routine that asked
// is waiting meanwhile: no window is deleted until it has its answer.
class DialogOwner {
 public:
  DialogOwner();
  ~DialogOwner();
  DialogOwner(const DialogOwner&) = delete;
  DialogOwner& operator=(const DialogOwner&) = delete;
  QWidget* widget() const;

 private:
  BusyScope busy_;
  QPointer<QWidget> owner_;
};

// What a title bar needs beside its title: the window's icon, its buttons and margins.
inline constexpr int kTitleBarAllowance = 120;

// The message box as the runtime shows it, built but not yet shown: at least as wide as
// its title plus the title bar's allowance, and an empty title stays blank.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, const QString& title,
                                            const QString& text, Icon icon, Buttons buttons,
                                            int defaultButton);

// The runtime's filter string as a Qt name filter; extensions match in any case.
QString toQtFilter(const QString& runtimeFilter);

// A title as a window shows it, on one line: each line break in it becomes a blank.
QString oneLineTitle(const QString& title);
// Installs Qt's own Chinese texts (standard buttons, file and folder dialogs) in the
// application, once; false when the translation is not installed.
bool loadQtTranslation();

}  // namespace platform
