#include "hitrankr/dialogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "fmtio/fmtio.h"

namespace hitrankr {
namespace {

using fmtio::ConsoleDialogue;
using fmtio::FormatSpec;
using fmtio::IoItem;
using fmtio::RecordReader;
using fmtio::RecordWriter;
using fmtio::starUnit;

// One list-directed record holding `text` on the console.
void say(std::string_view text) {
  RecordWriter::writeList(starUnit, {IoItem::text(text.data(), static_cast<int>(text.size()))});
}

void sayWith(const FormatSpec& spec, std::int16_t value) { RecordWriter::write(starUnit, spec, {IoItem::of(value)}); }

void readAnswer(std::int16_t& value) { ConsoleDialogue::readList({IoItem::of(value)}); }
void readAnswer(double& value) { ConsoleDialogue::readList({IoItem::of(value)}); }

// Questions 1 to 3: the number of predictors, how many of them are forced
// into every subset, and which.
void askPredictors(RunSettings& s) {
  static const FormatSpec prompt =
      FormatSpec::compile("(' Enter number of discriminating variables ','(MAX set to ',I3,') - ')");
  static const FormatSpec tooMany = FormatSpec::compile("(' ***ERROR:  Number of variables must be < ',I3)");
  // Every later stage needs at least one predictor (the per-size cap divides by p).
  static const FormatSpec tooFew = FormatSpec::compile("(' ***ERROR:  Number of variables must be > ',I3)");
  for (;;) {
    sayWith(prompt, maximumPredictors);
    readAnswer(s.predictorCount);
    if (s.predictorCount >= variableSlots) {
      sayWith(tooMany, variableSlots);
    } else if (s.predictorCount <= 0) {
      sayWith(tooFew, 0);
    } else {
      break;
    }
  }
  const std::int16_t p = s.predictorCount;
  const std::int16_t mostForced = static_cast<std::int16_t>(p - 1);

  static const FormatSpec countPrompt =
      FormatSpec::compile("(' Enter # (0 to ',I3,') of variables to be',' \"FORCED\" to remain in final subsets - ')");
  static const FormatSpec countError =
      FormatSpec::compile("(' ***ERROR:  Number of FORCED variables must be',' between 0 and ',I3)");
  for (;;) {
    sayWith(countPrompt, mostForced);
    readAnswer(s.forcedCount);
    if (s.forcedCount >= 0 && s.forcedCount <= mostForced) break;
    sayWith(countError, mostForced);
  }
  if (s.forcedCount == 0) return;

  static const FormatSpec indexPrompt =
      FormatSpec::compile("(' Enter',I3,' variable indices (separated by spaces)',' to be \"FORCED\" - ')");
  static const FormatSpec indexError =
      FormatSpec::compile("(' ***ERROR:  FORCED variable indices must be',' between 1 and ',I3)");
  for (;;) {
    sayWith(indexPrompt, s.forcedCount);
    ConsoleDialogue::readList({IoItem::integers(s.forcedVariables, s.forcedCount)});
    bool valid = true;
    for (int k = 0; k < s.forcedCount && valid; ++k) valid = s.forcedVariables[k] >= 1 && s.forcedVariables[k] <= p;
    if (valid) return;
    sayWith(indexError, p);
  }
}

// Questions 5 and 6: the sizes of the two best tables, capped silently.
void askTableSizes(RunSettings& s) {
  static const FormatSpec totalPrompt =
      FormatSpec::compile("(' Total number of best subsets to identify ','(MAX set to ',I3,') - ')");
  sayWith(totalPrompt, bestCapacity);
  readAnswer(s.bestTotal);
  if (s.bestTotal > bestCapacity) s.bestTotal = bestCapacity;

  // bestPerSize * p stays within the table: comparing with the quotient
  // is the same test without the product's overflow.
  const std::int16_t perSizeLimit = static_cast<std::int16_t>(bestCapacity / s.predictorCount);
  static const FormatSpec perSizePrompt =
      FormatSpec::compile("(' Number of best subsets of each size ','(MAX set to ',I3,') - ')");
  sayWith(perSizePrompt, perSizeLimit);
  readAnswer(s.bestPerSize);
  if (s.bestPerSize > perSizeLimit) s.bestPerSize = perSizeLimit;
}

// Question 8, asked again after every failed connection, and after a name
// longer than its field: a name cut to the field could name another file.
void askDataFile(RunSettings& s) {
  for (;;) {
    say("Enter the data file name - ");
    bool fits = false;
    ConsoleDialogue::readWholeText(s.dataFileName, sizeof s.dataFileName, fits);
    if (!fits) {
      say("***ERROR:  File name too long - at most 64 characters.");
      continue;
    }
    fmtio::IoStatus status = fmtio::openUnit(5, std::string_view(s.dataFileName, sizeof s.dataFileName), "OLD", "NULL",
                                             {.returnErrors = true});
    if (status == 0) return;
    say("***ERROR:  An input problem - check file name.");
  }
}

// Question 9: the first 80 characters of the line, four to a cell.
void askDataFormat(RunSettings& s) {
  say("Enter FORTRAN-type format (GROUP MEMBERSHIP LAST) - ");
  static const FormatSpec cells = FormatSpec::compile("(20A4)");
  RecordReader::read(starUnit, cells, {IoItem::text(&s.dataFormat[0][0], sizeof s.dataFormat[0], 20)});
}

// Questions 10 and 11, then the cut-off of the classification rule.
void askPriors(RunSettings& s) {
  say("Enter 1 (0 OTHERWISE) for Unequal Priors -");
  std::int16_t unequal = 0;
  readAnswer(unequal);
  if (unequal != 1) {
    s.priors[0] = 0.5;
    s.priors[1] = 0.5;
  } else {
    // The window is that of single-precision 0.99999 and 1.00001.
    const double low = static_cast<double>(0.99999f);
    const double high = static_cast<double>(1.00001f);
    for (;;) {
      say("Enter Priors for Groups -");
      say("Group one = ");
      readAnswer(s.priors[0]);
      say("Group two = ");
      readAnswer(s.priors[1]);
      const double sum = s.priors[0] + s.priors[1];
      if (!(sum > low && sum < high)) {
        say("***ERROR:  Priors must sum to 1.0");
      } else if (!(s.priors[0] > 0.0 && s.priors[1] > 0.0)) {
        // The cut-off is the logarithm of their ratio.
        say("***ERROR:  Priors must be greater than 0.");
      } else {
        break;
      }
    }
  }
  // The quotient keeps a 64-bit significand until the result is stored.
  s.logPriorRatio = static_cast<double>(std::log(static_cast<long double>(s.priors[1]) / s.priors[0]));
}

}  // namespace

RunSettings runDialogue() {
  RunSettings s;
  askPredictors(s);

  say("Enter integer group identifiers ");
  say("Group one = ");
  readAnswer(s.groupOneCode);
  say("Group two = ");
  readAnswer(s.groupTwoCode);

  askTableSizes(s);

  say("Enter listwise missing data code - ");
  readAnswer(s.missingCode);

  askDataFile(s);
  askDataFormat(s);
  askPriors(s);
  return s;
}

}  // namespace hitrankr
