/*
 * Translates between variable names and their 1-based numbers: names given to an option become
 * numbers, numbers become text for people or for CSV, and the bits of a 64-bit code become a list
 * of numbers. The two text functions subtract one from each number to index the names and check no
 * range, so their callers must pass numbers from 1 to the size of that list.
 */
#include "predsel/input/variable_numbers.h"

#include <algorithm>

#include "predsel/command_error.h"

namespace predsel {

std::vector<int> variableNumbers(const std::vector<std::string>& variables, const std::vector<std::string>& names,
                                 const std::string& option) {
  std::vector<int> numbers;
  for (const std::string& name : names) {
    const auto found = std::find(variables.begin(), variables.end(), name);
    if (found == variables.end())
      throw CommandError::usage(option + ": " + predsel::quoted(name) + " is not one of the predictors");
    const int number = static_cast<int>(found - variables.begin()) + 1;
    // The numbers found so far serve as the record of names seen, so with b, a, b the third name
    // is refused.
    if (std::find(numbers.begin(), numbers.end(), number) != numbers.end())
      throw CommandError::usage(option + ": " + predsel::quoted(name) + " is named twice");
    numbers.push_back(number);
  }
  return numbers;
}

std::string namedVariables(const std::vector<std::string>& variables, const std::vector<int>& numbers) {
  std::string text;
  for (int v : numbers) {
    if (!text.empty()) text += ", ";
    text += printable(variables[static_cast<std::size_t>(v - 1)]) + " (" + std::to_string(v) + ")";
  }
  return text;
}

std::string joinedNames(const std::vector<std::string>& variables, const std::vector<int>& numbers) {
  std::string text;
  for (int v : numbers) {
    if (!text.empty()) text += ';';
    const std::string& name = variables[static_cast<std::size_t>(v - 1)];
    // A name that holds the separator (or a quote) is quoted, its quotes
    // doubled, so that the list splits back into the names.
    if (name.find_first_of(";\"") == std::string::npos) {
      text += name;
      continue;
    }
    text += '"';
    for (const char c : name) text += c == '"' ? std::string("\"\"") : std::string(1, c);
    text += '"';
  }
  return text;
}

std::vector<int> membersOf(std::uint64_t code) {
  std::vector<int> members;
  // Code 13 (binary 1101) gives 1, 3, 4; the loop stops after the highest set bit, and code 0
  // gives an empty list.
  for (int v = 1; code != 0; ++v, code >>= 1)
    if (code & 1) members.push_back(v);
  return members;
}

}  // namespace predsel
