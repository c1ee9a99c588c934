// This test program replaces the global operator new to record the largest single request and the number of
// requests since the counters were last reset. Requests above 1 GiB are refused, so that code asking for
// gigabytes fails at once.
#pragma once

#include <atomic>
#include <cstddef>

namespace recomp::test {

extern std::atomic<size_t> largest_allocation;
extern std::atomic<size_t> allocation_count;

}  // namespace recomp::test
