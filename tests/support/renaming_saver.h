#pragma once
// Another running copy of the program saving a file over and over, as the settings are
// saved: each new copy is written whole beside the file and renamed into its place. A
// thread that only makes system calls; it runs until destroyed, at most a million times.

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <thread>

namespace harness {

class RenamingSaver {
 public:
  RenamingSaver(const QString& file, const QByteArray& text)
      : path_(QFile::encodeName(file)), fresh_(path_ + ".new"), text_(text) {
    thread_ = std::thread([this] { run(); });
  }
  ~RenamingSaver() {
    stop_ = true;
    thread_.join();
  }
  RenamingSaver(const RenamingSaver&) = delete;
  RenamingSaver& operator=(const RenamingSaver&) = delete;

  int renames() const { return renames_.load(); }

 private:
  void run() {
    while (!stop_.load() && renames_.load() < 1000000) {
      const int fd = ::open(fresh_.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0) return;
      const bool whole = ::write(fd, text_.constData(), text_.size()) == text_.size();
      ::close(fd);
      if (!whole || ::rename(fresh_.constData(), path_.constData()) != 0) return;
      ++renames_;
    }
  }

  const QByteArray path_, fresh_, text_;
  std::atomic<bool> stop_{false};
  std::atomic<int> renames_{0};
  std::thread thread_;
};

}  // namespace harness
