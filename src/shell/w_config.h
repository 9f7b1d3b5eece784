#pragma once
// The settings window: login mode, data source name, archiver, shutdown time and the
// start with the desktop session; "恢复ini" rewrites the whole settings file.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/buttons.h"
#include "platform/window.h"

namespace shell {

class w_config : public platform::PopupWindow {
  Q_OBJECT
 public:
  w_config();
  static QString windowClassName() { return QStringLiteral("w_config"); }
  void onOpen() override { f_xs(); }

  void f_xs();
  void cb_1_clicked();  // 保存
  void cb_3_clicked();  // 恢复ini
  void cb_4_clicked();  // 浏览

  QRadioButton* rb_1;
  QRadioButton* rb_2;
  QLineEdit* sle_1;
  QLineEdit* sle_2;
  QLineEdit* em_1;
  QCheckBox* cbx_1;
  QPushButton* cb_1;
  QPushButton* cb_3;
  QPushButton* cb_4;
  platform::uo_close* cb_2;
};

// The full path of the running program, or ls_path + "/tavo" when it cannot be told.
QString getprg9();
// Replaces the settings file with the default lines; the old file stays when that fails.
// A file whose owner write bit is clear counts as read-only and is left alone, and so is
// one whose WriteLock another process keeps for too long (CannotOpen, nothing written).
// `kept`, where given, names the file a failed save kept the lines in (SaveFile::keptPath).
enum class Restore { Done, CannotOpen, WriteFailed };
Restore restoreDefaultSettings(const QString& profile, QByteArray* kept = nullptr);

}  // namespace shell
