// The scripted effect sources: placing, the burst timing and emission, clearing and ending.
#include "support/effects_fixture.h"

namespace recomp::test {
namespace {

// The table holds 20 slots of 28 bytes, numbered 0 to 19. In a slot, byte 0 is the type, with 0
// for unused, the position starts at 4, the burst countdown, length and chance are bytes 0x10 to
// 0x12, a sound handle is at 0x14 and the caller's value at 0x18.
constexpr uint32_t kSlots = 0x4fe408;
uint32_t slot(uint32_t n) { return kSlots + 28 * n; }

class ScriptedSourcesTest : public EffectsTest {
protected:
    // Takes signed coordinates and passes them as raw words, so -2 arrives as the same bits. They
    // are in units that the code multiplies by 16 when it fills the slot.
    uint32_t place(uint32_t n, uint32_t type, int32_t x, int32_t y, int32_t z, uint32_t length, uint32_t chance,
                   int32_t value) {
        return call_cdecl(0x41df10, {n, type, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                     static_cast<uint32_t>(z), length, chance, static_cast<uint32_t>(value)});
    }
    uint32_t step(uint32_t n) { return call_cdecl(0x41e1a0, {n}); }
};

TEST_F(ScriptedSourcesTest, PlacingWritesTheSlotAndSpawnsItsModel) {
    EXPECT_EQ(place(3, 2, 100, -2, 7, 5, 10, 99), 1u);
    EXPECT_EQ(read8(ctx, slot(3)), 2);
    EXPECT_EQ(read_i32(ctx, slot(3) + 4), 1600);
    EXPECT_EQ(read_i32(ctx, slot(3) + 8), -32);
    EXPECT_EQ(read_i32(ctx, slot(3) + 12), 112);
    EXPECT_EQ(read8(ctx, slot(3) + 0x10), 5);
    EXPECT_EQ(read8(ctx, slot(3) + 0x11), 5);
    EXPECT_EQ(read8(ctx, slot(3) + 0x12), 10);
    // All ones stands for no sound handle; the release code resets a slot to it after freeing its
    // sample.
    EXPECT_EQ(read32(ctx, slot(3) + 0x14), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, slot(3) + 0x18), 99u);
    EXPECT_EQ(names(), (std::vector<std::string>{"spawn_scripted_k54"}));
    EXPECT_EQ(calls()[0].args, (std::vector<uint32_t>{1600, static_cast<uint32_t>(-32), 112}));
}

TEST_F(ScriptedSourcesTest, EachTypeSpawnsThroughItsTableEntry) {
    struct Case { uint32_t type; std::vector<std::string> spawned; uint32_t result; };
    // Types 0 and 6 return 0 and spawn nothing, while 7 spawns nothing and still returns 1. The
    // type goes through its low byte, so 0x102 acts as 2. The slot's type byte is written even
    // when the result is 0.
    const Case cases[] = {{0, {}, 0}, {1, {"spawn_scripted_k41"}, 1},
                          {3, {"spawn_scripted_k55"}, 1}, {4, {"spawn_scripted_k57"}, 1},
                          {5, {"spawn_scripted_k42"}, 1}, {6, {}, 0}, {7, {}, 1}, {0x102, {"spawn_scripted_k54"}, 1}};
    for (const Case& c : cases) {
        forget();
        EXPECT_EQ(place(0, c.type, 1, 2, 3, 0, 0, 3), c.result) << c.type;
        EXPECT_EQ(names(), c.spawned) << c.type;
        EXPECT_EQ(read8(ctx, slot(0)), c.type & 0xff);
    }
    forget();
    place(0, 5, 1, 2, 3, 0, 0, 3);
    // Type 5 passes on a fourth argument, the slot's value shifted left by 10: 3 becomes 3072.
    EXPECT_EQ(calls()[0].args, (std::vector<uint32_t>{16, 32, 48, 3u << 10}));
    // The result of the model spawner becomes the result of placing.
    plan(0x42a4c0).result = 0;
    EXPECT_EQ(place(0, 1, 1, 2, 3, 0, 0, 3), 0u);
}

TEST_F(ScriptedSourcesTest, Slot20AndTypesAbove7AreRefused) {
    // Known bytes in the last valid slot show that a refused type leaves it untouched. Slot 20 is
    // one past the end, and type 8 one past the last type.
    put_bytes(slot(19), {4, 9, 9, 9});
    EXPECT_EQ(place(20, 1, 1, 1, 1, 1, 1, 1), 0u);
    EXPECT_EQ(place(19, 8, 1, 1, 1, 1, 1, 1), 0u);
    EXPECT_EQ(read8(ctx, slot(19)), 4);
    EXPECT_EQ(read8(ctx, slot(19) + 1), 9);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(step(20), 0u);
}

TEST_F(ScriptedSourcesTest, ABurstEmitsInItsFirstUpdatesThenWaits) {
    place(3, 2, 100, 0, 0, 5, 10, 0);
    // Drops the model that placing has spawned, so that the counts below hold the emissions of the
    // updates alone.
    forget();
    for (int u = 0; u < 5; ++u) {
        EXPECT_EQ(step(3), 1u);
        EXPECT_EQ(read8(ctx, slot(3) + 0x10), 4 - u);
    }
    EXPECT_EQ(count("spawn_followup_k58"), 5u);
    EXPECT_EQ(calls_named("spawn_followup_k58")[0].args, (std::vector<uint32_t>{1600, 0, 0}));
    EXPECT_TRUE(draws().empty());
    // With the countdown at 0, each update draws from 0 to below 10 and starts a burst only on 0.
    // The fractions give 5 and 9, so both updates pass without emitting.
    fractions({0.5, 0.95});
    EXPECT_EQ(step(3), 1u);  // r(0, 10) = 5: no burst
    EXPECT_EQ(step(3), 1u);  // 9: none
    EXPECT_EQ(count("spawn_followup_k58"), 5u);
    fractions({0.05});
    EXPECT_EQ(step(3), 1u);  // 0: a new burst, emitting at once
    EXPECT_EQ(count("spawn_followup_k58"), 6u);
    // The countdown is reloaded with 5 and this same update already uses one, which leaves 4.
    EXPECT_EQ(read8(ctx, slot(3) + 0x10), 4);
    EXPECT_EQ(draws(), (std::vector<std::pair<int32_t, int32_t>>{{0, 10}, {0, 10}, {0, 10}}));
}

TEST_F(ScriptedSourcesTest, LengthZeroAndChanceZeroEmitEveryUpdate) {
    place(0, 1, 1, 2, 3, 0, 0, 0);
    for (int u = 0; u < 4; ++u) {
        EXPECT_EQ(step(0), 1u);
        // Reloading length 0 and taking one off wraps the byte to 255. It reads 255 after each
        // update instead of running down to 254, so the wrapped value does not start a long burst.
        // A chance of 0 takes no draw.
        EXPECT_EQ(read8(ctx, slot(0) + 0x10), 255);
    }
    EXPECT_EQ(count("spawn_followup_k10"), 4u);
    EXPECT_TRUE(draws().empty());
}

TEST_F(ScriptedSourcesTest, EmissionsByType) {
    struct Case { uint32_t type; std::string emitted; uint32_t result; };
    for (Case c : {Case{1, "spawn_followup_k10", 1}, Case{2, "spawn_followup_k58", 1}, Case{3, "", 1},
                   Case{4, "spawn_followup_k10", 1}, Case{5, "spawn_followup_k58", 1}, Case{6, "", 0},
                   Case{7, "", 1}}) {
        place(0, c.type, 1, 2, 3, 0, 0, 0);
        forget();
        EXPECT_EQ(step(0), c.result) << c.type;
        std::vector<std::string> spawned = names();
        // An update also looks up an option, so that call is removed to leave just the emission.
        std::erase(spawned, "options_value_f8");
        EXPECT_EQ(spawned, c.emitted.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.emitted})
            << c.type;
    }
    // Written straight into the slot because placing refuses types above 7.
    write8(ctx, slot(0), 9);
    EXPECT_EQ(step(0), 0u);
}

