// A window that asks the database itself.
void w_x::load() { sqlca().selectRow(QStringLiteral("SELECT pw FROM password WHERE user1 = ?"), {name}); }
