#pragma once
// A temporary folder tree for the folder scan's tests: files with a content and mode of
// their own, folders and symbolic links, made below one temporary root and removed with it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "common/folder_scan.h"
#include "harness.h"

class ScanTree : public ::testing::Test {
 protected:
  ~ScanTree() override { harness::removeTree(tmp.path()); }  // names that are not UTF-8 too

  QTemporaryDir tmp;
  QString root() const { return tmp.path(); }

  void file(const QString& rel, int mode = 0644, const QByteArray& content = "x") {
    const QString p = root() + u'/' + rel;
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << p.toStdString();
    f.write(content);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), mode), 0);
  }
  void folder(const QString& rel) { ASSERT_TRUE(QDir().mkpath(root() + u'/' + rel)); }
  void link(const QString& target, const QString& rel) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                        QFile::encodeName(root() + u'/' + rel).constData()),
              0);
  }

  // "zml|filey" for every row, the flat listing's missing zml shown as "-".
  static QStringList names(const std::vector<common::ScanRow>& rows) {
    QStringList out;
    for (const auto& r : rows) out << (r.zml ? *r.zml : QStringLiteral("-")) + u'|' + r.filey;
    return out;
  }
};
