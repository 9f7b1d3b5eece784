#include "platform/edit_modified.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QShortcutEvent>

#include <memory>

namespace platform {

namespace {

const char* const kWatched = "trinkwell_modified_edit";

// Qt clicks a button by its accelerator without moving the focus, so the edit is left
// only when the click's first box takes the focus, and the edit's own box would open on
// top of that one.
class AcceleratorFocus final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Shortcut) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || static_cast<QShortcutEvent*>(e)->isAmbiguous() || !button->isEnabled() ||
        !(button->focusPolicy() & Qt::TabFocus))
      return false;
    QWidget* edit = QApplication::focusWidget();
    if (!edit || !edit->property(kWatched).toBool() || edit->window() != button->window()) return false;
    const QPointer<QAbstractButton> alive(button);
    button->setFocus(Qt::ShortcutFocusReason);
    if (alive && alive->isEnabled() && alive->isVisible()) alive->click();
    return true;
  }
};

}  // namespace

void watchAccelerators() {
  static QPointer<AcceleratorFocus> filter;
  if (filter || !qApp) return;
  filter = new AcceleratorFocus(qApp);
  qApp->installEventFilter(filter);
}

void onModified(QLineEdit* edit, std::function<void(bool enter)> handler) {
  watchAccelerators();
  edit->setProperty(kWatched, true);
  auto changed = std::make_shared<bool>(false);
  auto fire = [changed, handler](bool enter) {
    if (!*changed) return;
    *changed = false;
    handler(enter);
  };
  QObject::connect(edit, &QLineEdit::textEdited, edit, [changed] { *changed = true; });
  QObject::connect(edit, &QLineEdit::returnPressed, edit, [fire] { fire(true); });
  QObject::connect(edit, &QLineEdit::editingFinished, edit, [fire] { fire(false); });
}

}  // namespace platform
