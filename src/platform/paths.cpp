/*
 * Builds and splits paths as text, without checking that they exist; helpers that take a folder
 * first pass it through folderValue, so trailing slashes on it make no difference.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace platform {

bool isRoot(const QString& path) { return path == QLatin1String("/"); }

QString folderValue(const QString& path) {
  // Stopping at one character turns "///" into "/", not into an empty string.
  QString p = path;
  while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  return p;
}

QString joinPath(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  // Leading slashes go, so "/a/" and "//b" give "/a/b"; with an empty folder the name keeps them.
  QString n = name;
  while (n.startsWith(u'/')) n.remove(0, 1);
  const QString f = folderValue(folder);
  if (isRoot(f)) return QLatin1Char('/') + n;
  return n.isEmpty() ? f : f + QLatin1Char('/') + n;
}

QString withTrailingSlash(const QString& folder) {
  const QString f = folderValue(folder);
  // An empty folder stays empty, since adding the slash would make it the root.
  if (f.isEmpty() || isRoot(f)) return f.isEmpty() ? QString() : f;
  return f + QLatin1Char('/');
}

QString relativeFolder(const QString& base, const QString& folder) {
  const QString rel = QDir(folderValue(base)).relativeFilePath(folderValue(folder));
  if (rel.isEmpty() || rel == QLatin1String(".")) return {};
  return rel + QLatin1Char('/');
}

QString parentFolder(const QString& path) {
  // A trailing slash counts here: "/a/b/" gives "/a/b", not "/a".
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash < 0) return {};
  if (slash == 0) return QStringLiteral("/");
  return path.left(slash);
}

QString fileNamePart(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? path : path.mid(slash + 1);
}

QString getpath9() {
  if (!QCoreApplication::instance()) return QDir::currentPath();
  return folderValue(QCoreApplication::applicationDirPath());
}

QByteArray stateFolder() {
  QByteArray state = qgetenv("XDG_STATE_HOME");
  // An unset variable fails this test too.
  if (!state.startsWith('/')) state = QFile::encodeName(QDir::homePath()) + "/.local/state";
  return state + "/tavo";
}

}  // namespace platform
