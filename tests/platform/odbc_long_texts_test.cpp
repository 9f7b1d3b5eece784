// Texts longer than the reader's first room come through ODBC in pieces and are put
// together whole, on both engines, through the transaction's reads and the grid's: each
// piece without its terminating zero, a piece taken as cut short only when its length
// indicator says so, and a cut that falls inside a character mended by the next piece.

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include "engine_db.h"
#include "platform/datawindow.h"
#include "platform/transaction.h"

using namespace platform;
using engine_test::EngineTest;

namespace {

// How the driver answers SQLGetData: as it does, or as drivers may that the tests' two do
// not stand for.
enum class Driver {
  AsItIs,
  // A warning with every value, one given whole included.
  WarnsWithWholeValues,
  // SQL_NO_TOTAL instead of the length left of a value cut short.
  KnowsNoTotal,
};
Driver driver = Driver::AsItIs;

struct DriverScope {
  explicit DriverScope(Driver d) { driver = d; }
  ~DriverScope() { driver = Driver::AsItIs; }
};

}  // namespace

// The program's own reads of cells call this first (it lies in the test program, before
// the driver manager); Qt's driver, loaded apart, still calls the driver manager's.
extern "C" SQLRETURN SQL_API SQLGetData(SQLHSTMT st, SQLUSMALLINT column, SQLSMALLINT type,
                                        SQLPOINTER value, SQLLEN length, SQLLEN* ind) {
  using Real = SQLRETURN (*)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SQLGetData"));
  const SQLRETURN rc = real(st, column, type, value, length, ind);
  if (driver == Driver::WarnsWithWholeValues && rc == SQL_SUCCESS) return SQL_SUCCESS_WITH_INFO;
  const SQLLEN terminator = type == SQL_C_CHAR ? 1 : 0;
  if (driver == Driver::KnowsNoTotal && rc == SQL_SUCCESS_WITH_INFO && ind && *ind > length - terminator)
    *ind = SQL_NO_TOTAL;
  return rc;
}

namespace {

// A text of exactly `bytes` bytes in UTF-8, mostly Chinese (three bytes a character), in
// which no character ends just before a byte whose place is one less than a multiple of
// 4096: the reader's pieces end there (its first room is 4096 bytes with the terminating
// zero, and it grows by doubling when the driver gives no total), so each cut of a piece
// falls inside a character.
QString chineseText(qsizetype bytes) {
  QString text;
  for (qsizetype at = 0; at < bytes;) {
    if (at + 3 <= bytes && (at + 3) % 4096 != 4095) {
      text += QChar(0x4E2D + int(at % 7));  // 中 and its neighbours
      at += 3;
    } else {
      text += QChar(u'a' + int(at % 26));
      ++at;
    }
  }
  return text;
}

// Where two long texts first differ, rather than both of them.
::testing::AssertionResult same(const QString& got, const QString& want) {
  if (got == want) return ::testing::AssertionSuccess();
  qsizetype i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return ::testing::AssertionFailure() << "got " << got.size() << " units for " << want.size()
                                       << ", first apart at unit " << i;
}

const qsizetype kSizes[] = {4095, 4096, 9000, 1 << 20};

class LongTexts : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    connect();
    for (qsizetype size : kSizes) {
      texts.push_back(chineseText(size));
      ASSERT_EQ(texts.back().toUtf8().size(), size);
      ASSERT_TRUE(sqlca().execute("insert into htt1 (bh, md) values (?, ?)",
                                  {qint64(texts.size()), texts.back()}))
          << sqlca().SQLErrText.toStdString();
    }
  }
  QStringList texts;
};

const struct {
  const char* what;
  Driver driver;
} kDrivers[] = {{"as it is", Driver::AsItIs},
                {"warning with whole values", Driver::WarnsWithWholeValues},
                {"no total", Driver::KnowsNoTotal}};

}  // namespace

TEST_P(LongTexts, SelectRowReadsEachWhole) {
  for (const auto& d : kDrivers) {
    const DriverScope scope(d.driver);
    for (qsizetype i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(std::string(d.what) + ", " + std::to_string(kSizes[i]) + " bytes");
      const auto row = sqlca().selectRow("select md , bh from htt1 where bh = ?", {qint64(i + 1)});
      ASSERT_TRUE(row) << sqlca().SQLErrText.toStdString();
      EXPECT_TRUE(same(row->value(0).toString(), texts[i]));
      EXPECT_EQ(row->value(1).toLongLong(), i + 1);
    }
  }
}

TEST_P(LongTexts, SelectAllReadsEachWhole) {
  for (const auto& d : kDrivers) {
    SCOPED_TRACE(d.what);
    const DriverScope scope(d.driver);
    const auto rows = sqlca().selectAll("select md , bh from htt1 order by bh");
    ASSERT_EQ(rows.size(), size_t(texts.size())) << sqlca().SQLErrText.toStdString();
    for (qsizetype i = 0; i < texts.size(); ++i) {
      EXPECT_TRUE(same(rows[size_t(i)].value(0).toString(), texts[i])) << kSizes[i] << " bytes";
      EXPECT_EQ(rows[size_t(i)].value(1).toLongLong(), i + 1);
    }
  }
}

TEST_P(LongTexts, TheGridsRetrieveReadsEachWhole) {
  for (const auto& d : kDrivers) {
    SCOPED_TRACE(d.what);
    const DriverScope scope(d.driver);
    DataWindow dw;
    dw.setDataObject("t", {{"md", ColumnType::String, "S"}, {"bh", ColumnType::Long, "N"}});
    dw.SetTransObject(sqlca());
    dw.setSelect("select md , bh from htt1 order by bh");
    ASSERT_EQ(dw.Retrieve(), texts.size()) << sqlca().SQLErrText.toStdString();
    for (qsizetype i = 0; i < texts.size(); ++i) {
      EXPECT_TRUE(same(dw.GetItemString(i + 1, "md").value_or(QStringLiteral("<null>")), texts[i])) << kSizes[i] << " bytes";
      EXPECT_EQ(dw.GetItem(i + 1, 2), CellValue(qint64(i + 1)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, LongTexts, engine_test::engines(), engine_test::engineName);
