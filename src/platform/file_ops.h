#pragma once
// File operations that every tool shares, and the one mapping between the names a grid
// shows and the files they name.
//
// The operations take file-system paths (bytes, as the kernel spells them) and act only
// on regular files: a FIFO, socket or device fails at once instead of blocking the
// program. Nothing is replaced by accident: a copy is written beside its target and put
// in place in one step, a rename never replaces, and callers compare file identity
// before any replace, so a file is never copied or moved onto itself.

#include <sys/types.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <compare>
#include <optional>

#include "platform/text.h"

namespace platform {

// A file's identity: two paths name one file exactly when their identities are equal.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  auto operator<=>(const FileId&) const = default;
};

// The identity of what `path` names, links followed; none when nothing is there.
std::optional<FileId> fileIdOf(const QByteArray& path);
// True when both paths name one existing file, however each is spelt (links, "..",
// hard links).
bool sameFile(const QByteArray& a, const QByteArray& b);

// Puts `from` at `to` only when nothing stands at `to` yet; never replaces.
bool renameNoReplace(const QByteArray& from, const QByteArray& to);
// The same for `from` in the folder `fromDir` and `to` in `toDir`.
bool renameNoReplaceAt(int fromDir, const QByteArray& from, int toDir, const QByteArray& to);

// Copies the regular file `src` (a link to one counts as one) to `dst`, keeping the
// permission bits and times. The copy is written beside `dst` (as a file without a name
// where the file system has them, else under a hidden temporary name) and put in place in
// one step once it is whole. With `replace` an existing `dst` is replaced in that step;
// without it an existing `dst` makes the copy fail. A failed copy leaves nothing behind.
// `written`, when given, receives the identity of the new file.
bool copyFile(const QByteArray& src, const QByteArray& dst, bool replace,
              std::optional<FileId>* written = nullptr);

// Copies what the regular file open at `in` holds from its offset on to `out` at its
// offset; `size`, the size seen before, is copied by the kernel where it can, and whatever
// follows by hand. False where a read or a write fails.
bool copyData(int in, int out, off_t size);

// Gives the file without a name open at `fd` (one made with O_TMPFILE) the name `name` in
// the folder open at `dir` (AT_FDCWD: `name` is a path). Never replaces: false with errno
// EEXIST when something stands there.
bool linkUnnamed(int fd, int dir, const QByteArray& name);

// Moves the regular file `src` (a link to one is moved as the link) to `dst`, which must
// not exist: a rename within one file system; across file systems a copy whose size is
// checked against the source before the source is removed (the copy is removed again
// when the source cannot be).
bool moveFile(const QByteArray& src, const QByteArray& dst,
              std::optional<FileId>* written = nullptr);

// Opens `path` (relative to the folder open at `dir`, or AT_FDCWD) with `flags` and, with
// O_CREAT, `mode`, never waiting: opening a FIFO would wait for its other end for good, and
// a terminal would become the program's. The descriptor only when a regular file is open;
// else -1 with errno set, EINVAL for what is no regular file.
int openRegularAt(int dir, const char* path, int flags, mode_t mode = 0);

// Opens the regular file at `path` (links followed) to read into `file`, never waiting:
// opening a FIFO for reading would wait for a writer for good. False with errno set when
// nothing was opened; EINVAL for what is no regular file.
bool openRegularFile(const QByteArray& path, QFile& file);

// What a delete of a listed file may remove: a regular file, or a link (which goes
// itself, never its target); never a folder, a FIFO or a device.
bool isRemovableFile(const QByteArray& path);
// Removes such a file for good. False when it is none, when the owner's write bit of a
// file is clear (the file system would remove it all the same, but that bit is the
// user's own protection everywhere in the program), or when the file system refuses.
bool removeFile(const QByteArray& path);

// Under a file-size limit the kernel would end the program with SIGXFSZ in the middle
// of a write; with the signal ignored the write fails and the operation reports it.
// Called once at program start (and by the test main). Child processes get the default
// back.
void ignoreFileSizeSignal();

// The text a file name shows: UTF-8 when its bytes are valid UTF-8, else GB18030 (names
// unpacked from Windows archives).
QString fileNameText(QByteArrayView raw);
// The text a path shows: each of its parts as fileNameText shows a name, so that diskPath
// finds the file again.
QString pathText(QByteArrayView path);

// The bytes of the file that the shown path `shown` names. Plain ASCII text is its own
// spelling. Any other part of the path is looked up in its folder: the entry spelt in
// UTF-8 or an entry whose name shows as that text (GB18030, or bytes that decode to
// neither). Parts that do not exist are spelt in UTF-8, as new files are named. None when
// two entries of a folder show alike: the shown text then does not say which file it
// lists, and acting on either could be acting on the other. None as well when the text
// holds U+0000, which no file name can: the kernel would read the path only up to it.
std::optional<QByteArray> diskPath(const QString& shown);

// The 1-based number of the first of `rows` rows that holds U+0000 in any of the texts
// `texts(row)` gives for it (the folder and name values that make its path), none when
// no row does. A grid can hold that character (imports keep it), no file name can: every
// file operation refuses such a list whole before it touches any file, and says so with
// nulNameRefusal(row) under the title "提示".
template <class RowTexts>
std::optional<qsizetype> firstNulRow(qsizetype rows, RowTexts&& texts) {
  for (qsizetype row = 1; row <= rows; ++row)
    for (const auto& text : texts(row))
      if (holdsNul(text)) return row;
  return std::nullopt;
}
// The same over a list with one path a row, in order.
std::optional<qsizetype> firstNulRow(const QStringList& paths);
QString nulNameRefusal(qsizetype row);

// The size in bytes of the regular file that the shown path `path` names (a link counts as
// the file it points to), found as diskPath finds it. None when it cannot be measured:
// nothing there, no regular file, a folder that may not be searched, or a shown text that
// does not say which file it is.
std::optional<qint64> fileSize(const QString& path);

// Makes a row's folder and name what the file operations take. A value is used exactly
// as it stands when it names an existing entry so (a name read from disk); otherwise its
// outer blanks go, as for any typed or imported value. " a.txt" thus never reaches the
// file "a.txt" while " a.txt" exists.
void asListed(QString* folder, QString* name);

// Moves a file (or a link) to the freedesktop trash by its own bytes: the home trash when
// the file lies on its file system, else "$top/.Trash-$uid" at the top of the file's own
// one, used only when it is a real folder of the user's (made when missing). The info
// file is written whole and synced before the file moves. False when the file cannot go
// there, and then nothing has moved; never a delete for good.
bool moveToTrash(const QByteArray& path);

// Moves `source` onto the existing file `target`, replacing it in one step (across file
// systems through a checked copy beside the target), so the old target stays whole until
// the new one is in its place.
bool moveReplacing(const QByteArray& source, const QByteArray& target);

}  // namespace platform
