#pragma once
// The character type the program runs with, chosen before Qt and the database drivers
// start.

namespace platform {

// Where the environment names no UTF-8 character type (LANG and LC_ALL unset, as under
// `su -`, cron or some ssh logins, or a locale that is not UTF-8 or not installed), names
// C.UTF-8 for it in the environment: the PostgreSQL driver converts text by the locale
// the environment names, and fails on any Chinese text without a UTF-8 one; Qt and the
// programs the program starts read it there too. Every other category
// stays as the environment had it. Called first thing in main, before any thread.
void useUtf8CharacterType();

}  // namespace platform
