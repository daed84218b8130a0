#include "engines/validation/fold_sequence.h"

namespace engines::validation {

std::uint64_t FoldSequence::next() {
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t FoldSequence::below(std::uint64_t n) {
  // The largest multiple of n that 64 bits hold, less one, is the last
  // value accepted: each remainder then comes from as many values.
  const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % n + 1) % n;
  for (;;) {
    const std::uint64_t x = next();
    if (x <= limit) return x % n;
  }
}

}  // namespace engines::validation
