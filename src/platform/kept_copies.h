#pragma once
// The insides that the save routine (save_target.cpp) and its record of the copies failed
// saves kept (kept_copies.cpp) share, for those two alone: how a save names the files it
// makes beside its target, and the record that keeps such a file from the sweep of later
// saves.

#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <utility>

namespace platform::save_detail {

// In save_target.cpp.

// Writes all `size` bytes at `data` to the file open at `fd` from the offset `at`.
bool writeAllAt(int fd, const char* data, size_t size, off_t at);
// Whether `name` is what a save of the file `target` names the file it writes.
bool isBesideName(const char* name, const QByteArray& target, const QByteArray& suffix);
void syncFolder(int folder);
// The folder part of the path `at` and the name in it.
std::pair<QByteArray, QByteArray> splitPath(const QByteArray& at);
QByteArray absolute(const QByteArray& path);
// The extension a file written beside `name` ends in.
QByteArray suffixOf(const QByteArray& name);

// In kept_copies.cpp.

// How many names a kept copy of one file may be given: "list (新内容).txt" up to
// "list (新内容 100).txt".
inline constexpr int kMostKeptNames = 100;
// The name the `n`th kept copy of the file `name` gets.
QByteArray keptName(const QByteArray& name, int n);
// Adds the copy `st` that a failed save kept under its hidden name at `path` to the record.
void recordKept(const struct stat& st, const QByteArray& path);
// Whether the record keeps the file `name` in the folder open at `folder` from the sweep.
bool recordKeeps(int folder, const char* name);

}  // namespace platform::save_detail
