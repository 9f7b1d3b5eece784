#pragma once
// Folder and path helpers. A folder value never ends in "/" except the root "/" itself.

#include <QByteArray>
#include <QString>

namespace platform {

// Joins a folder and a name with exactly one "/" between them.
QString joinPath(const QString& folder, const QString& name);
// True for the file-system root, the only folder that keeps its trailing "/".
bool isRoot(const QString& path);
// A folder without its trailing "/" (the root stays "/").
QString folderValue(const QString& path);
// The folder as a grid column shows it: with exactly one trailing "/".
QString withTrailingSlash(const QString& folder);
// `folder` relative to `base`, with a trailing "/"; "" when they are the same folder.
QString relativeFolder(const QString& base, const QString& folder);
// Folder part of a path (before its last "/"), the root for "/name", "" without a "/".
QString parentFolder(const QString& path);
QString fileNamePart(const QString& path);

// The folder of the running executable without a trailing "/"; the current folder when
// there is no application, "" when the path cannot be obtained.
QString getpath9();

// The program's own folder for what it keeps of its state between runs (the drive links it
// made, the copies failed saves kept): $XDG_STATE_HOME/tavo, else ~/.local/state/tavo. A
// relative XDG_STATE_HOME counts for nothing, as the XDG rules say.
QByteArray stateFolder();

}  // namespace platform
