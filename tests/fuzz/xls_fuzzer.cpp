// libFuzzer target over the .xls reader, through Workbook::open as the windows call it.
// Not part of the build: tests/fuzz/build-xls-fuzzer makes it with clang. Each input is
// written to one file in a memory-backed folder and opened; the cells of each sheet's top
// left corner are then taken as text, so a value the reader kept wrong shows under the
// sanitizer too. (Not the whole sheet: a dense walk of 65,536 x 256 cells is the caller's
// cost, not the reader's.)

#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/workbook.h"

namespace {

const QString& inputPath() {
  static const QString path = [] {
    const char* dir = std::getenv("XLS_FUZZ_DIR");
    return QString::fromLocal8Bit(dir ? dir : "/dev/shm") +
           QStringLiteral("/xls_fuzz_%1.xls").arg(getpid());
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    QFile f(inputPath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  platform::Workbook wb;
  if (!wb.open(inputPath())) return 0;
  qsizetype chars = 0;
  for (int s = 1; s <= wb.sheetCount(); ++s) {
    const platform::Worksheet* sheet = wb.sheet(s);
    for (int r = 1; r <= std::min(sheet->rowCount(), 200); ++r)
      for (int c = 1; c <= std::min(sheet->columnCount(), 40); ++c)
        if (const auto text = sheet->text(r, c)) chars += text->size();
  }
  return chars < 0 ? 1 : 0;
}
