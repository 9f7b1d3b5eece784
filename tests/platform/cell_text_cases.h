#pragma once
// One table of cells and the text each must show, whatever file format carries it: each
// reader's tests write the cells in their format (with the number format given) and
// compare. A number format is a built-in id, or a custom code when `custom` is set.

#include <vector>

namespace celltext {

struct Case {
  enum Kind { Number, Boolean, Error, Text } kind;
  double number;       // Number: the value; Boolean: 0 or 1
  const char* text;    // Error and Text: the cell's text
  int builtin;         // Number: a built-in format id (0 is General)
  const char* custom;  // Number: a custom format code instead, or null
  const char* expected;
};

// In the 1900 date system.
inline const std::vector<Case>& cases1900() {
  static const std::vector<Case> cases = {
      // Plain numbers: integral ones without ".0", others in shortest round-trip form,
      // whatever the format does to digits.
      {Case::Number, 42, nullptr, 0, nullptr, "42"},
      {Case::Number, -0.1, nullptr, 0, nullptr, "-0.1"},
      {Case::Number, 1.0 / 3, nullptr, 2, nullptr, "0.3333333333333333"},
      {Case::Number, 1e20, nullptr, 0, nullptr, "1e+20"},
      {Case::Number, 12345, nullptr, 11, nullptr, "12345"},  // 0.00E+00
      {Case::Number, 1234.5, nullptr, 0, "#,##0.00;[Red]-#,##0.00", "1234.5"},
      {Case::Number, 1234.5, nullptr, 0, "0.00E+00", "1234.5"},
      {Case::Number, 7, nullptr, 0, "\"days: \"0", "7"},
      {Case::Number, 7, nullptr, 0, "0\\h", "7"},
      {Case::Number, 7, nullptr, 0, "#,##0_);[Blue](#,##0)", "7"},
      {Case::Number, 7, nullptr, 0, "General", "7"},
      {Case::Number, 7, nullptr, 0, "[>=100]0;[Red]0", "7"},
      // Built-in dates and times, with the day count as the spreadsheet shows it.
      {Case::Number, 1, nullptr, 14, nullptr, "1900-01-01"},
      {Case::Number, 59, nullptr, 14, nullptr, "1900-02-28"},
      {Case::Number, 60, nullptr, 14, nullptr, "1900-02-29"},
      {Case::Number, 61, nullptr, 14, nullptr, "1900-03-01"},
      {Case::Number, 42070, nullptr, 15, nullptr, "2015-03-07"},
      {Case::Number, 45356.54467592593, nullptr, 14, nullptr, "2024-03-05"},
      {Case::Number, 45356.54467592593, nullptr, 22, nullptr, "2024-03-05 13:04:20"},
      {Case::Number, 45356.54467592593, nullptr, 21, nullptr, "13:04:20"},
      {Case::Number, 60.75, nullptr, 22, nullptr, "1900-02-29 18:00:00"},
      {Case::Number, 0.5, nullptr, 20, nullptr, "12:00:00"},
      {Case::Number, 1.5, nullptr, 46, nullptr, "12:00:00"},  // [h]:mm:ss
      {Case::Number, 2958465, nullptr, 14, nullptr, "9999-12-31"},
      {Case::Number, 2958465.75, nullptr, 22, nullptr, "9999-12-31 18:00:00"},
      // The calendar ends with 9999-12-31: a serial past it, or one that rounds past it,
      // is its number, whichever date or time format it has.
      {Case::Number, 2958466, nullptr, 14, nullptr, "2958466"},
      {Case::Number, 2958465.999999, nullptr, 22, nullptr, "2958465.999999"},
      {Case::Number, 2958466.5, nullptr, 21, nullptr, "2958466.5"},
      {Case::Number, 3e6, nullptr, 0, "yyyy-mm-dd", "3000000"},
      {Case::Number, 42070, nullptr, 31, nullptr, "2015-03-07"},  // yyyy"年"m"月"d"日"
      {Case::Number, 0.25, nullptr, 32, nullptr, "06:00:00"},     // h"时"mm"分"
      // Seconds round to the nearest, and carry into the day.
      {Case::Number, 0.5000046296296297, nullptr, 21, nullptr, "12:00:00"},
      {Case::Number, 0.5000069444444445, nullptr, 21, nullptr, "12:00:01"},
      {Case::Number, 1.9999953703703706, nullptr, 22, nullptr, "1900-01-02 00:00:00"},
      // A date alone is the day the instant falls in: 23:59:59.999 is still that day,
      // while a format with seconds rounds it to the next midnight. Counted to the
      // millisecond, a midnight that a sum of fractions missed by a hair is midnight.
      {Case::Number, 45292 + 86399.999 / 86400, nullptr, 14, nullptr, "2024-01-01"},
      {Case::Number, 45292 + 86399.999 / 86400, nullptr, 0, "yyyy-mm-dd", "2024-01-01"},
      {Case::Number, 45292 + 86399.999 / 86400, nullptr, 22, nullptr, "2024-01-02 00:00:00"},
      {Case::Number, 45292 + 86399.999 / 86400, nullptr, 21, nullptr, "00:00:00"},
      {Case::Number, 45292 + 0.999 / 86400, nullptr, 21, nullptr, "00:00:01"},
      {Case::Number, 45292 + 0.999 / 86400, nullptr, 14, nullptr, "2024-01-01"},
      {Case::Number, 45292.999999999993, nullptr, 14, nullptr, "2024-01-02"},
      {Case::Number, 60 + 86399.6 / 86400, nullptr, 14, nullptr, "1900-02-29"},
      {Case::Number, 2958465.999999, nullptr, 14, nullptr, "9999-12-31"},
      // Custom formats: date and time letters count outside quotes, escapes, brackets
      // and locale tags; "m" next to an hour or a second is the minute.
      {Case::Number, 45356, nullptr, 0, "[$-409]mmmmm;@", "2024-03-05"},
      {Case::Number, 45356, nullptr, 0, "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", "2024-03-05"},
      {Case::Number, 45356, nullptr, 0, "yyyy\"年\"m\"月\"d\"日\"", "2024-03-05"},
      {Case::Number, 45356, nullptr, 0, "m", "2024-03-05"},
      {Case::Number, 45356.54467592593, nullptr, 0, "h:mm", "13:04:20"},
      {Case::Number, 45356.54467592593, nullptr, 0, "mm:ss", "13:04:20"},
      {Case::Number, 45356.54467592593, nullptr, 0, "[h]:mm", "13:04:20"},
      {Case::Number, 1.5, nullptr, 0, "[h]", "1.5"},  // a count of hours, no time of day
      {Case::Number, 1.5, nullptr, 0, "[ss]", "1.5"},
      {Case::Number, 1.5, nullptr, 0, "[mm]:ss", "12:00:00"},
      {Case::Number, 45356.54467592593, nullptr, 0, "h AM/PM", "13:04:20"},
      {Case::Number, 45356.54467592593, nullptr, 0, "[Red]yyyy/m/d h:mm", "2024-03-05 13:04:20"},
      {Case::Number, 45356.54467592593, nullptr, 0, "d-mmm-yy hh:mm:ss", "2024-03-05 13:04:20"},
      // Booleans, errors and text.
      {Case::Boolean, 1, nullptr, 0, nullptr, "true"},
      {Case::Boolean, 0, nullptr, 0, nullptr, "false"},
      {Case::Error, 0, "#N/A", 0, nullptr, "#N/A"},
      {Case::Error, 0, "#DIV/0!", 0, nullptr, "#DIV/0!"},
      {Case::Error, 0, "#VALUE!", 0, nullptr, "#VALUE!"},
      {Case::Text, 0, "2024-03-05", 0, nullptr, "2024-03-05"},
      {Case::Text, 0, "照片 1.jpg", 0, nullptr, "照片 1.jpg"},
  };
  return cases;
}

// In the 1904 date system, where serial 0 is the first of January 1904.
inline const std::vector<Case>& cases1904() {
  static const std::vector<Case> cases = {
      {Case::Number, 0, nullptr, 14, nullptr, "1904-01-01"},
      {Case::Number, 60, nullptr, 14, nullptr, "1904-03-01"},
      {Case::Number, 43894.75, nullptr, 22, nullptr, "2024-03-05 18:00:00"},
      {Case::Number, 43894, nullptr, 0, "yyyy-mm-dd", "2024-03-05"},
      {Case::Number, 43894, nullptr, 0, nullptr, "43894"},
      {Case::Number, 2957003, nullptr, 14, nullptr, "9999-12-31"},
      {Case::Number, 2957004, nullptr, 14, nullptr, "2957004"},
      {Case::Number, 43894 + 86399.999 / 86400, nullptr, 14, nullptr, "2024-03-05"},
  };
  return cases;
}

}  // namespace celltext
