void write() {
  QSaveFile out(path);  // a plain save file
  MyQSaveFileLike other;
}
