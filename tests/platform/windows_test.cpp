// Window lifetime, popups that belong to the frame, one-line titles and Qt's own texts
// in Chinese.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>

#include "harness.h"
#include "platform/buttons.h"
#include "platform/window.h"

namespace platform {
std::unique_ptr<Dialogs> makeQtDialogs();
}

using namespace platform;

namespace {

const QString kTwoLines = QStringLiteral("选择欲放置更名后的文件所在的目标文件夹\r\n（不选则在原文件夹）");
const QString kOneLine = QStringLiteral("选择欲放置更名后的文件所在的目标文件夹 （不选则在原文件夹）");

// What every kind of test window has: a field the user fills, and a close-query that
// may refuse.
template <class Base>
class Probe : public Base {
 public:
  template <class... A>
  explicit Probe(A&&... a) : Base(std::forward<A>(a)...) {
    edit = makeControl<QLineEdit>(this, "sle_1");
  }
  QLineEdit* edit;
  bool refuseClose = false;

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (refuseClose)
      e->ignore();
    else
      Base::closeEvent(e);
  }
};

struct w_sheet : Probe<SheetWindow> {
  static QString windowClassName() { return QStringLiteral("w_sheet"); }
  w_sheet() : Probe("w_sheet", kTwoLines, QSize(1000, 800), false) {}
};

struct w_pop : Probe<PopupWindow> {
  static QString windowClassName() { return QStringLiteral("w_pop"); }
  w_pop() : Probe("w_pop", kTwoLines, QSize(1000, 800)) {}
};

struct w_resp : ResponseWindow<QString> {
  static QString windowClassName() { return QStringLiteral("w_resp"); }
  w_resp() : ResponseWindow("w_resp", kTwoLines, QSize(600, 300)) {}
};

// A closed window is gone at once, before Qt gets round to deleting it: a window
// reopened right after Esc must not come back with what the user had left in it.
template <class W>
void closedWindowIsGone() {
  W* first = open<W>();
  first->edit->setText(QStringLiteral("移动"));
  ASSERT_TRUE(closeWindow(first));
  EXPECT_EQ(openWindow(W::windowClassName()), nullptr);
  W* second = open<W>();
  EXPECT_NE(second, first);
  EXPECT_EQ(second->edit->text(), QString());

  // A close the window's close-query refuses keeps it, and it is the one opened again.
  second->refuseClose = true;
  EXPECT_FALSE(closeWindow(second));
  EXPECT_EQ(open<W>(), second);
  second->refuseClose = false;
  EXPECT_TRUE(closeWindow(second));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(openWindow(W::windowClassName()), nullptr);
}

// A frame with a real window, for what only a window can show.
class WindowFrame final : public Frame {
 public:
  WindowFrame() { Services::setFrame(this); }
  ~WindowFrame() override { Services::setFrame(&harness::frame()); }
  void SetMicroHelp(const QString&) override {}
  bool addtotray() override { return true; }
  void removefromtray() override {}
  void openSheet(QWidget* sheet, bool) override { sheet->show(); }
  void activateSheet(QWidget* sheet) override { sheet->show(); }
  void setFrameVisible(bool visible) override { window.setVisible(visible); }
  bool frameVisible() const override { return window.isVisible(); }
  QWidget* widget() override { return &window; }

  QWidget window;
};

// Closes each dialog as soon as it shows, keeping its title: the real dialogs run
// their own event loop, which only a queued call can end.
class CloseOnShow : public QObject {
 public:
  CloseOnShow() { qApp->installEventFilter(this); }
  ~CloseOnShow() override { qApp->removeEventFilter(this); }
  QStringList titles;
  QList<QWidget*> parents;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* dialog = qobject_cast<QDialog*>(o);
    if (e->type() == QEvent::Show && dialog && dialog->isWindow()) {
      titles << dialog->windowTitle();
      parents << dialog->parentWidget();
      QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    }
    return false;
  }
};

}  // namespace

TEST(WindowLifetime, AClosedSheetIsGoneAtOnce) { closedWindowIsGone<w_sheet>(); }

TEST(WindowLifetime, AClosedPopupIsGoneAtOnce) { closedWindowIsGone<w_pop>(); }

TEST(WindowLifetime, AClosedResponseWindowIsGoneAtOnce) {
  for (int run = 0; run < 2; ++run) {
    harness::dialogs().answerModal([](QDialog* d) {
      EXPECT_EQ(openWindow("w_resp"), d);
      static_cast<w_resp*>(d)->closeWithReturn(QStringLiteral("x"));
      EXPECT_EQ(openWindow("w_resp"), nullptr);
    });
    EXPECT_EQ(openResponse<w_resp>(), std::optional<QString>("x"));
  }
  // Closed by its title bar (a close event, no result) it is gone as well.
  harness::dialogs().answerModal([](QDialog* d) {
    d->close();
    EXPECT_EQ(openWindow("w_resp"), nullptr);
  });
  EXPECT_EQ(openResponse<w_resp>(), std::nullopt);
}