TEST_F(ScriptedSourcesTest, IdleWhileTheOptionIsOne) {
    place(0, 1, 1, 2, 3, 5, 0, 0);
    plan(0x4604d0).result = 1;
    // The planned option value survives this; only the log is emptied.
    forget();
    EXPECT_EQ(step(0), 1u);
    EXPECT_EQ(read8(ctx, slot(0) + 0x10), 5);
    EXPECT_EQ(names(), (std::vector<std::string>{"options_value_f8"}));
}

TEST_F(ScriptedSourcesTest, UpdateAllStepsUsedSlotsFirst) {
    place(2, 1, 1, 2, 3, 0, 0, 0);
    place(17, 2, 4, 5, 6, 0, 0, 0);
    make(0, Made{.kind = 200, .life = 9, .render_class = 0});
    forget();
    EXPECT_EQ(update_all(), 1u);
    // Slots are stepped in index order, with one option lookup for each used slot and no call for
    // the unused ones. The effect records are drawn after that.
    EXPECT_EQ(names(), (std::vector<std::string>{"options_value_f8", "spawn_followup_k10", "options_value_f8",
                                                 "spawn_followup_k58", "engine_draw_object"}));
}

TEST_F(ScriptedSourcesTest, ClearAndRelease) {
    for (uint32_t n : {0u, 5u, 19u}) place(n, 3, 1, 2, 3, 4, 0, 0);
    put32(slot(5) + 0x14, 42);
    call_cdecl(0x41def0, {});
    // Clearing zeroes the type byte and nothing more: the sound handle and the position stay
    // behind.
    EXPECT_EQ(read8(ctx, slot(5)), 0);
    EXPECT_EQ(read32(ctx, slot(5) + 0x14), 42u);
    EXPECT_EQ(read_i32(ctx, slot(5) + 4), 16);

    // Placing resets the handles to none, so both have to be written in again.
    for (uint32_t n : {0u, 5u, 19u}) place(n, 3, 1, 2, 3, 4, 0, 0);
    put32(slot(5) + 0x14, 42);
    put32(slot(19) + 0x14, 43);
    forget();
    // Makes the free fail for handle 43 alone. Slot 19 then keeps its type and handle, so a later
    // call can try again, the other slots are still released, and the result is 0.
    plan(0x4370d0).effect = [](CpuContext& c) { return arg(c, 0) == 43 ? 0u : 1u; };
    EXPECT_EQ(call_cdecl(0x41e140, {}), 0u);
    EXPECT_EQ(read8(ctx, slot(0)), 0);
    EXPECT_EQ(read8(ctx, slot(5)), 0);
    EXPECT_EQ(read32(ctx, slot(5) + 0x14), 0xFFFFFFFFu);
    EXPECT_EQ(read8(ctx, slot(19)), 3);
    EXPECT_EQ(read32(ctx, slot(19) + 0x14), 43u);
    plan(0x4370d0).effect = nullptr;
    EXPECT_EQ(call_cdecl(0x41e140, {}), 1u);
    EXPECT_EQ(read8(ctx, slot(19)), 0);
    std::vector<uint32_t> freed;
    for (const auto& c : calls_named("sound_sample_free")) freed.push_back(c.args[0]);
    // Slot 0 had no handle and causes no free. Handle 42 is freed once because its slot was reset;
    // 43 appears twice, for the failed attempt and the repeat.
    EXPECT_EQ(freed, (std::vector<uint32_t>{42, 43, 43}));
}

}  // namespace
}  // namespace recomp::test
