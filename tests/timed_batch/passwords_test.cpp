// The password scrambler against byte values worked out by hand from its rules, and the
// password files it writes and reads.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "harness.h"
#include "lock_holder.h"
#include "platform/write_lock.h"
#include "timed_batch/passwords.h"

using namespace timed_batch;

namespace {

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

// The running key starts at 40 for "kq.5130" (107, +226 → 78, +138 → 216, +212 → 173,
// +245 → 163, +306 → 214, +336 → 295 → 40) and at 68 for "kq.7061".
TEST(Scrambler, MatchesTheRulesByteForByte) {
  const struct {
    QByteArray plain;
    QByteArray key;
    QByteArray scrambled;
  } cases[] = {
      {"a", kArchiveKey, bytes({137})},              // 97 + 40
      {"ab", kArchiveKey, bytes({137, 20})},         // key 177; 98 + 177 = 275 → 20
      {"a", kShareKey, bytes({165})},                // 97 + 68
      {"aa", kShareKey, bytes({165, 75})},           // key 233; 97 + 233 = 330 → 75
      {"", kArchiveKey, QByteArray()},
      {"x", QByteArray(), bytes({'x'})},             // an empty key scrambles nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain.toStdString());
    EXPECT_EQ(uf_pub_encrypt(c.plain, c.key), c.scrambled);
    EXPECT_EQ(uf_pub_decrypt(c.scrambled, c.key), c.plain);
  }
}

TEST(Scrambler, RoundTripsGbkTextAndLosesOnlyByte255) {
  const QByteArray gbk = passwordBytes(QStringLiteral("密码 Pass-1 ‘引号’"));
  for (const QByteArray& key : {kArchiveKey, kShareKey}) {
    const QByteArray s = uf_pub_encrypt(gbk, key);
    EXPECT_EQ(s.size(), gbk.size());
    EXPECT_FALSE(s.contains('\0'));
    EXPECT_EQ(uf_pub_decrypt(s, key), gbk);
  }
  // A common beginning scrambles alike; the same byte later scrambles differently.
  EXPECT_TRUE(uf_pub_encrypt("aaX", kArchiveKey).startsWith(uf_pub_encrypt("aa", kArchiveKey)));
  EXPECT_NE(uf_pub_encrypt("aa", kArchiveKey)[0], uf_pub_encrypt("aa", kArchiveKey)[1]);
  // 255 is stored as the running key and comes back as nothing.
  const QByteArray withFF = bytes({'a', 255, 'b'});
  EXPECT_EQ(uf_pub_decrypt(uf_pub_encrypt(withFF, kArchiveKey), kArchiveKey), "ab");
}

TEST(PasswordFiles, WriteReadBackAndStayPrivate) {
  const QString path = harness::home() + QStringLiteral("/mima1.gig");
  ASSERT_TRUE(writePasswordFile(path, QStringLiteral("密码1"), kArchiveKey));
  EXPECT_EQ(harness::readFile(path), uf_pub_encrypt(passwordBytes(QStringLiteral("密码1")), kArchiveKey));
  EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
  const StoredPassword back = readPasswordFile(path, kArchiveKey);
  EXPECT_TRUE(back.exists);
  EXPECT_EQ(back.password, QStringLiteral("密码1"));

  // An empty password is a file of no bytes.
  ASSERT_TRUE(writePasswordFile(path, QString(), kArchiveKey));
  EXPECT_EQ(QFileInfo(path).size(), 0);
  EXPECT_EQ(readPasswordFile(path, kArchiveKey).password, QString());

  const StoredPassword missing = readPasswordFile(path + QStringLiteral(".none"), kArchiveKey);
  EXPECT_FALSE(missing.exists);
}

// Two copies of the program saving a password at once: each file has its own lock, and a
// write gives up after ten seconds on the clock while another process keeps it, leaving
// the file as it was.
TEST(PasswordFiles, AWriteWaitsForTheFilesLockAtMostTenSeconds) {
  const std::pair<const char*, QByteArray> files[] = {{"/mima1.gig", kArchiveKey},
                                                      {"/mima2.gig", kShareKey}};
  for (const auto& [name, key] : files) {
    SCOPED_TRACE(name);
    const QString path = harness::home() + QLatin1String(name);
    ASSERT_TRUE(writePasswordFile(path, QStringLiteral("旧"), key));
    const QByteArray before = harness::readFile(path);
    harness::LockHolder other(path);
    ASSERT_TRUE(other.holding());
    const qint64 start = harness::clock().ticks();
    EXPECT_FALSE(writePasswordFile(path, QStringLiteral("新"), key));
    EXPECT_GE(harness::clock().ticks() - start, platform::kWriteLockLimitMs);
    EXPECT_LE(harness::clock().ticks() - start, platform::kWriteLockLimitMs + 100);
    EXPECT_EQ(harness::readFile(path), before);
    other.release();
    EXPECT_TRUE(writePasswordFile(path, QStringLiteral("新"), key));
    EXPECT_EQ(readPasswordFile(path, key).password, QStringLiteral("新"));
  }
}

TEST(PasswordFiles, WriteIntoAFolderThatCannotTakeItFailsAndKeepsNothingHalfDone) {
  EXPECT_FALSE(writePasswordFile(harness::home() + QStringLiteral("/no/such/folder/mima2.gig"),
                                 QStringLiteral("x"), kShareKey));
}

}  // namespace
