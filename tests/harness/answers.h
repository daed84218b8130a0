// The answers a user types at a program's prompts, as they reach its
// standard input: one answer a line, each followed by its line end.
#pragma once

#include <string>
#include <vector>

namespace harness {

// answers({"4", "0", "IRISVV.DAT"}) is "4\n0\nIRISVV.DAT\n"; an empty
// answer is an empty line.
std::string answers(const std::vector<std::string>& lines);

}  // namespace harness
