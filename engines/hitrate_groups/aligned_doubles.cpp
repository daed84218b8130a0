/*
 * Allocates zeroed storage with std::aligned_alloc and gives it to a unique_ptr whose deleter
 * calls std::free.
 */
#include "engines/hitrate_groups/aligned_doubles.h"

#include <cstdlib>
#include <new>

namespace engines::hitrate_groups {

AlignedDoubles::AlignedDoubles(std::size_t count) : size_(count) {
  if (count == 0) return;
  // The margin of 8 keeps the rounding below from overflowing.
  if (count > static_cast<std::size_t>(-1) / sizeof(double) - 8) throw std::bad_alloc();
  // Whole multiples of the alignment: 9 doubles, 72 bytes, take 128.
  const std::size_t bytes = (count * sizeof(double) + 63) / 64 * 64;
  void* p = std::aligned_alloc(64, bytes);
  if (!p) throw std::bad_alloc();
  values_.reset(static_cast<double*>(p));
  for (std::size_t k = 0; k < count; ++k) values_[k] = 0.0;
}

void AlignedDoubles::Free::operator()(double* p) const { std::free(p); }

}  // namespace engines::hitrate_groups
