#pragma once
// The program-wide values set at start-up by the login window and read by the tools.

#include <QString>

namespace platform {

struct Globals {
  QString profile;     // full path of tavo.ini
  QString ls_path;     // the program folder: database, icon, archivers, password files
  QString g_fhmm;      // the return password, held in memory only
  QString l_tablen;    // a table's purpose, carried from the dictionary to its editor
  bool g_dlms = false; // running without the database
  bool g_zdqd = false; // automatic mode (implies g_dlms)
  bool g_scdk = true;  // automatic arming of the shutdown not yet done in this run
};

Globals& globals();

}  // namespace platform
