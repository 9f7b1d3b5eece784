/*
 * Scans cells once from top to bottom, looking only at neighbouring rows for the merge and at one
 * row at a time for the split. Both split forms and `splitParts` share `forEachPart`, so they cut
 * and trim alike. Merged texts are owned strings, while split parts are views that last only as
 * long as the caller's cells.
 */
#include "column_tools/column_ops.h"

namespace column_tools {

namespace {

// Two missing values are not equal here, unlike in the duplicate filter, so rows without A are
// never merged.
bool sameA(const TextCell& x, const TextCell& y) { return x && y && *x == *y; }

// The next place at or after `from` where `sep` stands in `text` as whole characters: a
// match that begins or ends between the two halves of a character beyond the basic plane
// is no match.
qsizetype findSeparator(QStringView text, QStringView sep, qsizetype from) {
  for (;;) {
    const qsizetype i = text.indexOf(sep, from);
    if (i < 0) return i;
    const qsizetype end = i + sep.size();
    const bool cutsBefore = i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate();
    const bool cutsAfter =
        end < text.size() && text[end].isLowSurrogate() && text[end - 1].isHighSurrogate();
    if (!cutsBefore && !cutsAfter) return i;
    // Moves on by one unit, not by the separator's length, so a match overlapping the rejected one
    // is still found.
    from = i + 1;
  }
}

template <class Fn>
void forEachPart(QStringView text, QStringView sep, Fn&& part) {
  // Must be handled apart: an empty separator would match at `start` each time and the loop below
  // would never advance.
  if (sep.isEmpty()) {
    const QStringView whole = trimBlanks(text);
    if (!whole.isEmpty()) part(whole);
    return;
  }
  qsizetype start = 0;
  for (;;) {
    const qsizetype at = findSeparator(text, sep, start);
    // With no separator left, the piece runs to the end of the text. "a, b,,c" cut at "," gives a,
    // b and c.
    const QStringView piece = trimBlanks(text.mid(start, (at < 0 ? text.size() : at) - start));
    if (!piece.isEmpty()) part(piece);
    if (at < 0) return;
    start = at + sep.size();
  }
}

}  // namespace

QStringView trimBlanks(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.mid(b, e - b);
}

std::vector<MergedRun> mergeRuns(std::span<const TextCell> a, std::span<const TextCell> b,
                                 QStringView separator) {
  std::vector<MergedRun> runs;
  const qsizetype n = static_cast<qsizetype>(std::min(a.size(), b.size()));
  qsizetype first = 0;
  while (first < n) {
    qsizetype end = first + 1;
    while (end < n && sameA(a[first], a[end])) ++end;
    if (end - first >= 2) {
      // Exact final length: B values of 2, none and 3 characters with a separator of 1 need 2 + 5
      // = 7.
      qsizetype length = separator.size() * (end - first - 1);
      for (qsizetype r = first; r < end; ++r) length += b[r] ? b[r]->size() : 0;
      MergedRun run{first, end - first, QString()};
      run.text.reserve(length);
      for (qsizetype r = first; r < end; ++r) {
        // Added for a B without value too, so "ab", none, "cde" with ";" becomes "ab;;cde".
        if (r > first) run.text += separator;
        if (b[r]) run.text += *b[r];
      }
      runs.push_back(std::move(run));
    }
    first = end;
  }
  return runs;
}

std::vector<QStringView> splitParts(QStringView text, QStringView separator) {
  std::vector<QStringView> parts;
  forEachPart(text, separator, [&](QStringView p) { parts.push_back(p); });
  return parts;
}

void splitRows(std::span<const TextCell> a, std::span<const TextCell> b, QStringView separator,
               const std::function<void(const SplitRow&)>& sink) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t r = 0; r < n; ++r) {
    if (!a[r]) continue;
    // B is trimmed once per source row, and the same `row` is reused for each part, so a sink must
    // copy what it keeps.
    SplitRow row{QStringView(), b[r] ? TextCell(trimBlanks(*b[r])) : std::nullopt};
    forEachPart(*a[r], separator, [&](QStringView p) {
      row.a = p;
      sink(row);
    });
  }
}

std::vector<SplitRow> splitRows(std::span<const TextCell> a, std::span<const TextCell> b,
                                QStringView separator) {
  std::vector<SplitRow> rows;
  splitRows(a, b, separator, [&](const SplitRow& row) { rows.push_back(row); });
  return rows;
}

}  // namespace column_tools
