#include "sql_library/store.h"

// A statement runs no event loop, nor does a routine that merely has the word in its name.
bool Store::run(QSqlDatabase db) {
  QSqlQuery q(db), tail(db);
  executeAll();
  return q.exec() && tail.exec(QStringLiteral("select 1")) && query_.exec();
}
