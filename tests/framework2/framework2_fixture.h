// Fixture for the framework glue's tests: the framework world and the glue's statics of the game fixture, a
// recording double of __RTDynamicCast answering from a table, value objects that record their deletion and
// cloning, and a journal of what the doubles saw, in order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
#include "support/game_fixture.h"

namespace recomp::test {

// Guest addresses of the test's own classes and doubles.
inline constexpr uint32_t kValueVtable = 0x7E200000, kDoubleBase = 0x7E200100;

struct GlueJournal {
    std::vector<std::string> events;                     // "delete 1234 1", "clone 1234", "slot5 abcd", ...
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> casts;  // (object, target type) -> result
    std::vector<std::pair<uint32_t, uint32_t>> cast_calls;    // (object, target type)
    std::vector<uint32_t> last_args;                     // the arguments of the last recorded call
};
GlueJournal& journal();

class Framework2Test : public GameTest {
protected:
    Framework2Test();

    uint32_t make_string(const std::string& text);
    std::string string_text(uint32_t string) { return get_cstr(read32(ctx, string + 4)); }
    // A value object (slot 0 records "delete <hex> <flags>" and frees nothing, slot 1 records "clone <hex>" and
    // answers a new value object).
    uint32_t make_value();
    // A double at a fresh address that records "<tag> <hex this>" with its arguments and answers `result`,
    // removing `arg_count` words.
    uint32_t recorder(const std::string& tag, unsigned arg_count, uint32_t result);
    // An object whose vbtable (at +4) places virtual base `entry` at object + 4 + offset; answers the base.
    uint32_t with_virtual_base(uint32_t object, unsigned entry, uint32_t offset);

public:
    static std::string hex_of(uint32_t v);
};

}  // namespace recomp::test
