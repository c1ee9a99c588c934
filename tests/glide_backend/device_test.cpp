// The 3dfx build's Glide device layer and display entries, against a recording fake of the Glide services: the
// board opened once, the window, the render defaults and the operation table, the texture-memory slots, the fog
// table, the swap with its depth clear, direct drawing and the buffer locks.
#include "engine/engine_addresses.h"
#include "holmrik/glide/glide_addresses.h"
#include "support/game_fixture_glide_backend.h"

namespace recomp::test {
namespace {

namespace hw = ::holmrik::at;
namespace shared = ::engine::at;
// Addresses under shared:: are tables indexed by build, so each use takes [kGlide]. Those under
// hw:: are plain addresses and take no index.
constexpr EngineBuild kGlide = EngineBuild::glide;

// The helpers read the emulated memory again at each call, so a value fetched after run() or
// call_cdecl() is the one that routine left. Slot addresses are 32-bit words, four bytes apart,
// while fog entries are single bytes.
class GlideDevice : public GlideBackendTest {
protected:
    uint32_t slot_count() { return read32(ctx, hw::tmu_slot_count); }
    uint32_t slot_address(uint32_t i) { return read32(ctx, hw::tmu_slot_address + 4 * i); }
    uint8_t fog_entry(uint32_t i) { return read8(ctx, hw::fog_table + i); }
    uint32_t open_display(uint32_t window) { return call_cdecl(hw::rend_open_display, {window}); }
};

// The first open goes through the whole query and select sequence and sets board_open. The second
// finds that word set and answers 1 without a Glide call, handing ebx, ecx and edx back unchanged.
// The results are masked to 16 bits because the test makes no demand on the upper half of eax.
TEST_F(GlideDevice, TheBoardIsOpenedOnce) {
    EXPECT_EQ(run(hw::hw_open_board, {.ebx = 11, .ecx = 22, .edx = 33}).eax & 0xFFFF, 1u);
    EXPECT_EQ(call_names(),
              (std::vector<std::string>{"grSstQueryBoards", "grGlideInit", "grSstQueryHardware", "grSstSelect"}));
    // The query is handed hw_config, the same block whose word at +4 decides in a later test
    // whether the window is passed on.
    EXPECT_EQ(calls()[0].args[0], hw::hw_config);
    EXPECT_EQ(read16(ctx, hw::board_open), 1u);
    clear_calls();
    Registers out = run(hw::hw_open_board, {.ebx = 11, .ecx = 22, .edx = 33});
    EXPECT_EQ(out.eax & 0xFFFF, 1u);
    EXPECT_EQ(out.ebx, 11u);
    EXPECT_EQ(out.ecx, 22u);
    EXPECT_EQ(out.edx, 33u);
    EXPECT_TRUE(calls().empty());
}

TEST_F(GlideDevice, NoBoardOrNoHardwareGivesZero) {
    // Both answers go back to 1 before one is made to fail, otherwise the 0 from the first round
    // would still be in force in the second. The calls are not cleared between rounds, so the zero
    // count of grSstSelect covers both.
    for (const char* failing : {"grSstQueryBoards", "grSstQueryHardware"}) {
        answer("grSstQueryBoards", 1);
        answer("grSstQueryHardware", 1);
        answer(failing, 0);
        EXPECT_EQ(run(hw::hw_open_board, {}).eax & 0xFFFF, 0u) << failing;
        EXPECT_EQ(read16(ctx, hw::board_open), 0u) << failing;
        EXPECT_EQ(count("grSstSelect"), 0u);
    }
}

// The board type is planted in hw_config before the open, so the test relies on the fake's query
// leaving that word alone. Type 1 gets the window handle 0x1234; types 0 and 2 get 0, and the
// other six arguments are the same for all three.
TEST_F(GlideDevice, OpeningTheDisplayHandsTheWindowOnlyToAnSst96Board) {
    const struct { uint32_t board_type, handed; } cases[] = {{1, 0x1234}, {0, 0}, {2, 0}};
    for (const auto& c : cases) {
        // With board_open still set from the round before, the open would skip the board queries;
        // clearing it makes each case start from the same state.
        write16(ctx, hw::board_open, 0);
        put32(hw::hw_config + 4, c.board_type);
        clear_calls();
        EXPECT_EQ(open_display(0x1234), 1u);
        ASSERT_EQ(count("grSstWinOpen"), 1u);
        for (const GlideCall& call : calls())
            if (call.name == "grSstWinOpen") {
                EXPECT_EQ(call.args, (std::vector<uint32_t>{c.handed, 7, 0, 0, 0, 2, 1})) << c.board_type;
            }
    }
}

// grDisableAllEffects is the first call the render defaults make, so its absence shows that they
// were not started after the window failed. The shutdown is the last call, and board_open keeps
// its 1.
TEST_F(GlideDevice, AWindowThatCannotOpenShutsGlideDown) {
    answer("grSstWinOpen", 0);
    EXPECT_EQ(open_display(0x1234), 0u);
    EXPECT_EQ(call_names().back(), "grGlideShutdown");
    EXPECT_EQ(read16(ctx, hw::board_open), 1u);
    EXPECT_EQ(count("grDisableAllEffects"), 0u);
}

TEST_F(GlideDevice, TheRenderDefaultsSetTheStateAndFillTheOperationTable) {
    // Set beforehand so that the 0 checked below has to come from the routine and not from a word
    // that was clear already.
    write16(ctx, hw::fog_enabled, 1);
    Registers out = run(hw::hw_set_render_defaults, {.ebx = 1, .ecx = 2, .edx = 3, .esi = 4, .edi = 5});
    EXPECT_EQ(out.eax, 1u);
    EXPECT_EQ(out.ecx, 2u);
    EXPECT_EQ(out.edx, 3u);
    EXPECT_EQ(read32(ctx, shared::span_buffer_off[kGlide]), 1u);
    EXPECT_EQ(read16(ctx, hw::fog_enabled), 0u);
    // The texture slots are laid out before the render state is set, which puts a long run of
    // allocation calls in front. Taking the last nine keeps this check independent of the number
    // of slots.
    std::vector<GlideCall> tail(calls().end() - 9, calls().end());
    EXPECT_EQ(tail, (std::vector<GlideCall>{{"grRenderBuffer", {1}},
                                            {"grDepthBufferMode", {2}},
                                            {"grDepthBufferFunction", {1}},
                                            {"grDepthMask", {1}},
                                            {"grColorMask", {1, 1}},
                                            {"grFogMode", {0}},
                                            {"guTexSource", {0}},
                                            {"guColorCombineFunction", {4}},
                                            {"grTexCombineFunction", {0, 1}}}));
    EXPECT_EQ(calls().front().name, "grDisableAllEffects");
    // Compared by position, so the order is part of the contract. The addresses do not ascend
    // throughout: the last one is lower than the entry before it, and sorting the list would break
    // the test.
    const uint32_t table[25] = {0x15002608, 0x150026e0, 0x15002614, 0x15002718, 0x15002730, 0x15002748, 0x15002754,
                                0x15002898, 0x150028a8, 0x150028bc, 0x150028c8, 0x150028dc, 0x150028e8, 0x15002910,
                                0x15002938, 0x15002954, 0x15002970, 0x15002998, 0x150029c0, 0x150029d4, 0x1500ff48,
                                0x1500ff42, 0x150029e0, 0x150029ec, 0x15002878};
    for (uint32_t i = 0; i < 25; ++i) EXPECT_EQ(read32(ctx, hw::glide_op_table + 4 * i), table[i]) << i;
}

// An allocation answer of 0xFFFFFFFF counts as failure. The routine gives up after that first
// slot, shuts Glide down and returns 0 before it reaches the state calls or the operation table,
// whose first word is still 0.
TEST_F(GlideDevice, AFailedSlotAllocationSetsNoRenderState) {
    answer("guTexAllocateMemory", 0xFFFFFFFF);
    EXPECT_EQ(run(hw::hw_set_render_defaults, {}).eax, 0u);
    EXPECT_EQ(call_names().back(), "grGlideShutdown");
    EXPECT_EQ(count("guTexAllocateMemory"), 1u);
    EXPECT_EQ(count("grRenderBuffer"), 0u);
    EXPECT_EQ(read32(ctx, hw::glide_op_table), 0u);
}

// A slot holds one square texture of two-byte texels: 256 x 256 x 2 = 0x20000 and 128 x 128 x 2 =
// 0x8000. The size 0x20000 selects the large layout; the other three sizes tried, 0 among them,
// all give the small one. The spans are 32 x 0x20000 = 4 MB and 64 x 0x8000 = 2 MB.
TEST_F(GlideDevice, TextureMemoryIsCutIntoSlotsBySlotSize) {
    const struct {
        uint32_t slot_size, count, step, lod, side;
    } cases[] = {{0x20000, 32, 0x20000, 0, 256},
                 {0x10000, 64, 0x8000, 1, 128},
                 {0x1000, 64, 0x8000, 1, 128},
                 {0, 64, 0x8000, 1, 128}};
    for (const auto& c : cases) {
        put32(shared::texture_slot_size[kGlide], c.slot_size);
        // Stale values go into slot 5 and into record 299, the last of the texture records, in
        // every round. They show that laying the memory out again wipes old slot data and runs
        // through to the end of the records.
        put32(hw::tmu_slots + 16 * 5 + 8, 0x55);
        put32(shared::texture_records[kGlide] + 32 * 299, 0x1234);
        clear_calls();
        Registers out = run(hw::hw_init_texture_memory, {.ebx = 7, .ecx = 8, .edx = 9});
        EXPECT_EQ(out.eax, 1u);
        EXPECT_EQ(out.edx, 9u);
        ASSERT_EQ(slot_count(), c.count) << c.slot_size;
        // Slot records are 16 bytes apart. An empty slot has -1 in its first two words, and 0 in
        // the third, as checked for slot 5 after the loop.
        for (uint32_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(slot_address(i), c.step * i);
            EXPECT_EQ(read_i32(ctx, hw::tmu_slots + 16 * i), -1);
            EXPECT_EQ(read_i32(ctx, hw::tmu_slots + 16 * i + 4), -1);
        }
        EXPECT_EQ(read32(ctx, hw::tmu_slots + 16 * 5 + 8), 0u);
        // Both detail levels are the same, so a texture has a single level and no smaller mipmaps:
        // level 0 for a side of 256, level 1 for 128.
        EXPECT_EQ(read32(ctx, hw::tmu_texture_info), c.lod);
        EXPECT_EQ(read32(ctx, hw::tmu_texture_info + 4), c.lod);
        EXPECT_EQ(read32(ctx, hw::tmu_texture_info + 8), 3u);
        EXPECT_EQ(read32(ctx, hw::tmu_texture_info + 12), 0xAu);
        EXPECT_EQ(count("guTexAllocateMemory"), c.count);
        for (const GlideCall& call : calls())
            if (call.name == "guTexAllocateMemory") {
                // The level pair, the 3 and the 0xA are the values just checked in
                // tmu_texture_info. The allocation and the later downloads must describe the same
                // texture shape, or a download would not fit its slot.
                EXPECT_EQ(call.args,
                          (std::vector<uint32_t>{0, 3, c.side, c.side, 0xA, 1, c.lod, c.lod, 3, 1, 1, 1, 1, 0, 0}));
            }
        EXPECT_EQ(read32(ctx, shared::texture_records[kGlide] + 32 * 299), 0u);
        EXPECT_EQ(read16(ctx, shared::texture_records[kGlide] + 32 * 299 + 0x10), 0xFFFFu);
    }
}

// Repeats the first two layouts of the previous test with the bound services in place of the
// fake's answers. Counts and steps must agree, which ties the addresses the fake hands out to
// those of the services.
TEST_F(GlideDevice, TheSystemsGlideServicesGiveTheSameSlots) {
    bind_real_glide();
    const struct { uint32_t slot_size, count, step; } cases[] = {{0x20000, 32, 0x20000}, {0x10000, 64, 0x8000}};
    for (const auto& c : cases) {
        put32(shared::texture_slot_size[kGlide], c.slot_size);
        EXPECT_EQ(run(hw::hw_init_texture_memory, {}).eax, 1u);
        ASSERT_EQ(slot_count(), c.count);
        for (uint32_t i = 0; i < c.count; ++i) EXPECT_EQ(slot_address(i), c.step * i);
    }
}

TEST_F(GlideDevice, TheFogTableIsRampedAgainBelowItsFirstFullEntry) {
    // Stands in for the generated table: entries 0 to 9 empty, 10 to 19 partial, 20 onwards full
    // at 255. The routine then ramps from two entries before the first non-zero one, 10 - 2 = 8,
    // up to the first full one, 20.
    on_call("guFogGenerateLinear", [](CpuContext& c, const std::vector<uint32_t>& args) {
        for (uint32_t i = 0; i < 64; ++i) write8(c, args[0] + i, i < 10 ? 0 : i < 20 ? 100 : 255);
    });
    put32(shared::projection_distance[kGlide], 256);
    // A guard byte just below the table, checked at the end, catches a ramp that starts writing
    // too early.
    write8(ctx, hw::fog_table - 1, 0x77);
    // The colour parts come in eax, edx and ebx and are cut to their low bytes: 0x1FF, 0x222 and
    // 0x133 give 0xFF2233. The near distance is in ecx and the far one is on the stack, popped by
    // the routine.
    Registers out = run_popping(hw::hw_build_fog_table, {.eax = 0x1FF, .ebx = 0x133, .ecx = 100, .edx = 0x222}, {300});
    EXPECT_EQ(out.ecx, 100u);
    ASSERT_GE(calls().size(), 3u);
    EXPECT_EQ(calls()[0], (GlideCall{"grFogColorValue", {0xFF2233}}));
    // Both distances are scaled by half the projection distance: 100 x 128 = 12800 and 300 x 128 =
    // 38400.
    EXPECT_EQ(calls()[1].args, (std::vector<uint32_t>{hw::fog_table, f32(100 * 256 * 0.5f), f32(300 * 256 * 0.5f)}));
    EXPECT_EQ(calls().back(), (GlideCall{"grFogTable", {hw::fog_table}}));
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(fog_entry(i), 0u) << i;
    // n = 12: step 240 / 12 = 20 from 20 * 1.0 on.
    for (uint32_t i = 8; i < 20; ++i) EXPECT_EQ(fog_entry(i), 20 * (i - 7)) << i;
    for (uint32_t i = 20; i < 64; ++i) EXPECT_EQ(fog_entry(i), 255u) << i;
    EXPECT_EQ(read8(ctx, hw::fog_table - 1), 0x77u);
}

TEST_F(GlideDevice, AFogTableStartingAtItsFirstEntriesStaysInsideTheTable) {
    // With the first non-zero entry at 0 or 1, a ramp starting two entries earlier begins at -2 or
    // -1. Both bytes below the table are therefore guarded.
    for (uint32_t first : {0u, 1u}) {
        on_call("guFogGenerateLinear", [first](CpuContext& c, const std::vector<uint32_t>& args) {
            for (uint32_t i = 0; i < 64; ++i) write8(c, args[0] + i, i < first ? 0 : i < 6 ? 50 : 255);
        });
        write8(ctx, hw::fog_table - 1, 0x77);
        write8(ctx, hw::fog_table - 2, 0x66);
        clear_calls();
        run_popping(hw::hw_build_fog_table, {}, {0});
        EXPECT_EQ(read8(ctx, hw::fog_table - 1), 0x77u);
        EXPECT_EQ(read8(ctx, hw::fog_table - 2), 0x66u);
        // lo = first - 2, n = 6 - lo: the ramp runs on from lo, its entries below 0 unwritten.
        int32_t lo = static_cast<int32_t>(first) - 2;
        // For first = 0 the ramp has 6 + 2 = 8 steps of 30. The values 30 and 60 belong to entries
        // -2 and -1 and are dropped, so entry 0 gets 90 and entry 5 gets 240. The skipped entries
        // still advance the value; restarting the ramp at entry 0 would give other numbers.
        const double step = 240.0 / (6 - lo);
        // The value grows by repeated addition because the cast to a byte truncates. For first = 1
        // the step is 240 / 7, which is not exact, and a product could land on the other side of a
        // whole number.
        double value = step * 1.0;
        for (; lo < 6; ++lo, value += step)
            if (lo >= 0) {
                EXPECT_EQ(fog_entry(static_cast<uint32_t>(lo)), static_cast<uint8_t>(value)) << first << lo;
            }
        EXPECT_EQ(count("grFogTable"), 1u);
    }
}

// The entries run from 0 to 63, so none reaches 255 and the ramp has no end point. The routine
// then leaves the generated table as it is, entry 1 still being 1, and does not call grFogTable.
TEST_F(GlideDevice, AFogTableWithoutAFullEntryIsNotHandedOn) {
    on_call("guFogGenerateLinear", [](CpuContext& c, const std::vector<uint32_t>& args) {
        for (uint32_t i = 0; i < 64; ++i) write8(c, args[0] + i, static_cast<uint8_t>(i));
    });
    run_popping(hw::hw_build_fog_table, {}, {0});
    EXPECT_EQ(count("grFogTable"), 0u);
    EXPECT_EQ(fog_entry(1), 1u);
}

TEST_F(GlideDevice, TheFogEntryPassesItsFiveArguments) {
    // A projection distance of 2 makes the scale 2 x 0.5 = 1, so the distances 10 and 40 arrive
    // unchanged and a swapped pair would show at once.
    put32(shared::projection_distance[kGlide], 2);
    call_cdecl(hw::rend_set_fog, {1, 2, 3, 10, 40});
    EXPECT_EQ(calls()[0], (GlideCall{"grFogColorValue", {0x010203}}));
    EXPECT_EQ(calls()[1].args, (std::vector<uint32_t>{hw::fog_table, f32(10.0f), f32(40.0f)}));
}

TEST_F(GlideDevice, TheSwapClearsTheViewportsDepthAndFollowsTheFogSwitch) {
    put32(shared::view_x[kGlide], 10);
    put32(shared::view_y[kGlide], 20);
    put32(shared::view_width[kGlide], 300);
    put32(shared::view_height[kGlide], 200);
    // The clip window takes corners, not sizes: 10 + 300 = 310 and 20 + 200 = 220. Colour writes
    // are masked off around the clear so that it touches depth alone, inside the viewport. The
    // full 640 x 480 window and the colour mask must come back afterwards, or later drawing would
    // be clipped or lost.
    const std::vector<GlideCall> swap = {{"grBufferSwap", {1}},
                                         {"grClipWindow", {10, 20, 310, 220}},
                                         {"grColorMask", {0, 1}},
                                         {"grDepthMask", {1}},
                                         {"grBufferClear", {0x123456, 0, 0xFFFF}},
                                         {"grClipWindow", {0, 0, 640, 480}},
                                         {"grDepthMask", {1}},
                                         {"grColorMask", {1, 1}}};
    call_cdecl(hw::rend_swap_and_clear_depth, {1, 0, 0, 0x123456, 1});
    std::vector<GlideCall> with_fog = swap;
    with_fog.push_back({"grFogMode", {2}});
    EXPECT_EQ(calls(), with_fog);
    EXPECT_EQ(read16(ctx, hw::fog_enabled), 1u);
    clear_calls();
    // The fog switch is read as 16 bits: 0x10000 has a zero low half and counts as off. In that
    // case fog_enabled is cleared and no grFogMode call follows the swap.
    call_cdecl(hw::rend_swap_and_clear_depth, {1, 0, 0, 0x123456, 0x10000});
    EXPECT_EQ(calls(), swap);
    EXPECT_EQ(read16(ctx, hw::fog_enabled), 0u);
}

// The first pair of calls relies on the fixture starting with fog_enabled at 0. Once it is 1, mode
// 2 switches fog on and mode 0 switches it off.
TEST_F(GlideDevice, FogEntriesActOnlyWhileFogIsEnabled) {
    call_cdecl(hw::rend_fog_on, {});
    call_cdecl(hw::rend_fog_off, {});
    EXPECT_TRUE(calls().empty());
    write16(ctx, hw::fog_enabled, 1);
    call_cdecl(hw::rend_fog_on, {});
    call_cdecl(hw::rend_fog_off, {});
    EXPECT_EQ(calls(), (std::vector<GlideCall>{{"grFogMode", {2}}, {"grFogMode", {0}}}));
}

TEST_F(GlideDevice, TheSimpleEntriesMakeTheirOneCall) {
    const struct {
        uint32_t entry;
        std::initializer_list<uint32_t> args;
        GlideCall call;
    } cases[] = {{hw::rend_swap_buffers, {3}, {"grBufferSwap", {3}}},
                 {hw::rend_depth_buffer_on, {}, {"grDepthBufferMode", {2}}},
                 {hw::rend_depth_buffer_off, {}, {"grDepthBufferMode", {0}}},
                 {hw::rend_unlock_back_buffer, {}, {"grLfbUnlock", {0, 1}}},
                 {hw::rend_unlock_depth_buffer, {}, {"grLfbUnlock", {0, 2}}},
                 {hw::rend_deactivate_display, {}, {"grSstControl", {2}}},
                 {hw::rend_activate_display, {}, {"grSstControl", {1}}}};
    for (const auto& c : cases) {
        clear_calls();
        // The marker 0x5A shows which entries pass Glide's result on. It is checked for
        // grLfbUnlock and grSstControl, since grBufferSwap and grDepthBufferMode return nothing in
        // Glide.
        answer(c.call.name, 0x5A);
        uint32_t result = call_cdecl(c.entry, c.args);
        EXPECT_EQ(calls(), std::vector<GlideCall>{c.call}) << c.call.name;
        if (c.call.name == "grLfbUnlock" || c.call.name == "grSstControl") {
            EXPECT_EQ(result, 0x5Au);
        }
    }
}

TEST_F(GlideDevice, DirectDrawingLocksTheBackBufferWithDepthAndFogOff) {
    // Without this word set, the fog calls expected at both the beginning and the end would not be
    // made.
    write16(ctx, hw::fog_enabled, 1);
    const uint32_t out = 0x10000000;
    EXPECT_EQ(call_cdecl(hw::rend_begin_direct_draw, {out, out + 4}), 1u);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"grDepthBufferMode", "grFogMode", "grDepthMask", "grLfbLock"}));
    // The fifth argument asks for the pixel pipeline. It is checked by itself, and the comparison
    // below drops the last two arguments: this one and the address of the lock's result block.
    EXPECT_EQ(calls()[3].args[4], 1u);
    EXPECT_EQ((std::vector<uint32_t>(calls()[3].args.begin(), calls()[3].args.end() - 2)),
              (std::vector<uint32_t>{1, 1, 0, 0}));
    EXPECT_EQ(read32(ctx, out), kGlideLfbPointer);
    EXPECT_EQ(read32(ctx, out + 4), kGlideLfbStride);
    EXPECT_EQ(read16(ctx, hw::direct_draw_active), 1u);
    clear_calls();
    call_cdecl(hw::rend_end_direct_draw, {});
    // The end must unlock with the same type and buffer, 1 and 1, that the lock used, and before
    // the depth and fog state is put back.
    EXPECT_EQ(calls(),
              (std::vector<GlideCall>{
                  {"grLfbUnlock", {1, 1}}, {"grDepthMask", {1}}, {"grDepthBufferMode", {2}}, {"grFogMode", {2}}}));
    EXPECT_EQ(read16(ctx, hw::direct_draw_active), 0u);
}

