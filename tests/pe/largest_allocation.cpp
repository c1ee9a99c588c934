#include "pe/largest_allocation.h"

#include <cstdlib>
#include <new>

namespace recomp::test {

std::atomic<size_t> largest_allocation{0};
std::atomic<size_t> allocation_count{0};

}  // namespace recomp::test

void* operator new(std::size_t size) {
    ++recomp::test::allocation_count;
    auto& largest = recomp::test::largest_allocation;
    size_t seen = largest.load();
    while (size > seen && !largest.compare_exchange_weak(seen, size)) {
    }
    if (size > (size_t(1) << 30)) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
