// Fixture for the tests of the text, font, button and page code: the code's data, recording doubles at the
// addresses of its neighbours, and the report lines that the call tracing shows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/game_fixture.h"
#include "support/game_fixture_text.h"
#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"

namespace recomp::test {

struct TextCall {
    uint32_t address;
    std::vector<uint32_t> args;
};

// A double's argument count and answer; `effect`, when set, runs first and gives the answer.
struct TextPlan {
    unsigned args = 0;
    uint32_t result = 1;
    std::function<uint32_t(CpuContext&)> effect;
};

struct TextDoubles {
    std::map<uint32_t, TextPlan> plans;
    std::vector<TextCall> calls;
};
TextDoubles& text_doubles();

template <uint32_t Address>
void text_double(CpuContext& ctx) {
    TextPlan& plan = text_doubles().plans.at(Address);
    TextCall call{Address, {}};
    for (unsigned i = 0; i < plan.args; ++i) call.args.push_back(arg(ctx, i));
    text_doubles().calls.push_back(call);
    uint32_t result = plan.effect ? plan.effect(ctx) : plan.result;
    return_cdecl(ctx, result);
}

class TextTest : public GameTest {
protected:
    TextTest();

    // A cdecl double at a game function's address.
    template <uint32_t Address>
    TextPlan& stand_in(unsigned args, uint32_t result = 1) {
        text_doubles().plans[Address] = TextPlan{args, result, nullptr};
        register_function(Address, text_double<Address>);
        return text_doubles().plans[Address];
    }
    std::vector<TextCall> calls_to(uint32_t address) const;
    void clear_calls() { text_doubles().calls.clear(); }

    // Runs f with call tracing on; answers the line numbers of the reports it made, in order.
    std::vector<uint32_t> reports_of(const std::function<void()>& f);

    // A tracked allocation entry `handle` in use with a block at `block` of `size` bytes.
    void put_tracked(uint32_t handle, uint32_t block, uint32_t size);
    // Doubles of tracked_alloc and tracked_free over the table: alloc takes the next handle from 10 up with a
    // fresh guest block; free clears the entry. free_refused makes tracked_free answer 0.
    void use_tracked_doubles();
    uint32_t next_handle = 10;
    bool free_refused = false;

    // Switches the start-up language to the double-byte one or back.
    void set_double_byte(bool on);
};

}  // namespace recomp::test
