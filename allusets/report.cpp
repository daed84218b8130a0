/*
 * Turns a finished enumeration into report records. Banner, page eject and lists go to the same
 * unit one after another, so the unit must be open and the calls made in that order.
 * writeUratioReport takes the sizes in ascending order, expands each subset code with membersOf,
 * and adds the notice on dependent sets only when some subset has no ratio.
 */
#include "allusets/report.h"

#include <cstdint>

#include "fmtio/fmtio.h"

namespace allusets {

namespace {

using fmtio::FormatSpec;
using fmtio::IoItem;

// The member numbers of a subset's code, ascending.
int membersOf(std::uint64_t code, int p, std::int32_t* members) {
  // Bit v-1 stands for variable v, so code 11 with p = 4 gives 1, 2, 4 and a count of 3. The array
  // must have room for p numbers.
  int count = 0;
  for (std::int32_t v = 1; v <= p; ++v) {
    if (code % 2 == 1) members[count++] = v;
    code /= 2;
  }
  return count;
}

}  // namespace

void writeUratioBanner() {
  static const FormatSpec banner = FormatSpec::compile(
      "(/,/,/,/,/,/,/,/,'1',/,"
      "'   PREDSEL, 1991: A PROGRAM TO COMPUTE ALL POSSIBLE SUBSETS FOR DISCRIMINANT',/,"
      "'       ANALYSES BY THEIR U RATIOS, BASED ON A MAINFRAME PROGRAM BY THE',/,"
      "'       AUTHOR OF THE METHOD.',/,"
      "/,"
      "'   THE METHOD: A 1975 ARTICLE ON THE COMPUTATIONS FOR VARIABLE SELECTION',/,"
      "'       IN DISCRIMINANT ANALYSIS.')");
  fmtio::RecordWriter::write(reportUnit, banner);
}

void writeListsPageEject() {
  static const FormatSpec eject = FormatSpec::compile("('1')");
  fmtio::RecordWriter::write(reportUnit, eject);
}

void writeUratioReport(int p, const EnumerationResult& result) {
  static const FormatSpec heading = FormatSpec::compile("(/,/,/,/,/,' U RATIO FOR ',I2,' VARIABLES',/,/)");
  static const FormatSpec line = FormatSpec::compile("(1X,F14.7,2X,20I2)");
  std::int32_t members[capacity];
  for (std::int32_t s = 1; s <= p; ++s) {
    fmtio::RecordWriter::write(reportUnit, heading, {IoItem::of(s)});
    for (const engines::allsubsets::RankedSubset<float>& e : result.bySize[static_cast<std::size_t>(s - 1)]) {
      const int count = membersOf(e.code, p, members);
      // Widening a float to double is exact, so the printed digits are those of the 32-bit result.
      const double u = e.u;
      fmtio::RecordWriter::write(reportUnit, line, {IoItem::of(u), IoItem::integers(members, count)});
    }
  }
  if (result.withoutRatio == 0) return;
  // With at most 20 variables there are at most 1048575 subsets, so the count fits both 32 bits
  // and the I8 field.
  const std::int32_t withoutRatio = static_cast<std::int32_t>(result.withoutRatio);

  static const FormatSpec notice = FormatSpec::compile(
      "(/,/,/,' NO U RATIO FOR',I8,' SUBSETS: EACH CONTAINS ONE OF THE SETS BELOW.',/,"
      "' THEIR VARIABLES ARE LINEARLY DEPENDENT (ONE ALONE IS CONSTANT) WITHIN',/,"
      "' GROUPS, SO THAT U IS ZERO, OR IN TOTAL TOO, SO THAT U IS UNDEFINED.',/)");
  static const FormatSpec setLine = FormatSpec::compile("(1X,A14,2X,20I2)");
  static const FormatSpec more = FormatSpec::compile("(' FURTHER SETS ARE NOT LISTED.')");
  static const FormatSpec consoleNote =
      FormatSpec::compile("(' ***NOTE:',I8,' SUBSETS HAVE NO U RATIO; THE REPORT SAYS WHY.')");
  fmtio::RecordWriter::write(reportUnit, notice, {IoItem::of(withoutRatio)});
  for (const engines::allsubsets::DependentSet& set : result.dependentSets) {
    const int count = membersOf(set.code, p, members);
    // Both labels are padded to exactly 14 characters, the length passed to IoItem::text and the
    // width of A14.
    const char* label = set.inTotalToo ? "     UNDEFINED" : "          ZERO";
    fmtio::RecordWriter::write(reportUnit, setLine, {IoItem::text(label, 14), IoItem::integers(members, count)});
  }
  if (result.moreDependentSets) fmtio::RecordWriter::write(reportUnit, more);
  fmtio::RecordWriter::write(fmtio::starUnit, consoleNote, {IoItem::of(withoutRatio)});
}

}  // namespace allusets
