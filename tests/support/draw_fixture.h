// Fixture for the drawing and input layer: the shell's fixture (reports, heap doubles) with the layer's tables
// laid down, and recording doubles at the neighbours' addresses, import slots, engine pointers and DirectDraw
// surface methods, all in one list of calls in the order they happened.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/game_fixture_draw.h"
#include "support/shell_fixture.h"
#include "support/sprite_sets.h"

namespace recomp::test {

struct DrawCall {
    std::string name;
    std::vector<uint32_t> args;
};

struct DrawPlan {
    std::string name;
    unsigned args = 0;
    bool stdcall = false;
    uint32_t result = 1;
    std::function<uint32_t(CpuContext&)> effect;  // when set, runs first and gives the answer
};

struct DrawDoubles {
    std::map<uint32_t, DrawPlan> plans;
    std::vector<DrawCall> calls;
};
DrawDoubles& draw_doubles();

template <uint32_t Key>
void draw_double(CpuContext& ctx) {
    DrawPlan& plan = draw_doubles().plans.at(Key);
    DrawCall call{plan.name, {}};
    for (unsigned i = 0; i < plan.args; ++i) call.args.push_back(arg(ctx, i));
    draw_doubles().calls.push_back(call);
    uint32_t result = plan.effect ? plan.effect(ctx) : plan.result;
    if (plan.stdcall) return_stdcall(ctx, plan.args, result);
    else return_cdecl(ctx, result);
}

// Made-up addresses of the engine's entries and of the DirectDraw surfaces and their methods.
inline constexpr uint32_t kPrimarySurface = 0x7E300000, kBackSurface = 0x7E300100, kSlotSurface = 0x7E300200,
                          kSurfaceVtable = 0x7E300400;

class DrawTest : public ShellTest {
protected:
    DrawTest();

    template <uint32_t Address>
    void game_double(const std::string& name, unsigned args = 0, uint32_t result = 1) {
        draw_doubles().plans[Address] = DrawPlan{name, args, false, result, nullptr};
        register_function(Address, draw_double<Address>);
    }
    template <uint32_t Slot>
    void import_double(const std::string& name, unsigned args = 0, uint32_t result = 1) {
        draw_doubles().plans[Slot] = DrawPlan{name, args, true, result, nullptr};
        bind_import(Slot, draw_double<Slot>);
    }
    // An engine entry: a double at a made-up address that the engine pointer holds.
    template <uint32_t Pointer>
    void engine_double(const std::string& name, unsigned args = 0, uint32_t result = 1) {
        constexpr uint32_t at = 0x7E200000 + (Pointer & 0xFFFF);
        draw_doubles().plans[at] = DrawPlan{name, args, false, result, nullptr};
        register_function(at, draw_double<at>);
        put32(Pointer, at);
    }
    DrawPlan& plan(uint32_t key) { return draw_doubles().plans.at(key); }
    DrawPlan& engine_plan(uint32_t pointer) { return plan(0x7E200000 + (pointer & 0xFFFF)); }

    // The calls so far, as "name arg arg ..." (hexadecimal arguments), and then forgotten.
    std::vector<std::string> take_calls();
    std::vector<DrawCall> calls_named(const std::string& name) const;

    // A sprite set at `set`: frames of the given width and height, one after another, with their pixels and hot
    // points. Answers the first byte past the set.
    using Frame = SpriteSetFrame;
    uint32_t put_sprite_set(uint32_t set, const std::vector<Frame>& frames) {
        return recomp::test::put_sprite_set(ctx, set, frames);
    }

    // The display's bytes per pixel and pixel format, as display_init leaves them.
    void set_display(uint32_t bytes_per_pixel, uint32_t format, uint32_t path = 2);
};

}  // namespace recomp::test
