// The renaming grid's row numbers ("序号", its first column) show whole and in view at
// every zoom the window's scaling gives, with few rows and with many.

#include <gtest/gtest.h>

#include "column_fit_checks.h"
#include "file_rename/w_frn.h"
#include "harness.h"

TEST(FrnColumns, RowNumbersShowWholeInView) {
  for (int zoom : column_fit::kZooms) {
    file_rename::w_frn w;
    ASSERT_NO_FATAL_FAILURE(column_fit::scaleTo(&w, 1290, zoom));
    column_fit::checkGrid(w.dw_1, QStringLiteral("xh"), {{QStringLiteral("xh"), true}},
                          "w_frn zoom " + std::to_string(zoom));
  }
}
