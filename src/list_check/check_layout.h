#pragma once
// The controls both check windows build alike: the number boxes and the blue captions.

class QLineEdit;
class QSpinBox;
class QWidget;

namespace list_check {

// An edit mask of two digits without a spin control, empty at first (the cut start).
void setupCutStart(QLineEdit* edit);
// An edit mask with a spin control stepping by 1 between `min` and `max`.
void setupSpin(QSpinBox* spin, int min, int max, int value);
// Captions and frames in blue (red 0, green 0, blue 255).
void makeBlue(QWidget* w);

}  // namespace list_check
