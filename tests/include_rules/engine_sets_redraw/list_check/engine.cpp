#include "platform/datawindow.h"

// An engine that turns drawing back on, whatever its caller had.
void mark(platform::DataWindow& dw) {
  dw.SetRedraw(false);
  dw.SetRedraw(true);
}
