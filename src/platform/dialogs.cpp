#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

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

QString oneLineTitle(const QString& title) {
  QString t = title;
  t.replace(QLatin1String("\r\n"), QLatin1String(" "));
  t.replace(u'\r', u' ');
  t.replace(u'\n', u' ');
  return t;
}

namespace {

// Qt's catalogue has no Chinese for the type column of its file dialog; these few texts
// are ours, asked before the catalogue and silent on everything else.
class FileTypeTexts final : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char* disambiguation,
                    int n) const override {
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    static const struct { const char* source; const char* text; } kTexts[] = {
        {"Folder", "文件夹"}, {"File", "文件"}, {"Drive", "驱动器"}, {"%1 File", "%1 文件"},
        {"File Folder", "文件夹"}, {"Alias", "快捷方式"}, {"Shortcut", "快捷方式"},
        {"Unknown", "未知"}};
    for (const auto& t : kTexts)
      if (qstrcmp(source, t.source) == 0) return QString::fromUtf8(t.text);
    return {};
  }
};

}  // namespace

bool loadQtTranslation() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  const QString name = QStringLiteral("qtbase_zh_CN");
  if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) return true;
  // Owned by the application, so it lives exactly as long as the texts are asked for; the
  // file type texts are its child and leave with it.
  auto* translator = new QTranslator(app);
  translator->setObjectName(name);
  if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(new FileTypeTexts(translator));
  return true;
}

namespace {
QPointer<QWidget>& previousOwner() {
  static QPointer<QWidget> owner;
  return owner;
}
}  // namespace

QWidget* dialogOwner() {
  if (QWidget* w = QApplication::activeWindow()) return w;
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = previousOwner(); w && w->isVisible()) return w;
  if (Frame* f = Services::frame()) return f->widget();
  return nullptr;
}

DialogOwner::DialogOwner() : owner_(dialogOwner()) { previousOwner() = owner_; }

QWidget* DialogOwner::widget() const { return owner_; }

DialogOwner::~DialogOwner() {
  if (!owner_ || !owner_->isVisible()) return;
  QWidget* window = owner_->window();
  window->raise();
  window->activateWindow();
}

namespace {

QList<QMessageBox::StandardButton> buttonSet(Buttons buttons) {
  switch (buttons) {
    case Buttons::OK: return {QMessageBox::Ok};
    case Buttons::OKCancel: return {QMessageBox::Ok, QMessageBox::Cancel};
    case Buttons::YesNo: return {QMessageBox::Yes, QMessageBox::No};
    case Buttons::YesNoCancel: return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case Buttons::RetryCancel: return {QMessageBox::Retry, QMessageBox::Cancel};
    case Buttons::AbortRetryIgnore: return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case Buttons::YesYesToAllNoCancel:
      return {QMessageBox::Yes, QMessageBox::YesToAll, QMessageBox::No, QMessageBox::Cancel};
  }
  return {QMessageBox::Ok};
}

}  // namespace

std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, const QString& title,
                                            const QString& text, Icon icon, Buttons buttons,
                                            int defaultButton) {
  auto box = std::make_unique<QMessageBox>(parent);
  // A box is answered, never set aside: a close button only.
  box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowCloseButtonHint);
  // Qt puts the program's name in an empty title; a blank keeps it empty to the eye.
  const QString shown = oneLineTitle(title);
  box->setWindowTitle(shown.isEmpty() ? QStringLiteral(" ") : shown);
  box->setText(text);
  switch (icon) {
    case Icon::Information: box->setIcon(QMessageBox::Information); break;
    case Icon::StopSign: box->setIcon(QMessageBox::Critical); break;
    case Icon::Exclamation: box->setIcon(QMessageBox::Warning); break;
    case Icon::Question: box->setIcon(QMessageBox::Question); break;
    case Icon::None: box->setIcon(QMessageBox::NoIcon); break;
  }
  const QList<QMessageBox::StandardButton> set = buttonSet(buttons);
  for (auto b : set) box->addButton(b);
  // The translation's wording of "Yes to All" differs between Qt releases; the question
  // names its answers exactly.
  if (buttons == Buttons::YesYesToAllNoCancel) {
    const char* const texts[] = {"是", "全部是", "否", "取消"};
    for (qsizetype i = 0; i < set.size(); ++i) box->button(set[i])->setText(QString::fromUtf8(texts[i]));
  }
  if (defaultButton >= 1 && defaultButton <= set.size())
    box->setDefaultButton(set[defaultButton - 1]);
  // A box sizes itself by its text alone, and a window manager cuts a longer title to
  // "…": a strut across the whole layout keeps the box as wide as its title bar needs.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
    const int width = QFontMetrics(QApplication::font()).horizontalAdvance(shown) + kTitleBarAllowance;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  return box;
}