// The first attempt asks for the pixel pipeline and the second does not, which is why the last
// call has 0 as its fifth argument. When both are refused the result is 0 and the caller's pointer
// keeps its old value, but direct_draw_active is set all the same.
TEST_F(GlideDevice, ARefusedPipelineLockIsTriedWithoutIt) {
    int attempts = 0;
    on_call("grLfbLock", [&attempts](CpuContext&, const std::vector<uint32_t>&) { ++attempts; });
    answer("grLfbLock", 0);
    const uint32_t out = 0x10000000;
    put32(out, 0xAAAA);
    EXPECT_EQ(call_cdecl(hw::rend_begin_direct_draw, {out, out + 4}), 0u);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(calls().back().args[4], 0u);
    EXPECT_EQ(read32(ctx, out), 0xAAAAu);
    EXPECT_EQ(read16(ctx, hw::direct_draw_active), 1u);
}

TEST_F(GlideDevice, AMisplacedDirectDrawCallFlashesTheScreen) {
    const uint32_t out = 0x10000000;
    EXPECT_EQ(call_cdecl(hw::rend_begin_direct_draw, {out, out + 4}), 1u);
    // The order of the two rounds matters. The first begins again while drawing is active and
    // leaves it active, so the second round's first end is the matching one. Its calls are cleared
    // away, and the end after it is the misplaced one.
    for (int second_end = 0; second_end < 2; ++second_end) {
        clear_calls();
        if (second_end) {
            call_cdecl(hw::rend_end_direct_draw, {});
            clear_calls();
            call_cdecl(hw::rend_end_direct_draw, {});
        } else {
            EXPECT_EQ(call_cdecl(hw::rend_begin_direct_draw, {out, out + 4}), 0u);
        }
        // Thirty passes of four calls make 120. In each, the first call is a swap and the third a
        // clear, black in even passes and 0xFF0000 in odd ones. The last pass, 29, is odd, so call
        // 4 x 29 + 2 = 118 clears to 0xFF0000.
        ASSERT_EQ(calls().size(), 120u);
        for (uint32_t pass = 0; pass < 30; ++pass) {
            EXPECT_EQ(calls()[4 * pass], (GlideCall{"grBufferSwap", {2}}));
            EXPECT_EQ(calls()[4 * pass + 2], (GlideCall{"grBufferClear", {pass % 2 ? 0xFF0000u : 0u, 0, 0xFFFF}}));
        }
        EXPECT_EQ(calls()[118].args[0], 0xFF0000u);
    }
}

