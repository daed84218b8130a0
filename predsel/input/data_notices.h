// What a data set tells its user beside the report's summary: the usual
// signs of a file read otherwise than it was meant.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "predsel/input/grouped_data.h"

namespace predsel {

// The columns left out for holding text that are numbers but for a few
// values, with the option that reads them when one would (--decimal for
// numbers written with a decimal comma, --missing for a mark of a missing
// value of the file's own); the predictors taken by default that look like
// identifiers (a name such as id, or a different whole number in every
// record); and the labels of a numeric group column written another way than
// their group (0.0 in group 0).
std::vector<std::string> dataNotices(const GroupedData& data);

// What would read a column left out for holding text as numbers: "give
// --decimal ," when its other values are numbers written with a decimal
// comma, "give --missing '?'" when they are one text; otherwise nothing.
std::optional<std::string> readingHint(const TextColumn& text, DecimalMark mark);

// "leave it out with --exclude NAME", or with --vars for a name --exclude
// cannot take (one holding a comma).
std::string leaveOutHint(const std::string& name);

// `text` as one word of a shell command line: in single quotes unless it
// is made of letters, digits and _ . , : + - alone.
std::string shellWord(const std::string& text);

}  // namespace predsel
