#pragma once
// The grid the save tests write: a number and a text column, two rows.

#include <memory>

#include "platform/datawindow.h"

namespace harness {

inline std::unique_ptr<platform::DataWindow> twoRows() {
  auto dw = std::make_unique<platform::DataWindow>();
  dw->setDataObject("t", {{"n", platform::ColumnType::Long, "N", 100},
                          {"name", platform::ColumnType::String, "Name", 200}});
  dw->ImportString("1\ta\n2\tb\n");
  return dw;
}

}  // namespace harness
