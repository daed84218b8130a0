/*
 * Turns free text into a test name in one pass over its characters, and prints a double in its
 * shortest round-trip form.
 */
#include "tests/harness/test_names.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace harness {
namespace {

// Appends `word` to `name`, one underscore between words.
void appendWord(std::string& name, std::string_view word) {
  if (!name.empty() && name.back() != '_') name += '_';
  name += word;
}

}  // namespace

std::string testName(std::string_view description) {
  std::string name;
  bool inWord = false;
  for (const char c : description) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      // The underscore is written when the next word starts, so closing punctuation leaves none
      // behind: "(a)" gives "a".
      if (!inWord && !name.empty()) name += '_';
      name += c;
      inWord = true;
    } else {
      if (c == '-') appendWord(name, "minus");
      if (c == '+') appendWord(name, "plus");
      inWord = false;
    }
  }
  return name;
}

std::string shortest(double value) {
  if (std::isnan(value)) return "nan";
  char text[32];
  // The longest shortest form of a double has 24 characters, so 32 are enough.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace harness
