/*
 * Pins down the text helpers, whose positions count from 1 in whole characters and which answer a
 * request out of range with an empty string or 0. Later tests go from bytes to text to lines, then
 * through a file in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/text.h"

using namespace platform;

TEST(Text, TrimRemovesOnlyBlanks) {
  EXPECT_EQ(Trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
  EXPECT_EQ(Trim(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
  // The ideographic space U+3000 stays and ends the trimming, though QString::trimmed() would take
  // it too.
  EXPECT_EQ(Trim(QStringLiteral(" \u3000x ")), QStringLiteral("\u3000x"));
  EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
}

TEST(Text, PositionsCountCharacters) {
  const QString s = QStringLiteral("报表abc报表");
  struct Case { qsizetype start, len; const char16_t* expect; };
  // The string has 7 characters: a length past the end is clipped, so {6, 10} gives the last two,
  // while start 0 gives nothing instead of counting as 1.
  const Case cases[] = {{1, 2, u"报表"}, {3, 1, u"a"}, {6, 10, u"报表"}, {0, 2, u""},
                        {8, 1, u""},     {2, 0, u""},  {2, -1, u""}};
  for (const auto& c : cases)
    EXPECT_EQ(Mid(s, c.start, c.len), QString::fromUtf16(c.expect)) << c.start << "," << c.len;
  EXPECT_EQ(Mid(s, 3), QStringLiteral("abc报表"));
  EXPECT_EQ(Left(s, 3), QStringLiteral("报表a"));
  EXPECT_EQ(Right(s, 3), QStringLiteral("c报表"));
  EXPECT_EQ(Left(s, -1), QString());
  EXPECT_EQ(Right(s, 99), s);
  EXPECT_EQ(Pos(s, QStringLiteral("报")), 1);
  EXPECT_EQ(Pos(s, QStringLiteral("报"), 2), 6);
  EXPECT_EQ(Pos(s, QStringLiteral("z")), 0);
  // An empty search text counts as not found, where QString::indexOf would match at the start.
  EXPECT_EQ(Pos(s, QString()), 0);
  EXPECT_EQ(LastPos(s, QStringLiteral("报")), 6);
  // The search runs back from position 5, so the match at 6 is passed over.
  EXPECT_EQ(LastPos(s, QStringLiteral("报"), 5), 1);
  EXPECT_EQ(LastPos(s, QStringLiteral("q")), 0);
}

TEST(Text, ACharacterBeyondTheBasicPlaneCountsOnceAndIsNeverCut) {
  // QString stores both rare characters as surrogate pairs: 7 code units, but 5 characters.
  const QString s = QStringLiteral("a\U00020000b\U0001F600c");  // a 𠀀 b 😀 c
  EXPECT_EQ(Len(s), 5);
  EXPECT_EQ(Mid(s, 2, 1), QStringLiteral("\U00020000"));
  EXPECT_EQ(Mid(s, 3), QStringLiteral("b\U0001F600c"));
  EXPECT_EQ(Mid(s, 6), QString());
  EXPECT_EQ(Left(s, 2), QStringLiteral("a\U00020000"));
  EXPECT_EQ(Right(s, 2), QStringLiteral("\U0001F600c"));
  EXPECT_EQ(Pos(s, QStringLiteral("b")), 3);
  EXPECT_EQ(Pos(s, QStringLiteral("c"), 4), 5);
  EXPECT_EQ(LastPos(s, QStringLiteral("\U0001F600")), 4);
  EXPECT_EQ(LastPos(s, QStringLiteral("c"), 4), 0);
}

TEST(Text, IntegerOfNonNumberIsZero) {
  EXPECT_EQ(Integer(QStringLiteral("42")), 42);
  EXPECT_EQ(Integer(QStringLiteral(" -7 ")), -7);
  // Leading digits don't count: the whole text must be a number.
  EXPECT_EQ(Integer(QStringLiteral("12abc")), 0);
  EXPECT_EQ(Integer(QString()), 0);
  // Needs more than 32 bits.
  EXPECT_EQ(Long(QStringLiteral("5000000000")), 5000000000LL);
}

TEST(Text, DecodesUtf8OrGb18030AndSplitsLines) {
  EXPECT_EQ(decodeText(QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD\r\nb\n")), QStringLiteral("中\r\nb\n"));
  // D6 opens a two-byte UTF-8 sequence that D0 can't continue, so the bytes are read as GB18030.
  EXPECT_EQ(decodeText(QByteArray("\xD6\xD0\xCE\xC4")), QStringLiteral("中文"));
  // A final line break adds no empty line.
  EXPECT_EQ(splitLines(QStringLiteral("a\r\nb\nc\n")), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(splitLines(QStringLiteral("a\n\nb")), (QStringList{"a", "", "b"}));
  EXPECT_TRUE(splitLines(QString()).isEmpty());
}

TEST(Text, FileRoundTripAndMissingFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("名单.txt"));
  ASSERT_TRUE(writeTextFile(path, QStringLiteral("张三\r\n李四\r\n")));
  QStringList lines;
  ASSERT_TRUE(readTextLines(path, &lines));
  EXPECT_EQ(lines, (QStringList{"张三", "李四"}));
  EXPECT_FALSE(readTextLines(dir.filePath(QStringLiteral("none.txt")), &lines));
  EXPECT_FALSE(writeTextFile(dir.filePath(QStringLiteral("no/such/folder.txt")), QStringLiteral("x")));
}
