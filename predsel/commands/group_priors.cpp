/*
 * Reads the --priors text into a kind, its values and the words the report uses. The two named
 * kinds return early and leave `given` empty. A list is split at its commas, and each number, then
 * their count, then their sum is checked before the kind becomes given.
 */
#include "predsel/commands/group_priors.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "predsel/command_error.h"
#include "predsel/input/values.h"

namespace predsel {

GroupPriors groupPriorsOf(const std::string& text, std::size_t groups) {
  GroupPriors priors;
  if (text.empty() || text == "equal") {
    priors.said = "equal";
    priors.byDefault = text.empty();
    return priors;
  }
  if (text == "proportional") {
    priors.kind = engines::rule::PriorKind::proportional;
    priors.said = "proportional to the group sizes";
    return priors;
  }
  const auto wrong = [&] {
    return CommandError::usage("--priors: " + predsel::quoted(text) + " is not 'equal', 'proportional' or " +
                               std::to_string(groups) + " priors between 0 and 1, one per group");
  };
  std::size_t begin = 0;
  double sum = 0.0;
  for (;;) {
    const std::size_t comma = text.find(',', begin);
    // After the last comma the count passed to substr is npos, which takes the rest of the text.
    const std::string part(trimBlanks(text.substr(begin, comma == std::string::npos ? comma : comma - begin)));
    char* end = nullptr;
    const double value = std::strtod(part.c_str(), &end);
    // strtod must have read the whole part, so 0.5x is refused, and so is the empty part in
    // 0.3,,0.7. The negated comparisons refuse NaN as well.
    if (part.empty() || *end != '\0' || !(value > 0.0) || !(value < 1.0)) throw wrong();
    priors.given.push_back(value);
    sum += value;
    if (comma == std::string::npos) break;
    begin = comma + 1;
  }
  if (priors.given.size() != groups) throw wrong();
  // For three groups the sum may miss 1 by about 1.3e-15: room for the rounding of 0.2,0.3,0.5,
  // while 0.333,0.333,0.333 is refused.
  if (std::fabs(sum - 1.0) > 2.0 * static_cast<double>(groups) * std::numeric_limits<double>::epsilon())
    throw CommandError::usage("--priors: " + predsel::quoted(text) + " must sum to 1");
  priors.kind = engines::rule::PriorKind::given;
  priors.said = "given";
  return priors;
}

}  // namespace predsel
