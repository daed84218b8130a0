/*
 * Walks the subsets by binary counting and gets each U from one pivot of W and one of T, read from
 * a stored triangle in which the larger members are already swept out. enumerateAllSubsets has
 * pivotLimits set the thresholds and hands them to visitAllSubsets, which fills the result through
 * offer and noteDependentSet for writeUratioReport to print. Triangle p keeps W and T, while the
 * smaller triangles are working space reused from visit to visit, so the visiting order matters.
 */
#include "allusets/usets.h"

#include <limits>

#include "fmtio/fmtio.h"

namespace allusets {

namespace {

using fmtio::FormatSpec;
using fmtio::IoItem;

// Intermediate results of one expression keep a 64-bit significand; a value
// is rounded to its destination's width only when it is stored.
using Wide = long double;

void offer(SizeBestEntry* list, float u, std::int32_t code) {
  // Ascending in U; an equal U goes after those found before it, and the
  // tenth entry drops out.
  if (!(list[listLength - 1].u > u)) return;
  int j = listLength - 1;
  while (j > 0 && list[j - 1].u > u) {
    list[j] = list[j - 1];
    --j;
  }
  list[j] = {u, code};
}

// A subset's code is larger than that of any of its own subsets, so a smaller dependent set is met
// first. With code 3 listed, code 7 is dropped because 3 & 7 is 3.
void noteDependentSet(EnumerationResult& result, std::int32_t code, bool inTotalToo) {
  for (int d = 0; d < result.dependentSetCount; ++d) {
    const std::int32_t known = result.dependentSets[d].subsetCode;
    if ((known & code) == known) return;  // contains a set already named
  }
  if (result.dependentSetCount == dependentSetCapacity) {
    result.moreDependentSets = 1;
    return;
  }
  result.dependentSets[result.dependentSetCount++] = {code, inTotalToo ? 1 : 0};
}

}  // namespace

PivotLimits pivotLimits(const GroupedInput& input) {
  PivotLimits limits;
  const int p = input.variableCount;
  // An infinite limit can't be exceeded, so a constant variable, or one without a positive sum of
  // squares, makes each subset containing it singular. Otherwise a sum of squares of 250 gives a
  // limit of 0.00025.
  constexpr double never = std::numeric_limits<double>::infinity();
  for (int j = 1; j <= capacity; ++j) {
    limits.within[j - 1] = never;
    limits.total[j - 1] = never;
    if (j > p) continue;
    const double w = input.within(p, j, j);
    const double t = input.total(p, j, j);
    if (!input.constantWithinGroups[j - 1] && w > 0.0) limits.within[j - 1] = dependenceTolerance * w;
    if (!input.constantOverall[j - 1] && t > 0.0) limits.total[j - 1] = dependenceTolerance * t;
  }
  return limits;
}

void visitAllSubsets(int p, TriangleStore& within, TriangleStore& total, const PivotLimits& limits,
                     EnumerationResult& result) {
  // Index 0 unused: variables and triangles are numbered from 1.
  std::int32_t membership[capacity + 1] = {};
  float blockRatio[capacity + 1] = {};
  std::int32_t blockLevel[capacity + 1] = {};
  // Triangle m was produced by a subset without a U ratio; so is every
  // subset built on it.
  std::int32_t blockSingular[capacity + 1] = {};
  float rW[capacity];
  float rT[capacity];

  blockLevel[p] = 0;
  std::int32_t subsetCounter = 0;
  // Entries of dependentSets are left as they were; dependentSetCount alone tells which are valid.
  for (SizeBestEntry& e : result.lists) e = SizeBestEntry{};
  result.subsetsWithoutRatio = 0;
  result.dependentSetCount = 0;
  result.moreDependentSets = 0;

  for (;;) {
    // The next subset in binary counting order, variable 1 the least
    // significant bit.
    int i = 1;
    while (i < p && membership[i] == 1) {
      membership[i] = 0;
      ++i;
    }
    if (i == p && membership[p] == 1) break;
    membership[i] = 1;
    // The counter advances in step with the membership bits, so it is also the subset's code. The
    // walk ends after 2^p - 1 subsets.
    ++subsetCounter;

    // S without i produced triangle b, or S = {i} and b = p.
    int j = i + 1;
    while (j <= p && membership[j] == 0) ++j;
    // Triangle b holds variables 1..b adjusted for the members above b. With p = 3, {1,3} has i =
    // 1 and j = 3 and reads triangle 2, which the visit to {3} wrote.
    const int b = j <= p ? j - 1 : p;
    const int size = blockLevel[b] + 1;

    const double wPivot = within(b, i, i);
    const double tPivot = total(b, i, i);
    // A singular block's triangle was not rewritten, so its pivots are stale and the flag has to
    // decide first. The negated comparisons count a NaN pivot as singular too.
    const bool singular = blockSingular[b] != 0 || !(wPivot > limits.within[i - 1]) || !(tPivot > limits.total[i - 1]);
    float u = 0.0f;
    if (singular) {
      ++result.subsetsWithoutRatio;
      if (blockSingular[b] == 0) noteDependentSet(result, subsetCounter, !(tPivot > limits.total[i - 1]));
    } else {
      // Adding i multiplies the ratio of the other members by wPivot / tPivot: 0.5 with pivots 30
      // and 40 gives 0.375. A single variable has no earlier ratio, and blockRatio[p] stays 0.
      u = b == p ? static_cast<float>(Wide(wPivot) / tPivot)
                 : static_cast<float>(Wide(wPivot) * blockRatio[b] / tPivot);
      offer(result.lists + listLength * (size - 1), u, subsetCounter);
    }

    if (i == 1) continue;  // nothing lies below the smallest member

    // Triangle i-1: variables 1..i-1 adjusted for every member of S.
    const int m = i - 1;
    blockLevel[m] = size;
    blockSingular[m] = singular ? 1 : 0;
    if (singular) continue;
    blockRatio[m] = u;
    const double* wi = within.row(b, i);
    const double* ti = total.row(b, i);
    for (int k = 1; k <= m; ++k) {
      rW[k - 1] = static_cast<float>(Wide(wi[k - 1]) / wPivot);
      rT[k - 1] = static_cast<float>(Wide(ti[k - 1]) / tPivot);
    }
    // Each element loses the product of its two entries in row i divided by the pivot: 10 with
    // entries 4 and 2 and pivot 8 becomes 9. Since m < b, the source triangle is never the one
    // being written.
    for (int l = 1; l <= m; ++l) {
      const double* wSource = within.row(b, l);
      const double* tSource = total.row(b, l);
      double* wTarget = within.row(m, l);
      double* tTarget = total.row(m, l);
      const Wide wil = wi[l - 1];
      const Wide til = ti[l - 1];
      for (int k = 1; k <= l; ++k) {
        wTarget[k - 1] = static_cast<double>(wSource[k - 1] - wil * rW[k - 1]);
        tTarget[k - 1] = static_cast<double>(tSource[k - 1] - til * rT[k - 1]);
      }
    }
  }
  result.subsetsVisited = subsetCounter;
}

void enumerateAllSubsets(GroupedInput& input, EnumerationResult& result) {
  static const FormatSpec eject = FormatSpec::compile("('1')");
  fmtio::RecordWriter::write(reportUnit, eject);
  const PivotLimits limits = pivotLimits(input);
  visitAllSubsets(input.variableCount, input.within, input.total, limits, result);
}

void writeUratioReport(int p, const EnumerationResult& result) {
  static const FormatSpec heading = FormatSpec::compile("(/,/,/,/,/,' U RATIO FOR ',I2,' VARIABLES',/,/)");
  static const FormatSpec line = FormatSpec::compile("(1X,F14.7,2X,20I2)");
  std::int32_t members[capacity];
  for (std::int32_t s = 1; s <= p; ++s) {
    fmtio::RecordWriter::write(reportUnit, heading, {IoItem::of(s)});
    for (int j = 1; j <= listLength; ++j) {
      const SizeBestEntry& e = result.entry(s, j);
      // Entries fill from the front, so the first empty one ends the list; size p, for example,
      // has at most one line.
      if (e.subsetCode == 0) break;
      int count = 0;
      std::int32_t code = e.subsetCode;
      for (std::int32_t v = 1; v <= p; ++v) {
        if (code % 2 == 1) members[count++] = v;
        code /= 2;
      }
      const double u = e.u;
      fmtio::RecordWriter::write(reportUnit, line, {IoItem::of(u), IoItem::integers(members, count)});
    }
  }
  if (result.subsetsWithoutRatio == 0) return;

  static const FormatSpec notice = FormatSpec::compile(
      "(/,/,/,' NO U RATIO FOR',I8,' SUBSETS: EACH CONTAINS ONE OF THE SETS BELOW.',/,"
      "' THEIR VARIABLES ARE LINEARLY DEPENDENT (ONE ALONE IS CONSTANT) WITHIN',/,"
      "' GROUPS, SO THAT U IS ZERO, OR IN TOTAL TOO, SO THAT U IS UNDEFINED.',/)");
  static const FormatSpec setLine = FormatSpec::compile("(1X,A14,2X,20I2)");
  static const FormatSpec more = FormatSpec::compile("(' FURTHER SETS ARE NOT LISTED.')");
  static const FormatSpec consoleNote =
      FormatSpec::compile("(' ***NOTE:',I8,' SUBSETS HAVE NO U RATIO; THE REPORT SAYS WHY.')");
  fmtio::RecordWriter::write(reportUnit, notice, {IoItem::of(result.subsetsWithoutRatio)});
  for (int d = 0; d < result.dependentSetCount; ++d) {
    const DependentSet& set = result.dependentSets[d];
    int count = 0;
    std::int32_t code = set.subsetCode;
    for (std::int32_t v = 1; v <= p; ++v) {
      if (code % 2 == 1) members[count++] = v;
      code /= 2;
    }
    const char* label = set.inTotalToo ? "     UNDEFINED" : "          ZERO";
    fmtio::RecordWriter::write(reportUnit, setLine, {IoItem::text(label, 14), IoItem::integers(members, count)});
  }
  if (result.moreDependentSets) fmtio::RecordWriter::write(reportUnit, more);
  fmtio::RecordWriter::write(fmtio::starUnit, consoleNote, {IoItem::of(result.subsetsWithoutRatio)});
}

}  // namespace allusets
