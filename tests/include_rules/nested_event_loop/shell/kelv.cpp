// The program's one outer loop.
int kelv(QApplication& app) { return app.exec(); }
int again() { return QApplication::exec(); }
