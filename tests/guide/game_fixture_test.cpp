// How a test of the game executable lays down what the code under test reads: a text, a table, an object with
// its vtable, and import slots bound to test doubles or to our C runtime layer.
#include <gtest/gtest.h>

#include "cpu/guest_calls.h"
#include "support/game_fixture.h"

namespace recomp::test {
namespace {

// Made-up addresses in the example module's range.
constexpr uint32_t kTitle = 0x08004000, kCosts = 0x08004100, kUnitVtable = 0x08004200, kUnit = 0x08004300,
                   kStrlenSlot = 0x08005000, kMoveSlot = 0x08005004;

void unit_move(CpuContext& ctx) { return_stdcall(ctx, 1, ctx.ecx + arg(ctx, 0)); }

using GameFixtureExample = GameTest;

TEST_F(GameFixtureExample, LaysDownTextsTablesAndObjects) {
    put_text(kTitle, "Méridien");  // the game's code page: one byte per character
    EXPECT_EQ(get_bytes(kTitle, 9), (std::vector<uint8_t>{'M', 0xE9, 'r', 'i', 'd', 'i', 'e', 'n', 0}));

    put_words(kCosts, {10, 25, 40});
    EXPECT_EQ(read32(ctx, kCosts + 8), 40u);

    uint32_t move = bind_import(kMoveSlot, unit_move);
    put_object(kUnit, kUnitVtable, {0, move});
    EXPECT_EQ(call_virtual(ctx, kUnit, 1, 0x08001000, {5}), kUnit + 5);
}

TEST_F(GameFixtureExample, ImportSlotsReachOurCRuntime) {
    bind_crt_import(kStrlenSlot, "msvcrt.dll", "strlen");
    put_text(kTitle, "Sporewake");
    EXPECT_EQ(call_cdecl_at(ctx, import_target(ctx, kStrlenSlot), 0x08001000, {kTitle}), 9u);
}

}  // namespace
}  // namespace recomp::test
