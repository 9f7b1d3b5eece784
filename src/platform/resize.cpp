/*
 * Fits a window designed for a fixed-size screen to the real one by a single ratio, so proportions
 * hold and both dimensions fit. f_resize gets the ratio from scaleRatio, resizes the window or the
 * sub-window around it, then passes over the direct children once, using scaled for geometry and
 * fonts. Sizes are read from the current state, so a second call scales the already scaled result
 * again.
 */
#include "platform/resize.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

namespace platform {

double scaleRatio(QSize screen, int designWidth) {
  const double wradio = static_cast<double>(screen.width()) / designWidth;
  const double hradio = static_cast<double>(screen.height()) / static_cast<double>(kDesignHeight);
  // The smaller ratio wins: 1920x1080 with a design width of 1024 gives 1.875 and 1.40625, so
  // 1.40625 is used.
  return wradio >= hradio ? hradio : wradio;
}

int scaled(int value, double ratio) { return static_cast<int>(value * ratio); }

namespace {

bool showsText(QWidget* w) {
  return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
         qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QLabel*>(w) ||
         qobject_cast<QComboBox*>(w) || qobject_cast<QGroupBox*>(w) ||
         qobject_cast<QListWidget*>(w) || qobject_cast<QTextEdit*>(w) ||
         qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTabWidget*>(w);
}

}  // namespace

int f_resize(QWidget* window, int designWidth, bool scaleZoom, QSize screen) {
  if (screen.isEmpty()) {
    QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!s) return 0;
    screen = s->size();
  }
  const double radio = scaleRatio(screen, designWidth);
  if (radio == 1.0) return 0;

  // A sheet's outer window is its sub-window in the frame; only the client area scales.
  QWidget* outer = window;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) outer = sub;
  // Hidden while it changes so that it repaints once. A window not yet shown is left
  // alone: hiding it explicitly would keep it hidden when the frame shows its sheet.
  const bool wasVisible = window->isVisible();
  if (wasVisible) window->hide();

  // The frame around the client area keeps its size: outer 410 and client 400 at ratio 1.5 give
  // 400 * 1.5 + 10 = 610.
  const int borderW = outer == window ? 0 : outer->width() - window->width();
  const int borderH = outer == window ? 0 : outer->height() - window->height();
  const int newW = scaled(outer->width() - borderW, radio) + borderW;
  const int newH = scaled(outer->height() - borderH, radio) + borderH;
  outer->resize(newW, newH);

  const auto children = window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (QWidget* c : children) {
    // A child that is a window of its own has its geometry in screen coordinates, not the
    // parent's.
    if (c->isWindow()) continue;
    const QRect g = c->geometry();
    const int w = scaled(g.width(), radio);
    const int x = scaled(g.x(), radio);
    const int y = scaled(g.y(), radio);
    const int h = scaled(g.height(), radio);
    c->setGeometry(x, y, w, h);
    if (auto* z = dynamic_cast<Zoomable*>(c)) {
      // The percentage is absolute and truncated, 1.40625 giving 140; a Zoomable never reaches the
      // font branch, even when scaleZoom is false.
      if (scaleZoom) z->setZoom(static_cast<int>(radio * 100.0));
    } else if (showsText(c)) {
      QFont f = c->font();
      if (f.pointSize() > 0) {
        // Qt reports -1 for the unit a font was not set in, so the size is scaled in its own unit;
        // the floor of 1 matters because Qt rejects a size of 0.
        f.setPointSize(std::max(1, scaled(f.pointSize(), radio)));
      } else if (f.pixelSize() > 0) {
        f.setPixelSize(std::max(1, scaled(f.pixelSize(), radio)));
      }
      c->setFont(f);
    }
  }
  if (wasVisible) window->show();
  return 0;
}

}  // namespace platform
