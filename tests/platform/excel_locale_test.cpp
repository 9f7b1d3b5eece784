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
#include <string>

#include "harness.h"
#include "platform/datawindow.h"
#include "platform/workbook.h"

using namespace platform;

namespace {

// Makes a German locale (decimal comma) in `dir` and switches the process's numbers to it
// for the guard's life; the locale the process had comes back after.
class CommaNumbers {
 public:
  explicit CommaNumbers(const QString& dir) : before_(std::setlocale(LC_NUMERIC, nullptr)) {
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty()) return;
    QProcess p;
    p.start(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                        QStringLiteral("UTF-8"), dir + QStringLiteral("/de_DE.UTF-8")});
    if (!p.waitForFinished(60000)) return;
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
  bool active() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 0.5);
    return active_ && std::string(buf) == "0,5";
  }

 private:
  std::string before_;
  bool active_ = false;
};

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
    CommaNumbers comma(dir.path());
    ASSERT_TRUE(comma.active()) << "no locale with a decimal comma could be made (localedef and "
                                   "Debian's locales package are needed)";
    ASSERT_EQ(dw.SaveAs(path, SaveAsType::Excel, true), 1);
  }
  // The library's widths reach the sheet's XML as written, with a point.
  QProcess unzip;
  unzip.start(QStringLiteral("7zz"), {QStringLiteral("x"), QStringLiteral("-so"), path,
                                      QStringLiteral("xl/worksheets/sheet1.xml")});
  ASSERT_TRUE(unzip.waitForFinished(60000));
  const QByteArray xml = unzip.readAllStandardOutput();
  ASSERT_TRUE(xml.contains("<col ")) << xml.left(400).constData();
  EXPECT_FALSE(xml.contains("width=\"") && xml.mid(xml.indexOf("width=\"")).left(20).contains(','))
      << xml.left(600).constData();
  Workbook wb;
  ASSERT_TRUE(wb.open(path)) << wb.errorText().toStdString();
  const Worksheet* s = wb.activeSheet();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->text(2, 1).value_or("<none>"), "0.5");
  EXPECT_EQ(s->text(3, 1).value_or("<none>"), "1.25");
  EXPECT_EQ(s->text(2, 2).value_or("<none>"), "2024-01-02 12:00:00");
}
