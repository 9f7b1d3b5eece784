#pragma once
// The cases every save that replaces a file passes, run over a table of writers: the path
// the user or the program saves to may be a symbolic link to the file meant, or something
// that is no file; the file may be one its owner narrowed, gave a group or an ACL; the
// disk may be full or a size limit in force. A save lands whole or fails with the old file
// as it was.

#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "harness.h"
#include "in_child.h"
#include "platform/save_target.h"
#include "standins.h"

namespace harness {

struct SaveWriter {
  const char* name;
  // The path the writer saves to: in the test's folder `dir`, or the writer's own place.
  std::function<QString(const QString& dir)> where;
  std::function<bool(const QString& path)> save;
  // True when the file at `path` holds what the save writes.
  std::function<bool(const QString& path)> wrote;
  // What the file holds before the save.
  QByteArray old = "old";
  // A file that may hold a password keeps only its owner's read and write bits.
  bool ownerOnly = false;
};

// The bits a save leaves on a file that had `bits`.
inline int keptBits(const SaveWriter& w, int bits) { return w.ownerOnly ? bits & 0600 : bits; }

// The permission bits of what `path` names (links followed); -1 when nothing is there.
inline int modeOf(const QString& path) {
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

inline bool setMode(const QString& path, int mode) {
  return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

inline bool makeLink(const QString& target, const QString& link) {
  return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// The text of the link at `path`; "<no link>" when no link stands there.
inline QString linkText(const QString& path) {
  char buf[4096];
  const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
  return n < 0 ? QStringLiteral("<no link>") : QFile::decodeName(QByteArray(buf, n));
}

// Everything in a folder, hidden names included, by name.
inline QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                QDir::Name);
}
// What a folder holds, less the lock files a save may leave beside the file it writes.
inline QStringList entriesButLocks(const QString& folder) {
  QStringList all = entriesOf(folder);
  all.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".lock")); });
  return all;
}

// (a) The path is a link (relative) to a link (absolute) to a file in another folder: both
// links stay, the file holds the new content and keeps its mode, nothing is left beside it.
// (b) The path is a file: it keeps its mode, with the new content. The modes differ from
// the 0600 a file written beside the old one starts with, so a save that forgot them shows.
inline void expectSavesKeepLinksAndModes(const std::vector<SaveWriter>& writers) {
  for (const SaveWriter& w : writers) {
    SCOPED_TRACE(w.name);
    {
      QTemporaryDir dir;
      const QString chosen = w.where(dir.path());
      const QString real = dir.filePath("elsewhere/" + QFileInfo(chosen).fileName());
      const QString hop = dir.filePath("hop");
      writeFile(real, w.old);
      ASSERT_TRUE(setMode(real, 0640));
      ASSERT_TRUE(QDir().mkpath(QFileInfo(chosen).path()));
      const QString toHop = QDir(QFileInfo(chosen).path()).relativeFilePath(hop);
      ASSERT_TRUE(makeLink(real, hop) && makeLink(toHop, chosen));
      EXPECT_TRUE(w.save(chosen)) << "through a link";
      EXPECT_EQ(linkText(chosen), toHop);
      EXPECT_EQ(linkText(hop), real);
      EXPECT_NE(readFile(real), w.old);
      EXPECT_TRUE(w.wrote(real));
      EXPECT_EQ(modeOf(real), keptBits(w, 0640));
      EXPECT_EQ(entriesButLocks(dir.filePath("elsewhere")), QStringList{QFileInfo(real).fileName()});
      QFile::remove(chosen);
    }
    {
      QTemporaryDir dir;
      const QString chosen = w.where(dir.path());
      writeFile(chosen, w.old);
      ASSERT_TRUE(setMode(chosen, 0604));
      const int synced = folderSyncs();
      EXPECT_TRUE(w.save(chosen)) << "over a file of mode 0604";
      EXPECT_GT(folderSyncs(), synced) << "the rename reaches the disk with its folder";
      EXPECT_EQ(linkText(chosen), "<no link>");
      EXPECT_TRUE(w.wrote(chosen));
      EXPECT_EQ(modeOf(chosen), keptBits(w, 0604));
      QFile::remove(chosen);
    }
  }
}


