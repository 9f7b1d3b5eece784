#pragma once
// The SELECT statement generator of the table dictionary: the statement made from the
// focused table, the columns picked in its column list and a condition, and the condition
// built up by the operator buttons and by right clicks on column names. Plain text, made by
// concatenation: nothing is parsed or tried against a database.

#include <QString>
#include <QStringList>

namespace sql_library {

// "select <columns> from <table>", with " where <condition>" when the condition is not blank,
// ending in " ;". `picked` are the selected column names in list order, out of `listed`
// columns in the list: none picked, or all of them, gives "select * from ". Blanks around
// the condition are dropped; tabs and line breaks stay.
QString generateSelect(const QStringList& picked, qsizetype listed, const QString& table,
                       const QString& condition);

// The condition with an operator button's text after it: the blanks that ended the
// condition go first.
QString appendOperator(const QString& condition, const QString& operatorText);
// The condition with a column name after it, set apart by blanks on both sides.
QString appendColumnName(const QString& condition, const QString& column);

// The six operator buttons, top to bottom: caption and the text each appends.
struct OperatorButton {
  const char* caption;
  const char* text;
};
inline constexpr OperatorButton kOperatorButtons[] = {
    {"like", " like "}, {"=", " = "}, {">=", " >="}, {"<=", " <="}, {"and", " and "}, {"or", " or "},
};

}  // namespace sql_library
