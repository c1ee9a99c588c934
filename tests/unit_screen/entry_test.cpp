// The unit screen's entry and leave, and the map camera presets and scene flag.
#include <gtest/gtest.h>

#include <vector>

#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "support/game_fixture_unit_screen.h"

namespace recomp::test {
namespace {

using namespace unit_at;

// Runs the translated entry, leave, camera preset and scene flag routines by guest address, with
// the calls they make answered and recorded by the fixture. A test seeds guest memory, sets
// answers or effects for the callees, makes the call, then checks memory, the result and the
// recorded calls. Entry is the centre: it resets screen state, loads resources, starts music,
// opens a first page and places the camera from the preset that the mission byte selects. Answers,
// effects and guest memory last through a test, so loops restore them and clear the call record
// before each case.
constexpr uint32_t kInit = 0x453f80, kLeave = 0x4542d0, kPreset = 0x45d130, kSetSceneFlag = 0x45d3e0,
                   kSceneOpen = 0x456fc0;
// Callees of entry and leave, by guest address, so that a test can set their answer, count their
// calls or check their order.
constexpr uint32_t kStrtabLoad = 0x470b50, kStrtabRelease = 0x470da0, kLoadResource = 0x4472f0, kPanelInit = 0x43bf30,
                   kPanelRelease = 0x43c280, kRecordsFree = 0x43a7c0, kTrackedFree = 0x44b070, kOpC = 0x43b2e0,
                   kLocalPlayer = 0x436980, kScanC = 0x42fe30, kMapRefresh = 0x419d50, kCdState = 0x42bd70,
                   kCdStop = 0x42be50, kCdOpen = 0x42bd80, kCdTrackOp = 0x42c040, kCdPlay = 0x42bc10,
                   kProgressPageOpen = 0x4578c0, kRectA = 0x40b670, kRectB = 0x40b6b0, kPageSelect = 0x43f130,
                   kMsglogInit = 0x45f290;

// Our preset table: index byte of code 59 + i is i mod 13; the case table names the 13 cases in order.
constexpr uint32_t kCaseBlocks[13] = {0x45d159, 0x45d17d, 0x45d1a1, 0x45d1c5, 0x45d1e9, 0x45d20d, 0x45d231,
                                      0x45d255, 0x45d279, 0x45d29d, 0x45d2c1, 0x45d2e5, 0x45d309};

// Fixture with a known preset table and callee effects whose results can be traced back to their
// arguments.
class Entry : public UnitScreenTest {
protected:
    Entry() {
        for (uint32_t i = 0; i < 13; ++i) put32(preset_cases + 4 * i, kCaseBlocks[i]);
        // Slot 13 of the case table is the default block, one past the 13 real cases.
        put32(preset_cases + 4 * 13, 0x45d32d);
        // 71 index bytes cover codes 59 to 129. Codes outside that range have no index byte and
        // must take the default.
        for (uint32_t i = 0; i < 71; ++i) write8(ctx, preset_index + i, static_cast<uint8_t>(i % 13));
        double_translation(kSceneOpen);
        effect(kOpC, [](CpuContext& c) {
            uint32_t s = arg(c, 0);
            // Only 0 to 4 and 255 are stored, so a full-width 0xFFFFFFFF leaves the side byte as
            // it was.
            if (s <= 4 || s == 255) write8(c, side, static_cast<uint8_t>(s));
            return 1u;
        });
        // The result carries the argument: 101 means the scan was asked for side 1, 103 for side
        // 3.
        effect(kScanC, [](CpuContext& c) { return 100 + arg(c, 0); });
        put_text(0x4ca7b0, "tracks!");
        write8(ctx, kind, 3);
    }
    // Passes three adjacent guest words as output pointers and returns them as signed values,
    // since some coordinates are negative. Also expects the routine to return 1 for whatever code
    // it is given.
    std::vector<int32_t> preset(uint32_t code) {
        uint32_t out = guest_alloc(ctx, 12);
        EXPECT_EQ(call_cdecl(kPreset, {code, out, out + 4, out + 8}), 1u);
        return {static_cast<int32_t>(read32(ctx, out)), static_cast<int32_t>(read32(ctx, out + 4)),
                static_cast<int32_t>(read32(ctx, out + 8))};
    }
};

TEST_F(Entry, PresetsFollowTheTablesAndTheDefault) {
    // A nonzero turn beforehand shows that the default case clears it. Codes 58 and 130 lie just
    // outside the table on either side.
    put32(view_turn, 77);
    EXPECT_EQ(preset(58), (std::vector<int32_t>{-19072, 98096, 9088}));
    EXPECT_EQ(read32(ctx, view_turn), 0u);
    put32(view_turn, 77);
    EXPECT_EQ(preset(130), (std::vector<int32_t>{-19072, 98096, 9088}));
    EXPECT_EQ(read32(ctx, view_turn), 0u);
    // Code 59 has index 0 and differs from the default only in the third value, 19088 against
    // 9088.
    EXPECT_EQ(preset(59), (std::vector<int32_t>{-19072, 98096, 19088}));
    EXPECT_EQ(preset(60), (std::vector<int32_t>{79968, 140032, 19088}));
    EXPECT_EQ(preset(65), (std::vector<int32_t>{56912, 143168, 3984}));
    EXPECT_EQ(preset(71), (std::vector<int32_t>{-3776, -4736, 14336}));
    EXPECT_EQ(preset(72), (std::vector<int32_t>{-19072, 98096, 19088}));  // index 13 mod 13 = 0
    // Code 129 uses the last index byte, at offset 70. Its value was 70 mod 13 = 5, so only the
    // new 13 can lead to the default.
    write8(ctx, preset_index + 129 - 59, 13);  // the table's own entry of the default case
    EXPECT_EQ(preset(129), (std::vector<int32_t>{-19072, 98096, 9088}));
}

TEST_F(Entry, TheSceneFlagIsStored) {
    call_cdecl(kSetSceneFlag, {5});
    EXPECT_EQ(read32(ctx, opening_scene), 5u);
}

TEST_F(Entry, ASecondEntryResetsTheListsAndEndsAtThePreset) {
    write8(ctx, header_mission_byte, 10);  // preset code 60
    // Both rounds dirty the state again first, so the second proves that entry resets it even when
    // the screen has been entered before.
    for (int round = 0; round < 2; ++round) {
        put32(chosen_entity, 4);
        put32(list_def67, 3);
        put32(list_def42, 2);
        put32(list_mode, 2);
        put32(model_turn, 99);
        put32(picture_handle, 6);
        put32(selected, 9);
        put32(map_redraw, 0);
        write_guest_cstr(ctx, code_buffer, "abc");
        put32(code_entry, 1);
        EXPECT_EQ(call_cdecl(kInit, {}), 1u);
        EXPECT_EQ(read32(ctx, chosen_entity), 0xFFFFFFFFu);
        EXPECT_EQ(read32(ctx, list_def67), 0u);
        EXPECT_EQ(read32(ctx, list_def42), 0u);
        EXPECT_EQ(read32(ctx, list_mode), 1u);
        EXPECT_EQ(read32(ctx, model_turn), 0u);
        EXPECT_EQ(read32(ctx, picture_handle), 0xFFFFFFFFu);
        EXPECT_EQ(read32(ctx, selected), 0xFFFFFFFFu);
        EXPECT_EQ(read32(ctx, map_redraw), 1u);
        EXPECT_EQ(get_cstr(code_buffer), "");
        EXPECT_EQ(read32(ctx, code_entry), 0u);
        // Mission byte 10 gives code 50 + 10 = 60, whose index is 1, hence the second preset.
        EXPECT_EQ(read32(ctx, camera_x), 79968u);
        EXPECT_EQ(read32(ctx, camera_y), 140032u);
        EXPECT_EQ(read32(ctx, camera_z), 19088u);
        EXPECT_EQ(read32(ctx, camera_a), 56800u);
        EXPECT_EQ(read32(ctx, camera_b), 56800u);
        EXPECT_EQ(read32(ctx, camera_c), 0u);
        EXPECT_EQ(read32(ctx, mission_byte), 10u);
        EXPECT_EQ(read32(ctx, page9_category), 1u);
    }
    auto a = calls_to(kRectA).at(0), b = calls_to(kRectB).at(0);
    // The view starts at 65, 57 and spans 518 by 306, which puts its last column at 583 and last
    // row at 363. The second call gets the same corner with half of each span, 259 and 153.
    EXPECT_EQ(std::vector<uint32_t>(a.args.begin(), a.args.begin() + 4), (std::vector<uint32_t>{65, 57, 518, 306}));
    EXPECT_EQ(std::vector<uint32_t>(b.args.begin(), b.args.begin() + 4), (std::vector<uint32_t>{65, 57, 259, 153}));
}

// The handover needs kind 2 and turn 0 together. The old side byte goes to turn_side, the local
// player's value replaces the side byte, and the map is refreshed.
TEST_F(Entry, ANetworkGameAtTurnZeroHandsTheSideByteToTheLocalPlayer) {
    struct Case {
        uint8_t kind, turn;
        uint32_t local;  // net_local_player_value
        uint8_t side_after;
        bool handed;
    };
    // With a local value of 0xFFFFFFFF the side byte stays 3, yet turn_side is still written and
    // the map still refreshed.
    for (Case c : {Case{2, 0, 1, 1, true}, Case{2, 0, 0xFFFFFFFFu, 3, true}, Case{2, 4, 1, 3, false},
                   Case{3, 0, 1, 3, false}, Case{4, 0, 1, 3, false}}) {
        forget_calls();
        write8(ctx, kind, c.kind);
        write8(ctx, turn_counter, c.turn);
        write8(ctx, side, 3);
        // 77 is not a side used here, so it shows when entry leaves turn_side alone.
        put32(turn_side, 77);
        answer(kLocalPlayer, c.local);
        EXPECT_EQ(call_cdecl(kInit, {}), 1u);
        EXPECT_EQ(read8(ctx, side), c.side_after);
        EXPECT_EQ(read32(ctx, turn_side), c.handed ? 3u : 77u);
        // In the first case this is 101; a scan made before the handover would have given 103.
        EXPECT_EQ(read32(ctx, scan_value), 100u + c.side_after);  // computed for the side byte as it ends
        EXPECT_EQ(count(kMapRefresh), c.handed ? 1u : 0u);
    }
}

TEST_F(Entry, MusicAndTheFirstPageDependOnTheGameKind) {
    struct Case {
        uint8_t kind;
        uint32_t cd_state, cd_open;
        bool stop, play, scene;
    };
    // Kind 1 opens the scene and leaves the CD alone. The other kinds open the progress page and
    // try the CD: states 1 and 2 are stopped first, 0 and 3 are not, and a failed open means no
    // play.
    for (Case c : {Case{1, 1, 1, false, false, true}, Case{3, 1, 1, true, true, false}, Case{3, 2, 1, true, true, false},
                   Case{3, 0, 1, false, true, false}, Case{4, 3, 0, false, false, false}}) {
        forget_calls();
        write8(ctx, kind, c.kind);
        answer(kCdState, c.cd_state);
        answer(kCdOpen, c.cd_open);
        std::string list;
        // The track text is copied while the call runs. The effect refers to this iteration's
        // string, so it has to be set anew in each iteration.
        effect(kCdTrackOp, [&](CpuContext& cx) {
            list = read_guest_cstr(cx, arg(cx, 0));
            return 1u;
        });
        EXPECT_EQ(call_cdecl(kInit, {}), 1u);
        EXPECT_EQ(count(kCdStop), c.stop ? 1u : 0u);
        EXPECT_EQ(count(kCdOpen), c.kind == 1 ? 0u : 1u);
        EXPECT_EQ(count(kCdPlay), c.play ? 1u : 0u);
        if (c.play) {
            EXPECT_EQ(list, "tracks!");
        }
        EXPECT_EQ(count(kSceneOpen), c.scene ? 1u : 0u);
        EXPECT_EQ(count(kProgressPageOpen), c.scene ? 0u : 1u);
        if (c.scene) {
            EXPECT_EQ(calls_to(kSceneOpen)[0].args[0], 0xFFFFFFFFu);
        }
    }
}

// Each failure gives one report and a zero result, and entry stops before any page is opened or
// selected.
TEST_F(Entry, AResourceThatCannotBeHadEndsTheEntryWithZero) {
    struct Case {
        uint32_t fails;
        unsigned loads_before;  // string tables loaded
    };
    // The count includes the failing call: a refused first table stops at 1, while the later
    // resources are reached only after both tables, giving 2.
    for (Case c : {Case{kStrtabLoad, 1}, Case{kLoadResource, 2}, Case{kPanelInit, 2}}) {
        forget_calls();
        if (c.fails == kStrtabLoad) {
            answer(kStrtabLoad, 0);
        } else {
            // The tables must load here, or entry would end before it reaches the resource under
            // test.
            answer(kStrtabLoad, 1);
            answer(c.fails, 0);
        }
        // Starting from the opposite value makes sure that the zero comes from the call.
        uint32_t result = 1;
        EXPECT_EQ(reports_during([&] { result = call_cdecl(kInit, {}); }), 1u);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(count(kStrtabLoad), c.loads_before);
        EXPECT_EQ(count(kProgressPageOpen), 0u);
        EXPECT_EQ(count(kPageSelect), 0u);
        // Lets this callee succeed again, so the next case fails only at its own resource.
        answer(c.fails, 1);
    }
    answer(kMsglogInit, 0);  // a message log that cannot start is reported, and entry goes on
    uint32_t result = 0;
    EXPECT_EQ(reports_during([&] { result = call_cdecl(kInit, {}); }), 1u);
    EXPECT_EQ(result, 1u);
}

TEST_F(Entry, LeaveReleasesEverythingWhateverFails) {
    put32(resource_handle, 12);
    EXPECT_EQ(call_cdecl(kLeave, {}), 1u);
    // The page is selected before anything is released, then the two string tables go in index
    // order, 0 and 1, ahead of the records and the tracked resource.
    EXPECT_EQ(order_of({kPageSelect, kPanelRelease, kStrtabRelease, kRecordsFree, kTrackedFree}),
              (std::vector<uint32_t>{kPageSelect, kPanelRelease, kStrtabRelease, kStrtabRelease, kRecordsFree,
                                     kTrackedFree}));
    EXPECT_EQ(calls_to(kStrtabRelease)[0].args[0], 0u);
    EXPECT_EQ(calls_to(kStrtabRelease)[1].args[0], 1u);
    EXPECT_EQ(calls_to(kTrackedFree)[0].args[0], 12u);
    for (uint32_t a : {kPanelRelease, kStrtabRelease, kRecordsFree, kTrackedFree}) answer(a, 0);
    forget_calls();
    uint32_t result = 0;
    // Four callees fail but the table release runs twice, so there are five reports. Leave still
    // returns 1 and still reaches the last release.
    EXPECT_EQ(reports_during([&] { result = call_cdecl(kLeave, {}); }), 5u);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(count(kTrackedFree), 1u);
}

}  // namespace
}  // namespace recomp::test
