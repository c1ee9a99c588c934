// The run-time type records that the synthetic executable lays for its classes, in a part of the image that no
// code reads: class hierarchies with their base class descriptors, and the complete-object locator of each
// vtable in the word before it, as the C runtime's casts read them.
#pragma once

#include <cstdint>
#include <vector>

#include "whole_run/synthetic_game.h"

namespace whole_run {

// A base class descriptor of a hierarchy: its type, the bases it contains, and where it lies (a fixed offset,
// or through the virtual-base table at +4 of the complete object).
struct BaseRecord {
    uint32_t type, contained;
    int32_t offset;
    bool through_vbtable;
};

class TypeRecords {
public:
    // Records laid from `first` on.
    TypeRecords(ModuleImage& m, uint32_t first) : m_(m), next_(first) {}
    // A class hierarchy (the class itself first) with its attributes (1 multiple, 2 virtual inheritance) and its
    // base class descriptors; answers the hierarchy.
    uint32_t hierarchy(const std::vector<BaseRecord>& bases, uint32_t attributes) {
        const uint32_t count = static_cast<uint32_t>(bases.size());
        const uint32_t chd = take(0x10), array = take(4 * count);
        m_.put_words(chd, {0, attributes, count, array});
        uint32_t i = 0;
        for (const BaseRecord& b : bases) {
            const uint32_t bcd = take(0x18);
            const uint32_t mdisp = b.through_vbtable ? 0 : static_cast<uint32_t>(b.offset);
            const uint32_t pdisp = b.through_vbtable ? 4 : 0xFFFFFFFFu, vdisp = b.through_vbtable ? 4 : 0;
            m_.put_words(bcd, {b.type, b.contained, mdisp, pdisp, vdisp, 0});
            m_.put32(array + 4 * i++, bcd);
        }
        return chd;
    }
    // The complete-object locator of a vtable of the sub-object at `offset` of a class, in the word before it.
    void locator(uint32_t vtable, uint32_t offset, uint32_t type, uint32_t hierarchy) {
        const uint32_t col = take(0x14);
        m_.put_words(col, {0, offset, 0, type, hierarchy});
        m_.put32(vtable - 4, col);
    }

private:
    uint32_t take(uint32_t size) {
        const uint32_t at = next_;
        next_ += size;
        return at;
    }
    ModuleImage& m_;
    uint32_t next_;
};

}  // namespace whole_run
