#include "sql_library/w_ssql.h"

#include <QPlainTextEdit>

#include "sql_library/w_isql.h"

namespace sql_library {

w_ssql* w_ssql::showStatement(const QString& statement) {
  if (auto* open = qobject_cast<w_ssql*>(platform::openWindow(windowClassName()))) {
    open->mle_1->setPlainText(statement);
    platform::activateWindow(open);
    return open;
  }
  return platform::open<w_ssql>(statement);
}

void w_ssql::cb_1_clicked() {
  // An empty statement or purpose is stored too, unlike in the entry window.
  saveNewStatement(mle_1, mle_2);
}

}  // namespace sql_library
