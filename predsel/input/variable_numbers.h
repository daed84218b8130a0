// Variables named and numbered: the numbers of names an option gives, and
// the names of numbered variables as the reports and tables show them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace predsel {

// The 1-based numbers of the named variables among `variables`, in the order
// given; `option` names the option in messages.  An unknown or repeated name
// is a usage error.
std::vector<int> variableNumbers(const std::vector<std::string>& variables, const std::vector<std::string>& names,
                                 const std::string& option);

// "petal_length (3), petal_width (4)": names with their numbers.
std::string namedVariables(const std::vector<std::string>& variables, const std::vector<int>& numbers);

// The same names joined by ';', as the CSV tables give them; a name that
// holds ';' or '"' is quoted, its quotes doubled.
std::string joinedNames(const std::vector<std::string>& variables, const std::vector<int>& numbers);

// The members of a code (bit v-1 for variable v), increasing.
std::vector<int> membersOf(std::uint64_t code);

}  // namespace predsel