// A window manager offers maximise, and lets the user stretch a window, unless the
// window's least and greatest sizes are the same: a modal window keeps its design size,
// or the size its controls need where that is more.
TEST(ResponseWindows, KeepTheirSizeWhenShown) {
  struct Case {
    const char* name;
    QSize contentMinimum;  // what a laid-out control needs; empty: no layout
    QSize expected;        // in pixels; the design is 600 x 300 units, 131 x 75 pixels
  } cases[] = {
      {"design size", {}, {131, 75}},
      {"controls fit", {50, 20}, {131, 75}},
      {"controls need more", {50, 200}, {131, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::dialogs().answerModal([&](QDialog* d) {
      EXPECT_EQ(d->size(), c.expected);
      EXPECT_EQ(d->minimumSize(), d->maximumSize());
      ASSERT_TRUE(d->windowHandle());
      EXPECT_EQ(d->windowHandle()->minimumSize(), d->windowHandle()->maximumSize());
      EXPECT_FALSE(d->windowFlags() & Qt::WindowMaximizeButtonHint);
      d->resize(c.expected * 2);
      EXPECT_EQ(d->size(), c.expected);
      d->reject();
    });
    struct w_laid : w_resp {
      explicit w_laid(QSize minimum) {
        if (minimum.isEmpty()) return;
        auto* filler = makeControl<QWidget>(this, "filler");
        filler->setMinimumSize(minimum);
        (new QVBoxLayout(this))->addWidget(filler);
        layout()->setContentsMargins(0, 0, 0, 0);
      }
    };
    openResponse<w_laid>(c.contentMinimum);
  }
}

TEST(PopupWindows, BelongToTheFrameAndHideAndReturnWithIt) {
  WindowFrame frame;
  frame.window.show();
  w_pop* popup = open<w_pop>();
  // Owned by the frame's window: the window system keeps it above its owner.
  EXPECT_EQ(popup->parentWidget(), &frame.window);
  EXPECT_TRUE(popup->isWindow());
  ASSERT_TRUE(popup->windowHandle());
  EXPECT_EQ(popup->windowHandle()->transientParent(), frame.window.windowHandle());
  // X11 is told the owner (WM_TRANSIENT_FOR) only for windows of a dialog's type; the
  // frame buttons of a plain window stay.
  EXPECT_EQ(popup->windowType(), Qt::Dialog);
  EXPECT_TRUE(popup->windowFlags() & Qt::WindowMinimizeButtonHint);

  frame.setFrameVisible(false);  // into the notification area
  EXPECT_FALSE(popup->isVisible());
  frame.setFrameVisible(true);
  EXPECT_TRUE(popup->isVisible());

  // One the user had hidden stays hidden when the frame returns.
  popup->hide();
  frame.setFrameVisible(false);
  frame.setFrameVisible(true);
  EXPECT_FALSE(popup->isVisible());
  closeWindow(popup);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(Titles, ALineBreakInATitleBecomesABlank) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"3、选择目标文件夹", "3、选择目标文件夹"},
      {"a\r\nb", "a b"},
      {"a\nb", "a b"},
      {"a\rb", "a b"},
      {"a\r\n\r\nb\n", "a  b "},
  };
  for (const Case& c : cases) EXPECT_EQ(oneLineTitle(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

  // Windows made by the base classes.
  WindowFrame frame;
  w_pop* popup = open<w_pop>();
  EXPECT_EQ(popup->windowTitle(), kOneLine);
  w_sheet* sheet = open<w_sheet>();
  EXPECT_EQ(sheet->windowTitle(), kOneLine);
  harness::dialogs().answerModal([](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), kOneLine);
    d->reject();
  });
  openResponse<w_resp>();
  closeWindow(popup);
  closeWindow(sheet);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(Titles, TheRealDialogsShowTitlesOnOneLine) {
  QTemporaryDir dir;
  const auto dialogs = makeQtDialogs();
  CloseOnShow closer;
  dialogs->MessageBox(kTwoLines, QStringLiteral("文本"));
  QString folder = dir.path();
  EXPECT_EQ(dialogs->GetFolder(kTwoLines, folder), 0);
  EXPECT_EQ(dialogs->GetFileOpenName(kTwoLines, "txt", "文本文件,*.txt", dir.path()).rc, 0);
  EXPECT_EQ(dialogs->GetFileSaveName(kTwoLines, "txt", "文本文件,*.txt", dir.path()).rc, 0);
  EXPECT_EQ(closer.titles, QStringList(4, kOneLine));
}

// Between two dialogs the window system has handed the focus to nobody yet, and when a
// box closes it may hand it to the frame: the popup that asked keeps its dialogs and
// gets the top and the focus back.
TEST(DialogOwners, APopupKeepsItsDialogsAndGetsTheFocusBack) {
  WindowFrame frame;
  frame.window.show();
  w_pop* popup = open<w_pop>();
  QApplication::setActiveWindow(popup);
  ASSERT_EQ(QApplication::activeWindow(), popup);

  auto& d = harness::dialogs();
  QList<QWidget*> focusAfter = {nullptr, nullptr, &frame.window};
  d.whileShown = [&] { QApplication::setActiveWindow(focusAfter.takeFirst()); };
  Dialogs& asked = d;
  d.answerOpen({});
  asked.GetFileOpenName(QStringLiteral("选择文件"), "xls", QStringLiteral("Excel文件,*.xls"));
  QWidget* responseParent = nullptr;
  d.answerModal([&](QDialog* w) {
    responseParent = w->parentWidget();
    w->reject();
  });
  openResponse<w_resp>();
  asked.MessageBox(QStringLiteral("提示"), QStringLiteral("文件选择失败!"));
  d.whileShown = nullptr;
  QCoreApplication::processEvents();

  ASSERT_EQ(d.shown().size(), 3u);
  for (const fakes::ShownDialog& s : d.shown()) EXPECT_EQ(s.owner, popup) << s.title.toStdString();
  EXPECT_EQ(responseParent, popup);
  EXPECT_EQ(QApplication::activeWindow(), popup);
  closeWindow(popup);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(DialogOwners, TheRealDialogsBelongToTheWindowThatAsked) {
  QTemporaryDir dir;
  WindowFrame frame;
  frame.window.show();
  w_pop* popup = open<w_pop>();
  QApplication::setActiveWindow(popup);
  const auto dialogs = makeQtDialogs();
  {
    CloseOnShow closer;
    dialogs->MessageBox(QStringLiteral("提示"), QStringLiteral("文本"));
    QString folder = dir.path();
    dialogs->GetFolder(QStringLiteral("选择文件夹"), folder);
    dialogs->GetFileOpenName(QStringLiteral("选择文件"), "txt", "文本文件,*.txt", dir.path());
    dialogs->GetFileSaveName(QStringLiteral("保存"), "txt", "文本文件,*.txt", dir.path());
    EXPECT_EQ(closer.parents, QList<QWidget*>(4, popup));
  }
  closeWindow(popup);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window manager cuts a title that does not fit to "…", and Qt puts the program's
// name where a title is empty.
TEST(MessageBoxes, AreAsWideAsTheirTitleAndAnEmptyTitleStaysBlank) {
  const char* const titles[] = {"提示", "信息提示", "连接数据库失败", "", "ini文件恢复成功，请重新启动程序后生效"};
  const QFontMetrics metrics(QApplication::font());
  for (const char* t : titles) {
    const QString title = QString::fromUtf8(t);
    const auto box = makeMessageBox(nullptr, title, QStringLiteral("好"), Icon::Information,
                                    Buttons::OK, 1);
    box->show();
    EXPECT_GE(box->width(), metrics.horizontalAdvance(title) + kTitleBarAllowance) << t;
    EXPECT_EQ(box->windowTitle().trimmed(), title) << t;
    EXPECT_FALSE(box->windowTitle().isEmpty()) << t;
    // Answered, never set aside: a close button only.
    EXPECT_TRUE(box->windowFlags() & Qt::CustomizeWindowHint) << t;
    EXPECT_FALSE(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) << t;
    box->close();
  }
}

TEST(Translation, QtsOwnTextsAreChinese) {
  ASSERT_TRUE(loadQtTranslation()) << "Qt's zh_CN translation (qt6-translations-l10n) is missing";
  // Loading again installs nothing more.
  EXPECT_TRUE(loadQtTranslation());
  EXPECT_EQ(qApp->findChildren<QTranslator*>("qtbase_zh_CN", Qt::FindDirectChildrenOnly).size(), 1);

  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
  // The file dialog's type column, which Qt's catalogue leaves in English.
  EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("文件夹"));

  // The rest of the tests run with Qt's texts as they were.
  delete qApp->findChild<QTranslator*>("qtbase_zh_CN", Qt::FindDirectChildrenOnly);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("OK"));
  EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("Folder"));
}
