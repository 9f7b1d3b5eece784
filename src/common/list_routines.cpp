#include "common/list_routines.h"

#include <sys/stat.h>

#include "common/folder_scan.h"
#include "common/list_import.h"
#include "platform/datawindow.h"
#include "platform/esc_monitor.h"
#include "platform/file_ops.h"
#include "platform/save_target.h"
#include "platform/services.h"
#include "platform/text.h"

namespace common {

using platform::Services;

namespace {

// The file URL of the file-system path `path`, byte for byte: a URL made from text could
// only carry names spelt in UTF-8.
QString fileUrl(const QByteArray& path) {
  return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
}

}  // namespace

bool f_folder_import(const FolderImport& spec, QString& folder, FolderImportTotals* totals) {
  QString chosen = folder;
  if (Services::dialogs().GetFolder(spec.dialogTitle, chosen) != 1) {
    Services::dialogs().MessageBox(QStringLiteral("提示"), spec.cancelText);
    return false;
  }
  folder = sourceFolderValue(chosen);
  platform::DataWindow& dw = *spec.dw;

  ScanOptions options;
  options.includeSubfolders = spec.recursive;
  options.includeHidden = spec.includeHidden;
  // The rows there go only when the new ones take their place: a refused scan keeps them.
  options.firstNumber = spec.append ? dw.RowCount() + 1 : 1;
  options.measureSizes = spec.measureSizes;

  FolderRows rows(dw, spec.seqColumn, spec.folderColumn, spec.nameColumn, spec.subfolderColumn,
                  spec.fullPath);
  rows.setSizeColumn(dw, spec.sizeColumn);
  ScanStatus status;
  {
    // The window keeps painting while the scan lets events run, but takes no input:
    // a second click or a close in the middle of a scan would act on half a list.
    platform::EscMonitor busy(spec.window);
    bool dots = false;
    const QString base = QStringLiteral("正在导入...");
    platform::SetMicroHelp(base);
    const auto onRow = [&](qint64 xh, const QString& ypath, const std::optional<QString>& zml,
                           QStringView filey, qint64 size) { rows.add(xh, ypath, zml, filey, size); };
    status = scanFolderRows(folder, options, onRow, [&](const ScanProgress& p) {
      if (spec.recursive) {
        dots = !dots;
        platform::SetMicroHelp(dots ? QStringLiteral("正在导入......") : base);
      } else {
        platform::SetMicroHelp(base + QString::number(p.entries));
      }
      platform::yieldEvents();
      return true;
    });
  }

  const bool added = [&] {
    const platform::RedrawPause quiet(dw);
    return rows.appendTo(dw, !spec.append);
  }();

  // A refused list leaves no progress text behind: nothing was imported.
  if (spec.clearStatus || !added) platform::SetMicroHelp(QString());
  if (!added) {
    Services::dialogs().MessageBox(QStringLiteral("提示"), rows.refusal());
    return false;
  }
  if (totals) *totals = FolderImportTotals{status.files, status.bytes, status.unmeasured};
  if (!spec.doneText.isEmpty()) Services::dialogs().MessageBox(QStringLiteral("提示"), spec.doneText);
  return true;
}

ListedFile listedFile(QString folder, QString name) {
  platform::asListed(&folder, &name);
  ListedFile file;
  file.shown = folder + name;
  if (file.shown.startsWith(u'/')) file.path = platform::diskPath(file.shown);
  return file;
}

void f_open_file(const platform::DataWindow& dw, qsizetype row, const QString& folderColumn,
                 const QString& nameColumn, const QString& emptyGridText) {
  auto& dialogs = Services::dialogs();
  const QString tip = QStringLiteral("提示");
  if (row < 1) {
    dialogs.MessageBox(tip, emptyGridText);
    return;
  }
  const std::optional<QString> dir =
      folderColumn.isEmpty() ? std::optional<QString>(QString()) : dw.GetItemString(row, folderColumn);
  const std::optional<QString> name = dw.GetItemString(row, nameColumn);
  const ListedFile file = dir && name ? listedFile(*dir, *name) : ListedFile{};
  if (file.shown.isEmpty()) {
    dialogs.MessageBox(tip, QStringLiteral("文件名不能为空"));
    return;
  }
  // A FIFO, socket or device is no document: a program opening it could wait for good.
  struct stat st;
  if (!file.path || ::stat(file.path->constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
    dialogs.MessageBox(tip, QStringLiteral("你要打开的文件不存在"));
    return;
  }
  // A path given as text is spelt in UTF-8 on its way to the opened program; a name that
  // is spelt otherwise on disk goes as the bytes of its URL instead.
  auto& opener = Services::opener();
  const bool opened = *file.path == file.shown.toUtf8() ? opener.openFile(file.shown)
                                                        : opener.openUrl(fileUrl(*file.path));
  if (!opened) {
    dialogs.MessageBox(QStringLiteral("操作提示"),
                       QStringLiteral("程序执行非法操作!请对该文件进行正确关联。 \r\n") + file.shown);
  }
}

void f_clear_grid(platform::DataWindow& dw) { dw.Reset(); }

LinesWritten writeColumnLines(const platform::DataWindow& dw, const QString& column,
                              const QString& path, QByteArray* kept) {
  platform::SaveFile file(path, platform::SaveBits::Kept, platform::InPlace::WhereFolderTakesNoFile);
  if (!file.isOpen()) return LinesWritten::CannotOpen;
  const qsizetype rows = dw.RowCount();
  QByteArray chunk;
  for (qsizetype r = 1; r <= rows; ++r) {
    chunk += dw.GetItemString(r, column).value_or(QString()).toUtf8();
    chunk += "\r\n";
    if (chunk.size() > (1 << 20) || r == rows) {
      if (!file.write(chunk)) return LinesWritten::WriteError;
      chunk.clear();
    }
  }
  const bool saved = file.commit();
  if (kept) *kept = file.keptPath();
  return saved ? LinesWritten::Ok : LinesWritten::WriteError;
}

}  // namespace common
