/*
 * Reads the radio buttons and the separator edit at each click, so no choice is stored between
 * clicks.
 */
#include "column_tools/w_cfal.h"

#include <QLineEdit>
#include <QRadioButton>

#include "column_tools/column_grid.h"

namespace column_tools {

platform::DataWindow* w_cfal::chosenGrid() { return rb_1->isChecked() ? dw_1 : dw_2; }

void w_cfal::cb_11_clicked() { f_split_a(*dw_1, *dw_2, sle_1->text()); }

}  // namespace column_tools
