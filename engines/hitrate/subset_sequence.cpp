#include "engines/hitrate/subset_sequence.h"

#include <algorithm>
#include <limits>

namespace engines::hitrate {

SubsetSequence::SubsetSequence(int p, const std::vector<int>& forced, int maxSize) {
  forced_ = forced;
  std::sort(forced_.begin(), forced_.end());
  forced_.erase(std::unique(forced_.begin(), forced_.end()), forced_.end());
  for (int v = 1; v <= p; ++v)
    if (!std::binary_search(forced_.begin(), forced_.end(), v)) free_.push_back(v);
  if (maxSize <= 0 || maxSize > p) maxSize = p;
  freeLimit_ = maxSize - static_cast<int>(forced_.size());
  // Without forced variables the empty set is not a subset to evaluate; with
  // them the forced variables alone come first.
  if (freeLimit_ < 0 || (forced_.empty() && (free_.empty() || freeLimit_ == 0))) done_ = true;
}

bool SubsetSequence::next(std::vector<int>& variables) {
  if (done_) return false;
  const int free = static_cast<int>(free_.size());
  if (!started_ && !forced_.empty()) {
    started_ = true;  // the forced variables alone
  } else if (freeLimit_ == 0) {
    done_ = true;  // the forced variables alone were the only one
    return false;
  } else {
    started_ = true;
    // The code of the free members plus one: the run of members from
    // position 0 clears and the next position joins.
    int run = 0;
    while (run < static_cast<int>(members_.size()) && members_[static_cast<std::size_t>(run)] == run) ++run;
    members_.erase(members_.begin(), members_.begin() + run);
    members_.insert(members_.begin(), run);
    // Too many members: every code below the next member's place value
    // plus one holds too many as well, so the lowest member goes and the
    // next one's place value is added (its run clears, the place above it
    // joins), until the count fits.
    while (static_cast<int>(members_.size()) > freeLimit_) {
      members_.erase(members_.begin());
      const int low = members_[0];
      int length = 1;
      while (length < static_cast<int>(members_.size()) && members_[static_cast<std::size_t>(length)] == low + length)
        ++length;
      members_.erase(members_.begin(), members_.begin() + length);
      members_.insert(members_.begin(), low + length);
    }
    if (members_.back() >= free) {
      done_ = true;
      return false;
    }
  }
  variables.clear();
  std::size_t f = 0;
  for (int position : members_) {
    const int v = free_[static_cast<std::size_t>(position)];
    while (f < forced_.size() && forced_[f] < v) variables.push_back(forced_[f++]);
    variables.push_back(v);
  }
  while (f < forced_.size()) variables.push_back(forced_[f++]);
  return true;
}

std::uint64_t SubsetSequence::count() const {
  // The sum over sizes 0..freeLimit of C(free, size), less the empty set when
  // nothing is forced.
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  const int free = static_cast<int>(free_.size());
  if (freeLimit_ < 0) return 0;
  std::uint64_t total = 0;
  std::uint64_t choose = 1;  // C(free, size)
  for (int size = 0; size <= std::min(free, freeLimit_); ++size) {
    if (size > 0) {
      // C(free, size) = C(free, size - 1) (free - size + 1) / size, exactly.
      std::uint64_t product = 0;
      if (__builtin_mul_overflow(choose, static_cast<std::uint64_t>(free - size + 1), &product)) return most;
      choose = product / static_cast<std::uint64_t>(size);
    }
    if (total > most - choose) return most;
    total += choose;
  }
  return forced_.empty() ? total - 1 : total;
}

}  // namespace engines::hitrate
