// The dialogs service itself may open them.
int ask() { return QMessageBox::question(nullptr, t, s); }
QString folder() { return QFileDialog::getExistingDirectory(nullptr, t); }
