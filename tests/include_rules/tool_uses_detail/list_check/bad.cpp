#include "platform/store.h"

// A tool reaching into the runtime layer's insides.
const platform::grid_detail::Column* column = nullptr;
