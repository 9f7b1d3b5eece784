/*
 * Sets up input widgets that the caller has already made: a box for up to two digits, an integer
 * spin box with its bounds, and blue caption text on any widget.
 */
#include "list_check/check_layout.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace list_check {

void setupCutStart(QLineEdit* edit) {
  // The edit is the validator's parent because setValidator takes no ownership.
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), edit));
  edit->setMaxLength(2);
  edit->clear();
}

// The range goes first, since setValue clamps to the bounds in force.
void setupSpin(QSpinBox* spin, int min, int max, int value) {
  spin->setRange(min, max);
  spin->setSingleStep(1);
  spin->setValue(value);
  spin->setAccelerated(false);
}

void makeBlue(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, QColor(0, 0, 255));
  p.setColor(QPalette::ButtonText, QColor(0, 0, 255));
  w->setPalette(p);
}

}  // namespace list_check
