// Writes the log of a renaming run.
#include <QSaveFile>
