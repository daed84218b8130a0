// A fixed pseudo-random generator for the data generators, so that every run
// and every machine sees the same data.
#pragma once

#include <cmath>
#include <cstdint>

struct Random {
  explicit Random(std::uint64_t seed) : state(seed) {}
  std::uint64_t state;
  double uniform() {  // xorshift, 53 bits
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) * 0x1.0p-53;
  }
  double normal() {  // Box-Muller, one of the pair
    const double u = 1.0 - uniform();
    const double v = uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }
};