// For saves to a path the user chose. A link to a file not there yet: the file is made
// where the link points. A link into a folder that does not exist, or links in a loop:
// the save fails, and the links stay.
inline void expectSavesThroughLinksToNothing(const std::vector<SaveWriter>& writers) {
  for (const SaveWriter& w : writers) {
    SCOPED_TRACE(w.name);
    QTemporaryDir dir;
    const QString chosen = w.where(dir.path());
    const QString meant = dir.filePath("elsewhere/new");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("elsewhere")));
    ASSERT_TRUE(makeLink(meant, chosen));
    EXPECT_TRUE(w.save(chosen));
    EXPECT_EQ(linkText(chosen), meant);
    EXPECT_TRUE(w.wrote(meant));
    EXPECT_EQ(entriesOf(dir.filePath("elsewhere")), QStringList{"new"});

    const QString nowhere = dir.filePath("missing/new");
    ASSERT_TRUE(QFile::remove(chosen) && makeLink(nowhere, chosen));
    EXPECT_FALSE(w.save(chosen));
    EXPECT_EQ(linkText(chosen), nowhere);
    QStringList left{QFileInfo(chosen).fileName(), "elsewhere"};
    left.sort();
    EXPECT_EQ(entriesOf(dir.path()), left);

    ASSERT_TRUE(QFile::remove(chosen) && makeLink("loop", chosen) &&
                makeLink(QFileInfo(chosen).fileName(), dir.filePath("loop")));
    EXPECT_FALSE(w.save(chosen));
    EXPECT_EQ(linkText(chosen), QStringLiteral("loop"));
    left << "loop";
    left.sort();
    EXPECT_EQ(entriesOf(dir.path()), left);
  }
}

// A group other than the one new files get, which this process may give a file; 0 when
// there is none.
inline gid_t anotherGroup() {
  if (geteuid() == 0) {
    const group* g = getgrnam("nogroup");
    return g ? g->gr_gid : 65534;
  }
  gid_t groups[256];
  const int n = getgroups(256, groups);
  for (int i = 0; i < n; ++i)
    if (groups[i] != getegid()) return groups[i];
  return 0;
}

