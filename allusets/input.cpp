#include "allusets/input.h"

#include "allusets/report.h"
#include "classic/input_and_report.h"
#include "fmtio/fmtio.h"

namespace allusets {

namespace {

using fmtio::FormatSpec;
using fmtio::IoItem;

// Input outside the program's capacity: the reason goes to the console and
// to the report, which keeps its banner, and the run ends with status 1.
[[noreturn]] void reject(const FormatSpec& spec, std::initializer_list<IoItem> items) {
  fmtio::DualWriter(fmtio::starUnit, reportUnit).write(spec, items);
  fmtio::endProgram(1);
}

void readParameters(GroupedInput& input) {
  // The parameters are laid out for (2I5,/,16I5,/,4I5) with the list P, G
  // and the sizes of groups 1..G.  The length of that list is known only once
  // G has been read, so the read is made in two statements that consume the
  // same records: P and G from record 2, then the sizes from record 3 on.
  // Reading the sizes stops inside record 3 when G <= 15; with G = 16 the
  // slash after the sixteenth field still starts record 4, which is passed
  // over; with G >= 17 the last sizes come from record 4.
  static const FormatSpec counts = FormatSpec::compile("(2I5)");
  static const FormatSpec sizes = FormatSpec::compile("(16I5,/,4I5)");
  fmtio::RecordReader::read(inputUnit, counts, {IoItem::of(input.variableCount), IoItem::of(input.groupCount)});

  if (input.variableCount < 1 || input.variableCount > capacity) {
    static const FormatSpec message =
        FormatSpec::compile("(' ***ERROR:  THE NUMBER OF VARIABLES IS',I6,'; IT MUST BE 1 TO 20.')");
    reject(message, {IoItem::of(input.variableCount)});
  }
  if (input.groupCount < 1 || input.groupCount > capacity) {
    static const FormatSpec message =
        FormatSpec::compile("(' ***ERROR:  THE NUMBER OF GROUPS IS',I6,'; IT MUST BE 1 TO 20.')");
    reject(message, {IoItem::of(input.groupCount)});
  }

  fmtio::RecordReader::read(inputUnit, sizes, {IoItem::integers(input.groupSizes, input.groupCount)});
  for (std::int32_t g = 1; g <= input.groupCount; ++g) {
    if (input.groupSizes[g - 1] < 1) {
      // A blank size field reads as 0 and is caught here too.
      static const FormatSpec message =
          FormatSpec::compile("(' ***ERROR:  GROUP',I3,' HAS',I6,' OBSERVATIONS; IT MUST HAVE AT LEAST ONE.')");
      reject(message, {IoItem::of(g), IoItem::of(input.groupSizes[g - 1])});
    }
  }
}

}  // namespace

void readGroupedInput(GroupedInput& input) {
  classic::openInputAndReport(inputUnit, reportUnit, input.outputFileName);
  writeUratioBanner();

  readParameters(input);
  const int p = input.variableCount;
  engines::sscp::SscpAccumulator sums(p, input.groupCount);

  static const FormatSpec formatRecord = FormatSpec::compile("(20A4)");
  fmtio::RecordReader::read(inputUnit, formatRecord, {IoItem::text(&input.formatText[0][0], 80, capacity)});

  // An observation's group is given by its place in the file alone.
  input.observationCount = 0;
  float x[capacity];
  double widened[capacity];
  for (int g = 1; g <= input.groupCount; ++g) {
    input.observationCount += input.groupSizes[g - 1];
    for (std::int32_t i = 0; i < input.groupSizes[g - 1]; ++i) {
      const FormatSpec observation = FormatSpec::compile(&input.formatText[0][0], sizeof input.formatText);
      fmtio::RecordReader::read(inputUnit, observation, {IoItem::reals(x, p)});
      for (int j = 0; j < p; ++j) widened[j] = x[j];
      sums.add(g, widened);
    }
  }
  input.matrices = sums.matrices();
}

}  // namespace allusets
