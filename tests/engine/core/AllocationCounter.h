#pragma once
// Counts calls of the global operator new in this test program (replaced in AllocationCounter.cpp).
#include <atomic>
#include <cstddef>

namespace enginetest {

std::atomic<std::size_t>& AllocationCount();

/// Allocations made while the scope was open.
class CountAllocations {
 public:
  CountAllocations() : start_(AllocationCount().load()) {}
  std::size_t count() const { return AllocationCount().load() - start_; }

 private:
  std::size_t start_;
};

}  // namespace enginetest
