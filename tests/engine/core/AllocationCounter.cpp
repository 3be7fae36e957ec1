// Replaces the global allocation functions of this test program with counting ones.
#include "tests/engine/core/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace enginetest {
// The counter is a function-local static, so the first caller creates it, even when that is an
// allocation from another file's static initializer.
std::atomic<std::size_t>& AllocationCount() {
  static std::atomic<std::size_t> count{0};
  return count;
}
}  // namespace enginetest

namespace {
// Counts before asking malloc, so a failed request counts too. A size of 0 asks for 1 byte,
// because malloc(0) may return null and would look like exhausted memory.
void* Allocate(std::size_t size) {
  enginetest::AllocationCount().fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Repeats the counting instead of calling Allocate, whose bad_alloc would end the program inside a
// noexcept function; failure comes back as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  enginetest::AllocationCount().fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  enginetest::AllocationCount().fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
