#pragma once
// Network drives. On the desktop this program comes from, a share was mapped to a drive
// letter; here the "drive" is a local folder: mapping mounts the share with GVfs and
// makes that folder a link to the mounted share, unmapping undoes both. Tests replace the
// service with a scripted fake: no test mounts anything.

#include <QByteArray>
#include <QString>
#include <memory>

namespace platform {

class Clock;
class ProcessRunner;

class NetDrive {
 public:
  virtual ~NetDrive() = default;
  // `share` is "\\server\share", "//server/share" or "smb://server/share" (a folder below
  // the share may follow); `user` may be "domain\user". False when the share could not
  // be mounted, the local folder could not be made its link, or the share could not be
  // read through it in time.
  virtual bool map(const QString& share, const QString& user, const QString& password,
                   const QString& localFolder) = 0;
  // Unmounts the share the local folder links to and removes the link; only a link this
  // program made, and never while a process uses the share (a file open there, or its
  // current or root folder below it).
  virtual bool unmap(const QString& localFolder) = 0;
  // Why the last unmap refused, in words for the user ("提示"), when the refusal needs
  // more than the caller's own failure text; empty otherwise.
  virtual QString refusal() const { return {}; }
};

// The pieces of the GVfs drive that involve no process, for tests.
namespace gvfs {

// Where the GVfs drive looks; tests point every root at a temporary folder.
struct Roots {
  QByteArray proc;    // the processes' folder ("/proc")
  QByteArray mounts;  // GVfs's FUSE folder: every mounted share is a folder in it
  QByteArray record;  // the file that records the links this program made
};
// $XDG_RUNTIME_DIR/gvfs (else /run/user/UID/gvfs), and the record in
// $XDG_STATE_HOME/tavo (else ~/.local/state/tavo).
Roots systemRoots();

// What stands at a drive folder. A link is ours when the record names that very link
// (its path, and its own device, inode and change time), so a link the user made, even one to the same
// share, or one made again in its place, is never ours. Ours is stale when the share it
// reaches is no longer mounted.
enum class Standing { Nothing, Ours, OursStale, Other };
struct LinkView {
  Standing standing = Standing::Other;
  QByteArray mount;  // ours: the mounted folder of the share the link reaches
};
LinkView lookAt(const Roots& roots, const QByteArray& link);
// The mounted folder of the share that `target` lies in: the first folder below GVfs's
// FUSE folder, so a link to a folder inside a share reaches that share.
QByteArray mountOf(const Roots& roots, const QByteArray& target);
// Adds `link` (just made) to the record, or drops it; entries whose link no longer
// stands as recorded go at the same time. False when the record cannot be written.
bool recordLink(const Roots& roots, const QByteArray& link);
bool forgetLink(const Roots& roots, const QByteArray& link);
// True when a link of ours other than `except` reaches the share mounted at `mount`.
bool otherLinkOfOursReaches(const Roots& roots, const QByteArray& mount,
                            const QByteArray& except);
// True when a process of this user holds a file open at or below `folder`, or has its
// current folder or its root folder there.
bool inUseBelow(const QByteArray& proc, const QByteArray& folder);
// True when `link` is a symbolic link into a share mounted by GVfs (ours or not).
bool reachesMounts(const Roots& roots, const QByteArray& link);
// Waits on `clock` until `folder` can be listed, for at most `limitMs`.
bool waitUntilReadable(const QByteArray& folder, Clock& clock, qint64 limitMs);
inline constexpr qint64 kReadableLimitMs = 10000;

// "smb://server/share[/folder]" in URI form; "" when `share` names no server and share.
QString shareUri(const QString& share);
// The lines `gio mount` reads for a share when it asks: user, domain, password. Empty
// (nothing to send) when a value holds a line break or is too long for gio's prompt,
// which would make gio read the rest as the next answer.
QByteArray mountAnswers(const QString& user, const QString& password);
// The "local path:" of `gio info` output, as bytes; empty when the location has none.
QByteArray localPathOf(const QByteArray& gioInfoOutput);
// A local folder a drive can be: an absolute path ("Z:" is no folder).
bool isDriveFolder(const QString& localFolder);
}  // namespace gvfs

// The GVfs drive; every program it needs runs through `runner` (the installed process
// service when none is given), every wait through the installed clock.
std::unique_ptr<NetDrive> makeGvfsNetDrive(ProcessRunner* runner = nullptr,
                                           gvfs::Roots roots = gvfs::systemRoots());

}  // namespace platform
