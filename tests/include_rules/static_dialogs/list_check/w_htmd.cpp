bool w_htmd::sure() {
  // Neither an enum nor a comment opens anything: QMessageBox::warning(this, a, b)
  const auto icon = QMessageBox::Question;
  return QMessageBox :: question(this, t, s) == 3;
}
