// The test values that several area fixtures lay into one guest memory, each fixture's values a layer of its
// own. A layer is run twice over a span of guest memory, once over 0x00 bytes and once over 0xff bytes, so that
// every byte it writes is known, with the value it writes; two layers that write different values at one address
// are refused, naming the address and both layers. The game's image holds one value at each address: a program
// that combines the fixtures (the combined fixture program, the synthetic game's executable) builds its memory
// from the layers through this class.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/context.h"

namespace recomp::test {

class FixtureLayers {
public:
    // The span [begin, end) of guest memory that the layers are taken over.
    FixtureLayers(uint32_t begin, uint32_t end);

    // Takes the layer `name`: `lay` writes its values into ctx's memory. The span of ctx's memory is filled and
    // overwritten; it is left as the layer's second run made it. A byte that `lay` writes with another value in
    // its second run than in its first (a value it makes, such as the address of an import it binds) is a byte
    // it writes whose value is not fixed: another layer writing there at all clashes with it.
    void add(std::string_view name, CpuContext& ctx, const std::function<void()>& lay);

    // Every run of addresses where a layer writes another value than an earlier layer wrote there, in the order
    // they were met, as "0x4c256c..0x4c2575: lay_effects_data writes 6c 61 .., put_map_data 66 78 .." (a byte
    // whose value is not fixed as "??"); empty when none.
    std::vector<std::string> clashes() const;
    // Throws std::runtime_error listing the clashes, if there are any.
    void refuse_clashes() const;

    // The span as the layers together write it: each byte its layer's value (the first run's where the value is
    // not fixed), 0 where no layer writes.
    const std::vector<uint8_t>& bytes() const { return values_; }
    // Whether a layer writes the byte at address (which lies in the span), and the name of the one that does.
    bool written(uint32_t address) const { return owner_[address - begin_] != 0; }
    const std::string& owner(uint32_t address) const;

private:
    struct Clash {
        uint32_t first, last;  // the addresses of the run
        uint16_t earlier, later;
        std::vector<int> earlier_bytes, later_bytes;  // -1 for a value that is not fixed
    };
    void note_clash(uint32_t address, uint16_t earlier, uint16_t later, int earlier_byte, int later_byte);

    uint32_t begin_, end_;
    std::vector<std::string> names_;   // by layer number - 1
    std::vector<uint16_t> owner_;      // the layer number that wrote each byte first, 0 for none
    std::vector<uint8_t> values_;
    std::vector<bool> unfixed_;        // the byte's value is not fixed
    std::vector<Clash> clash_runs_;
};

}  // namespace recomp::test
