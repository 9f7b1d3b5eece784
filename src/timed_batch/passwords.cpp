#include "timed_batch/passwords.h"

#include <errno.h>

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/file_ops.h"
#include "platform/save_target.h"
#include "platform/write_lock.h"

namespace timed_batch {

namespace {

// The running key both directions start from: the key's bytes weighted by position,
// wrapped by 255 (not 256) so that a non-empty key never gives 0.
int startKey(const QByteArray& key) {
  int k = 0;
  for (qsizetype p = 1; p <= key.size(); ++p) {
    k += static_cast<unsigned char>(key[p - 1]) * int(p);
    if (k > 255) k -= 255;
  }
  while (k > 255) k -= 255;
  return k;
}

}  // namespace

QByteArray uf_pub_encrypt(const QByteArray& text, const QByteArray& key) {
  int k = startKey(key);
  QByteArray out;
  out.reserve(text.size());
  for (const char ch : text) {
    int c = static_cast<unsigned char>(ch) + k;
    if (c > 255) c -= 255;
    out.append(static_cast<char>(c));
    k += c;
    if (k > 255) k -= 255;
  }
  return out;
}

QByteArray uf_pub_decrypt(const QByteArray& text, const QByteArray& key) {
  int k = startKey(key);
  QByteArray out;
  out.reserve(text.size());
  for (const char ch : text) {
    const int s = static_cast<unsigned char>(ch);
    int c = s - k;
    if (c < 0) c += 255;
    if (c != 0) out.append(static_cast<char>(c));
    k += s;
    if (k > 255) k -= 255;
  }
  return out;
}

QByteArray passwordBytes(const QString& password) {
  QStringEncoder gbk("GB18030");
  return gbk.encode(password);
}

QString passwordText(const QByteArray& bytes) {
  QStringDecoder gbk("GB18030");
  return gbk.decode(bytes);
}

StoredPassword readPasswordFile(const QString& path, const QByteArray& key) {
  StoredPassword stored;
  // Opened without waiting, and read only when it is a regular file: opening a FIFO for
  // reading would wait for a writer, and the window that asks would never open.
  QFile file;
  if (!platform::openRegularFile(QFile::encodeName(path), file)) {
    // A file that cannot be read is there; what is no file holds no saved password.
    stored.exists = errno != ENOENT && errno != ENOTDIR && errno != EINVAL;
    return stored;
  }
  stored.exists = true;
  // A password file is a few bytes; a huge file at that name is not one.
  QByteArray bytes = file.read(4096);
  const qsizetype nul = bytes.indexOf('\0');
  if (nul >= 0) bytes.truncate(nul);
  stored.password = passwordText(uf_pub_decrypt(bytes, key));
  return stored;
}

bool writePasswordFile(const QString& path, const QString& password, const QByteArray& key,
                       QByteArray* kept) {
  const platform::WriteLock lock(path);
  if (!lock.acquired()) return false;
  return platform::saveBytes(path, uf_pub_encrypt(passwordBytes(password), key), platform::SaveBits::OwnerOnly,
                             kept);
}

}  // namespace timed_batch
