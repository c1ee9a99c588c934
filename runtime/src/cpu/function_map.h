// The guest function table: guest address -> translated function, looked up on every indirect call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace recomp {

struct CpuContext;

// A two-level table over the whole 32-bit space: 4 KiB pages of function pointers, made when a page gets its
// first entry. A lookup is two loads and never allocates.
class GuestFunctionMap {
public:
    using Fn = void (*)(CpuContext&);

    GuestFunctionMap();
    ~GuestFunctionMap();
    GuestFunctionMap(const GuestFunctionMap&) = delete;
    GuestFunctionMap& operator=(const GuestFunctionMap&) = delete;

    // Later inserts at the same address replace earlier ones.
    void insert(uint32_t address, Fn fn);
    void erase(uint32_t address);
    Fn find(uint32_t address) const {
        Fn* page = pages_[address >> kPageBits];
        return page ? page[address & kPageMask] : nullptr;
    }
    bool contains(uint32_t address) const { return find(address) != nullptr; }
    size_t size() const { return count_; }

private:
    static constexpr unsigned kPageBits = 12;
    static constexpr uint32_t kPageMask = (1u << kPageBits) - 1;
    static constexpr size_t kPageCount = size_t(1) << (32 - kPageBits);
    Fn** pages_;
    std::vector<uint32_t> used_pages_;
    size_t count_ = 0;
};

}  // namespace recomp
