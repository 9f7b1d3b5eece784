#include "common/folder_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <utility>

#include "platform/file_ops.h"
#include "platform/paths.h"

namespace common {

namespace {

// Code point order on UTF-16 text: surrogate pairs sort above every other BMP unit.
inline char16_t codePointRank(char16_t c) {
  if (c >= 0xD800) {
    if (c >= 0xE000)
      c = char16_t(c - 0x800);
    else
      c = char16_t(c + 0x2000);
  }
  return c;
}

QString listKey(const QString& name, bool isFolder) {
  return isFolder ? QLatin1Char('[') + name + QLatin1Char(']') : name;
}

bool isAsciiName(const char* n) {
  for (; *n; ++n)
    if (static_cast<unsigned char>(*n) >= 0x80) return false;
  return true;
}

// One entry of a folder. A folder of 100,000 files makes 100,000 of these, so its name
// lies in one text with the names of its folder, and an ASCII name (nearly every name)
// keeps nothing besides: its sort key and the key's case folding are read off the name
// while comparing.
struct Entry {
  QStringView name;      // in the folder's names (see FolderNames)
  qsizetype offset = 0;  // where the name starts in them, while they are still growing
  qsizetype length = 0;
  QString key;      // names with other characters: the text the sorted list compares
  QString folded;   // ... and that text without case
  QByteArray raw;   // folders: the name as the file system holds it
  qint64 size = -1; // files, when measuring: bytes, -1 when the file could not be measured
  bool folder = false;
  bool ascii = false;

