// The pseudo-random numbers that deal records into folds.  The sequence is
// defined here, bit for bit (SplitMix64: a Weyl sequence of step
// 0x9E3779B97F4A7C15 through a fixed mixing function), and so is the
// choice of a whole number below n from it (by rejection, no modulo bias),
// so the same seed deals the same folds with any compiler, library or
// machine; the standard library's engines are defined, but its
// distributions and shuffle are not.
#pragma once

#include <cstdint>

namespace engines::validation {

class FoldSequence {
 public:
  explicit FoldSequence(std::uint64_t seed) : state_(seed) {}

  // The next 64 bits.
  std::uint64_t next();

  // A whole number from 0 to n - 1, each equally likely; n at least 1.
  std::uint64_t below(std::uint64_t n);

 private:
  std::uint64_t state_;
};

}  // namespace engines::validation
