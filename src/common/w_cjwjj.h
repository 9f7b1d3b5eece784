#pragma once
// "创建新文件夹": makes new folders, one at a time, inside the folder it was opened on,
// and stays open for the next name until the user closes it.

#include <QString>

#include "platform/window.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class uo_close;
}

namespace common {

enum class NewFolder { Created, Exists, Failed };

// Makes the folder `name` (blanks around it removed) inside `parent`, one level: whatever
// lies before its last "/" must exist already. An empty name names the parent itself,
// which exists. A name with a control character (a line break, a tab) is refused, as no
// file manager could show it.
NewFolder createFolder(const QString& parent, const QString& name);

class w_cjwjj : public platform::ResponseWindow<bool> {
  Q_OBJECT
 public:
  explicit w_cjwjj(const QString& parentFolder);
  static QString windowClassName() { return QStringLiteral("w_cjwjj"); }

  void cb_1_clicked();   // "创建"

  platform::uo_close* cb_2;
  QPlainTextEdit* mle_1;
  QPushButton* cb_1;
  QLabel* st_3;
  QLabel* st_2;
  QLabel* st_1;
};

}  // namespace common