TEST_F(GlideDevice, ReadLocksRecordTheDepthBufferForThePointQuery) {
    // Both output addresses are 0 here, yet the lock succeeds and its pointer and stride are kept
    // in aux_buffer and depth_buffer_stride.
    EXPECT_EQ(call_cdecl(hw::rend_lock_depth_buffer, {0, 0}), 1u);
    EXPECT_EQ(calls()[0].args[0], 0u);
    EXPECT_EQ(calls()[0].args[1], 2u);
    EXPECT_EQ(read32(ctx, shared::aux_buffer[kGlide]), kGlideLfbPointer);
    EXPECT_EQ(read32(ctx, hw::depth_buffer_stride), kGlideLfbStride);
    const uint32_t out = 0x10000000;
    EXPECT_EQ(call_cdecl(hw::rend_lock_back_buffer, {out, out + 4}), 1u);
    EXPECT_EQ(calls()[1].args[1], 1u);
    EXPECT_EQ(read32(ctx, out), kGlideLfbPointer);
    answer("grLfbLock", 0);
    put32(out, 0xAAAA);
    // Marker values show that a refused lock writes nothing: neither the caller's output nor the
    // depth pointer recorded earlier is replaced.
    put32(shared::aux_buffer[kGlide], 0xBBBB);
    EXPECT_EQ(call_cdecl(hw::rend_lock_back_buffer, {out, out + 4}), 0u);
    EXPECT_EQ(call_cdecl(hw::rend_lock_depth_buffer, {out, out + 4}), 0u);
    EXPECT_EQ(read32(ctx, out), 0xAAAAu);
    EXPECT_EQ(read32(ctx, shared::aux_buffer[kGlide]), 0xBBBBu);
}

