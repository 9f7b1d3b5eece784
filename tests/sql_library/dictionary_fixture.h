#pragma once
// The temporary database of the statement tests with a small table dictionary in it, and
// helpers that read the dictionary back apart from sqlca.

#include "platform/datawindow.h"
#include "statement_fixture.h"

namespace dictionary_test {

class DictionaryDb : public statement_test::SqltDb {
 protected:
  // T_USER, TXUSER and T1USER differ only where T_USER has "_": a LIKE on the name would
  // mix their columns. NULLPUR has no purpose and NOCOL no column: neither is ever listed.
  void fill() {
    sqlite(
        "insert into base0 (table_name, purpose) values ('T_USER', '用户表'), ('TXUSER', '交换用户'),"
        "('T1USER', '别的表'), ('ABC_ORDER', '订单'), ('NULLPUR', null), ('NOCOL', '没有列');"
        "insert into bases1 (table_name, column_nam, data_type, data_lengt) values "
        "('T_USER', 'NAME', 'VARCHAR2', 50), ('T_USER', 'ID', 'NUMBER', 10), ('T_USER', 'AGE', 'NUMBER', 3),"
        "('TXUSER', 'XCOL', 'VARCHAR2', 5), ('T1USER', 'ONECOL', 'CHAR', 1),"
        "('ABC_ORDER', 'ORDER_ID', 'NUMBER', 12), ('ABC_ORDER', 'USER_ID', 'NUMBER', 10),"
        "('NULLPUR', 'C1', 'CHAR', 1);");
  }

  QString tables() {
    return sqlite("select group_concat(table_name || '=' || ifnull(purpose, '<null>'), ' ') from "
                  "(select * from base0 order by rowid)");
  }
};

// One column of a grid's shown rows, joined by blanks.
inline QString column(const platform::DataWindow& dw, const char* name) {
  QStringList out;
  for (qsizetype r = 1; r <= dw.RowCount(); ++r)
    out << dw.GetItemString(r, QLatin1String(name)).value_or(QStringLiteral("<null>"));
  return out.join(u' ');
}

}  // namespace dictionary_test
