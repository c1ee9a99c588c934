#include "cpu/function_map.h"

#include <cstdlib>
#include <new>

namespace recomp {

// calloc of the large top level comes straight from fresh zero pages: building a table touches only the
// pages that get entries.
GuestFunctionMap::GuestFunctionMap() : pages_(static_cast<Fn**>(std::calloc(kPageCount, sizeof(Fn*)))) {
    if (!pages_) throw std::bad_alloc();
}

GuestFunctionMap::~GuestFunctionMap() {
    for (uint32_t i : used_pages_) std::free(pages_[i]);
    std::free(pages_);
}

void GuestFunctionMap::insert(uint32_t address, Fn fn) {
    Fn*& page = pages_[address >> kPageBits];
    if (!page) {
        page = static_cast<Fn*>(std::calloc(kPageMask + 1, sizeof(Fn)));
        if (!page) throw std::bad_alloc();
        used_pages_.push_back(address >> kPageBits);
    }
    Fn& slot = page[address & kPageMask];
    if (!slot && fn) ++count_;
    if (slot && !fn) --count_;
    slot = fn;
}

void GuestFunctionMap::erase(uint32_t address) {
    Fn* page = pages_[address >> kPageBits];
    if (page && page[address & kPageMask]) {
        page[address & kPageMask] = nullptr;
        --count_;
    }
}

}  // namespace recomp
