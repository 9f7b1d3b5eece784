#pragma once
// The size figures of the timed batch list: measuring the listed files and the messages
// that report a total in GB and MB.

#include <QString>

namespace platform {
class DataWindow;
}

namespace timed_batch {

struct ListTotal {
  qint64 bytes = 0;       // sizes of the files that could be measured
  qint64 unmeasured = 0;  // listed paths that name no file whose size can be read
};

// Measures the file of every shown row (the path in `column`, without its outer blanks).
// Lets pending events run now and then: a long list is measured file by file.
ListTotal measureRows(const platform::DataWindow& dw, const QString& column);

// A byte count in GB or MB, rounded to two places (halves away from zero) and written
// without trailing zeros: 1.5, 1536, 0.
QString sizeFigure(double bytes, int powerOf1024);

// `prefix` + GB + "GB(" + MB + "MB)", and, when some files could not be measured,
// "，其中N个文件无法读取大小".
QString sizeMessage(const QString& prefix, double bytes, qint64 unmeasured);

}  // namespace timed_batch
