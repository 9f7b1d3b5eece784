#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/save_target.h"

namespace platform {

QString autostartEntryPath(const QString& name) {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

// The Desktop Entry format in three layers: an argument holding a reserved character
// is quoted, with '"', '`', '$' and '\' escaped inside the quotes; a literal "%" is
// "%%", since "%" starts a field code; and the whole is a string value, whose own
// escapes then apply to backslashes and to the characters a line cannot hold.
QString desktopExecQuote(const QString& program) {
  static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
  bool needs = false;
  for (QChar c : program)
    if (reserved.contains(c)) needs = true;
  QString arg;
  if (needs) {
    arg += u'"';
    for (QChar c : program) {
      if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') arg += u'\\';
      arg += c;
    }
    arg += u'"';
  } else {
    arg = program;
  }
  arg.replace(QLatin1String("%"), QLatin1String("%%"));
  QString value;
  for (QChar c : arg) {
    switch (c.unicode()) {
      case u'\\': value += QLatin1String("\\\\"); break;
      case u'\n': value += QLatin1String("\\n"); break;
      case u'\t': value += QLatin1String("\\t"); break;
      case u'\r': value += QLatin1String("\\r"); break;
      default: value += c;
    }
  }
  return value;
}

bool setAutostart(const QString& name, const QString& program, QByteArray* kept) {
  if (kept) kept->clear();
  const QString path = autostartEntryPath(name);
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Trinkwell\nExec=") +
                       desktopExecQuote(program) +
                       QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
  return saveBytes(path, text.toUtf8(), SaveBits::Kept, kept);
}

bool removeAutostart(const QString& name) {
  const QString path = autostartEntryPath(name);
  return !QFile::exists(path) || QFile::remove(path);
}

}  // namespace platform
