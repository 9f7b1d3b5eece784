// Named like the store's statement, but a dialog of another file.
void ask() { QDialog q; q.exec(); }
