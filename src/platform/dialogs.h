#pragma once
// Message boxes, folder and file dialogs, and modal windows. Every window asks through
// this service so that tests can script the answers and read what was shown.

#include <QString>
#include <QStringList>

class QDialog;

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

// The runtime's filter string as a Qt name filter; extensions match in any case.
QString toQtFilter(const QString& runtimeFilter);

// A title as a window shows it, on one line: each line break in it becomes a blank.
QString oneLineTitle(const QString& title);
// Installs Qt's own Chinese texts (standard buttons, file and folder dialogs) in the
// application, once; false when the translation is not installed.
bool loadQtTranslation();

}  // namespace platform
