#pragma once
// Plan 3 of the timed batch without its window: the network share is mapped to the
// "drive", which here is a local folder that becomes a link to the mounted share
// (platform/netdrive.h). A mapping is tried up to three times; after every failed try,
// the third included, the plan waits more than a minute on the program's clock while the
// window's events keep running, so a later try can find the server back.

#include <QString>

namespace timed_batch {

// The wait after a failed try: the clock must have moved on by more than this.
inline constexpr qint64 kMapRetryWaitMs = 60000;
inline constexpr int kMapTries = 3;

// The share as typed (trimmed), "\\" put in front unless it already starts as a share
// ("\\", "//" or "smb:").
QString shareForMapping(const QString& typed);

// What a mapping remembers between clicks: the password and user name last used or saved
// (`webpw`, `webuser`) and the drive folder of the last attempt (`lsbf`).
struct DriveState {
  QString webpw;
  QString webuser;
  QString lsbf;
};

// rw3: maps the share of "共享资源" (`share`) to the folder of "盘符" (`drive`), each
// trimmed. The password and user name are `state`'s, or the trimmed boxes ("密码",
// "用户名") while those are empty, and stay in `state`. A drive that names no folder
// ("Z:", a relative name, nothing) can never be mapped and fails at once, without tries
// or waits. True when the share is mapped; in the chain false stops it with
// planFailureText(3).
bool rw3(const QString& share, const QString& drive, const QString& password,
         const QString& user, DriveState* state);

// "映射" (`cb_19`): rw3; the window then tells "映射成功" or "映射失败".
bool mapByHand(const QString& share, const QString& drive, const QString& password,
               const QString& user, DriveState* state);

// "断开" (`cb_5`): undoes the mapping of `lsbf`; the window then tells "断开成功！" or
// "断开不成功！", followed, when the drive service says more about a refusal, by that
// text (`refusal`, else left empty).
bool disconnectByHand(const QString& lsbf, QString* refusal = nullptr);

// The settings part of the network "保存" (`cb_13`), after the password file has been
// written: `gxmc`, `yspf` and `gxyf` of section `other` of `iniPath`, trimmed and as typed
// (no prefix, nothing added to the drive). A write that fails stops the rest; false then,
// and the window tells "错误" / platform::saveFailedText(path, *kept).
bool saveDriveKeys(const QString& iniPath, const QString& share, const QString& drive,
                   const QString& user, QByteArray* kept = nullptr);

}  // namespace timed_batch
