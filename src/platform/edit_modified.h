#pragma once
// An edit's "modified" event: its text was changed by the user, and then Enter was
// pressed in it or it lost the focus. Enter on unchanged text raises nothing.

#include <QLineEdit>
#include <functional>

namespace platform {

// Calls `handler(enterPressed)` for each modified event of `edit`.
void onModified(QLineEdit* edit, std::function<void(bool enter)> handler);

}  // namespace platform
