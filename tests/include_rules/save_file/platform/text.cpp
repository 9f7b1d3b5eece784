// A comment may name QSaveFile.
#include <QSaveFile>
bool save() { QSaveFile f("x"); return f.commit(); }