inline gid_t groupOf(const QString& path) {
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

// For saves of the user's documents. Bits the user set, wider or narrower than a new
// file's, stay; a new file gets the usual ones; a group the user gave the file stays.
// False when no second group could be given a file, so the group went unchecked.
inline bool expectSavesKeepBitsAndGroup(const std::vector<SaveWriter>& writers) {
  const mode_t mask = umask(0);
  umask(mask);
  const gid_t group = anotherGroup();
  for (const SaveWriter& w : writers) {
    SCOPED_TRACE(w.name);
    QTemporaryDir dir;
    const QString path = w.where(dir.path());
    EXPECT_TRUE(w.save(path));
    EXPECT_EQ(modeOf(path), int(0666 & ~mask)) << "a new file";
    for (const int bits : {0600, 0640, 0664, 0604, 0755, 0444}) {
      EXPECT_TRUE(setMode(path, bits));
      // A file without the owner's write bit only root may replace.
      EXPECT_EQ(w.save(path), ::geteuid() == 0 || (bits & 0200) != 0) << std::oct << bits;
      EXPECT_EQ(modeOf(path), bits);
    }
    EXPECT_TRUE(setMode(path, 0640));
    if (group == 0) continue;
    EXPECT_EQ(::chown(QFile::encodeName(path).constData(), uid_t(-1), group), 0);
    EXPECT_TRUE(w.save(path));
    EXPECT_EQ(groupOf(path), group);
    EXPECT_EQ(modeOf(path), 0640);
  }
  return group != 0;
}


// For every save. Links in a loop, a folder, a FIFO, a link to a FIFO, and (as root) a
// character device standing at the path: the save fails at once and leaves what stands
// there as it was, with nothing beside it, not even a lock file.
inline void expectSavesRefuseWhatIsNoFile(const std::vector<SaveWriter>& writers) {
  for (const SaveWriter& w : writers) {
    SCOPED_TRACE(w.name);
    QTemporaryDir dir;
    const QString chosen = w.where(dir.path());
    const QString folder = QFileInfo(chosen).path();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray at = QFile::encodeName(chosen);
    const QString other = dir.filePath("other");

    ASSERT_TRUE(makeLink("loop", chosen) && makeLink(QFileInfo(chosen).fileName(), folder + "/loop"));
    QStringList before = entriesOf(folder);
    EXPECT_FALSE(w.save(chosen)) << "links in a loop";
    EXPECT_EQ(linkText(chosen), "loop");
    EXPECT_EQ(entriesOf(folder), before);
    ASSERT_TRUE(QFile::remove(chosen) && QFile::remove(folder + "/loop"));

    struct Node {
      const char* what;
      std::function<bool()> make;
      mode_t type;
    };
    const std::vector<Node> nodes = {
        {"a folder", [&] { return ::mkdir(at.constData(), 0755) == 0; }, S_IFDIR},
        {"a FIFO", [&] { return ::mkfifo(at.constData(), 0644) == 0; }, S_IFIFO},
        {"a link to a FIFO",
         [&] { return ::mkfifo(QFile::encodeName(other).constData(), 0644) == 0 && makeLink(other, chosen); },
         S_IFIFO},
        {"a character device",
         [&] { return ::geteuid() == 0 && ::mknod(at.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         S_IFCHR},
    };
    for (const Node& node : nodes) {
      SCOPED_TRACE(node.what);
      if (!node.make()) {
        // Only root makes a device node.
        EXPECT_EQ(node.type, mode_t(S_IFCHR)) << "cannot make " << node.what;
        continue;
      }
      before = entriesOf(folder);
      EXPECT_FALSE(w.save(chosen));
      struct stat st;
      ASSERT_EQ(::stat(at.constData(), &st), 0);
      EXPECT_EQ(st.st_mode & S_IFMT, node.type);
      EXPECT_EQ(entriesOf(folder), before);
      ::rmdir(at.constData());
      ::unlink(at.constData());
      ::unlink(QFile::encodeName(other).constData());
    }
  }
}

// An access ACL as the kernel keeps it (version 2, then tag, permissions and id of each
// entry, sorted): the owner rw, the account 1 rw, the owning group r, the group 8 r, the
// mask rw, others nothing. `ls` shows it as 0660.
inline QByteArray namedEntriesAcl() {
  struct Entry {
    quint16 tag, perm;
    quint32 id;
  };
  const Entry entries[] = {{0x01, 6, quint32(-1)}, {0x02, 6, 1}, {0x04, 4, quint32(-1)},
                           {0x08, 4, 8},           {0x10, 6, quint32(-1)}, {0x20, 0, quint32(-1)}};
  QByteArray acl;
  const quint32 version = 2;
  acl.append(reinterpret_cast<const char*>(&version), 4);
  for (const Entry& e : entries) {
    acl.append(reinterpret_cast<const char*>(&e.tag), 2);
    acl.append(reinterpret_cast<const char*>(&e.perm), 2);
    acl.append(reinterpret_cast<const char*>(&e.id), 4);
  }
  return acl;
}

inline QByteArray accessAclOf(const QString& path) {
  char buf[1024];
  const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), "system.posix_acl_access", buf, sizeof buf);
  return n < 0 ? QByteArray() : QByteArray(buf, n);
}

// For every save. The file's group stays where the user may give it; its access ACL stays
// whole, and its group bits stay those of the ACL's mask (a file that may hold a password
// keeps neither named entries nor group bits). Says in `unchecked` why something went
// unchecked.
inline void expectSavesKeepGroupAndAcl(const std::vector<SaveWriter>& writers, QString* unchecked) {
  const gid_t group = anotherGroup();
  if (group == 0) *unchecked = QStringLiteral("no second group to give a file: the group was not checked");
  for (const SaveWriter& w : writers) {
    SCOPED_TRACE(w.name);
    QTemporaryDir dir;
    const QString path = w.where(dir.path());
    writeFile(path, w.old);
    ASSERT_TRUE(setMode(path, 0640));
    if (group != 0) {
      EXPECT_EQ(::chown(QFile::encodeName(path).constData(), uid_t(-1), group), 0);
      EXPECT_TRUE(w.save(path));
      EXPECT_EQ(groupOf(path), group);
      EXPECT_EQ(modeOf(path), keptBits(w, 0640));
    }
    const QByteArray acl = namedEntriesAcl();
    if (::setxattr(QFile::encodeName(path).constData(), "system.posix_acl_access", acl.constData(),
                   size_t(acl.size()), 0) != 0) {
      *unchecked = QStringLiteral("the file system of the temporary folder takes no ACL: the ACL was not checked");
      continue;
    }
    ASSERT_EQ(modeOf(path), 0660);
    const QByteArray set = accessAclOf(path);
    EXPECT_TRUE(w.save(path));
    EXPECT_TRUE(w.wrote(path));
    if (w.ownerOnly) {
      EXPECT_EQ(accessAclOf(path), QByteArray());
      EXPECT_EQ(modeOf(path), 0600);
    } else {
      EXPECT_EQ(accessAclOf(path), set);
      EXPECT_EQ(modeOf(path), 0660);
    }
  }
}

// For every save. A file system that takes no mode, group or ACL on a file (a FUSE share
// refuses the calls as not supported, a mirror as not permitted): a save over a file and
// a new file land all the same, with what that file system gives; a file that may hold a
// password, which cannot then be made private, fails with the old file as it was.
inline void expectSavesLandWhereNoBitsAreTaken(const std::vector<SaveWriter>& writers) {
  for (const int error : {EOPNOTSUPP, EPERM}) {
    SCOPED_TRACE(std::strerror(error));
    for (const SaveWriter& w : writers) {
      SCOPED_TRACE(w.name);
      QTemporaryDir dir;
      const QString path = w.where(dir.path());
      writeFile(path, w.old);
      ASSERT_TRUE(setMode(path, 0640));
      const QString folder = QFileInfo(path).path();
      const QStringList before = entriesButLocks(folder);
      const Failing refused({Call::Fchmod, Call::Fchown, Call::Fsetxattr}, error);
      if (w.ownerOnly) {
        EXPECT_FALSE(w.save(path));
        EXPECT_EQ(readFile(path), w.old);
      } else {
        EXPECT_TRUE(w.save(path)) << "over a file";
        EXPECT_TRUE(w.wrote(path));
      }
      EXPECT_EQ(entriesButLocks(folder), before);
      ASSERT_TRUE(QFile::remove(path));
      EXPECT_TRUE(w.save(path)) << "a new file";
      EXPECT_GT(QFileInfo(path).size(), 0);
    }
  }
}

// For every save. A file system that fails to set the mode for another reason (a disk
// error) fails the save: the old file stays as it was, with nothing beside it.
inline void expectSavesFailWhereTheModeCannotBeSet(const std::vector<SaveWriter>& writers) {
  for (const SaveWriter& w : writers) {
    SCOPED_TRACE(w.name);
    QTemporaryDir dir;
    const QString path = w.where(dir.path());
    writeFile(path, w.old);
    ASSERT_TRUE(setMode(path, 0640));
    const QStringList before = entriesButLocks(QFileInfo(path).path());
    const Failing broken({Call::Fchmod}, EIO);
    EXPECT_FALSE(w.save(path));
    EXPECT_EQ(readFile(path), w.old);
    EXPECT_EQ(entriesButLocks(QFileInfo(path).path()), before);
    QFile::remove(path);
  }
}

// For every save, as an account whom file modes bind. A file the user may not write,
// though its owner: the save fails and the file keeps its bytes and its mode, with nothing
// beside it, as a shell's `>` does.
inline void expectSavesRefuseAFileTheUserMayNotWrite(const std::vector<SaveWriter>& writers) {
  for (const int bits : {0444, 0400}) {
    for (const SaveWriter& w : writers) {
      SCOPED_TRACE(w.name);
      SCOPED_TRACE(bits);
      QTemporaryDir dir;
      const QString path = w.where(dir.path());
      writeFile(path, w.old);
      const QString folder = QFileInfo(path).path();
      const QStringList before = entriesButLocks(folder);
      ASSERT_TRUE(setMode(path, bits));
      EXPECT_FALSE(w.save(path));
      ASSERT_TRUE(setMode(path, 0600));
      EXPECT_EQ(readFile(path), w.old);
      EXPECT_EQ(entriesButLocks(folder), before);
      ASSERT_TRUE(setMode(path, bits));
      EXPECT_EQ(modeOf(path), bits);
      QFile::remove(path);
    }
  }
}

// The test process's own mount namespace, so that a file system mounted for a test is
// seen by this process alone and goes with it. False where it cannot be had (not root).
inline bool privateMounts() {
  static const bool had = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return had;
}

// A file size limit on this process while it lives (root too is bound by one), with the
// signal that would end the process ignored, as the program ignores it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : handler_(::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    struct rlimit tight = old_;
    tight.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  sighandler_t handler_;
  struct rlimit old_{};
};

