#include "platform/netdrive.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/save_target.h"
#include "platform/services.h"
#include "platform/text.h"

namespace platform {

namespace gvfs {

QString shareUri(const QString& share) {
  QString s = Trim(share);
  s.replace(u'\\', u'/');
  if (s.startsWith(QLatin1String("smb:"), Qt::CaseInsensitive)) s.remove(0, 4);
  if (!s.startsWith(QLatin1String("//"))) return {};
  s.remove(0, 2);
  const qsizetype slash = s.indexOf(u'/');
  if (slash <= 0) return {};
  const QString server = s.left(slash);
  QString path = folderValue(QLatin1Char('/') + s.mid(slash + 1));
  while (path.contains(QLatin1String("//"))) path.replace(QLatin1String("//"), QLatin1String("/"));
  if (path.size() < 2) return {};  // a server without a share
  QUrl url;
  url.setScheme(QStringLiteral("smb"));
  url.setHost(server);
  url.setPath(path);
  if (!url.isValid() || url.host().isEmpty()) return {};
  return url.toString(QUrl::FullyEncoded);
}

QByteArray mountAnswers(const QString& user, const QString& password) {
  QString domain;
  QString name = user;
  const qsizetype backslash = name.indexOf(u'\\');
  if (backslash >= 0) {
    domain = name.left(backslash);
    name = name.mid(backslash + 1);
  }
  QByteArray out;
  for (const QString& value : {name, domain, password}) {
    const QByteArray bytes = value.toUtf8();
    // gio reads each answer as one line of at most 254 bytes.
    if (bytes.contains('\n') || bytes.contains('\r') || bytes.contains('\0') || bytes.size() > 254)
      return {};
    out += bytes + '\n';
  }
  return out;
}

QByteArray localPathOf(const QByteArray& gioInfoOutput) {
  static constexpr QByteArrayView kLabel("local path: ");
  for (const QByteArray& line : gioInfoOutput.split('\n')) {
    if (line.startsWith(kLabel)) return line.mid(kLabel.size());
  }
  return {};
}

bool isDriveFolder(const QString& localFolder) {
  const QString f = folderValue(localFolder);
  return f.startsWith(u'/') && !isRoot(f);
}

Roots systemRoots() {
  QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (runtime.isEmpty()) runtime = "/run/user/" + QByteArray::number(::getuid());
  return {"/proc", runtime + "/gvfs", stateFolder() + "/netdrive-links"};
}

namespace {

using Dir = std::unique_ptr<DIR, int (*)(DIR*)>;
Dir openDir(const QByteArray& path) { return Dir(::opendir(path.constData()), ::closedir); }

// A link as it was made: a link made again at the same path may get the freed inode
// back, but not the same change time.
struct LinkId {
  quint64 dev = 0;
  quint64 ino = 0;
  qint64 changedNs = 0;
  bool operator==(const LinkId&) const = default;
};

struct Entry {
  LinkId id;
  QByteArray link;
};

// One line a link: "device inode change-time path", the path percent-encoded so any
// bytes fit.
std::vector<Entry> readRecord(const Roots& roots) {
  std::vector<Entry> out;
  QFile file;
  // A record a failed save kept is the one to go on from while the record itself is missing.
  if (!openOrKeptCopy(roots.record, file)) return out;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 4) continue;
    bool ok[3] = {};
    Entry e{{parts[0].toULongLong(&ok[0]), parts[1].toULongLong(&ok[1]), parts[2].toLongLong(&ok[2])},
            QByteArray::fromPercentEncoding(parts[3])};
    if (ok[0] && ok[1] && ok[2] && e.link.startsWith('/')) out.push_back(std::move(e));
  }
  return out;
}

std::optional<LinkId> linkIdOf(const QByteArray& link) {
  struct stat st;
  if (::lstat(link.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
  return LinkId{quint64(st.st_dev), quint64(st.st_ino),
                qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

bool writeRecord(const Roots& roots, const std::vector<Entry>& entries) {
  const QString path = QFile::decodeName(roots.record);
  if (!QDir().mkpath(parentFolder(path))) return false;
  SaveFile file(path);
  for (const Entry& e : entries)
    file.write(QByteArray::number(e.id.dev) + ' ' + QByteArray::number(e.id.ino) + ' ' +
               QByteArray::number(e.id.changedNs) + ' ' + e.link.toPercentEncoding("/") + '\n');
  return file.commit();
}

// The record without `link` and without the links that no longer stand as recorded.
std::vector<Entry> standingEntriesBut(const Roots& roots, const QByteArray& link) {
  std::vector<Entry> entries = readRecord(roots);
  std::erase_if(entries, [&](const Entry& e) { return e.link == link || linkIdOf(e.link) != e.id; });
  return entries;
}

std::optional<QByteArray> readLink(const QByteArray& link) {
  QByteArray target(PATH_MAX, '\0');
  const ssize_t n = ::readlink(link.constData(), target.data(), size_t(target.size()));
  if (n <= 0 || n >= target.size()) return std::nullopt;
  target.truncate(n);
  return target;
}

bool isBelow(const QByteArray& path, const QByteArray& folder) {
  return path == folder || path.startsWith(folder + '/');
}

}  // namespace

QByteArray mountOf(const Roots& roots, const QByteArray& target) {
  const QByteArray prefix = roots.mounts + '/';
  if (!target.startsWith(prefix)) return target;
  const qsizetype slash = target.indexOf('/', prefix.size());
  return slash < 0 ? target : target.left(slash);
}

LinkView lookAt(const Roots& roots, const QByteArray& link) {
  struct stat st;
  if (::lstat(link.constData(), &st) != 0)
    return {errno == ENOENT ? Standing::Nothing : Standing::Other, {}};
  const std::optional<LinkId> id = linkIdOf(link);
  const std::vector<Entry> entries = readRecord(roots);
  const bool ours = id && std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
                      return e.link == link && e.id == *id;
                    });
  const std::optional<QByteArray> target = ours ? readLink(link) : std::nullopt;
  if (!target) return {};
  const QByteArray mount = mountOf(roots, *target);
  // Unmounted behind the program's back (an eject, a log-off, GVfs restarted), the
  // share's folder is gone or its FUSE folder no longer answers.
  const bool mounted = ::stat(mount.constData(), &st) == 0 && S_ISDIR(st.st_mode);
  return {mounted ? Standing::Ours : Standing::OursStale, mount};
}

bool recordLink(const Roots& roots, const QByteArray& link) {
  const std::optional<LinkId> id = linkIdOf(link);
  if (!id) return false;
  std::vector<Entry> entries = standingEntriesBut(roots, link);
  entries.push_back({*id, link});
  return writeRecord(roots, entries);
}

bool forgetLink(const Roots& roots, const QByteArray& link) {
  return writeRecord(roots, standingEntriesBut(roots, link));
}

bool reachesMounts(const Roots& roots, const QByteArray& link) {
  const std::optional<QByteArray> target = linkIdOf(link) ? readLink(link) : std::nullopt;
  return target && target->startsWith(roots.mounts + '/');
}

bool otherLinkOfOursReaches(const Roots& roots, const QByteArray& mount,
                            const QByteArray& except) {
  for (const Entry& e : readRecord(roots)) {
    if (e.link == except) continue;
    const LinkView view = lookAt(roots, e.link);
    if (view.standing == Standing::Ours && view.mount == mount) return true;
  }
  return false;
}

bool inUseBelow(const QByteArray& proc, const QByteArray& folder) {
  const Dir processes = openDir(proc);
  if (!processes) return false;
  const uid_t me = ::geteuid();
  while (const dirent* p = ::readdir(processes.get())) {
    const QByteArray pid(p->d_name);
    if (pid.isEmpty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const QByteArray process = proc + '/' + pid;
    struct stat st;
    if (::stat(process.constData(), &st) != 0 || st.st_uid != me) continue;
    // A process working in a folder of the share (or confined below it) uses it as
    // surely as one with a file open there: its "ls ." would fail once it is gone.
    for (const char* place : {"/cwd", "/root"}) {
      const std::optional<QByteArray> at = readLink(process + place);
      if (at && isBelow(*at, folder)) return true;
    }
    const QByteArray fdFolder = process + "/fd";
    const Dir fds = openDir(fdFolder);
    if (!fds) continue;
    while (const dirent* f = ::readdir(fds.get())) {
      if (f->d_name[0] == '.') continue;
      const std::optional<QByteArray> open = readLink(fdFolder + '/' + f->d_name);
      if (open && isBelow(*open, folder)) return true;
    }
  }
  return false;
}

bool waitUntilReadable(const QByteArray& folder, Clock& clock, qint64 limitMs) {
  static constexpr qint64 kPollMs = 200;
  const auto canList = [&] {
    const Dir dir = openDir(folder);
    if (!dir) return false;
    errno = 0;
    while (::readdir(dir.get())) {
    }
    return errno == 0;
  };
  const qint64 start = clock.ticks();
  for (;;) {
    if (canList()) return true;
    const qint64 passed = clock.ticks() - start;
    if (passed >= limitMs) return false;
    clock.wait(std::min(kPollMs, limitMs - passed));
  }
}

}  // namespace gvfs

namespace {

class GvfsNetDrive final : public NetDrive {
 public:
  GvfsNetDrive(ProcessRunner* runner, gvfs::Roots roots) : runner_(runner), roots_(std::move(roots)) {}

  bool map(const QString& share, const QString& user, const QString& password,
           const QString& localFolder) override {
    const QString uri = gvfs::shareUri(share);
    const QByteArray answers = gvfs::mountAnswers(user, password);
    if (uri.isEmpty() || answers.isEmpty() || !gvfs::isDriveFolder(localFolder)) return false;
    const auto link = diskPath(folderValue(localFolder));
    const auto parent = diskPath(parentFolder(folderValue(localFolder)));
    struct stat st;
    if (!link || !parent || ::stat(parent->constData(), &st) != 0 || !S_ISDIR(st.st_mode))
      return false;
    // Like a drive letter already in use, anything standing at the folder refuses it,
    // except a link of ours whose share is gone: that one is replaced.
    const gvfs::Standing standing = gvfs::lookAt(roots_, *link).standing;
    if (standing != gvfs::Standing::Nothing && standing != gvfs::Standing::OursStale) return false;

    const ProcessResult mounted = gio({QStringLiteral("mount"), uri}, answers);
    if (!mounted.started) return false;
    // A share mounted before counts as mounted: what matters is where it can be reached.
    const ProcessResult info = gio({QStringLiteral("info"), uri});
    const QByteArray target = info.succeeded() ? gvfs::localPathOf(info.output) : QByteArray();
    const bool linked = !target.isEmpty() && makeLink(target, *link, *parent);
    // Right after mounting, GVfs's FUSE side answers reads with errors for a while; a
    // program run after the mapping must find the share readable.
    if (linked && gvfs::waitUntilReadable(*link, Services::clock(), gvfs::kReadableLimitMs))
      return true;
    if (linked && ::unlink(link->constData()) == 0) gvfs::forgetLink(roots_, *link);
    if (mounted.succeeded() && !target.isEmpty() &&
        !gvfs::otherLinkOfOursReaches(roots_, gvfs::mountOf(roots_, target), *link))
      gio({QStringLiteral("mount"), QStringLiteral("-u"),
           fileNameText(gvfs::mountOf(roots_, target))});
    return false;
  }

  bool unmap(const QString& localFolder) override {
    refusal_.clear();
    if (!gvfs::isDriveFolder(localFolder)) return false;
    const auto link = diskPath(folderValue(localFolder));
    if (!link) return false;
    // Only a link this program made is undone; a folder or a link of the user's stays.
    const gvfs::LinkView view = gvfs::lookAt(roots_, *link);
    if (view.standing == gvfs::Standing::OursStale) return removeLink(*link);
    if (view.standing != gvfs::Standing::Ours) {
      // A link to a share that the record does not name may be ours all the same, its
      // record lost or damaged: the user learns which link it is and can remove it.
      if (gvfs::reachesMounts(roots_, *link))
        refusal_ = QStringLiteral("无法确认“") + folderValue(localFolder) +
                   QStringLiteral("”是本程序建立的链接，未断开。如不再需要，请手工删除该链接。");
      return false;
    }
    // Another drive folder of ours still reaches the share: only this link goes.
    if (gvfs::otherLinkOfOursReaches(roots_, view.mount, *link)) return removeLink(*link);
    // Unmounting under an open file loses what is being written: like the desktop's
    // call without force, it fails while a file there is open.
    if (gvfs::inUseBelow(roots_.proc, view.mount)) return false;
    // GVfs takes a path inside its mounts for the share mounted there.
    if (!gio({QStringLiteral("mount"), QStringLiteral("-u"), fileNameText(view.mount)}).succeeded())
      return false;
    return removeLink(*link);
  }

 private:
  ProcessResult gio(const QStringList& args, const QByteArray& input = {}) {
    ProcessCall call;
    call.program = QStringLiteral("gio");
    call.arguments = args;
    call.input = input;
    // Its labels untranslated and its output in UTF-8, whatever the user's locale.
    call.environment = QStringList{QStringLiteral("LC_ALL=C.UTF-8")};
    call.captureOutput = true;  // its prompts and listings are not for the user's terminal
    return (runner_ ? *runner_ : Services::processes()).run(call);
  }

  // The link goes in one step (a stale link of ours is replaced by a rename) and into the
  // record; a link that cannot be recorded would never be known as ours, so it goes again.
  bool makeLink(const QByteArray& target, const QByteArray& link, const QByteArray& parent) {
    const QByteArray aside = parent + (parent.endsWith('/') ? "" : "/") + ".tavo-link-" +
                             QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    if (::symlink(target.constData(), aside.constData()) != 0) return false;
    const bool stale = gvfs::lookAt(roots_, link).standing == gvfs::Standing::OursStale;
    const bool placed = stale ? ::rename(aside.constData(), link.constData()) == 0
                              : renameNoReplace(aside, link);
    if (!placed) {
      ::unlink(aside.constData());
      return false;
    }
    if (gvfs::recordLink(roots_, link)) return true;
    ::unlink(link.constData());
    return false;
  }

  bool removeLink(const QByteArray& link) {
    return ::unlink(link.constData()) == 0 && gvfs::forgetLink(roots_, link);
  }

  QString refusal() const override { return refusal_; }

  ProcessRunner* runner_;
  gvfs::Roots roots_;
  QString refusal_;
};

}  // namespace

std::unique_ptr<NetDrive> makeGvfsNetDrive(ProcessRunner* runner, gvfs::Roots roots) {
  return std::make_unique<GvfsNetDrive>(runner, std::move(roots));
}

}  // namespace platform
