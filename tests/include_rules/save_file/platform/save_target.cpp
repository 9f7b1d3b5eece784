#include <QSaveFile>
QSaveFile* allowedHere;
