// Fixture for the tests of the interface drawing, the offers and the network chat: the game fixture with the
// test values of game_fixture_text2.h, and recording doubles at the addresses of the neighbours.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cpu/guest_calls.h"
#include "host/mod/guest_string.h"
#include "support/game_fixture.h"
#include "support/game_fixture_text2.h"

namespace recomp::test {

inline constexpr uint32_t kDrawTextAddress = 0x439610;

struct Text2Call {
    uint32_t address;
    std::vector<uint32_t> args;
    std::string text;  // the text that bitmap_font_draw_text drew
};
struct Text2Plan {
    unsigned args;
    std::function<uint32_t(CpuContext&)> answer;
};
std::map<uint32_t, Text2Plan>& text2_plans();
std::vector<Text2Call>& text2_calls();

template <uint32_t Address>
void text2_recorder(CpuContext& ctx) {
    Text2Plan& plan = text2_plans().at(Address);
    Text2Call call{Address, {}, {}};
    for (unsigned i = 0; i < plan.args; ++i) call.args.push_back(arg(ctx, i));
    if (Address == kDrawTextAddress) call.text = read_guest_cstr(ctx, arg(ctx, 1));
    text2_calls().push_back(call);
    return_cdecl(ctx, plan.answer ? plan.answer(ctx) : 1u);
}

class Text2Test : public GameTest {
protected:
    Text2Test() {
        text2_plans().clear();
        text2_calls().clear();
        put_text2_data();
    }
    // A cdecl double at a game function's address; `answer` (when given) gives its result.
    template <uint32_t Address>
    void stand_in(unsigned args, std::function<uint32_t(CpuContext&)> answer = nullptr) {
        text2_plans()[Address] = Text2Plan{args, std::move(answer)};
        register_function(Address, text2_recorder<Address>);
    }
    std::vector<Text2Call> calls_to(uint32_t address) const {
        std::vector<Text2Call> out;
        for (const Text2Call& c : text2_calls())
            if (c.address == address) out.push_back(c);
        return out;
    }
    std::vector<uint32_t> order() const {
        std::vector<uint32_t> out;
        for (const Text2Call& c : text2_calls()) out.push_back(c.address);
        return out;
    }
    static uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }
};

}  // namespace recomp::test
