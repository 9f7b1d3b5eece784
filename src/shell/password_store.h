#pragma once
// Every statement on the table `password` (the program's one account): the login's
// questions and the change of user and password. All values are bound.

#include <QString>

namespace shell {

// Rows of `password` that let the program start without a login. With `nullOnly` only
// rows whose two columns are both null count; otherwise empty texts count as well.
// A failed query counts 0.
qsizetype countEmptyAccounts(bool nullOnly);
// True when one of the rows for `name` (the letters A-Z compared without their case, on
// every database) has no password or exactly `password`.
bool passwordAccepted(const QString& name, const QString& password);
// Leaves exactly one account row with this user name and password, in one unit of work.
// False (and nothing changed) when the database refuses.
bool replaceAccount(const QString& user, const QString& password);

}  // namespace shell
