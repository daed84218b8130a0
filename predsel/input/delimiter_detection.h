// Finds the delimiter of a file that does not say which it uses, from its
// header line and its first records.
#pragma once

#include <string_view>

#include "predsel/input/delimiter.h"

namespace predsel {

// How many records after the header the choice looks at.
inline constexpr std::size_t delimiterSampleRecords = 20;

// The first of tab, semicolon and comma that splits the header (outside
// quotes) and gives every sampled record the header's number of fields;
// otherwise blanks when they do that; otherwise the first of the three that
// splits the header at all, so that reading the file names the record that
// does not fit; otherwise blanks (a file of one column).
Delimiter detectDelimiter(std::string_view text);

}  // namespace predsel
