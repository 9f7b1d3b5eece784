#include "platform/edit_modified.h"

#include <memory>

namespace platform {

void onModified(QLineEdit* edit, std::function<void(bool enter)> handler) {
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