// For every save. It cannot write all its bytes: the file system is full (a small tmpfs
// over the save's folder, as root), or a file size limit stops it. The save fails, the old
// file keeps every byte, and nothing is left beside it. Says in `unchecked` why the full
// file system went unchecked.
inline void expectSavesFailWholeWhenBytesDoNotFit(const std::vector<SaveWriter>& writers,
                                                  QString* unchecked) {
  const auto expectFailsWhole = [](const SaveWriter& w, const QString& path) {
    const QString folder = QFileInfo(path).path();
    const QStringList before = entriesButLocks(folder);
    EXPECT_FALSE(w.save(path));
    EXPECT_EQ(readFile(path), w.old);
    EXPECT_EQ(entriesButLocks(folder), before);
  };
  for (const SaveWriter& w : writers) {
    SCOPED_TRACE(w.name);
    QTemporaryDir dir;
    const QString path = w.where(dir.path());
    writeFile(path, w.old);
    {
      const FileSizeLimit limit(1);
      SCOPED_TRACE("under a file size limit");
      expectFailsWhole(w, path);
    }
    // The bytes were taken, but the disk could not write them back.
    const Failing fsync({Call::Fsync}, EIO);
    SCOPED_TRACE("with a disk that fails to write back");
    expectFailsWhole(w, path);
  }
  if (!privateMounts()) {
    *unchecked = QStringLiteral(
        "a full file system is made as root only (a small tmpfs in the test's own mount namespace): not checked");
    return;
  }
  for (const SaveWriter& w : writers) {
    SCOPED_TRACE(w.name);
    SCOPED_TRACE("on a full file system");
    QTemporaryDir dir;
    const QString path = w.where(dir.path());
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folder)));
    ASSERT_EQ(::mount("tavo-test", folder.constData(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    writeFile(path, w.old);
    {
      // Filled to the last block, as a disk that has no room left.
      QFile filler(QFile::decodeName(folder) + "/filler");
      ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
      const QByteArray block(4096, 'f');
      while (filler.write(block) == block.size()) {}
    }
    expectFailsWhole(w, path);
    EXPECT_EQ(::umount2(folder.constData(), MNT_DETACH), 0);
  }
}


// Runs `cases` on this disk, then again as on a file system without files that have no
// name, where every save writes a file with a name beside its target.
inline void onEveryKindOfFile(const std::function<void()>& cases) {
  cases();
  SCOPED_TRACE("on a file system without unnamed files");
  const OnShare named(Share::Named);
  cases();
}

// For every save, on each kind of network share: over a file and onto a new name the save
// lands whole and leaves nothing beside its file; the links and modes stay as on a local
// disk; a size limit fails it with the old file as it was.
inline void expectSavesLandOnEveryShare(const std::vector<SaveWriter>& writers) {
  const struct {
    const char* name;
    Share share;
  } shares[] = {{"a file system without unnamed files", Share::Named},
                {"an SMB mount, whose locks are mandatory", Share::Smb},
                {"an NFS mount", Share::Nfs},
                {"a share that replaces in two steps, the first rename dropped", Share::TwoStepRename},
                {"a share that renames and removes no open file", Share::BusyOpen}};
  for (const auto& on : shares) {
    SCOPED_TRACE(on.name);
    for (const SaveWriter& w : writers) {
      SCOPED_TRACE(w.name);
      QTemporaryDir dir;
      const QString path = w.where(dir.path());
      const QString folder = QFileInfo(path).path();
      writeFile(path, w.old);
      ASSERT_TRUE(setMode(path, 0640));
      const QStringList before = entriesButLocks(folder);
      {
        const OnShare share(on.share, 1);
        EXPECT_TRUE(w.save(path)) << "over a file";
      }
      EXPECT_TRUE(w.wrote(path));
      EXPECT_EQ(modeOf(path), keptBits(w, 0640));
      EXPECT_EQ(entriesButLocks(folder), before);
      writeFile(path, w.old);
      {
        const OnShare share(on.share, 1);
        const FileSizeLimit limit(1);
        EXPECT_FALSE(w.save(path)) << "under a file size limit";
      }
      EXPECT_EQ(readFile(path), w.old);
      EXPECT_EQ(entriesButLocks(folder), before);
      ASSERT_TRUE(QFile::remove(path));
      {
        const OnShare share(on.share, 1);
        EXPECT_TRUE(w.save(path)) << "a new file";
      }
      EXPECT_GT(QFileInfo(path).size(), 0);
      EXPECT_EQ(entriesButLocks(folder), before);
      QFile::remove(path);
    }
    if (on.share != Share::TwoStepRename) {
      const OnShare share(on.share);
      expectSavesKeepLinksAndModes(writers);
    }
  }
}

// The names in `after` that are not in `before`.
inline QStringList addedNames(const QStringList& before, const QStringList& after) {
  QStringList added = after;
  added.removeIf([&](const QString& name) { return before.contains(name); });
  return added;
}

// The file a save of `path` that was killed before its rename leaves beside it (made in a
// child process that ends without a word); empty when none was left.
inline QString leftByAKilledSave(const QString& path) {
  const QString folder = QFileInfo(path).path();
  const QStringList before = entriesOf(folder);
  (void)inChild(60, [&] {
    const OnShare named(Share::Named);
    return !(new platform::FileBeside(path))->path().isEmpty();
  });
  const QStringList left = addedNames(before, entriesOf(folder));
  return left.size() == 1 ? folder + "/" + left.first() : QString();
}

// For every save. A share fails the rename after it removed the old file: it replaces in
// two steps and loses the connection between them, or its cache still shows the removed
// file to a look at its name. The save fails, and the file it wrote stays under a visible
// name of its own, the only copy of the content, which the failure text names. No later
// save takes it away, whether the file it was written for is missing or stands again.
// What a killed save left beside the file goes with the next save once the file stands,
// unless it is another owner's. Files the user named like the program's own (in the old
// form, or with letters that do not fit the target) are never taken.
inline void expectSavesKeepTheOnlyCopy(const std::vector<SaveWriter>& writers) {
  const struct {
    const char* name;
    Share share;
  } failures[] = {{"the connection dropped in a rename that replaces in two steps", Share::TwoStepRename},
                  {"the share removed the file, its cache still shows it", Share::CachedLook}};
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    for (const SaveWriter& w : writers) {
      SCOPED_TRACE(w.name);
      QTemporaryDir dir;
      const QString path = w.where(dir.path());
      const QString folder = QFileInfo(path).path();
      const QString suffix = QFileInfo(path).suffix().isEmpty() ? QString() : "." + QFileInfo(path).suffix();
      writeFile(path, w.old);
      const QStringList lookalikes = {".saveas-abcdefgh" + suffix, ".saveas-abcdefgh-abcdefgh" + suffix};
      for (const QString& name : lookalikes) writeFile(folder + "/" + name, "the user's own");
      const QStringList before = entriesButLocks(folder);
      {
        const OnShare share(failure.share, -1);
        EXPECT_FALSE(w.save(path));
      }
      EXPECT_FALSE(QFileInfo::exists(path));
      const QStringList beside = addedNames(before, entriesButLocks(folder));
      ASSERT_EQ(beside.size(), 1) << beside.join(' ').toStdString();
      const QString kept = folder + "/" + beside.first();
      EXPECT_FALSE(beside.first().startsWith('.')) << "hidden from the user: " << kept.toStdString();
      EXPECT_TRUE(beside.first().contains(QStringLiteral("(新内容)"))) << kept.toStdString();
      EXPECT_TRUE(w.wrote(kept)) << "the kept file holds what was saved";
      EXPECT_EQ(platform::keptCopyOf(QFile::encodeName(path)), QFile::encodeName(kept));
      {
        const FileSizeLimit limit(1);
        EXPECT_FALSE(w.save(path)) << "a save that fails while the file is missing";
      }
      EXPECT_TRUE(w.save(path)) << "a save while the file is missing";
      EXPECT_GT(QFileInfo(path).size(), 0);
      EXPECT_TRUE(w.save(path));
      EXPECT_TRUE(w.wrote(kept)) << "a kept file taken once its file stands again";

      const QString left = leftByAKilledSave(path);
      ASSERT_FALSE(left.isEmpty());
      {
        const OwnedBy other(left, ::geteuid() + 1);
        EXPECT_TRUE(w.save(path));
        EXPECT_TRUE(QFileInfo::exists(left)) << "another owner's leftover taken";
      }
      if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(left).constData(), 65534, gid_t(-1)), 0);
        EXPECT_TRUE(w.save(path));
        EXPECT_TRUE(QFileInfo::exists(left)) << "another owner's leftover taken";
        ASSERT_EQ(::chown(QFile::encodeName(left).constData(), 0, gid_t(-1)), 0);
      }
      EXPECT_TRUE(w.save(path));
      EXPECT_FALSE(QFileInfo::exists(left)) << "a killed save's leftover kept once its file stands";
      EXPECT_TRUE(w.wrote(kept));
      for (const QString& name : lookalikes) {
        EXPECT_EQ(readFile(folder + "/" + name), "the user's own") << name.toStdString();
        QFile::remove(folder + "/" + name);
      }
      QFile::remove(path);
      QFile::remove(kept);
    }
  }
}

}  // namespace harness
