// Heap allocations of the whole benchmark binary, counted by replacing every form of the
// global operator new (plain, array, nothrow, aligned). Read before and after a timed loop:
// the difference is what the code under test allocated.
#pragma once

#include <cstdint>

namespace al::bench {

std::uint64_t allocationCount();

}  // namespace al::bench
