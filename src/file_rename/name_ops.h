#pragma once
// The nine ways of making a target name from a basis name, and the preview pass that
// applies one of them to every row of the renaming grid.
//
// Positions are 1-based and positions and counts are characters, so a Chinese character
// is never cut in half. Letters are the ASCII letters only. The operations take the
// basis name as it stands; the preview trims it (blanks only) before calling them.

#include <QString>
#include <optional>
#include <vector>

namespace file_rename {

enum class NameOp {
  None = 0,          // ".选择字符串操作方式": nothing chosen
  ByPosition = 1,    // "1.按位置与长度"
  AfterMarker = 2,   // "2.从某字符后开始"
  Replace = 3,       // "3.字符替换"
  ToLower = 4,       // "4.大写字母转小写"
  ToUpper = 5,       // "5.小写字母转大写"
  LettersBeforeDot = 6,  // "6.截取连续英文字母"
  ChangeExtension = 7,   // "7.修改文件扩展名"
  KeepSourceName = 8,    // "8.保留原文件名"
  Numbered = 9,          // "9.除去数字后加等差序号"
};

// The operation of a drop-down item, read from its first character ("." and anything
// else that is not 1 to 9 give None).
NameOp nameOpFromItem(const QString& itemText);

// Characters taken or replaced from `start` when `count` are asked for: everything from
// `start` to the end when count is 0 (or less) or more than remain.
qsizetype effectiveCount(const QString& t, qsizetype start, qsizetype count);

// 1: `count` characters from `start` (all the rest for count 0); "" when start lies past
// the end. A start below 1 counts as 1.
QString cutByPosition(const QString& t, qsizetype start, qsizetype count);
// 2: `count` characters after the first `marker` (all the rest for count 0); from the
// start of `t` when the marker does not occur or is empty.
QString cutAfterMarker(const QString& t, const QString& marker, qsizetype count);
// 3: `count` characters from `start` replaced by `replacement` (all the rest for count 0);
// appended when start lies past the end. A start below 1 counts as 1.
QString replaceAt(const QString& t, qsizetype start, qsizetype count, const QString& replacement);
// 4 and 5: only A-Z / a-z change.
QString asciiLower(const QString& t);
QString asciiUpper(const QString& t);
// 6: the run of letters just before the first "." and everything from there on; without
// a ".", the run of letters at the end.
QString lettersBeforeDot(const QString& t);
// 7: `t` up to and including its first "." followed by `extension`; `t` + "." +
// extension when it has no ".".
QString changeExtension(const QString& t, const QString& extension);
// 9: the digits of `rows * step` give the width; `counter` zero-filled to that width,
// followed by `t` without its leading digits.
int counterWidth(qint64 rows, qint64 step);
QString numberedName(const QString& t, qint64 counter, int width);

// The parameters as typed: `start` (em_1, also the step of 9), `count` (em_2) and
// `text` (em_3: marker, replacement or extension). Numbers that are not typed are 0.
struct NameOpParams {
  qint64 start = 0;
  qint64 count = 0;
  QString text;
};

// One operation on one trimmed basis name; `counter` and `width` serve operation 9.
QString applyNameOp(NameOp op, const QString& basis, const NameOpParams& p, qint64 counter = 1,
                    int width = 1);

// One shown row of the grid as the preview reads it.
struct PreviewRow {
  std::optional<QString> filey;
  std::optional<QString> filen;
  // `filey` names the row's file exactly as it stands (a name read from disk): operation 8
  // then keeps the name with its blanks, as the run takes it.
  bool sourceAsItStands = false;
};

// The preview pass over the shown rows in their order. `fromSource` is "按源文件名操作".
// Gives, per row, its new target name, or nothing for a row whose basis column is empty
// and which the grid therefore drops. Operation 8 always starts from the source name;
// its rows are still dropped by the chosen basis column.
std::vector<std::optional<QString>> previewNames(const std::vector<PreviewRow>& rows, NameOp op,
                                                 const NameOpParams& p, bool fromSource);

}  // namespace file_rename