namespace {

class QtDialogs final : public Dialogs {
 public:
  int MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons,
                 int defaultButton) override {
    const DialogOwner owner;
    const auto box = makeMessageBox(owner.widget(), title, text, icon, buttons, defaultButton);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box->exec());
    const QList<QMessageBox::StandardButton> set = buttonSet(buttons);
    const qsizetype i = set.indexOf(pressed);
    if (i >= 0) return static_cast<int>(i) + 1;
    // Closing the box by its title bar counts as its last (cancelling) button.
    return static_cast<int>(set.size());
  }

  int GetFolder(const QString& title, QString& folder) override {
    const DialogOwner owner;
    const QString chosen =
        QFileDialog::getExistingDirectory(owner.widget(), oneLineTitle(title), folder);
    if (chosen.isEmpty()) return 0;
    folder = folderValue(chosen);
    return 1;
  }

  FileChoice GetFileOpenName(const QString& title, const QString& extension,
                             const QString& filter, const QString& initialFolder) override {
    const DialogOwner owner;
    const QString path =
        QFileDialog::getOpenFileName(owner.widget(), oneLineTitle(title), initialFolder,
                                     toQtFilter(filter));
    if (path.isEmpty()) return {};
    return {1, path, QFileInfo(path).fileName(), {}};
  }

  FileChoice GetFileSaveName(const QString& title, const QString& extension,
                             const QString& filter, const QString& initialFolder) override {
    const QString qtFilter = toQtFilter(filter);
    const DialogOwner owner;
    QFileDialog dialog(owner.widget(), oneLineTitle(title), initialFolder, qtFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The type chosen gives a name typed without extension its extension, before the
    // dialog looks whether that file is there; the one given applies when the type has
    // no single extension.
    const QStringList parts = filter.split(u',');
    const QStringList entries = qtFilter.split(QLatin1String(";;"));
    // The place of the chosen type in the runtime's filter, -1 when it is none of them.
    const auto entryOf = [&](const QString& chosen) {
      const qsizetype i = entries.indexOf(chosen);
      return i >= 0 && 2 * i + 1 < parts.size() ? i : -1;
    };
    const auto extensionOf = [&](const QString& chosen) {
      const qsizetype i = entryOf(chosen);
      const QString pattern =
          i >= 0 ? parts[2 * i + 1].split(u';').constFirst().trimmed() : QString();
      const QString ext = pattern.startsWith(QLatin1String("*.")) ? pattern.mid(2) : QString();
      if (!ext.isEmpty() && !ext.contains(u'*') && !ext.contains(u'?')) return ext;
      return extension.startsWith(QLatin1String("*.")) ? extension.mid(2) : extension;
    };
    dialog.setDefaultSuffix(extensionOf(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&](const QString& chosen) { dialog.setDefaultSuffix(extensionOf(chosen)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty()) return {};
    const QString chosen = dialog.selectedNameFilter();
    const QString ext = extensionOf(chosen);
    if (!ext.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + ext;
    const qsizetype i = entryOf(chosen);
    return {1, path, QFileInfo(path).fileName(), i >= 0 ? parts[2 * i].trimmed() : QString()};
  }

  void runModal(QDialog* dialog) override {
    const DialogOwner owner;
    dialog->exec();
  }
};

}  // namespace

std::unique_ptr<Dialogs> makeQtDialogs() { return std::make_unique<QtDialogs>(); }

}  // namespace platform
