#pragma once
// The two password files of the timed batch window (mima1.gig for the archive password,
// mima2.gig for the share password). Each holds the password's GBK bytes run through a
// small reversible byte scrambler, nothing else, so that files written by earlier versions
// on Windows stay readable. The scrambler hides a password from a casual look only.

#include <QByteArray>
#include <QString>

namespace timed_batch {

// The keys of the two files.
inline const QByteArray kArchiveKey = QByteArrayLiteral("kq.5130");
inline const QByteArray kShareKey = QByteArrayLiteral("kq.7061");

// Scrambles `text` with `key`: as many bytes as `text`, none of them 0 unless `text`
// holds one.
QByteArray uf_pub_encrypt(const QByteArray& text, const QByteArray& key);
// The inverse. A byte 255 of the original comes back as nothing (it is lost); GBK text
// has none.
QByteArray uf_pub_decrypt(const QByteArray& text, const QByteArray& key);

// A password as the GBK (GB18030) bytes the files hold, and back.
QByteArray passwordBytes(const QString& password);
QString passwordText(const QByteArray& bytes);

struct StoredPassword {
  // A regular file is there (it may still be empty or unreadable); a FIFO, folder or
  // device at the name counts as no file and is never opened for reading.
  bool exists = false;
  QString password;     // the plain password; empty when the file is empty or unreadable
};
// Reads a password file; a file that cannot be read gives an empty password.
StoredPassword readPasswordFile(const QString& path, const QByteArray& key);

// Replaces the file with the scrambled password, readable by its owner only. The old
// file stays as it was when the new one cannot be written whole, and when another
// process keeps the file's WriteLock for longer than platform::kWriteLockLimitMs.
// `kept`, where given, names the file a failed save kept the password in
// (SaveFile::keptPath).
bool writePasswordFile(const QString& path, const QString& password, const QByteArray& key,
                       QByteArray* kept = nullptr);

}  // namespace timed_batch
