#include "platform/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/paths.h"
#include "platform/services.h"

namespace platform {

QString toQtFilter(const QString& runtimeFilter) {
  const QStringList parts = runtimeFilter.split(u',');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString desc = parts[i].trimmed();
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
      const QString t = p.trimmed();
      patterns << t;
      if (t.toUpper() != t) patterns << t.toUpper();
      if (t.toLower() != t) patterns << t.toLower();
    }
    patterns.removeDuplicates();
    filters << desc + QLatin1String(" (") + patterns.join(u' ') + QLatin1Char(')');
  }
  return filters.join(QLatin1String(";;"));
}

namespace {

QWidget* dialogParent() {
  if (QWidget* w = QApplication::activeWindow()) return w;
  if (Frame* f = Services::frame()) return f->widget();
  return nullptr;
}

class QtDialogs final : public Dialogs {
 public:
  int MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons,
                 int defaultButton) override {
    QMessageBox box(dialogParent());
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
      case Icon::Information: box.setIcon(QMessageBox::Information); break;
      case Icon::StopSign: box.setIcon(QMessageBox::Critical); break;
      case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
      case Icon::Question: box.setIcon(QMessageBox::Question); break;
      case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    QList<QMessageBox::StandardButton> set;
    switch (buttons) {
      case Buttons::OK: set = {QMessageBox::Ok}; break;
      case Buttons::OKCancel: set = {QMessageBox::Ok, QMessageBox::Cancel}; break;
      case Buttons::YesNo: set = {QMessageBox::Yes, QMessageBox::No}; break;
      case Buttons::YesNoCancel: set = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}; break;
      case Buttons::RetryCancel: set = {QMessageBox::Retry, QMessageBox::Cancel}; break;
      case Buttons::AbortRetryIgnore: set = {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}; break;
    }
    for (auto b : set) box.addButton(b);
    if (defaultButton >= 1 && defaultButton <= set.size())
      box.setDefaultButton(set[defaultButton - 1]);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    const qsizetype i = set.indexOf(pressed);
    if (i >= 0) return static_cast<int>(i) + 1;
    // Closing the box by its title bar counts as its last (cancelling) button.
    return static_cast<int>(set.size());
  }

  int GetFolder(const QString& title, QString& folder) override {
    const QString chosen = QFileDialog::getExistingDirectory(dialogParent(), title, folder);
    if (chosen.isEmpty()) return 0;
    folder = folderValue(chosen);
    return 1;
  }

  FileChoice GetFileOpenName(const QString& title, const QString& extension,
                             const QString& filter, const QString& initialFolder) override {
    const QString path =
        QFileDialog::getOpenFileName(dialogParent(), title, initialFolder, toQtFilter(filter));
    if (path.isEmpty()) return {};
    return {1, path, QFileInfo(path).fileName()};
  }

  FileChoice GetFileSaveName(const QString& title, const QString& extension,
                             const QString& filter, const QString& initialFolder) override {
    QString path =
        QFileDialog::getSaveFileName(dialogParent(), title, initialFolder, toQtFilter(filter));
    if (path.isEmpty()) return {};
    QString ext = extension;
    if (ext.startsWith(QLatin1String("*."))) ext = ext.mid(2);
    if (!ext.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + ext;
    return {1, path, QFileInfo(path).fileName()};
  }

  void runModal(QDialog* dialog) override { dialog->exec(); }
};

}  // namespace

std::unique_ptr<Dialogs> makeQtDialogs() { return std::make_unique<QtDialogs>(); }

}  // namespace platform
