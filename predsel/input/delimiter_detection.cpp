/*
 * Chooses a delimiter by parsing the start of the text with each candidate and comparing field
 * counts. sampleWith collects the counts, and Sample judges them strictly (fitsHeader) or loosely
 * (splitsHeader). detectDelimiter takes the first strict fit and turns to the loose test only when
 * there is none.
 */
#include "predsel/input/delimiter_detection.h"

#include <algorithm>
#include <vector>

#include "predsel/command_error.h"
#include "predsel/input/record_parser.h"

namespace predsel {
namespace {

struct Sample {
  std::vector<std::size_t> fieldCounts;  // the header's first
  bool parsed = true;                    // no quoting error within the sample

  bool splitsHeader() const { return !fieldCounts.empty() && fieldCounts.front() > 1; }
  bool fitsHeader() const {
    return parsed && splitsHeader() && std::all_of(fieldCounts.begin(), fieldCounts.end(), [&](std::size_t count) {
             return count == fieldCounts.front();
           });
  }
};

Sample sampleWith(std::string_view text, Delimiter delimiter) {
  Sample sample;
  try {
    parseRecords(text, delimiter, "", [&](std::size_t, const RecordFields& fields) {
      sample.fieldCounts.push_back(fields.size());
      // The header is counted too, hence `<=`: with a limit of 20, sampling stops once 21 counts
      // are stored.
      return sample.fieldCounts.size() <= delimiterSampleRecords;
    });
  } catch (const CommandError&) {
    // Counts gathered before the error stay, so such a sample can still pass splitsHeader.
    sample.parsed = false;
  }
  return sample;
}

}  // namespace

Delimiter detectDelimiter(std::string_view text) {
  const Delimiter candidates[] = {Delimiter::tab, Delimiter::semicolon, Delimiter::comma};
  std::vector<Sample> samples;
  for (const Delimiter candidate : candidates) {
    samples.push_back(sampleWith(text, candidate));
    if (samples.back().fitsHeader()) return candidate;
  }
  if (sampleWith(text, Delimiter::blanks).fitsHeader()) return Delimiter::blanks;
  // Header `a,b` over record `1,2,3` fits no candidate, yet comma splits the header and is
  // returned. The indexes agree because each candidate has added one sample by now.
  for (std::size_t k = 0; k < samples.size(); ++k)
    if (samples[k].splitsHeader()) return candidates[k];
  return Delimiter::blanks;
}

}  // namespace predsel