// Shutting down must clear board_open. If it stayed set, the next open would take the shortcut
// past the board queries after Glide had been closed.
TEST_F(GlideDevice, ShutDownLetsTheNextOpenFindTheBoardAgain) {
    open_display(0);
    clear_calls();
    call_cdecl(hw::rend_shutdown_display, {});
    EXPECT_EQ(call_names(), std::vector<std::string>{"grGlideShutdown"});
    EXPECT_EQ(read16(ctx, hw::board_open), 0u);
    clear_calls();
    open_display(0);
    EXPECT_EQ(calls().front().name, "grSstQueryBoards");
}

TEST_F(GlideDevice, OnlyANewSlotSizeLaysTextureMemoryOutAgain) {
    // Asking for the size already in force makes no Glide call, so resident textures are left
    // alone. A different size starts with guTexMemReset, which releases the earlier allocations
    // before the new slots are taken.
    call_cdecl(hw::rend_set_texture_slot_size, {kGlideTextureSlotSize});
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(call_cdecl(hw::rend_set_texture_slot_size, {0x20000}), 1u);
    EXPECT_EQ(read32(ctx, shared::texture_slot_size[kGlide]), 0x20000u);
    EXPECT_EQ(slot_count(), 32u);
    EXPECT_EQ(calls().front().name, "guTexMemReset");
}