  qsizetype keySize() const { return ascii ? name.size() + (folder ? 2 : 0) : key.size(); }
  // Unit i of the key ("[name]" for a folder).
  char16_t keyAt(qsizetype i) const {
    if (!ascii) return key.at(i).unicode();
    if (!folder) return name.at(i).unicode();
    if (i == 0) return u'[';
    if (i == name.size() + 1) return u']';
    return name.at(i - 1).unicode();
  }
  // Unit i of the key without case; case folding changes no more than A-Z in ASCII.
  char16_t foldedAt(qsizetype i) const {
    if (!ascii) return folded.at(i).unicode();
    const char16_t c = keyAt(i);
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
  }
  qsizetype foldedSize() const { return ascii ? keySize() : folded.size(); }
};

// The names of one folder's entries, end to end; entries view them.
struct FolderNames {
  QString text;
};

// An entry whose name goes after the other names in `names`; its view is set once every
// name is there (see pointAt).
Entry makeEntry(QByteArrayView raw, bool folder, FolderNames* names) {
  Entry e;
  e.folder = folder;
  e.ascii = isAsciiName(raw.data());
  e.offset = names->text.size();
  QString decoded;
  // As fileNameText reads an ASCII name, without making a text of its own.
  if (e.ascii) {
    names->text.append(QLatin1String(raw.data(), raw.size()));
  } else {
    decoded = platform::fileNameText(raw);
    names->text.append(decoded);
  }
  e.length = names->text.size() - e.offset;
  if (!e.ascii) {
    e.key = listKey(decoded, folder);
    e.folded = e.key.toCaseFolded();
  }
  if (folder) e.raw = raw.toByteArray();
  return e;
}

// Gives the entries their names once `names` grows no more.
void pointAt(std::vector<Entry>* entries, const FolderNames& names) {
  const QChar* base = names.text.constData();
  for (Entry& e : *entries) e.name = QStringView(base + e.offset, e.length);
}

// Code point order of two texts given unit by unit.
template <typename At>
int compareUnits(qsizetype na, qsizetype nb, At at) {
  const qsizetype n = std::min(na, nb);
  for (qsizetype i = 0; i < n; ++i) {
    const auto [ca, cb] = at(i);
    if (ca != cb) return codePointRank(ca) < codePointRank(cb) ? -1 : 1;
  }
  if (na == nb) return 0;
  return na < nb ? -1 : 1;
}

// Two files with ASCII names, the common case, compared without a call per unit.
int compareAsciiFiles(QStringView a, QStringView b, bool folded) {
  const qsizetype n = std::min(a.size(), b.size());
  const char16_t* pa = reinterpret_cast<const char16_t*>(a.constData());
  const char16_t* pb = reinterpret_cast<const char16_t*>(b.constData());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t ca = pa[i], cb = pb[i];
    if (folded) {
      if (ca >= u'A' && ca <= u'Z') ca = char16_t(ca + 32);
      if (cb >= u'A' && cb <= u'Z') cb = char16_t(cb + 32);
    }
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool entryLess(const Entry& a, const Entry& b) {
  if (a.ascii && b.ascii && !a.folder && !b.folder) {
    const int c = compareAsciiFiles(a.name, b.name, true);
    if (c != 0) return c < 0;
    return compareAsciiFiles(a.name, b.name, false) < 0;
  }
  const int c = compareUnits(a.foldedSize(), b.foldedSize(), [&](qsizetype i) {
    return std::pair(a.foldedAt(i), b.foldedAt(i));
  });
  if (c != 0) return c < 0;
  return compareUnits(a.keySize(), b.keySize(),
                      [&](qsizetype i) { return std::pair(a.keyAt(i), b.keyAt(i)); }) < 0;
}

// The first eight units of an entry's folded key in code point order, packed so that
// comparing the numbers compares those units (a missing unit counts below every unit).
// Most names of one folder differ within them, so sorting seldom reads the names.
struct SortSlot {
  quint64 hi = 0;
  quint64 lo = 0;
  quint32 index = 0;
};

SortSlot sortSlot(const Entry& e, quint32 index) {
  SortSlot s;
  s.index = index;
  const qsizetype n = std::min<qsizetype>(8, e.foldedSize());
  for (qsizetype i = 0; i < 8; ++i) {
    const quint64 unit = i < n ? codePointRank(e.foldedAt(i)) : 0;
    if (i < 4)
      s.hi |= unit << (48 - 16 * i);
    else
      s.lo |= unit << (48 - 16 * (i - 4));
  }
  return s;
}

// Moves the entries of `read` into `out` in list order; `read` is left empty, its memory
// kept for the next folder.
void sortEntries(std::vector<Entry>* read, std::vector<Entry>* out) {
  std::vector<Entry>& in = *read;
  std::vector<SortSlot> order;
  order.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) order.push_back(sortSlot(in[i], quint32(i)));
  std::sort(order.begin(), order.end(), [&](const SortSlot& a, const SortSlot& b) {
    if (a.hi != b.hi) return a.hi < b.hi;
    if (a.lo != b.lo) return a.lo < b.lo;
    return entryLess(in[a.index], in[b.index]);
  });
  out->clear();
  out->reserve(in.size());
  for (const SortSlot& s : order) out->push_back(std::move(in[s.index]));
  in.clear();
}

struct FolderId {
  dev_t dev;
  ino_t ino;
  bool operator==(const FolderId&) const = default;
};

// Reads one open folder into its entries in list order; closes `fd` in every case.
// `keepGoing` is asked after every entry; when it says no, the listing ends early.
// `scratch` holds the entries as they come; its memory serves folder after folder.
template <typename KeepGoing>
bool readFolder(int fd, const ScanOptions& options, bool wantFolders, std::vector<Entry>* scratch,
                std::vector<Entry>* out, FolderNames* names, qint64* looked,
                KeepGoing&& keepGoing) {
  const bool includeHidden = options.includeHidden;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  scratch->clear();
  names->text.clear();
  while (dirent* d = readdir(dir)) {
    const char* n = d->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    ++*looked;
    if (!keepGoing()) break;
    const bool hidden = n[0] == '.';
    if (hidden && !includeHidden) continue;

    unsigned char type = d->d_type;
    struct stat st;
    bool haveTarget = false;  // `st` describes the entry with links followed
    if (type == DT_UNKNOWN) {
      if (fstatat(dirfd(dir), n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(st.st_mode))
        type = DT_DIR;
      else if (S_ISLNK(st.st_mode))
        type = DT_LNK;
      else if (S_ISREG(st.st_mode)) {
        type = DT_REG;
        haveTarget = true;
      } else
        continue;
    }
    if (type == DT_DIR) {
      if (wantFolders) scratch->push_back(makeEntry(QByteArrayView(n), true, names));
      continue;
    }
    if (type == DT_LNK) {
      // A link counts as what it points to; links to folders are neither listed nor
      // entered, and dangling links are no files.
      if (fstatat(dirfd(dir), n, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
      haveTarget = true;
    } else if (type != DT_REG) {
      continue;  // devices, pipes and sockets are no files to rename
    }
    // One look at the file (links followed) judges read-only and measures alike. A file
    // that cannot be looked at is left out when its write bit decides, and listed
    // unmeasured otherwise: in a folder that may be read but not searched, for one.
    if (!haveTarget && (!includeHidden || options.measureSizes))
      haveTarget = fstatat(dirfd(dir), n, &st, 0) == 0;
    if (!includeHidden && (!haveTarget || !(st.st_mode & S_IWUSR))) continue;  // read-only
    scratch->push_back(makeEntry(QByteArrayView(n), false, names));
    if (options.measureSizes && haveTarget) scratch->back().size = qint64(st.st_size);
  }
  closedir(dir);
  pointAt(scratch, *names);
  sortEntries(scratch, out);
  return true;
}

struct Level {
  std::vector<Entry> entries;
  FolderNames names;
  size_t next = 0;
  QByteArray raw;   // the folder's path in file-system bytes
  QString path;     // the folder without a trailing "/"
  QString ypath;    // the folder with a trailing "/"
  std::optional<QString> zml;  // the folder below the chosen one with a trailing "/"
  FolderId id{};
};

}  // namespace

bool listOrderLess(const QString& a, bool aIsFolder, const QString& b, bool bIsFolder) {
  Entry ea, eb;
  ea.key = listKey(a, aIsFolder);
  ea.folded = ea.key.toCaseFolded();
  eb.key = listKey(b, bIsFolder);
  eb.folded = eb.key.toCaseFolded();
  return entryLess(ea, eb);
}

QString sourceFolderValue(const QString& chosen) {
  if (chosen.isEmpty()) return {};
  return platform::folderValue(QDir::cleanPath(chosen));
}

ScanStatus scanFolderRows(const QString& folder, const ScanOptions& options,
                          const ScanRowFn& onRow, const ScanProgressFn& progress) {
  ScanStatus result;
  const QString top = sourceFolderValue(folder);
  if (top.isEmpty()) return result;
  const qint64 every = std::max<qint64>(1, options.progressEvery);
  qint64 looked = 0;
  qint64 nextReport = every;
  ScanProgress report;

  // Reports when due; false when the caller asked to stop.
  auto tick = [&](const QString& where) {
    if (result.stopped) return false;
    if (looked < nextReport || !progress) return true;
    nextReport = looked + every;
    report.entries = looked;
    report.files = result.files;
    report.folder = where;
    if (!progress(report)) {
      result.stopped = true;
      return false;
    }
    return true;
  };

  const auto topPath = platform::diskPath(top);
  if (!topPath) return result;
  const QByteArray& topRaw = *topPath;
  const int topFd = ::open(topRaw.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (topFd < 0) return result;

  std::vector<Entry> scratch;
  std::vector<Level> stack;
  stack.emplace_back();
  {
    Level& l = stack.back();
    struct stat st;
    if (fstat(topFd, &st) == 0) l.id = FolderId{st.st_dev, st.st_ino};
    if (!readFolder(topFd, options, options.includeSubfolders, &scratch,
                    &l.entries, &l.names, &looked, [&] { return tick(top); }))
      return result;
    l.raw = topRaw;
    l.path = top;
    l.ypath = platform::withTrailingSlash(top);
    // A flat listing leaves the subfolder column empty.
    if (options.includeSubfolders) l.zml = QString();
  }
  result.listed = true;
  result.folders = 1;
  if (result.stopped) return result;

  while (!stack.empty()) {
    Level& l = stack.back();
    if (l.next >= l.entries.size()) {
      stack.pop_back();
      continue;
    }
    Entry& e = l.entries[l.next++];
    if (!e.folder) {
      onRow(options.firstNumber + result.files, l.ypath, l.zml, e.name, e.size);
      ++result.files;
      if (options.measureSizes) {
        if (e.size >= 0)
          result.bytes += e.size;
        else
          ++result.unmeasured;
      }
      continue;
    }

    // A folder: enter it unless it is a link (refused by O_NOFOLLOW) or one of the
    // folders we are already in (a bind mount looping back).
    QByteArray raw = l.raw;
    if (!raw.endsWith('/')) raw += '/';
    raw += e.raw;
    const int fd = ::open(raw.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      ++result.unreadableFolders;
      continue;
    }
    struct stat st;
    FolderId id{};
    if (fstat(fd, &st) == 0) id = FolderId{st.st_dev, st.st_ino};
    const bool loop = std::any_of(stack.begin(), stack.end(),
                                  [&](const Level& up) { return up.id == id; });
    if (loop) {
      ::close(fd);
      continue;
    }
    Level sub;
    sub.path = platform::joinPath(l.path, e.name.toString());
    if (!readFolder(fd, options, true, &scratch, &sub.entries, &sub.names,
                    &looked, [&] { return tick(sub.path); })) {
      ++result.unreadableFolders;
      continue;
    }
    if (result.stopped) return result;
    sub.raw = std::move(raw);
    sub.ypath = sub.path + QLatin1Char('/');
    QString zml = *l.zml;
    zml += e.name;
    zml += u'/';
    sub.zml = std::move(zml);
    sub.id = id;
    ++result.folders;
    stack.push_back(std::move(sub));
  }
  return result;
}

ScanResult scanFolder(const QString& folder, const ScanOptions& options,
                      const ScanProgressFn& progress) {
  ScanResult result;
  static_cast<ScanStatus&>(result) = scanFolderRows(
      folder, options,
      [&](qint64 xh, const QString& ypath, const std::optional<QString>& zml, QStringView filey,
          qint64 size) { result.rows.push_back(ScanRow{xh, ypath, filey.toString(), zml, size}); },
      progress);
  return result;
}

}  // namespace common
