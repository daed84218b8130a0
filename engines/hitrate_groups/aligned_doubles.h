// Doubles on 64-byte boundaries, zero-filled, for whole-vector loads of
// any width up to 512 bits.
#pragma once

#include <cstddef>
#include <memory>

namespace engines::hitrate_groups {

class AlignedDoubles {
 public:
  explicit AlignedDoubles(std::size_t count = 0);
  double* data() { return values_.get(); }
  const double* data() const { return values_.get(); }
  std::size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(double* p) const;
  };
  std::unique_ptr<double[], Free> values_;
  std::size_t size_ = 0;
};

}  // namespace engines::hitrate_groups
