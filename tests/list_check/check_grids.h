#pragma once
// The four grids of a check window without the window, filled from short descriptions and
// read back as text, for the tests of the check and of the list scripts.

#include <QStringList>
#include <optional>
#include <vector>

#include "list_check/list_scripts.h"
#include "platform/datawindow.h"

namespace list_check_test {

using Opt = std::optional<QString>;
inline const Opt kNull = std::nullopt;

struct Entry {
  Opt md;
  Opt zs = QString();
  Opt jg = std::nullopt;  // none: the window's initial result
};

struct Grids {
  explicit Grids(list_check::CheckKeys k) : keys(k) {
    using list_check::duplicateColumns;
    using list_check::listColumns;
    list1.setDataObject("l1", listColumns(k, 1, 900, 150));
    list2.setDataObject("l2", listColumns(k, 2, 900, 150));
    dup1.setDataObject("d1", duplicateColumns(k, 1, 700, 150));
    dup2.setDataObject("d2", duplicateColumns(k, 2, 700, 150));
  }
  bool two() const { return keys == list_check::CheckKeys::NameAndSecond; }

  // Rows appended as an import leaves them: numbered on, with their result.
  void fill(platform::DataWindow& dw, const std::vector<Entry>& rows) const {
    for (const Entry& e : rows) {
      const qsizetype r = dw.InsertRow(0);
      if (e.md) dw.SetItem(r, "md", *e.md);
      if (two() && e.zs) dw.SetItem(r, "zs", *e.zs);
      dw.SetItem(r, "xh", qint64(r));
      dw.SetItem(r, "jg", e.jg ? *e.jg : list_check::initialResult(keys));
    }
  }
  // Shown rows as "md[,zs]#xh=jg" ("∅" for null), in grid order.
  QStringList rows(const platform::DataWindow& dw) const {
    const bool dup = dw.columnNumber("dmd") > 0;
    QStringList out;
    for (qsizetype r = 1; r <= dw.RowCount(); ++r) {
      auto s = [&](const char* c) { return dw.GetItemString(r, c).value_or("∅"); };
      QString row = s(dup ? "dmd" : "md");
      if (two()) row += "," + s("zs");
      row += "#" + s(dup ? "dxh" : "xh");
      if (!dup) row += "=" + s("jg");
      out << row;
    }
    return out;
  }
  static QStringList sorted(QStringList l) {
    l.sort();
    return l;
  }
  list_check::CheckOutcome check() { return list_check::checkLists(list1, list2, dup1, dup2, keys); }

  list_check::CheckKeys keys;
  platform::DataWindow list1, list2, dup1, dup2;
};

}  // namespace list_check_test
