#pragma once
namespace platform::grid_detail {
struct Column {};
}  // namespace platform::grid_detail
