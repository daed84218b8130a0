// Doubles on 64-byte boundaries, zero-filled, for whole-vector loads of
// any width up to 512 bits: the side-by-side evaluation of both hit-rate
// engines reads a block of subjects per load.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace engines::numeric {

class AlignedDoubles {
 public:
  explicit AlignedDoubles(std::size_t count = 0) : size_(count) {
    if (count == 0) return;
    if (count > static_cast<std::size_t>(-1) / sizeof(double) - 8) throw std::bad_alloc();
    // Whole cache lines of 64 bytes, as aligned_alloc requires.
    const std::size_t bytes = (count * sizeof(double) + 63) / 64 * 64;
    void* p = std::aligned_alloc(64, bytes);
    if (!p) throw std::bad_alloc();
    values_.reset(static_cast<double*>(p));
    for (std::size_t k = 0; k < count; ++k) values_[k] = 0.0;
  }
  double* data() { return values_.get(); }
  const double* data() const { return values_.get(); }
  std::size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(double* p) const { std::free(p); }
  };
  std::unique_ptr<double[], Free> values_;
  std::size_t size_ = 0;
};

}  // namespace engines::numeric