TEST_F(GlideDevice, TheOperationTableRoutinesMakeTheirCalls) {
    write16(ctx, hw::fog_enabled, 1);
    // Slot i is placed at 0x8000 x i, so a routine given slot 7 must pass on 0x38000 and one given
    // slot 5 must pass on 0x28000.
    for (uint32_t i = 0; i < 64; ++i) put32(hw::tmu_slot_address + 4 * i, 0x8000 * i);
    // The blend presets work in pairs: 1, 3 and 5 change the blending and turn depth writes off,
    // while 2, 4 and 6 go back to blend {4, 0, 4, 0} with depth writes on. Leaving out the second
    // of a pair would carry its state into whatever is drawn next.
    const struct {
        uint32_t routine;
        std::vector<GlideCall> expected;
    } cases[] = {
        {hw::glide_idle, {{"grSstIdle", {}}}},
        {hw::glide_swap, {{"grBufferSwap", {7}}}},
        {hw::glide_clear_depth,
         {{"grColorMask", {0, 1}}, {"grBufferClear", {0xFFFFFFFF, 0, 0xFFFF}}, {"grColorMask", {1, 1}}}},
        {hw::glide_fog_on, {{"grFogMode", {2}}}},
        {hw::glide_fog_off, {{"grFogMode", {0}}}},
        {hw::glide_depth_on, {{"grDepthBufferMode", {2}}}},
        {hw::glide_depth_off, {{"grDepthBufferMode", {0}}}},
        {hw::glide_tex_combine, {{"grTexCombineFunction", {0, 1}}}},
        {hw::glide_combine_preset_1, {{"grColorCombine", {3, 8, 1, 2, 0}}}},
        {hw::glide_combine_preset_2, {{"guColorCombineFunction", {4}}}},
        {hw::glide_combine_preset_3, {{"grColorCombine", {1, 0, 0, 2, 0}}}},
        {hw::glide_combine_preset_4, {{"guColorCombineFunction", {4}}}},
        {hw::glide_blend_preset_1,
         {{"grColorCombine", {3, 8, 1, 2, 0}}, {"grAlphaBlendFunction", {4, 4, 4, 0}}, {"grDepthMask", {0}}}},
        {hw::glide_blend_preset_2,
         {{"grAlphaBlendFunction", {4, 0, 4, 0}}, {"grColorCombine", {3, 8, 1, 1, 0}}, {"grDepthMask", {1}}}},
        {hw::glide_blend_preset_3, {{"grAlphaBlendFunction", {4, 4, 4, 0}}, {"grDepthMask", {0}}}},
        {hw::glide_blend_preset_4, {{"grAlphaBlendFunction", {4, 0, 4, 0}}, {"grDepthMask", {1}}}},
        {hw::glide_blend_preset_5,
         {{"grAlphaBlendFunction", {0, 0xF, 4, 0}}, {"grColorCombine", {3, 8, 1, 1, 1}}, {"grDepthMask", {0}}}},
        {hw::glide_blend_preset_6,
         {{"grAlphaBlendFunction", {4, 0, 4, 0}}, {"grColorCombine", {3, 8, 1, 1, 0}}, {"grDepthMask", {1}}}},
        {hw::glide_chroma_key_on, {{"grChromakeyMode", {1}}, {"grChromakeyValue", {0}}}},
        {hw::glide_chroma_key_off, {{"grChromakeyMode", {0}}}},
        {hw::glide_constant_colour, {{"grConstantColorValue", {7}}}},
        {hw::glide_select_texture, {{"grTexSource", {0, 0x8000 * 7, 3, hw::tmu_texture_info}}}},
    };
    for (const auto& c : cases) {
        clear_calls();
        // Routines with an argument take it in eax, here 7 as swap interval, colour or slot
        // number. The other registers get distinct values so that a clobbered or exchanged one is
        // noticed.
        Registers out = run(c.routine, {.eax = 7, .ebx = 1, .ecx = 2, .edx = 3, .esi = 4, .edi = 5});
        EXPECT_EQ(calls(), c.expected) << std::hex << c.routine;
        EXPECT_EQ(out.ecx, 2u);
        EXPECT_EQ(out.edx, 3u);
        EXPECT_EQ(out.ebx, 1u);
    }
    clear_calls();
    // Kept out of the table above because edx is not preserved here: it brings in the address of
    // the texels, which is stored at +0x10 of tmu_texture_info, and comes back holding the slot's
    // address.
    Registers out = run(hw::glide_download_texture, {.eax = 5, .ecx = 2, .edx = 0x02000000});
    EXPECT_EQ(calls(), (std::vector<GlideCall>{{"grTexDownloadMipMap", {0, 0x8000 * 5, 3, hw::tmu_texture_info}}}));
    EXPECT_EQ(read32(ctx, hw::tmu_texture_info + 0x10), 0x02000000u);
    EXPECT_EQ(out.edx, 0x8000u * 5);
    EXPECT_EQ(out.ecx, 2u);
}

// These four entries can still be called in this build, but they must neither reach Glide nor
// disturb the registers checked here, eax and edi.
TEST_F(GlideDevice, TheSoftwareRenderersStagesOnlyReturn) {
    for (uint32_t routine :
         {hw::rasterizer_init, hw::span_buffer_reset, hw::set_depth_mapping_params, hw::build_depth_mapping_tables}) {
        Registers out = run(routine, {.eax = 1, .ebx = 2, .ecx = 3, .edx = 4, .esi = 5, .edi = 6});
        EXPECT_EQ(out.eax, 1u);
        EXPECT_EQ(out.edi, 6u);
    }
    EXPECT_TRUE(calls().empty());
}

}  // namespace
}  // namespace recomp::test
