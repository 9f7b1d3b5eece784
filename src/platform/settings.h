#pragma once
// Finding tavo.ini at start-up, and its default content.

#include <QString>

namespace platform {

struct SettingsLocation {
  QString profile;  // full path of the settings file
  QString ls_path;  // the program folder
};

// The settings file in `currentFolder`, else beside the executable (`exeFolder`), else
// the one the user chooses in the file dialog (the program folder stays `exeFolder`).
// When the dialog is cancelled: "无法打开初始化文件", then HALT.
SettingsLocation locateSettings(const QString& currentFolder, const QString& exeFolder);

// The 16 lines of the default settings file, each ended by CR LF.
QString defaultSettingsText();

}  // namespace platform
