// The subsets the hit-rate search evaluates, in binary counting order
// (variable 1 the least significant digit: {1}, {2}, {1,2}, {3}, ...), kept
// to those that hold every forced variable and have at most a given size.
#pragma once

#include <cstdint>
#include <vector>

namespace engines::hitrate {

class SubsetSequence {
 public:
  // Variables 1..p; `forced` may repeat a variable; maxSize 0 means p.
  SubsetSequence(int p, const std::vector<int>& forced, int maxSize = 0);

  // The next subset, its variables increasing; false when there is none.
  bool next(std::vector<int>& variables);

  // How many subsets the sequence holds (saturating at the largest value).
  std::uint64_t count() const;

 private:
  std::vector<int> forced_;   // distinct, increasing
  std::vector<int> free_;     // the other variables, increasing
  int freeLimit_;             // most free members a subset may have
  std::vector<int> members_;  // positions in free_ of the current free members, increasing
  bool started_ = false;
  bool done_ = false;
};

}  // namespace engines::hitrate
