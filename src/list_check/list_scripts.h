#pragma once
// What the two check windows do alike with their lists: the layouts of their grids, the
// imports into the chosen list, the name cut, the result filter and the check itself. Each
// window hands over its own controls; the single-list and the two-column window differ
// only in their keys.

#include <QString>
#include <vector>

#include "list_check/name_check.h"
#include "platform/datawindow_values.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace platform {
class DataWindow;
}

namespace list_check {

// The columns of a list grid (md, [zs,] xh, jg) and of a duplicate grid (dmd, [zs,] dxh).
std::vector<platform::ColumnDef> listColumns(CheckKeys keys, int listNumber, int mdWidth,
                                            int xhWidth);
std::vector<platform::ColumnDef> duplicateColumns(CheckKeys keys, int listNumber, int dmdWidth,
                                                 int dxhWidth);
// The count under a duplicate list: "总数:" and the number of its names, or the bare number.
void setCountFooter(platform::DataWindow& dw, bool withLabel);

// The controls a window's list scripts read.
struct CheckLists {
  platform::DataWindow* dw_1 = nullptr;
  platform::DataWindow* dw_2 = nullptr;
  platform::DataWindow* dw_3 = nullptr;
  platform::DataWindow* dw_4 = nullptr;
  QRadioButton* rb_1 = nullptr;
  QWidget* window = nullptr;
  CheckKeys keys = CheckKeys::Name;

  // The list the list buttons act on: list 1 while "数据窗口1" is chosen.
  platform::DataWindow& chosen() const;
  bool firstChosen() const;
};

// "导入文件": a text file (name ending in TXT in any case) through the grid's text import,
// any other file as a workbook whose column `em_3` (and the next one, with two keys) is
// read from row `em_2` on. Every shown row of the list is then prepared for the check.
void importFile(const CheckLists& lists, const QString& rowText, const QString& columnText);
// "粘贴导入": the clipboard's rows added; every shown row numbered and given the initial result.
void pasteImport(const CheckLists& lists);
// "选择文件夹": every file below a chosen folder, by its full path (and, with two keys, its
// size in bytes), added after the rows there are.
void folderImport(const CheckLists& lists, QString& folder);
// "名单字符截取" with the start position typed in `startText`.
void nameCut(const CheckLists& lists, const QString& startText);
// The result filter of both lists: "全部" shows every row, any other item the rows whose
// result is exactly that item.
void resultFilter(const CheckLists& lists, const QString& item);
// "核对名单": the check, with its button disabled until the closing message is closed.
void runCheck(const CheckLists& lists, QPushButton* button);

}  // namespace list_check
