#pragma once
// Starting the program with the desktop session: an XDG autostart entry.

#include <QString>

namespace platform {

// $XDG_CONFIG_HOME/autostart (or ~/.config/autostart) + "/" + name + ".desktop".
QString autostartEntryPath(const QString& name);
// Writes the entry that starts `program` (no arguments). False when it cannot be written.
bool setAutostart(const QString& name, const QString& program, QByteArray* kept = nullptr);
// Removes the entry; an absent entry is no failure.
bool removeAutostart(const QString& name);
// A path as the Exec key of a desktop entry holds it: quoted when it holds a reserved
// character, "%" written "%%", and escaped as a string value.
QString desktopExecQuote(const QString& program);

}  // namespace platform
