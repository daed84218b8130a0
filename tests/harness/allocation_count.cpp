/*
 * Replaces the global operator new so that each call adds one to a shared counter before malloc
 * serves it.
 */
#include "tests/harness/allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Threads of a search allocate too.
std::atomic<long> allocations{0};
}  // namespace

long allocation_count::sinceStart() { return allocations.load(); }

#ifndef __SANITIZE_ADDRESS__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would wrongly throw here, so size 0 asks for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif
