// An .xlsx holds its numbers with a decimal point whatever the user's regional settings
// say: under a locale whose numbers have a decimal comma the C library prints "0,5", which
// no spreadsheet program reads as a number, and column widths would be written alike.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <memory>
#include <string>
#include <thread>

#include "harness.h"
#include "platform/datawindow.h"
#include "platform/workbook.h"
#include "platform/xlsx_writer.h"

using namespace platform;

namespace {

// What the calling thread prints for a half, and the locale it has.
std::string printedHalf() {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", 0.5);
  return buf;
}

// A German locale (decimal comma), made once for the run in a folder of its own: localedef
// takes seconds, more on a busy machine. Empty where it cannot be made.
QString commaLocaleFolder() {
  static QTemporaryDir dir;
  static const bool made = [] {
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty() || !dir.isValid()) return false;
    QProcess p;
    p.start(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                        QStringLiteral("UTF-8"), dir.path() + QStringLiteral("/de_DE.UTF-8")});
    return p.waitForFinished(harness::kChildLimitMs);
  }();
  return made ? dir.path() : QString();
}

// Switches the process's numbers to that locale for the guard's life; the locale the process
// had comes back after.
class CommaNumbers {
 public:
  CommaNumbers() : before_(std::setlocale(LC_NUMERIC, nullptr)) {
    const QString dir = commaLocaleFolder();
    if (dir.isEmpty()) return;
    const QByteArray oldPath = qgetenv("LOCPATH");
    qputenv("LOCPATH", QFile::encodeName(dir));
    active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (oldPath.isNull()) qunsetenv("LOCPATH");
    else qputenv("LOCPATH", oldPath);
  }
  ~CommaNumbers() { std::setlocale(LC_NUMERIC, before_.c_str()); }
  CommaNumbers(const CommaNumbers&) = delete;
  CommaNumbers& operator=(const CommaNumbers&) = delete;

  // The process now prints numbers with a decimal comma.
  bool active() const { return active_ && printedHalf() == "0,5"; }

 private:
  std::string before_;
  bool active_ = false;
};

// Where Debian's locales package is missing (a minimal system, a user who may not install
// what the tests use) no such locale can be made: the test says so and is skipped, and
// scripts/test names it in its banner.
#define SKIP_WITHOUT_A_DECIMAL_COMMA(comma)                                                      \
  if (!(comma).active())                                                                     \
  GTEST_SKIP() << "no locale with a decimal comma could be made: localedef and the de_DE "    \
                  "source of Debian's locales package are needed (scripts/install-deps --test " \
                  "installs them)"

// The sheet's XML of `path`, as the file holds it.
QByteArray sheetXml(const QString& path) {
  QProcess unzip;
  unzip.start(QStringLiteral("7zz"), {QStringLiteral("x"), QStringLiteral("-so"), path,
                                      QStringLiteral("xl/worksheets/sheet1.xml")});
  return unzip.waitForFinished(harness::kChildLimitMs) ? unzip.readAllStandardOutput() : QByteArray();
}

// A width written with a comma ("width=\"12,5\"") in the sheet's XML.
bool commaInWidth(const QByteArray& xml) {
  const qsizetype at = xml.indexOf("width=\"");
  return at >= 0 && xml.mid(at + 7, 20).left(xml.mid(at + 7, 20).indexOf('"')).contains(',');
}

}  // namespace

TEST(ExcelLocale, NumbersDatesAndWidthsAreWrittenWithADecimalPoint) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/comma.xlsx";
  DataWindow dw;
  // A width that comes out as a fraction of a character.
  dw.setDataObject("n", {{"n", ColumnType::Number, "N", 250, 0, false},
                         {"t", ColumnType::DateTime, "T", 250, 0, false}});
  const qsizetype r = dw.InsertRow(0);
  dw.SetItem(r, "n", 0.5);
  dw.SetItem(r, "t", QDateTime(QDate(2024, 1, 2), QTime(12, 0, 0)));
  dw.InsertRow(0);
  dw.SetItem(2, "n", 1.25);
  {
    CommaNumbers comma;
    SKIP_WITHOUT_A_DECIMAL_COMMA(comma);
    const locale_t before = ::uselocale(locale_t(nullptr));
    ASSERT_EQ(dw.SaveAs(path, SaveAsType::Excel, true), 1);
    // The thread that saved prints its numbers as before.
    EXPECT_EQ(::uselocale(locale_t(nullptr)), before);
    EXPECT_EQ(printedHalf(), "0,5");
  }
  // The library's widths reach the sheet's XML as written, with a point.
  const QByteArray xml = sheetXml(path);
  ASSERT_TRUE(xml.contains("<col ")) << xml.left(400).constData();
  EXPECT_FALSE(commaInWidth(xml)) << xml.left(600).constData();
  Workbook wb;
  ASSERT_TRUE(wb.open(path)) << wb.errorText().toStdString();
  const Worksheet* s = wb.activeSheet();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->text(2, 1).value_or("<none>"), "0.5");
  EXPECT_EQ(s->text(3, 1).value_or("<none>"), "1.25");
  EXPECT_EQ(s->text(2, 2).value_or("<none>"), "2024-01-02 12:00:00");
}

// The writer changes a thread's numbers only inside its own calls into the library: the
// thread that makes it, one that writes and closes it and the one that destroys it each
// print with a decimal comma again as every call returns.
TEST(ExcelLocale, EachThreadHasItsLocaleBackAfterEveryCall) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/threads.xlsx";
  CommaNumbers comma;
  SKIP_WITHOUT_A_DECIMAL_COMMA(comma);
  ASSERT_EQ(::uselocale(locale_t(nullptr)), LC_GLOBAL_LOCALE);
  // What each thread printed after each step, "<step>: <printed>", one line each.
  std::string seen, want;
  const auto note = [](std::string& log, const char* step) {
    const bool global = ::uselocale(locale_t(nullptr)) == LC_GLOBAL_LOCALE;
    log += std::string(step) + ": " + printedHalf() + (global ? "" : " under a locale of its own") + "\n";
  };
  const auto expect = [&](const char* step) { want += std::string(step) + ": 0,5\n"; };
  {
    auto w = std::make_unique<XlsxWriter>(path, false);
    note(seen, "made");
    expect("made");
    w->addSheet();
    const int date = w->addNumberFormat("yyyy-mm-dd");
    w->writeNumber(0, 0, 0.5);
    w->writeDateTime(0, 1, QDateTime(QDate(2024, 1, 2), QTime(12, 0)), date);
    w->setColumnWidth(0, 0, 12.5);
    note(seen, "written");
    expect("written");
    std::string other;
    bool closed = false;
    std::thread([&] {
      w->writeNumber(1, 0, 1.25);
      note(other, "written elsewhere");
      closed = w->ok() && w->close();
      note(other, "closed elsewhere");
    }).join();
    seen += other;
    expect("written elsewhere");
    expect("closed elsewhere");
    EXPECT_TRUE(closed);
    w.reset();
    note(seen, "destroyed");
    expect("destroyed");
  }
  EXPECT_EQ(seen, want);
  EXPECT_FALSE(commaInWidth(sheetXml(path)));
  Workbook wb;
  ASSERT_TRUE(wb.open(path)) << wb.errorText().toStdString();
  EXPECT_EQ(wb.activeSheet()->text(1, 1).value_or("<none>"), "0.5");
  EXPECT_EQ(wb.activeSheet()->text(2, 1).value_or("<none>"), "1.25");
  EXPECT_EQ(wb.activeSheet()->text(1, 2).value_or("<none>"), "2024-01-02");
}
