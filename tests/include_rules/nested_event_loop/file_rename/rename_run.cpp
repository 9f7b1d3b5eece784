// Waits for the renamed files to show, by itself.
void settle() { QCoreApplication::processEvents(); }
