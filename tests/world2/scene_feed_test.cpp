// The frame's objects handed to the engine by the three feeds.
#include <gtest/gtest.h>

#include <algorithm>

#include "world2/world2_fixture.h"

namespace recomp::test {
namespace {

// Drives three routines that pass a frame's records to the engine and checks what is drawn, in
// which order, and which fields are animated on the way. The drawing and scene calls are doubles
// that log to WorldLog in call order, so a test reads the frame back as a sequence. The
// constructor begins with inactive A and E records and a camera low enough for the full frame, and
// each test then switches on the few records it needs. kFeed takes an animation flag, kFeedB takes
// nothing and kFeedC takes one table A index.
constexpr uint32_t kFeed = 0x406fc0, kFeedB = 0x4072e0, kFeedC = 0x407370;
// The record constants for A, B, C and E are addresses of pointers to the tables, whereas kHeader
// and kFixed are the addresses of the drawn records themselves.
constexpr uint32_t kARecords = 0x4fa804, kBRecords = 0x4fa80c, kCRecords = 0x4fa818, kERecords = 0x4fa828,
                   kBCount = 0x4fa7b4, kCCount = 0x4fa7b8, kScenery = 0x4fa7fc, kHeaderPresent = 0x4fa76c,
                   kHeader = 0x4fa770, kFixed = 0x4fa7bc, kCameraZ = 0x4fa438, kBusy = 0x4fa490;
constexpr uint32_t kDoubles = 0x7E6C0000, kSceneVtable = 0x20f00000;

struct FeedLog {
    uint32_t effects_result = 1;
};
FeedLog& feed(CpuContext& ctx) { return ctx.host_state().group<FeedLog>(); }
void note(CpuContext& ctx, const char* what, std::vector<uint32_t> args) {
    ctx.host_state().group<WorldLog>().calls.push_back({what, std::move(args)});
}
// The name is a template argument so that each instance remains a plain function that can be
// registered at a guest address. It has to be an array with static storage, like those below.
template <const char* What, unsigned Args>
void cdecl_note(CpuContext& ctx) {
    std::vector<uint32_t> args;
    for (unsigned i = 0; i < Args; ++i) args.push_back(arg(ctx, i));
    note(ctx, What, args);
    return_cdecl(ctx, 1);
}
// Logs ecx first, then the stack arguments, and removes Args of them on return. A wrong Args would
// leave the caller's stack unbalanced.
template <const char* What, unsigned Args>
void thiscall_note(CpuContext& ctx) {
    std::vector<uint32_t> args = {ctx.ecx};
    for (unsigned i = 0; i < Args; ++i) args.push_back(arg(ctx, i));
    note(ctx, What, args);
    return_stdcall(ctx, Args, 0);
}
// The three drawing names share the prefix "draw", which draws() selects by. Another logged name
// with that prefix would appear in its result.
constexpr char kAmbient[] = "ambient", kReset[] = "reset", kDraw[] = "draw", kDrawTree[] = "draw_attached",
               kDrawArray[] = "draw_array", kStep14[] = "scene_14", kStep16[] = "scene_16";
// The engine object behind node n is n + 0x1000; node 0x666 has none.
void model_attach(CpuContext& ctx) {
    note(ctx, "glue_model_attach", {arg(ctx, 0)});
    return_cdecl(ctx, arg(ctx, 0) == 0x666 ? 0 : arg(ctx, 0) + 0x1000);
}
void effects(CpuContext& ctx) {
    note(ctx, "effects_update_all", {});
    return_cdecl(ctx, feed(ctx).effects_result);
}

class SceneFeed : public World2Test {
protected:
    SceneFeed() {
        create_tables();
        register_function(0x4060b0, cdecl_note<kAmbient, 2>);
        register_function(0x403c50, cdecl_note<kReset, 0>);
        register_function(0x403cc0, cdecl_note<kDraw, 1>);
        register_function(0x403d30, cdecl_note<kDrawTree, 1>);
        register_function(0x403da0, cdecl_note<kDrawArray, 3>);
        register_function(0x42c770, model_attach);
        register_function(0x41e3d0, effects);
        register_function(kDoubles + 0x00, thiscall_note<kStep14, 0>);
        register_function(kDoubles + 0x10, thiscall_note<kStep16, 2>);
        // Copies the first 12 slots into a new table with room for slots 14 and 16, then points
        // the scene at it. The copied slots keep the fixture's doubles working.
        for (uint32_t i = 0; i < 12; ++i) put32(kSceneVtable + 4 * i, read32(ctx, read32(ctx, kSceneDouble) + 4 * i));
        put32(kSceneVtable + 4 * 14, kDoubles + 0x00);
        put32(kSceneVtable + 4 * 16, kDoubles + 0x10);
        put32(kSceneDouble, kSceneVtable);
        put_text(0x4c0464, "spin");
        put_text(0x4c045c, "sky");
        put_text(0x4c0470, "Boss");
        put_text(0x509d18, "Player");
        world_log().models = {{"spin", 44}};  // the sky model is missing: -1
        // Jump targets for table E kinds 1 to 5. Kinds 4 and 5 share the last block, which tells
        // them apart by the speed class in the record.
        put_words(0x4072cc, {0x407100, 0x407110, 0x407120, 0x407130, 0x407130});
        for (uint32_t i = 0; i < 200; ++i) write8(ctx, a(i) + 0x40, 0);
        // Goes one past the 80 records that are walked, so that a test can switch on record 80 and
        // show that it is ignored. 0xff is not a drawable kind.
        for (uint32_t i = 0; i < 81; ++i) write8(ctx, e(i) + 0x40, 0xff);
        put32(kBCount, 3);
        put32(kCCount, 4);
        put32(kScenery, 0);
        put32(kHeaderPresent, 1);
        // Below the height of 96000 at which the map's own objects are dropped.
        put32(kCameraZ, 1000);
        world_log().calls.clear();
    }
    uint32_t a(uint32_t i) { return read32(ctx, kARecords) + 77 * i; }
    uint32_t e(uint32_t i) { return read32(ctx, kERecords) + 66 * i; }
    // Pairs each drawing call with its first argument, the record or engine object drawn, in call
    // order.
    std::vector<std::pair<std::string, uint32_t>> draws() {
        std::vector<std::pair<std::string, uint32_t>> out;
        for (const WorldLog::Call& c : world_log().calls)
            if (c.what.rfind("draw", 0) == 0) out.push_back({c.what, c.args[0]});
        return out;
    }
    size_t count(const std::string& what) {
        std::vector<std::string> n = calls();
        return static_cast<size_t>(std::count(n.begin(), n.end(), what));
    }
};

TEST_F(SceneFeed, FarAboveTheMapOnlyTheFixedPartsAreDrawn) {
    write8(ctx, a(0) + 0x40, 1);
    write8(ctx, e(0) + 0x40, 1);
    // 96000 is the first height at which active A and E records are left out; 95999 further down
    // brings the scene step back.
    put32(kCameraZ, 96000);
    EXPECT_EQ(call_cdecl(kFeed, {1}), 1u);
    std::vector<std::pair<std::string, uint32_t>> expected = {
        {"draw", kHeader}, {"draw", kFixed}, {"draw_array", read32(ctx, kBRecords)},
        {"draw_array", read32(ctx, kCRecords)}};
    EXPECT_EQ(draws(), expected);
    // The feed draws table B and then table C, so this is the later of the two calls: 4 records of
    // 64 bytes.
    EXPECT_EQ(world_log().args_of("draw_array"), (std::vector<uint32_t>{read32(ctx, kCRecords), 4, 64}));
    EXPECT_EQ(count("scene_14") + count("scene_16"), 0u);
    EXPECT_EQ(count("ambient"), 4u);
    EXPECT_EQ(count("effects_update_all"), 1u);
    EXPECT_EQ(read32(ctx, kBusy), 1u);
    EXPECT_EQ(read32(ctx, kFixed + 0x08), 0xFFFFFFFFu) << "a missing sky is hidden";
    EXPECT_EQ(read_i32(ctx, kFixed + 0x18), -1600000);
    EXPECT_EQ(read32(ctx, kFixed + 0x10), 0u);
    EXPECT_EQ(read16(ctx, kFixed + 0x24), 0u);
    put32(kCameraZ, 95999);
    world_log().calls.clear();
    EXPECT_EQ(call_cdecl(kFeed, {1}), 1u);
    EXPECT_EQ(count("scene_14"), 1u);
}

TEST_F(SceneFeed, AmbientSlotsAndThePreferredType) {
    EXPECT_EQ(call_cdecl(kFeed, {0}), 1u);
    std::vector<std::vector<uint32_t>> steps;
    for (const WorldLog::Call& c : world_log().calls)
        if (c.what == "ambient") steps.push_back(c.args);
    // Slots 1, 2, 4 and 5 are stepped, with -1 for no preferred type. They run even with animation
    // off.
    EXPECT_EQ(steps, (std::vector<std::vector<uint32_t>>{
                         {1, 0xFFFFFFFFu}, {2, 0xFFFFFFFFu}, {4, 0xFFFFFFFFu}, {5, 0xFFFFFFFFu}}));
    // When the player's name equals the text at 0x4c0470, slot 1 gets 61 in place of -1.
    put_text(0x509d18, "Boss");
    world_log().calls.clear();
    EXPECT_EQ(call_cdecl(kFeed, {0}), 1u);
    EXPECT_EQ(world_log().calls[0].args, (std::vector<uint32_t>{1, 61}));
}

TEST_F(SceneFeed, TableARecordsByActivity) {
    write8(ctx, a(0) + 0x40, 1);
    put32(a(0) + 0x45, 0x500);
    write8(ctx, a(1) + 0x40, 1);
    put32(a(1) + 0x45, 0);
    // Record 1 has no instance and its current model is -1. The feed must copy the kept number 77
    // back before drawing it.
    put32(a(1) + 0x41, 77);
    put32(a(1) + 0x08, 0xFFFFFFFFu);
    // Activity 3 is the spinning kind. 65530 + 50 passes 65535 and wraps to 44; the model number
    // is also 44, but that comes from the lookup of "spin".
    write8(ctx, a(2) + 0x40, 3);
    write16(ctx, a(2) + 0x24, 65530);
    // Records 3, 4 and 200 must not be drawn: activity 2 is hidden, node 0x666 has no engine
    // object, and 200 lies past the end of the walk.
    write8(ctx, a(3) + 0x40, 2);
    write8(ctx, a(4) + 0x40, 1);
    put32(a(4) + 0x45, 0x666);
    write8(ctx, a(200) + 0x40, 1);
    EXPECT_EQ(call_cdecl(kFeed, {1}), 1u);
    std::vector<std::pair<std::string, uint32_t>> d = draws();
    // Cuts off the header and fixed part in front and the arrays of tables B and C behind, leaving
    // the records under test.
    std::vector<std::pair<std::string, uint32_t>> records(d.begin() + 2, d.end() - 2);
    EXPECT_EQ(records, (std::vector<std::pair<std::string, uint32_t>>{
                           {"draw_attached", 0x1500}, {"draw", a(1)}, {"draw", a(2)}}));
    EXPECT_EQ(read32(ctx, a(1) + 0x08), 77u) << "the kept model is restored";
    EXPECT_EQ(read16(ctx, a(2) + 0x24), 44u) << "50 steps a frame, wrapping";
    EXPECT_EQ(read32(ctx, a(2) + 0x08), 44u);
    // With animation on, slot 16 receives 1.0 as float bits and a zero.
    EXPECT_EQ(world_log().args_of("scene_16"), (std::vector<uint32_t>{kSceneDouble, 0x3f800000, 0}));
}

TEST_F(SceneFeed, TableEBehaviours) {
    for (uint32_t k = 0; k < 7; ++k) {
        write8(ctx, e(k) + 0x40, static_cast<uint8_t>(k));  // kinds 0..6: 0 and 6 are not drawn
        write16(ctx, e(k) + 0x24, 100);
        write16(ctx, e(k) + 0x2a, 7);
        write16(ctx, e(k) + 0x30, 8);
    }
    // Byte +0x41 is the speed class. Records 4 and 5 differ in kind as well, but share the
    // behaviour and take their step from this byte.
    write8(ctx, e(4) + 0x41, 1);
    write8(ctx, e(5) + 0x41, 9);
    write8(ctx, e(80) + 0x40, 1);
    // A fixed random result, so that the fields filled from it can be predicted.
    log().die = 1234.0;

    // Without animation the records are only drawn, and the scene gets slot 14 alone.
    EXPECT_EQ(call_cdecl(kFeed, {0}), 1u);
    for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(read16(ctx, e(k) + 0x24), 100u) << k;
    EXPECT_EQ(count("scene_14"), 1u);
    EXPECT_EQ(count("scene_16"), 0u);
    EXPECT_EQ(count("effects_update_all"), 0u);
    std::vector<std::pair<std::string, uint32_t>> d = draws();
    std::vector<std::pair<std::string, uint32_t>> records(d.begin() + 2, d.end() - 2);
    EXPECT_EQ(records, (std::vector<std::pair<std::string, uint32_t>>{
                           {"draw", e(1)}, {"draw", e(2)}, {"draw", e(3)}, {"draw", e(4)}, {"draw", e(5)}}));

    EXPECT_EQ(call_cdecl(kFeed, {1}), 1u);
    // Starting from 100, kind 1 adds 51 and kind 3 adds the random 1234. Kind 2 leaves the angle
    // alone and overwrites the words at +0x2a and +0x30. The shared behaviour adds 25 in class 1
    // and 102 in class 9.
    EXPECT_EQ(read16(ctx, e(1) + 0x24), 151u) << "E1";
    EXPECT_EQ(read16(ctx, e(2) + 0x2a), 1234u) << "E2";
    EXPECT_EQ(read16(ctx, e(2) + 0x30), 1234u);
    EXPECT_EQ(read16(ctx, e(2) + 0x24), 100u);
    EXPECT_EQ(read16(ctx, e(3) + 0x24), 1334u) << "E3";
    EXPECT_EQ(read16(ctx, e(4) + 0x24), 125u) << "E4, speed class 1";
    EXPECT_EQ(read16(ctx, e(5) + 0x24), 202u) << "E4, another speed class";
    EXPECT_EQ(read16(ctx, e(0) + 0x24), 100u);
    EXPECT_EQ(read16(ctx, e(6) + 0x24), 100u);
}

TEST_F(SceneFeed, SceneryHiddenAndFailures) {
    put32(kScenery, 1);
    feed(ctx).effects_result = 0;
    // A failed effects update is reported, but the frame still counts as fed.
    EXPECT_EQ(call_cdecl(kFeed, {1}), 1u);
    EXPECT_EQ(count("draw_array"), 1u) << "table C is left out";
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{4087}));

