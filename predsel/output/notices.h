// Notices: what a user should know about the input beside the report, one
// line each on standard error, before the search.
#pragma once

#include <string>
#include <vector>

namespace predsel {

// Each notice as the line `predsel: note: <notice>`, control characters
// escaped.
void writeNotices(const std::vector<std::string>& notices);

}  // namespace predsel
