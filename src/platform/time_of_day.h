#pragma once
// The one test of a shutdown time: "hh:mm" (one or two digits each, an optional ":ss"),
// hours 0 to 23, minutes and seconds 0 to 59. The text is taken as it stands.

#include <QString>
#include <QTime>

namespace platform {

bool isTimeOfDay(const QString& text);
// The time a valid text names; an invalid QTime otherwise.
QTime timeOfDay(const QString& text);

}  // namespace platform
