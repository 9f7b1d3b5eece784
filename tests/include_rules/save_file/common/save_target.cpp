#include <QtCore/QSaveFile>
