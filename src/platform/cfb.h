#pragma once
// A reader of compound files, the container an .xls keeps its Workbook stream in: the
// header, the sector allocation table (with its extra sectors), the mini stream for small
// streams, and the directory. Every sector number, chain and size is checked against the
// file; a chain that loops or leaves the file makes the stream unreadable.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

namespace platform::cfb {

// Whether the bytes begin as a compound file does.
bool isCompoundFile(QByteArrayView file);

// The bytes of the first stream whose name is one of `names` (compared in any case, the
// earlier name preferred), and in `found` which name it had. False when the file is
// damaged or holds none of them.
bool readStream(QByteArrayView file, const QStringList& names, QByteArray* out,
                QString* found = nullptr);

}  // namespace platform::cfb
