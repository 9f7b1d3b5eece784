#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

QString autostartEntryPath(const QString& name) {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

QString desktopExecQuote(const QString& program) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  bool needs = false;
  for (QChar c : program)
    if (reserved.contains(c)) needs = true;
  if (!needs) return program;
  QString q;
  for (QChar c : program) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') q += u'\\';
    q += c;
  }
  // Inside a desktop entry's string a backslash itself is escaped once more.
  q.replace(QLatin1String("\\"), QLatin1String("\\\\"));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

bool setAutostart(const QString& name, const QString& program) {
  const QString path = autostartEntryPath(name);
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Trinkwell\nExec=") +
                       desktopExecQuote(program) +
                       QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
  f.write(text.toUtf8());
  return f.commit();
}

bool removeAutostart(const QString& name) {
  const QString path = autostartEntryPath(name);
  return !QFile::exists(path) || QFile::remove(path);
}

}  // namespace platform