    world_log().models = {};
    world_log().calls.clear();
    log().report_lines.clear();
    // Without the "spin" model the feed gives up before the reset and before any drawing, so no
    // partial frame is sent.
    EXPECT_EQ(call_cdecl(kFeed, {1}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{3838}));
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(count("reset"), 0u);
}

TEST_F(SceneFeed, PlainFeedDrawsTableCFirstAndEveryActiveRecord) {
    // The flag that removes table C from the main feed has no effect here: the expected list still
    // starts with it.
    put32(kScenery, 1);
    write8(ctx, a(0) + 0x40, 1);
    put32(a(0) + 0x45, 0x500);
    write8(ctx, a(5) + 0x40, 3);
    write16(ctx, a(5) + 0x24, 9);
    feed(ctx).effects_result = 0;
    EXPECT_EQ(call_cdecl(kFeedB, {}), 1u);
    std::vector<std::pair<std::string, uint32_t>> expected = {{"draw_array", read32(ctx, kCRecords)},
                                                              {"draw", a(0)},
                                                              {"draw", a(5)},
                                                              {"draw_array", read32(ctx, kBRecords)}};
    EXPECT_EQ(draws(), expected);
    EXPECT_EQ(read16(ctx, a(5) + 0x24), 9u);
    EXPECT_EQ(count("ambient") + count("scene_14"), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{4151}));
}

TEST_F(SceneFeed, SingleModel) {
    // Record 7 is inactive after the setup. This feed looks at the instance alone and draws 0x700
    // + 0x1000.
    put32(a(7) + 0x45, 0x700);
    EXPECT_EQ(call_cdecl(kFeedC, {7}), 1u);
    EXPECT_EQ(draws(), (std::vector<std::pair<std::string, uint32_t>>{{"draw_attached", 0x1700}}));
    EXPECT_EQ(count("scene_16"), 1u);
    EXPECT_EQ(count("scene_14"), 1u);
    EXPECT_EQ(read32(ctx, kBusy), 0u);
    put32(a(7) + 0x45, 0);
    EXPECT_EQ(call_cdecl(kFeedC, {7}), 0u);
    EXPECT_EQ(call_cdecl(kFeedC, {300}), 0u);
    // 4204 is the record without an instance, 4198 the index 300 beyond the table. Both calls
    // return 0.
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{4204, 4198}));
}

}  // namespace
}  // namespace recomp::test
