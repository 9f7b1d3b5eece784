#include "platform/layout.h"

#include "platform/text.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QWidget>
#include <cmath>
#include <vector>

namespace platform {

int unitsToPxX(int x) { return static_cast<int>(std::lround(x * 7.0 / 32.0)); }
int unitsToPxY(int y) { return static_cast<int>(std::lround(y / 4.0)); }

QRect unitsRect(int x, int y, int width, int height) {
  return QRect(unitsToPxX(x), unitsToPxY(y), unitsToPxX(width), unitsToPxY(height));
}

void place(QWidget* control, int x, int y, int width, int height) {
  control->setGeometry(unitsRect(x, y, width, height));
}

void setDesignFont(QWidget* control, const QString& face, int points, bool bold) {
  QFont f(face);
  f.setPointSize(points);
  f.setBold(bold);
  control->setFont(f);
}

namespace {

// Puts every part of a control that hands its focus to a part of itself (a grid to its
// table) right behind the control in the focus ring. Qt moves such a control together with
// its parts only up to the last one that takes the focus; the parts after it stay where they
// were. One of them, the table's viewport, hands its focus on to the table, and Shift+Tab,
// which takes the last stop before the focus, lands in the grid from wherever it was left.
void gatherParts(QWidget* control) {
  const QWidget* proxy = control->focusProxy();
  if (!proxy || !control->isAncestorOf(proxy)) return;
  QWidget* last = control;
  while (control->isAncestorOf(last->nextInFocusChain())) last = last->nextInFocusChain();
  std::vector<QWidget*> strays;
  for (QWidget* w = last->nextInFocusChain(); w != control; w = w->nextInFocusChain())
    if (control->isAncestorOf(w)) strays.push_back(w);
  if (strays.empty()) return;
  // QWidget::setTabOrder moves only widgets that take the focus, and setting a focus policy
  // sets it on the focus proxy as well: while it moves, a part takes the focus on its own.
  struct Loosened {
    QWidget* part;
    QWidget* proxy;
  };
  std::vector<Loosened> loosened;
  const auto loosen = [&loosened](QWidget* part) {
    if (part->focusPolicy() != Qt::NoFocus) return;
    loosened.push_back({part, part->focusProxy()});
    part->setFocusProxy(nullptr);
    part->setFocusPolicy(Qt::TabFocus);
  };
  loosen(last);
  for (QWidget* part : strays) {
    loosen(part);
    QWidget::setTabOrder(last, part);
    last = part;
  }
  for (const Loosened& l : loosened) {
    l.part->setFocusPolicy(Qt::NoFocus);
    l.part->setFocusProxy(l.proxy);
  }
}

}  // namespace

void setTabOrder(std::initializer_list<QWidget*> controls) {
  // Qt orders only controls that take the focus. A control that hands the focus to a part
  // of itself takes that part's way of taking it, so that it moves with its parts.
  for (QWidget* w : controls)
    if (w->focusPolicy() == Qt::NoFocus && w->focusProxy())
      w->setFocusPolicy(w->focusProxy()->focusPolicy());
  QWidget* before = nullptr;
  for (QWidget* w : controls) {
    if (before) QWidget::setTabOrder(before, w);
    before = w;
  }
  for (QWidget* w : controls) gatherParts(w);
}

void limitText(QPlainTextEdit* edit, int characters) {
  QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, characters] {
    const QString text = edit->toPlainText();
    if (Len(text) <= characters) return;
    const QSignalBlocker block(edit);
    edit->setPlainText(Left(text, characters));
    edit->moveCursor(QTextCursor::End);
  });
}

void installFontSubstitutions() {
  QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"));
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

}  // namespace platform
