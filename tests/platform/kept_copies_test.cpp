// What a failed save keeps of the new content, and what it tells the user about it: a box
// names only a file that is there, by the bytes its path has; the record of copies kept
// under their hidden name loses no line to saves that fail at once in several processes,
// and knows each copy by its folder and its name.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "harness.h"
#include "in_child.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/save_target.h"
#include "platform/services.h"
#include "platform/text.h"
#include "save_cases.h"
#include "standins.h"

using namespace platform;
using harness::Share;

namespace {

QByteArray bytesAt(const QByteArray& path) {
  QFile f;
  return openRegularFile(path, f) ? f.readAll() : QByteArray("<nothing there>");
}

bool writeBytes(const QByteArray& path, const QByteArray& bytes) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  return ::close(fd) == 0 && written;
}

}  // namespace

// A file whose name is not UTF-8 (GB18030, as unpacked from a Windows archive), saved
// through a link: the copy a failed save keeps is named by the bytes its path has, its
// words in the name's own encoding; the writers find it by those, and the box shows it as
// a name that is not UTF-8 shows.
TEST(KeptCopies, ACopyOfAFileNamedInGb18030IsNamedByItsBytes) {
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path());
  const QByteArray real = folder + "/\xC3\xFB\xB5\xA5.txt";  // 名单.txt
  ASSERT_TRUE(writeBytes(real, "old"));
  const QString link = dir.filePath("list.txt");
  ASSERT_EQ(::symlink(real.constData(), QFile::encodeName(link).constData()), 0);
  QByteArray kept;
  {
    const harness::OnShare share(Share::CachedLook);
    EXPECT_FALSE(writeTextFile(link, QStringLiteral("new"), &kept));
  }
  EXPECT_EQ(kept, folder + "/\xC3\xFB\xB5\xA5 (\xD0\xC2\xC4\xDA\xC8\xDD).txt");  // 名单 (新内容).txt
  EXPECT_EQ(bytesAt(kept), "new");
  EXPECT_EQ(keptCopyOf(QFile::encodeName(link)), kept);
  EXPECT_EQ(keptCopyOf(real), kept);
  EXPECT_EQ(saveFailedText(link, kept),
            "保存失败：" + link + "\n新内容已保存在：" + dir.path() + "/名单 (新内容).txt");
  // The next save lands in the file the link leads to, and leaves the copy.
  EXPECT_TRUE(writeTextFile(link, QStringLiteral("newer")));
  EXPECT_EQ(bytesAt(real), "newer");
  EXPECT_EQ(bytesAt(kept), "new");
  // The temporary folder goes by names it reads as text.
  for (const QByteArray& file : {real, kept}) ::unlink(file.constData());
}
