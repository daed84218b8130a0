// The input of allusets: the input and report files, the grouped
// observations, and the within-groups (W) and total (T)
// sums-of-squares-and-cross-products matrices formed from them.
#pragma once

#include <cstdint>

#include "engines/sscp/sscp.h"

namespace allusets {

// Variables and groups: at most 20 of each.
inline constexpr int capacity = 20;

// Units of the two files (the console is unit *).
inline constexpr std::int32_t inputUnit = 5;
inline constexpr std::int32_t reportUnit = 6;

struct GroupedInput {
  char outputFileName[24];
  std::int32_t variableCount = 0;  // P
  std::int32_t groupCount = 0;     // G
  std::int32_t groupSizes[capacity] = {};
  // 4 columns of the format record followed by 76 blanks in each cell; the
  // 1600 characters in a row are the FORMAT of an observation.
  char formatText[capacity][80];
  std::int32_t observationCount = 0;  // N

  // W and T with the variables found constant (within groups, throughout).
  engines::sscp::SscpMatrices matrices;
};

// Asks for the input file, creates the report file and writes the banner,
// reads the parameters, the FORMAT and every observation, and forms W and T.
// The report file stays open.  Input outside the program's capacity ends the
// run here, with a message on the console and in the report (exit status 1).
void readGroupedInput(GroupedInput& input);

}  // namespace allusets
