#pragma once
// What a timed batch engine has to tell the user, in the order it is to be told. The
// engines open no dialog themselves: the window shows each notice as a message box, so
// the engines run without a window and their tests read what they would say.

#include <QList>
#include <QString>

namespace timed_batch {

struct Notice {
  QString title;
  QString text;
  bool operator==(const Notice&) const = default;
};
using Notices = QList<Notice>;

// The usual title of the timed batch's messages.
inline Notice tip(const QString& text) { return {QStringLiteral("提示"), text}; }

}  // namespace timed_batch
