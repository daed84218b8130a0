/*
 * Checks the caller's data before the search computes from them, and derives group sizes and two
 * kinds of priors. The checks run in an order that lets each rely on those before it: dimensions
 * and pointers, then group numbers, then the sizes counted from them, then values and priors. The
 * priors are themselves checked, so a caller fills them in first, for instance with one of the two
 * functions here.
 */
#include "engines/hitrate_groups/grouped_values.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace engines::hitrate_groups {

std::vector<double> equalPriors(int groups) {
  // For zero or fewer groups the vector is empty and the quotient goes unused.
  return std::vector<double>(static_cast<std::size_t>(groups > 0 ? groups : 0), 1.0 / groups);
}

std::vector<int> groupSizes(const GroupedValues& data) {
  std::vector<int> sizes(static_cast<std::size_t>(data.groups > 0 ? data.groups : 0), 0);
  for (int i = 0; i < data.subjects; ++i) {
    const int g = data.group[i];
    // Numbers out of range are passed over, so the sizes add up to the number of subjects only for
    // valid groups.
    if (g >= 0 && g < data.groups) ++sizes[static_cast<std::size_t>(g)];
  }
  return sizes;
}

std::vector<double> proportionalPriors(const GroupedValues& data) {
  std::vector<double> priors;
  // Groups of 12 and 18 subjects get 0.4 and 0.6; a group without subjects gets 0.
  for (int size : groupSizes(data)) priors.push_back(static_cast<double>(size) / data.subjects);
  return priors;
}

void checkGroupedValues(const GroupedValues& data) {
  if (data.groups < 2) throw std::invalid_argument("the hit rate needs at least two groups");
  if (data.variables < 1) throw std::invalid_argument("the hit rate needs at least one variable");
  if (data.subjects < 1 || !data.values || !data.group) throw std::invalid_argument("no subjects");
  // The count is at least 1 by now, so the cast cannot turn a negative number into a huge one.
  if (data.leadingDimension < static_cast<std::size_t>(data.subjects))
    throw std::invalid_argument("the leading dimension is below the number of subjects");
  for (int i = 0; i < data.subjects; ++i)
    if (data.group[i] < 0 || data.group[i] >= data.groups)
      throw std::invalid_argument("subject " + std::to_string(i + 1) + " has group " + std::to_string(data.group[i]) +
                                  ", outside 0.." + std::to_string(data.groups - 1));
  const std::vector<int> sizes = groupSizes(data);
  for (std::size_t h = 0; h < sizes.size(); ++h)
    if (sizes[h] < 2)
      throw std::invalid_argument("group " + std::to_string(h) + " has " + std::to_string(sizes[h]) +
                                  " subjects; each group needs at least two, to classify each of them by the others");
  // Reads only the first N rows of each column; whatever lies between N and the leading dimension
  // is ignored.
  for (int j = 0; j < data.variables; ++j)
    for (int i = 0; i < data.subjects; ++i)
      if (!std::isfinite(
              data.values[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * data.leadingDimension]))
        throw std::invalid_argument("subject " + std::to_string(i + 1) + " has a value of variable " +
                                    std::to_string(j + 1) + " that is not a finite number");
  if (data.priors.size() != static_cast<std::size_t>(data.groups))
    throw std::invalid_argument("there are " + std::to_string(data.priors.size()) + " priors for " +
                                std::to_string(data.groups) + " groups");
  // Written as !(prior > 0) so that NaN fails as well; the second test is there for infinity.
  for (double prior : data.priors)
    if (!(prior > 0.0) || !std::isfinite(prior))
      throw std::invalid_argument("every prior must be a positive finite number");
}

}  // namespace engines::hitrate_groups
