// The mission step, the list indices it prepares, and the map page's go action.
#include <gtest/gtest.h>

#include <vector>

#include "host/mod/guest_string.h"
#include "support/game_fixture_unit_screen.h"

namespace recomp::test {
namespace {

using namespace unit_at;

// Checks how a step code is turned into a presentation, a scene or a mission load, and what
// follows from the result. The byte at step_index + code - 1 picks a block address out of
// step_cases; Step fills both tables itself, so a test can route a code to the case it wants with
// code_takes. A presentation sets the class range, from which kDefinedIndices then prepares the
// list indices. kEnterMission runs the step for the selected object and opens the mission page
// when the step returns 0.
constexpr uint32_t kStep = 0x45c7d0, kDefinedIndices = 0x45d070, kEnterMission = 0x45d0f0, kSceneOpen = 0x456fc0;
constexpr uint32_t kPresent = 0x417510, kCameraGet = 0x403780, kRoster = 0x45c0c0, kTextSource = 0x45c200,
                   kProgressAddress = 0x43b150, kUnload = 0x417d30, kFileLoad = 0x417bd0, kOpH = 0x43b770,
                   kMapRefresh = 0x419d50, kDef67Next = 0x47a120, kDef42Next = 0x47a000, kPageSelect = 0x43f130,
                   kMissionPageOpen = 0x456cf0;

// What one presentation must produce: block is the case's address in step_cases, number goes to
// kPresent, low and high to class_low and class_high, and flag to mission_flag.
struct Presentation {
    uint32_t block, number;
    uint8_t low, high, flag;
};
// The position in the array is the entry value that code_takes stores, so the order matters:
// position 12, for example, is presentation 214.
constexpr Presentation kPresentations[] = {
    {0x45c801, 1, 0, 0, 0},   {0x45c836, 2, 0, 3, 1},   {0x45c9da, 3, 0, 4, 1},   {0x45c908, 4, 1, 1, 0},
    {0x45c972, 5, 9, 9, 0},   {0x45c89f, 6, 0, 5, 1},   {0x45ca43, 7, 0, 9, 0},   {0x45ca78, 8, 0, 2, 1},
    {0x45caf2, 210, 0, 0, 0}, {0x45cb5d, 211, 0, 1, 0}, {0x45cbc9, 212, 0, 2, 0}, {0x45cc35, 213, 0, 3, 0},
    {0x45cca1, 214, 3, 3, 0}, {0x45cd0e, 215, 0, 4, 0}, {0x45cd77, 216, 0, 9, 0},
};
constexpr uint32_t kScenes[6][2] = {{0x45ce17, 1}, {0x45cdf3, 2}, {0x45cdff, 3}, {0x45ce0b, 7}, {0x45ce23, 14},
                                    {0x45ce2f, 15}};
constexpr uint32_t kMissionCase = 0x45ce3b, kOtherBlock = 0x45ce90;

class Step : public UnitScreenTest {
protected:
    Step() {
        // Our step table: entries 0..14 the presentations, 15..20 the scenes, 21 the mission, 22 another block.
        for (uint32_t i = 0; i < 15; ++i) put32(step_cases + 4 * i, kPresentations[i].block);
        for (uint32_t i = 0; i < 6; ++i) put32(step_cases + 4 * (15 + i), kScenes[i][0]);
        put32(step_cases + 4 * 21, kMissionCase);
        put32(step_cases + 4 * 22, kOtherBlock);
        put32(step_cases + 4 * 23, kOtherBlock);
        // All 216 codes start at entry 22, which does nothing, so a test sees an effect only from
        // the code it has routed itself.
        for (uint32_t code = 1; code <= 216; ++code) write8(ctx, step_index + code - 1, 22);
        double_translation(kSceneOpen);
        double_translation(kDefinedIndices);
        answer(kProgressAddress, progress);
        effect(kTextSource, [](CpuContext& c) {
            write_guest_cstr(c, arg(c, 1), "mission" + std::to_string(arg(c, 0)));
            return 1u;
        });
    }
    void code_takes(uint32_t code, uint8_t entry) { write8(ctx, step_index + code - 1, entry); }
    uint32_t step(uint32_t code) {
        forget_calls();
        return call_cdecl(kStep, {code});
    }
};

TEST_F(Step, CodesOutsideTheSwitchAndOtherBlocksDoNothing) {
    // The switch covers 1 to 216: 0 and 217 are the values just outside, and 0xFFFFFFFF is -1 as a
    // word. They return 1 without a single recorded call.
    for (uint32_t code : {0u, 217u, 300u, 0xFFFFFFFFu}) {
        EXPECT_EQ(step(code), 1u) << code;
        EXPECT_TRUE(world().calls.empty()) << code;
    }
    EXPECT_EQ(step(1), 1u);  // our entry 22: a block that is none of the cases
    EXPECT_TRUE(world().calls.empty());
}

TEST_F(Step, EachPresentationSetsTheClassRangeAndOpensTheRoster) {
    for (uint8_t i = 0; i < 15; ++i) {
        const Presentation& p = kPresentations[i];
        // The same code 40 is sent to each block in turn, so number and range must come from the
        // block and not from the code. The 0x55 bytes make sure that an expected 0 was really
        // written.
        code_takes(40, i);
        write8(ctx, class_low, 0x55);
        write8(ctx, class_high, 0x55);
        write8(ctx, mission_flag, 0x55);
        uint8_t low = 0, high = 0;
        // The range is sampled inside kDefinedIndices because it has to be in place when the
        // indices are prepared, not merely after the step.
        effect(kDefinedIndices, [&](CpuContext& c) {
            low = read8(c, class_low);
            high = read8(c, class_high);
            return 1u;
        });
        EXPECT_EQ(step(40), 1u);
        EXPECT_EQ(calls_to(kPresent).at(0).args[0], p.number);
        EXPECT_EQ(low, p.low) << p.number;
        EXPECT_EQ(high, p.high) << p.number;
        EXPECT_EQ(read8(ctx, mission_flag), p.flag) << p.number;
        auto get = calls_to(kCameraGet).at(0);
        for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(get.args[k], backdrop_camera + 4 * k);
        EXPECT_EQ(order_of({kPresent, kCameraGet, kDefinedIndices, kRoster}),
                  (std::vector<uint32_t>{kPresent, kCameraGet, kDefinedIndices, kRoster}));
    }
}

TEST_F(Step, AFailedPresentationIsReportedAndEndsWithZero) {
    code_takes(40, 12);
    answer(kPresent, 0);
    uint32_t result = 1;
    EXPECT_EQ(reports_during([&] { result = step(40); }), 1u);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(count(kRoster), 0u);
}

TEST_F(Step, SceneCasesOpenTheirScenes) {
    for (uint8_t i = 0; i < 6; ++i) {
        code_takes(7, static_cast<uint8_t>(15 + i));
        EXPECT_EQ(step(7), 1u);
        EXPECT_EQ(calls_to(kSceneOpen).at(0).args[0], kScenes[i][1]);
    }
}

TEST_F(Step, TheMissionCaseLoadsTheNamedMission) {
    code_takes(60, 21);
    put_text(progress, "old");
    // 0 is the success value of this case, the one on which kEnterMission goes on. The failures
    // below return 0 as well, so they are told apart by their one report.
    EXPECT_EQ(step(60), 0u);
    EXPECT_EQ(calls_to(kTextSource).at(0).args[0], 60u);
    EXPECT_EQ(get_cstr(progress), "mission60");
    EXPECT_EQ(calls_to(kFileLoad).at(0).args[0], 3u);
    EXPECT_EQ(calls_to(kMapRefresh).at(0).args[0], 0u);
    EXPECT_EQ(order_of({kTextSource, kUnload, kFileLoad, kOpH, kMapRefresh}),
              (std::vector<uint32_t>{kTextSource, kUnload, kFileLoad, kOpH, kMapRefresh}));
    for (uint32_t failing : {kTextSource, kUnload, kFileLoad}) {
        // The constructor's effect returns 1 for kTextSource, so it is removed before an answer of
        // 0 is set.
        world().effects.erase(kTextSource);
        answer(failing, 0);
        uint32_t result = 1;
        EXPECT_EQ(reports_during([&] { result = step(60); }), 1u);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(count(kOpH), 0u);
        answer(failing, 1);
    }
}

TEST_F(Step, AMissionNameLongerThanTheRecordsTextIsCut) {
    code_takes(60, 21);
    effect(kTextSource, [](CpuContext& c) {
        write_guest_cstr(c, arg(c, 1), std::string(400, 'n'));
        return 1u;
    });
    write8(ctx, turn_counter, 9);
    step(60);
    // 400 characters go in and 0x104, that is 260, are kept; the 9 in turn_counter shows that the
    // excess did not spill into it.
    EXPECT_EQ(get_cstr(progress).size(), 0x104u);
    EXPECT_EQ(read8(ctx, turn_counter), 9u);
}

using Indices = UnitScreenTest;

TEST_F(Indices, DefinedIndicesTakeTheFirstEntriesOfTheRange) {
    write8(ctx, class_low, 2);
    write8(ctx, class_high, 6);
    effect(kDef67Next, [](CpuContext& c) {
        write32(c, arg(c, 4), 7);
        return 1u;
    });
    answer(kDef42Next, 0);  // nothing found: the index stays 0
    put_words(list_def67, {9, 9, 2});
    EXPECT_EQ(call_cdecl(kDefinedIndices, {}), 1u);
    EXPECT_EQ(read32(ctx, list_def67), 7u);
    EXPECT_EQ(read32(ctx, list_def42), 0u);
    EXPECT_EQ(read32(ctx, list_mode), 1u);
    for (uint32_t walker : {kDef67Next, kDef42Next}) {
        auto w = calls_to(walker).at(0);
        EXPECT_EQ(std::vector<uint32_t>(w.args.begin(), w.args.begin() + 4), (std::vector<uint32_t>{0, 2, 6, 0}));
    }
}

TEST_F(Indices, EnteringTheMissionOpensTheMissionPageAfterAStepOfZero) {
    double_translation(kStep);
    put32(selected, 33);
    put32(mission_part, 1);
    put32(mission_sample_slot, 4);
    // A step of 1 stops the entry: the result is 0 and mission_part keeps its 1.
    answer(kStep, 1);
    EXPECT_EQ(call_cdecl(kEnterMission, {}), 0u);
    EXPECT_EQ(calls_to(kStep).at(0).args[0], 33u);
    EXPECT_EQ(count(kMissionPageOpen), 0u);
    EXPECT_EQ(read32(ctx, mission_part), 1u);
    answer(kStep, 0);
    EXPECT_EQ(call_cdecl(kEnterMission, {}), 1u);
    EXPECT_EQ(read32(ctx, mission_part), 0u);
    EXPECT_EQ(read32(ctx, mission_sample_slot), 0xFFFFFFFFu);
    // The calls were not forgotten in between, so the list holds the stopped entry's two calls
    // followed by the three of the successful one.
    EXPECT_EQ(order_of({kPageSelect, kStep, kMissionPageOpen}),
              (std::vector<uint32_t>{kPageSelect, kStep, kPageSelect, kStep, kMissionPageOpen}));
}

}  // namespace
}  // namespace recomp::test
