/*
 * Ends each answer with a line feed, the last included; no answers give an empty string.
 */
#include "tests/harness/answers.h"

namespace harness {

std::string answers(const std::vector<std::string>& lines) {
  std::string typed;
  for (const std::string& line : lines) typed += line + "\n";
  return typed;
}

}  // namespace harness
