#pragma once
// Layout units of the window designs and their pixels, and the font names they use.

#include <QRect>
#include <QString>
#include <initializer_list>

class QPlainTextEdit;
class QWidget;

namespace platform {

// Horizontal and vertical layout units to pixels.
int unitsToPxX(int x);
int unitsToPxY(int y);
QRect unitsRect(int x, int y, int width, int height);
// Places a control at a position and size given in layout units.
void place(QWidget* control, int x, int y, int width, int height);
// Sets a control's font by the design's face name and point size.
void setDesignFont(QWidget* control, const QString& face, int points, bool bold = false);

// Tab goes through the controls in the order given, each after the one before it; a
// control that hands its focus to a part of itself (a grid to its table) goes with all its
// parts, so that Tab and Shift+Tab each stop at it once.
// Qt keeps the order as a ring that a newly opened window enters after itself: a window
// makes its first control first, or its tab-order test shows where Tab starts.
void setTabOrder(std::initializer_list<QWidget*> controls);

// Keeps a multi-line box to at most `characters` characters (counted as Len counts them):
// typing or pasting beyond that is cut back, the cursor at the end.
void limitText(QPlainTextEdit* edit, int characters);

// Maps the design fonts to fonts that exist here ("宋体" and "Arial").
void installFontSubstitutions();

}  // namespace platform
