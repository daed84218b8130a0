#include "allusets/input.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "fmtio/fmtio.h"

namespace allusets {

namespace {

using fmtio::FormatSpec;
using fmtio::IoItem;

// The input file name: the answer's first 24 characters, asked again while
// the answer is longer, since a name cut to 24 could name another file.
void askInputFileName(char (&name)[24]) {
  static const FormatSpec prompt = FormatSpec::compile("('    ENTER INPUT FILENAME:  ',\\)");
  static const FormatSpec tooLong = FormatSpec::compile("(' ***ERROR:  THE FILE NAME IS LONGER THAN 24 CHARACTERS.')");
  fmtio::ConsoleDialogue::askWholeText(prompt, tooLong, name, sizeof name);
}

// Record 1: the report file name in columns 1-24; what follows a blank
// (a note, say) is not part of it.  A name that runs on past column 24 is
// refused before anything is created: cut to 24 it could name another file.
void readReportFileName(char (&name)[24]) {
  bool fits = false;
  fmtio::RecordReader::readName(inputUnit, name, sizeof name, fits);
  if (fits) return;
  static const FormatSpec tooLong =
      FormatSpec::compile("(' ***ERROR:  THE REPORT FILE NAME IS LONGER THAN 24 CHARACTERS.')");
  fmtio::RecordWriter::write(fmtio::starUnit, tooLong);
  fmtio::endProgram(1);
}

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

void readGroupedInput(GroupedInput& input) {
  char inputFileName[24];
  askInputFileName(inputFileName);
  fmtio::openUnit(inputUnit, std::string_view(inputFileName, 24), "OLD");

  readReportFileName(input.outputFileName);
  fmtio::openUnit(reportUnit, std::string_view(input.outputFileName, 24), "NEW");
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
