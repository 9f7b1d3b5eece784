/*
 * Merges within `dw_1` itself, using the separator as it stands at the click.
 */
#include "column_tools/w_hbbl.h"

#include <QLineEdit>

#include "column_tools/column_grid.h"

namespace column_tools {

void w_hbbl::cb_11_clicked() { f_merge_b(*dw_1, sle_1->text()); }

}  // namespace column_tools
