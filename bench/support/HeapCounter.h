#pragma once
// Every benchmark program replaces the global operator new with a counting one (HeapCounter.cpp),
// so a benchmark can tell how many heap allocations a piece of work made.

namespace bench {

/// Heap allocations (operator new, any form) made by the program so far, from any thread.
long HeapAllocations();

}  // namespace bench
