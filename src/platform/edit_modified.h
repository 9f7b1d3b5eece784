#pragma once
// An edit's "modified" event: its text was changed by the user, and then Enter was
// pressed in it or it lost the focus. Enter on unchanged text raises nothing.
//
// A button pressed by its accelerator (Alt+letter) while such an edit holds the focus
// takes the focus first, as a button pressed with the mouse does: the edit's modified
// event runs to its end before the button's script, so their boxes come one after the
// other and never one on top of the other.

#include <QLineEdit>
#include <functional>

namespace platform {

// Calls `handler(enterPressed)` for each modified event of `edit`.
void onModified(QLineEdit* edit, std::function<void(bool enter)> handler);

// Puts the accelerators' focus move in place, once. An Esc watch installs it before
// itself, so that the watch, asked first, still swallows a run's accelerators.
void watchAccelerators();

}  // namespace platform
