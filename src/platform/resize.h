#pragma once
// Scaling of a window laid out for a design screen to the screen it runs on.

#include <QSize>

class QWidget;

namespace platform {

// A grid whose zoom the scaling sets.
class Zoomable {
 public:
  virtual ~Zoomable() = default;
  virtual void setZoom(int percent) = 0;
  virtual int zoom() const = 0;
};

constexpr int kDesignHeight = 768;

// The smaller of screen width over design width and screen height over 768.
double scaleRatio(QSize screen, int designWidth);
// Truncation toward zero of value × ratio.
int scaled(int value, double ratio);

// Scales the window's client area, every direct child control's geometry, the text size of
// controls that show text and, when `scaleZoom`, the zoom of grids. Nothing happens when the
// ratio is exactly 1. An empty `screen` means the window's screen. Returns 0.
int f_resize(QWidget* window, int designWidth, bool scaleZoom, QSize screen = {});

}  // namespace platform
