/*
 * Finds the settings file by trying the current folder, then the executable's folder, then asking
 * the user, and also supplies the default content. The search only locates a file: it neither
 * reads one nor writes the defaults.
 */
#include "platform/settings.h"

#include <QFileInfo>

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/services.h"

namespace platform {

namespace {
// A folder of that name does not count, so the search moves on to the next place.
bool fileExists(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && info.isFile();
}
}  // namespace

SettingsLocation locateSettings(const QString& currentFolder, const QString& exeFolder) {
  const QString name = QStringLiteral("tavo.ini");
  SettingsLocation loc{joinPath(currentFolder, name), folderValue(currentFolder)};
  if (fileExists(loc.profile)) return loc;

  loc.ls_path = folderValue(exeFolder);
  // An empty folder value is taken as the root, so the name is joined to "/" there.
  loc.profile = joinPath(loc.ls_path.isEmpty() ? QStringLiteral("/") : loc.ls_path, name);
  if (fileExists(loc.profile)) return loc;

  const FileChoice choice = Services::dialogs().GetFileOpenName(
      QStringLiteral("打开文件"), QStringLiteral("*.ini"), QStringLiteral("初始化文件,*.ini"));
  // HALT never comes back, so the chosen path is used only when rc is 1.
  if (choice.rc != 1) {
    Services::dialogs().MessageBox(QStringLiteral("提示"), QStringLiteral("无法打开初始化文件"));
    HALT();
  }
  loc.profile = choice.path;
  return loc;
}

QString defaultSettingsText() {
  static const char* const lines[] = {
      "[Start]",   "First=true", "[ODBC]", "DBMS=ODBC", "DSN_Name=tavo", "AutoCommit=true",
      "USER_Name=", "USER_pw=",  "[other]", "Pfile=",   "dlms=0",        "gxmc=",
      "yspf=",      "gxyf=",     "zdqd=0",  "gjsj="};
  QString text;
  for (const char* l : lines) text += QLatin1String(l) + QLatin1String("\r\n");
  return text;
}

}  // namespace platform
