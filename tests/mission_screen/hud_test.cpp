/*
 * Calls the button panel's routines by guest address and checks the words they leave in guest
 * memory and the calls they make. Hud puts the view into a known state with nothing looked up or
 * lit; a test then sets the pointer, a key or the game state, makes a call and reads the result.
 * What the doubles answer and record sits in one shared world, so a test clears the recorded calls
 * before a step whose calls it counts. Lookup leaves a column, row and frame behind, on which the
 * highlight and the info line depend.
 */
#include <gtest/gtest.h>

#include "host/mod/guest_string.h"
#include "sporewake/mission_screen/mission_screen_state.h"
#include "sporewake/mission_view/mission_view_state.h"
#include "support/game_fixture_mission_screen.h"

namespace sporewake::draw {
// Declared here so that the colour table test can register the game's own builder at its guest
// address.
void colour_table_build(recomp::CpuContext& ctx);
}

namespace recomp::test {
namespace {

namespace mv = sporewake::mission_view;
namespace ms = sporewake::mission_screen;
// Guest addresses of the routines under test. They are passed to call_cdecl with arguments as
// 32-bit words, so signed values are cast on the way in and read back as signed.
constexpr uint32_t kInit = 0x450a80, kRelease = 0x450ca0, kDraw = 0x451d50, kLookup = 0x451240, kActionAt = 0x451490,
                   kActionPosition = 0x451570, kFrame = 0x451a70, kHover = 0x4518e0, kTurn = 0x452960,
                   kMouseMove = 0x450f10, kClick = 0x450d70, kKeyPress = 0x450d50, kButtonRelease = 0x450ea0,
                   kMisauxCursor = 0x450e80, kInfoText = 0x451770, kDispatch = 0x453900;
// The block address follows the handle: 0x04000000 + 0x100000 x 60 = 0x07c00000. The 60 must agree
// with the handle the constructor stores in kButtonSprites, or the draw test would compare with
// another block.
constexpr uint32_t kButtonSet = 0x04000000 + 0x100000 * 60, kTarget = 0x03000000;

// Gives each test a map, a button sprite handle with a block behind it, and a draw target, so that
// drawing and lookup work without a start. Tests of the start itself overwrite these words through
// kInit.
class Hud : public MissionViewTest {
protected:
    // The view reset runs first because the words written after it must survive it, and the
    // recorded calls are cleared last so that the reset's own calls are not counted by a test.
    Hud() {
        put_map(32, 24, 19200);
        call_cdecl(screen_at::kMissionViewReset, {});
        // The first handle given out is 60, so a full start takes 60 to 63 and the release tests
        // can name the handles they expect.
        world().next_handle = 60;
        put32(ms::tracked_record(60) + 4, kButtonSet);  // the button sprite set's block
        put32(mv::kHudTarget, kTarget);
        put32(mv::kHudPitch, 1280);
        put32(mv::kButtonSprites, 60);
        // The factor 2 enters the sound position: (320 - x) x 2 x 10.
        put32(mv::kSettingsPanMultiplier, 2);
        // All ones reads as -1, the value for no button. With the lit frame at -1 the first
        // pointer move onto a button counts as a change.
        for (uint32_t at : {mv::kLookedColumn, mv::kLookedRow, mv::kLookedFrame, mv::kLitColumn, mv::kLitRow,
                            mv::kLitFrame})
            put32(at, 0xffffffffu);
        // A turn must be running for several buttons to be available; with 0 here the lookup tests
        // would get frame -1 for action 8, among others.
        write8(ctx, mv::kTurnCounter, 2);
        world().calls.clear();
    }
    // x and y are neighbouring words starting at kMouseX, so one write sets both.
    void pointer(int32_t x, int32_t y) { put_words(mv::kMouseX, {static_cast<uint32_t>(x), static_cast<uint32_t>(y)}); }
    int32_t looked(uint32_t at) { return read_i32(ctx, at); }
};

// A full start makes two passes, first the button set and then the radar set, each with a sprite
// file, a palette and a colour table. The order of the path calls and the index into each call
// list show which set a call belongs to.
TEST_F(Hud, InitLoadsBothPictureSetsAndStartsTheState) {
    EXPECT_EQ(call_cdecl(kInit, {60, 34, 520, 340, kTarget, 1280, 11, 12, 13}), 1u);
    auto paths = calls_to(screen_at::kDataPathFmt);
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0].args[0], 4u);
    EXPECT_EQ(paths[0].args[1], 0x4ca580u);
    EXPECT_EQ(paths[1].args[0], 0u);
    EXPECT_EQ(paths[1].args[1], 0x4ca544u);
    EXPECT_EQ(paths[2].args[1], 0x4ca53cu);
    EXPECT_EQ(paths[3].args[1], 0x4ca534u);
    EXPECT_EQ(calls_to(kViewLoadResourceFile)[0].args[1], mv::kButtonSprites);
    EXPECT_EQ(calls_to(kViewLoadResourceFile)[1].args[1], mv::kRadarSprites);
    EXPECT_EQ(calls_to(screen_at::kBmpLoadPalette)[0].args[1], mv::kButtonPalette);
    EXPECT_EQ(calls_to(screen_at::kColourTableBuild)[1].args[1], mv::kRadarColours);
    // The first four arguments are kept as a record of words; offset 12 is the fourth, 340.
    EXPECT_EQ(read32(ctx, mv::kInitRecord + 12), 340u);
    EXPECT_EQ(read32(ctx, mv::kHoverSample), 11u);
    EXPECT_EQ(read32(ctx, mv::kClickSample), 12u);
    EXPECT_EQ(read32(ctx, mv::kViewSample), 13u);
    EXPECT_EQ(read32(ctx, mv::kHudPitch), 1280u);
    // 0xffff stands for no unit here, as it does for the first unit of a side in the availability
    // cases.
    EXPECT_EQ(read32(ctx, mv::kNextUnitCycle), 0xffffu);
    EXPECT_EQ(read_i32(ctx, mv::kLitFrame), -1);
    EXPECT_EQ(read32(ctx, mv::kCompassPoints + 8), 546u);
    EXPECT_EQ(read32(ctx, mv::kCompassPoints + 12), 447u);
    EXPECT_EQ(read32(ctx, mv::kCompassPoints + 24), 571u);
}

// The sprite file loads and takes handle 60, then the palette fails. For the release to free 60
// alone, the start has to clear all four handle words before it loads anything, and the release
// has to skip empty words.
TEST_F(Hud, AFailedLoadStopsTheStartAndReleaseFreesOnlyWhatItTook) {
    // Handles of an earlier session: a failed start must not let the release free them again.
    put_words(mv::kButtonSprites, {91});
    put32(mv::kButtonColours, 92);
    put32(mv::kRadarSprites, 93);
    put32(mv::kRadarColours, 94);
    // A zero answer is the failure; the start must pass it on as its own result and not go on to
    // the radar set.
    answer(screen_at::kBmpLoadPalette, 0);
    EXPECT_EQ(call_cdecl(kInit, {60, 34, 520, 340, kTarget, 1280, 11, 12, 13}), 0u);
    EXPECT_EQ(count(kViewLoadResourceFile), 1u);
    EXPECT_EQ(read32(ctx, mv::kHoverSample), 0u);  // later fields unset
    EXPECT_EQ(call_cdecl(kRelease, {}), 1u);
    std::vector<uint32_t> freed;
    for (const ScreenCall& c : calls_to(screen_at::kTrackedFree)) freed.push_back(c.args[0]);
    EXPECT_EQ(freed, (std::vector<uint32_t>{60}));
    // A second release has nothing left to free.
    world().calls.clear();
    // The first release has to clear the word it freed, otherwise 60 would be freed twice here.
    call_cdecl(kRelease, {});
    EXPECT_EQ(count(screen_at::kTrackedFree), 0u);
}

// tracked_alloc for the colour tables: a block at 0x04000000 + 0x100000 x handle from handle 70 on, or none.
struct TableBlocks {
    bool available = true;
    // next is the handle to give out and asked counts requests, refused ones included.
    uint32_t next = 70, asked = 0;
};
// One static object serves the double and the test, because a registered function receives only
// the context. It outlives a case, so it must be reset before each start.
TableBlocks& table_blocks() {
    static TableBlocks blocks;
    return blocks;
}
// Writes the new handle through the first argument and fills the handle's record: a word of 1,
// then the block address at offset 4. Handle 70 gets 0x04000000 + 0x4600000 = 0x08600000.
void table_block_alloc(CpuContext& ctx) {
    TableBlocks& blocks = table_blocks();
    ++blocks.asked;
    // A refusal returns before any write, so the caller's handle word and the records stay as they
    // were.
    if (!blocks.available) return return_cdecl(ctx, 0);
    uint32_t handle = blocks.next++;
    write32(ctx, arg(ctx, 0), handle);
    write32(ctx, ms::tracked_record(handle), 1);
    write32(ctx, ms::tracked_record(handle) + 4, 0x04000000 + 0x100000 * handle);
    return_cdecl(ctx, 1);
}

// The start against the game's own colour_table_build. A display format that builds no entries (0, the 8-bit
// display) leaves both tables taken and unfilled; the start goes on, as in the game, since the 8-bit drawing reads
// no colour table. A table whose block cannot be taken ends the start, unlike the game: its handle word would
// hold no block, and the drawing would take its colours through it.
TEST_F(Hud, OnlyAColourTableThatCouldNotBeTakenEndsTheStart) {
    register_function(screen_at::kColourTableBuild, sporewake::draw::colour_table_build);
    register_function(screen_at::kTrackedAlloc, table_block_alloc);
    // block_available decides whether the allocator double answers, format is the display format
    // word, and expected is the result of the start.
    struct Case {
        const char* what;
        uint32_t format;
        bool block_available;
        uint32_t expected;
    };
    for (const Case& c : {Case{"a table built for RGB565", 1, true, 1}, Case{"the 8-bit display", 0, true, 1},
                          Case{"no block for the table", 1, false, 0}}) {
        // Only the first member is given, so next returns to 70 and asked to 0; without that the
        // second case would expect 70 and get 72.
        table_blocks() = TableBlocks{c.block_available};
        put32(mv::kDisplayFormatWord, c.format);
        // Zeroed so that 11 afterwards proves this start got past both tables, and 0 proves it
        // stopped before storing the samples.
        put32(mv::kHoverSample, 0);
        EXPECT_EQ(call_cdecl(kInit, {60, 34, 520, 340, kTarget, 1280, 11, 12, 13}), c.expected) << c.what;
        if (c.expected == 1) {
            EXPECT_EQ(read32(ctx, mv::kButtonColours), 70u) << c.what;
            EXPECT_EQ(read32(ctx, mv::kRadarColours), 71u) << c.what;
            EXPECT_EQ(read32(ctx, mv::kHoverSample), 11u) << c.what;
        } else {
            EXPECT_EQ(table_blocks().asked, 1u) << c.what;  // the radar's set is not loaded
            EXPECT_EQ(read32(ctx, mv::kHoverSample), 0u) << c.what;
        }
        call_cdecl(kRelease, {});
    }
}

// Each free answers 0, yet all four handles are tried in the order they were taken and the release
// still reports 1. Stopping at the first failure would leave 61 to 63 held.
TEST_F(Hud, ReleaseFreesAllFourInOrderAndGoesOnAfterAFailure) {
    EXPECT_EQ(call_cdecl(kInit, {60, 34, 520, 340, kTarget, 1280, 11, 12, 13}), 1u);
    world().calls.clear();
    answer(screen_at::kTrackedFree, 0);
    EXPECT_EQ(call_cdecl(kRelease, {}), 1u);
    std::vector<uint32_t> freed;
    for (const ScreenCall& c : calls_to(screen_at::kTrackedFree)) freed.push_back(c.args[0]);
    EXPECT_EQ(freed, (std::vector<uint32_t>{60, 61, 62, 63}));
}

// The row is (y - 66) / 31 in unsigned arithmetic and the column depends on x alone. At y 344 the
// row is 278 / 31 = 8, the last with a button; y 345 gives 279 / 31 = 9, still recorded but
// without a button. At y 346, or with x between the columns (50 to 593), column and row become -1.
TEST_F(Hud, PointerLookupByColumnAndRow) {
    struct Case { int32_t x, y; uint32_t action; int32_t column, row, frame; };
    // With y at 20 the subtraction wraps, so the row comes out as a huge number, not a negative
    // one. It matches no button, hence action 0 and frame -1, while column 1 is still recorded.
    for (const Case& c : {Case{600, 20, 0, 1, static_cast<int32_t>((20u - 66u) / 31u), -1},
                          Case{11, 66, 8, 0, 0, 26},
                          Case{49, 344, 9, 0, 8, 24},
                          Case{49, 345, 0, 0, 9, -1},
                          Case{30, 66 + 31 * 7, 0, 0, 7, -1},
                          Case{632, 66 + 31 * 4, 12, 1, 4, 14},
                          Case{50, 100, 0, -1, -1, -1},
                          Case{30, 346, 0, -1, -1, -1},
                          Case{593, 100, 0, -1, -1, -1}}) {
        EXPECT_EQ(call_cdecl(kLookup, {static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.y), '*'}), c.action)
            << c.x << "," << c.y;
        EXPECT_EQ(looked(mv::kLookedColumn), c.column) << c.x << "," << c.y;
        EXPECT_EQ(looked(mv::kLookedRow), c.row) << c.x << "," << c.y;
        EXPECT_EQ(looked(mv::kLookedFrame), c.frame) << c.x << "," << c.y;
    }
}

// The two tables must be inverse to each other: each action from 1 to 16 is turned into a position
// and back. Nine rows in two columns make 18 places for 16 actions, and row 7 is the empty one on
// both sides.
TEST_F(Hud, PositionsAndActionsTranslateBothWays) {
    uint32_t out = 0x02800000;
    for (uint32_t row = 0; row < 9; ++row) {
        EXPECT_EQ(call_cdecl(kActionAt, {0, row}), kHudLeftActions[row]);
        EXPECT_EQ(call_cdecl(kActionAt, {1, row}), kHudRightActions[row]);
    }
    // A row or column past the panel answers 0, which is also the answer for an empty place.
    EXPECT_EQ(call_cdecl(kActionAt, {0, 9}), 0u);
    EXPECT_EQ(call_cdecl(kActionAt, {2, 0}), 0u);
    for (uint32_t action = 1; action <= 16; ++action) {
        ASSERT_EQ(call_cdecl(kActionPosition, {action, out, out + 4}), 1u);
        EXPECT_NE(read32(ctx, out + 4), 7u);  // no action sits in row 7
        EXPECT_EQ(call_cdecl(kActionAt, {read32(ctx, out), read32(ctx, out + 4)}), action);
    }
    // Marker values: actions 0 and 17 are outside the range, and a refused request must leave both
    // output words untouched.
    put_words(out, {55, 66});
    EXPECT_EQ(call_cdecl(kActionPosition, {0, out, out + 4}), 0u);
    EXPECT_EQ(call_cdecl(kActionPosition, {17, out, out + 4}), 0u);
    EXPECT_EQ(read32(ctx, out), 55u);
    EXPECT_EQ(read32(ctx, out + 4), 66u);
}

// Each case sets the whole progress state and then asks for the frame of all 16 actions. A frame
// of -1 means the button is not available, so the list collected is the set of rules that hold in
// that state.
TEST_F(Hud, ButtonAvailabilityFollowsTheProgress) {
    uint32_t out = 0x02800000;
    // Goes through the position because the frame routine takes a column and row, not an action.
    // The result is cast so that -1 can be compared.
    auto frame_of = [&](uint32_t action) {
        call_cdecl(kActionPosition, {action, out, out + 4});
        return static_cast<int32_t>(call_cdecl(kFrame, {read32(ctx, out), read32(ctx, out + 4)}));
    };
    // count_a to f0 and first_unit are answers of doubles, word_a and word_b are guest words, and
    // the slot flags mark slots 31 to 33 as used. A first_unit of 0xffff is a side without units.
    struct Case { uint8_t turn, kind; uint32_t count_a, check_c, f0, word_a, word_b, first_unit; bool slot31, slot32,
                  slot33; std::vector<uint32_t> available; };
    for (const Case& c : std::vector<Case>{
             // One side, turn 2, kind 1, every slot used: every button.
             {2, 1, 1, 0, 0, 0, 0, 0xffff, true, true, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
             // Turn 0: only the rules that do not need a running turn.
             {0, 1, 1, 0, 0, 0, 0, 0xffff, true, true, true, {2, 6, 9, 11, 12}},
             // Turn 0 with a unit of the acting side: rule 7 too.
             {0, 1, 1, 0, 0, 0, 0, 3, true, true, true, {2, 6, 7, 9, 11, 12}},
             // Two sides sharing a game, turn 2, kind 2, settings word 1, no slots.
             {2, 2, 2, 0, 1, 1, 5, 0xffff, false, false, false, {1, 6, 7, 8, 9, 10, 11, 12, 14}},
             // Timer word B set and A clear: rule 1 is off; settings word 2 withholds the slot rules and rule 5.
             {2, 3, 1, 0, 2, 0, 5, 0xffff, true, true, true, {2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14}}}) {
        write8(ctx, mv::kTurnCounter, c.turn);
        write8(ctx, mv::kGameKind, c.kind);
        put32(mv::kProgressWordA, c.word_a);
        put32(mv::kProgressWordB, c.word_b);
        answer(kViewProgressCountA, c.count_a);
        answer(screen_at::kProgressSidesCompete, c.check_c);
        answer(kViewOptionsSetF0, c.f0);
        answer(kViewEntityFirstOfSide, c.first_unit);
        // Slot records are 132 bytes apart, so slot 31 starts at 0x50c778 + 4092 = 0x50d774. All
        // three are written in each case, since an earlier case may have set them.
        put32(0x50c778 + 132 * 31, c.slot31);
        put32(0x50c778 + 132 * 32, c.slot32);
        put32(0x50c778 + 132 * 33, c.slot33);
        std::vector<uint32_t> available;
        for (uint32_t action = 1; action <= 16; ++action) {
            int32_t frame = frame_of(action);
            if (frame != -1) {
                available.push_back(action);
                // An available button must also show the frame of its own action, which catches a
                // rule that answers for the wrong button.
                EXPECT_EQ(frame, kHudActionFrames[action]);
            }
        }
        EXPECT_EQ(available, c.available) << int(c.turn) << " " << int(c.kind);
    }
}

// Coordinates of -1 make the lookup go by the key. The two turn keys change the view at once and
// answer 0, while an action key answers its action only if that button is available.
TEST_F(Hud, KeysTurnTheViewOrPickAnAvailableAction) {
    write8(ctx, mv::kGameKind, 1);
    answer(kViewOptionsSetF0, 0);
    // Used slots, together with kind 1 and the fixture's turn 2, make all 16 actions available, so
    // the loop can expect each key to answer.
    for (uint32_t slot : {31, 32, 33}) put32(0x50c778 + 132 * slot, 1);
    put32(mv::kViewMode, 0);
    put32(mv::kViewQuadrant, 1);
    EXPECT_EQ(call_cdecl(kLookup, {0xffffffffu, 0xffffffffu, kHudTurnLeftKey}), 0u);
    EXPECT_EQ(read32(ctx, mv::kViewQuadrant), 2u);
    EXPECT_EQ(count(screen_at::kCameraSet), 1u);  // the overview placed again
    EXPECT_EQ(call_cdecl(kLookup, {0xffffffffu, 0xffffffffu, kHudTurnRightKey}), 0u);
    EXPECT_EQ(read32(ctx, mv::kViewQuadrant), 1u);

    for (uint32_t i = 0; i < 16; ++i) {
        uint32_t action = kHudKeyActions[i];
        uint32_t key = kHudFirstActionKey + i;
        EXPECT_EQ(call_cdecl(kLookup, {0xffffffffu, 0xffffffffu, key}), action) << key;
        // The key lookup also stores the button's position, so translating that position back must
        // give the same action.
        EXPECT_EQ(call_cdecl(kActionAt, {read32(ctx, mv::kLookedColumn), read32(ctx, mv::kLookedRow)}), action);
    }
    // An unavailable button gives 0 though its position is looked up.
    write8(ctx, mv::kTurnCounter, 0);
    EXPECT_EQ(call_cdecl(kLookup, {0xffffffffu, 0xffffffffu, kHudFirstActionKey}), 0u);  // action 8 needs a turn
    EXPECT_EQ(read32(ctx, mv::kLookedRow), 0u);
    EXPECT_EQ(read_i32(ctx, mv::kLookedFrame), -1);
    // A key without an action, and one outside the table, keep the last position and answer 0.
    write8(ctx, mv::kTurnCounter, 2);
    call_cdecl(kLookup, {0xffffffffu, 0xffffffffu, kHudFirstActionKey + 5});  // action 9, left row 8
    EXPECT_EQ(call_cdecl(kLookup, {0xffffffffu, 0xffffffffu, 0x40}), 0u);
    EXPECT_EQ(call_cdecl(kLookup, {0xffffffffu, 0xffffffffu, 0x80}), 0u);
    EXPECT_EQ(read32(ctx, mv::kLookedRow), 8u);
    EXPECT_EQ(read_i32(ctx, mv::kLookedFrame), 24);
}

// The pointer rests on no button, so exactly 9 rows x 2 columns are drawn and no lit frame is
// added. The left column comes first, which makes sprites 0 to 8 left and 9 to 17 right.
TEST_F(Hud, DrawingShowsEighteenButtonsThenTheHighlight) {
    pointer(300, 300);
    call_cdecl(kDraw, {});
    auto sprites = calls_to(kViewSpriteDrawClipped);
    ASSERT_EQ(sprites.size(), 18u);
    EXPECT_EQ(sprites[0].args[0], kButtonSet);
    EXPECT_EQ(sprites[0].args[1], 26u);  // left row 0: action 8
    EXPECT_EQ(sprites[0].args[2], kTarget);
    EXPECT_EQ(sprites[0].args[3], 1280u);
    EXPECT_EQ(sprites[0].args[4], 11u);
    EXPECT_EQ(sprites[0].args[5], 66u);
    EXPECT_EQ(sprites[7].args[1], 31u);  // row 7 has no button
    // Left row 8: 66 + 31 x 8 = 314.
    EXPECT_EQ(sprites[8].args[5], 314u);
    EXPECT_EQ(sprites[9].args[4], 594u);
    auto clip = calls_to(kViewClipSetXywh).at(0).args;
    EXPECT_EQ(std::vector<uint32_t>(clip.begin(), clip.begin() + 4), (std::vector<uint32_t>{0, 0, 640, 480}));
    // The blit table has to be the address of the block, found at offset 4 of the handle's record,
    // and not the handle itself.
    EXPECT_EQ(read32(ctx, mv::kBlitColourTable), read32(ctx, ms::tracked_record(read32(ctx, mv::kButtonColours)) + 4));
}

// A pointer move draws only when the button under it changes: the old one is drawn back with its
// plain frame, the new one with its lit frame, and a sound goes only with a new button. kLitFrame
// carries the state from one move to the next, so the order of these steps matters.
TEST_F(Hud, TheHighlightFollowsThePointerWithItsSound) {
    pointer(30, 70);  // left row 0, frame 26
    EXPECT_EQ(call_cdecl(kMouseMove, {}), 1u);
    EXPECT_EQ(read_i32(ctx, mv::kLitFrame), 26);
    auto sprites = calls_to(kViewSpriteDrawClipped);
    ASSERT_EQ(sprites.size(), 1u);
    // The lit picture is the one after the plain frame: 26 + 1.
    EXPECT_EQ(sprites[0].args[1], 27u);
    ASSERT_EQ(count(screen_at::kSoundSampleSet), 1u);
    // The sound's position is (320 - 30) x 2 x 10 = 5800; right of the middle it turns negative.
    EXPECT_EQ(calls_to(screen_at::kSoundSampleSet)[0].args[2], (320u - 30u) * 2u * 10u);

    world().calls.clear();
    pointer(40, 80);  // the same button: nothing
    call_cdecl(kMouseMove, {});
    EXPECT_EQ(count(kViewSpriteDrawClipped), 0u);
    EXPECT_EQ(count(screen_at::kSoundSamplePlay), 0u);

    world().calls.clear();
    pointer(30, 66 + 31 * 7);  // row 7: no button; the old one is drawn back, no sound
    call_cdecl(kMouseMove, {});
    sprites = calls_to(kViewSpriteDrawClipped);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].args[1], 26u);
    EXPECT_EQ(read_i32(ctx, mv::kLitFrame), -1);
    EXPECT_EQ(count(screen_at::kSoundSamplePlay), 0u);

    // Held right button or the option records up: no lookup at all.
    world().calls.clear();
    pointer(30, 70);
    write8(ctx, mv::kRightButton, 1);
    call_cdecl(kMouseMove, {});
    write8(ctx, mv::kRightButton, 0);
    answer(kViewRecord64Count, 1);
    call_cdecl(kMouseMove, {});
    // The pointer is on a button both times, so a lit frame still at -1 shows that both calls
    // stopped before the lookup.
    EXPECT_EQ(read_i32(ctx, mv::kLitFrame), -1);
    EXPECT_EQ(count(kViewSpriteDrawClipped), 0u);
}

// A step is subtracted from the quadrant and wrapped to 0 to 3: step -1 takes 3 to 0 and step 1
// takes 0 to 3. Step 5 leaves 2 unchanged; a plain remainder would have given 1.
TEST_F(Hud, ViewTurns) {
    struct Case { int32_t step; uint32_t from, to; };
    for (const Case& c : {Case{-1, 0, 1}, Case{-1, 3, 0}, Case{1, 0, 3}, Case{1, 2, 1}, Case{2, 1, 3},
                          Case{2, 0, 2}, Case{2, 2, 0}, Case{2, 3, 1}, Case{5, 2, 2}}) {
        put32(mv::kViewQuadrant, c.from);
        call_cdecl(kTurn, {static_cast<uint32_t>(c.step)});
        EXPECT_EQ(read32(ctx, mv::kViewQuadrant), c.to) << c.step << " from " << c.from;
    }
}

// Starting from quadrant 1, a click left of the middle turns to 2, one right of it to 0, and x 320
// itself does not turn but still places the camera again. From y 400 down, or after a drag, the
// view stays. The drag flag is cleared and the cursor shape set to 1 in each of these cases.
TEST_F(Hud, RightButtonReleaseTurnsOnlyAPlainClickAboveThePanel) {
    put32(mv::kViewMode, 0);
    struct Case { int32_t x, y; uint32_t drag, quadrant, reapplied; };
    for (const Case& c : {Case{320, 100, 0, 1, 1}, Case{100, 100, 0, 2, 1}, Case{500, 399, 0, 0, 1},
                          Case{100, 400, 0, 1, 0}, Case{100, 100, 1, 1, 0}}) {
        world().calls.clear();
        put32(mv::kViewQuadrant, 1);
        put32(mv::kDragFlag, c.drag);
        put32(mv::kCursorShape, 0);
        pointer(c.x, c.y);
        EXPECT_EQ(call_cdecl(kButtonRelease, {}), 1u);
        EXPECT_EQ(read32(ctx, mv::kViewQuadrant), c.quadrant) << c.x << "," << c.y;
        EXPECT_EQ(count(screen_at::kCameraSet), c.reapplied) << c.x << "," << c.y;
        EXPECT_EQ(read32(ctx, mv::kDragFlag), 0u);
        EXPECT_EQ(read32(ctx, mv::kCursorShape), 1u);
    }
    // With option records present the release answers 0 and returns early, so the drag flag keeps
    // its 1.
    answer(kViewRecord64Count, 2);
    put32(mv::kDragFlag, 1);
    EXPECT_EQ(call_cdecl(kButtonRelease, {}), 0u);
    EXPECT_EQ(read32(ctx, mv::kDragFlag), 1u);
}

TEST_F(Hud, MisauxCursorHidesTheCursorOnlyWithoutOptionRecords) {
    put32(mv::kCursorShape, 1);
    answer(kViewRecord64Count, 1);
    EXPECT_EQ(call_cdecl(kMisauxCursor, {}), 0u);
    EXPECT_EQ(read32(ctx, mv::kCursorShape), 1u);
    answer(kViewRecord64Count, 0);
    EXPECT_EQ(call_cdecl(kMisauxCursor, {}), 0u);
    EXPECT_EQ(read32(ctx, mv::kCursorShape), 0u);
}

// The dispatcher is replaced by a recorder whose answer 7 must come back unchanged from click and
// key. Both pass on the looked-up action, and the click sound is played only when there is one.
TEST_F(Hud, ClicksAndKeysGoToTheDispatcherWithTheClickSound) {
    record_calls<kDispatch>();
    answer(kDispatch, 7);
    pointer(300, 300);
    EXPECT_EQ(call_cdecl(kClick, {4, 5}), 7u);
    EXPECT_EQ(calls_to(kDispatch).at(0).args[0], 0u);
    EXPECT_EQ(count(screen_at::kSoundSamplePlay), 0u);

    world().calls.clear();
    put32(mv::kClickSample, 6);
    pointer(600, 66 + 31 * 3);  // right row 3: action 2
    // The arguments 4 and 5 lie on no button, so action 2 shows that the position comes from the
    // pointer words.
    EXPECT_EQ(call_cdecl(kClick, {4, 5}), 7u);
    EXPECT_EQ(calls_to(kDispatch).at(0).args[0], 2u);
    EXPECT_EQ(calls_to(screen_at::kSoundSampleSet).at(0).args[1], 6u);
    EXPECT_EQ(calls_to(screen_at::kSoundSampleSet).at(0).args[2], static_cast<uint32_t>((320 - 600) * 2 * 10));
    EXPECT_EQ(calls_to(screen_at::kSoundSamplePlay).at(0).args[0], 6u);

    world().calls.clear();
    // The pointer still rests on action 2, yet the key's action 1 is dispatched.
    EXPECT_EQ(call_cdecl(kKeyPress, {kHudFirstActionKey + 9}), 7u);  // action 1
    EXPECT_EQ(calls_to(kDispatch).at(0).args[0], 1u);
}

// Here the dispatcher is not replaced, so 9 is its own answer to action 0.
TEST_F(Hud, AClickOutsideTheButtonsReachesTheDispatcherAsNine) {
    pointer(300, 300);
    EXPECT_EQ(call_cdecl(kClick, {0, 0}), 9u);
}

// The string is chosen by the looked-up position; the frame only tells whether there is a button
// at all. That is why one frame value can serve for all 16 actions.
TEST_F(Hud, InfoLineNamesTheLookedUpButton) {
    put32(0x514328, 1);
    put32(mv::kLookedFrame, 0xffffffffu);
    call_cdecl(kInfoText, {kTarget, 1280, 7});
    EXPECT_EQ(count(screen_at::kBitmapFontDrawText), 0u);
    EXPECT_EQ(count(screen_at::kStrtabSelect), 0u);

    uint32_t out = 0x02800000;
    for (uint32_t action = 1; action <= 16; ++action) {
        world().calls.clear();
        call_cdecl(kActionPosition, {action, out, out + 4});
        put32(mv::kLookedColumn, read32(ctx, out));
        put32(mv::kLookedRow, read32(ctx, out + 4));
        put32(mv::kLookedFrame, 4);
        // One action has two strings: 33 while the cursor mode is set and 32 while it is clear.
        put32(mv::kCursorMode, action == kHudCursorModeAction ? 1 : 0);
        call_cdecl(kInfoText, {kTarget, 1280, 7});
        uint32_t string = action == kHudCursorModeAction ? 33 : kHudInfoStrings[action];
        EXPECT_EQ(calls_to(screen_at::kStrtabGet).at(0).args[0], string) << action;
        auto draw = calls_to(screen_at::kBitmapFontDrawText).at(0).args;
        EXPECT_EQ(draw[0], 7u);
        EXPECT_EQ(draw[2], 60u);
        EXPECT_EQ(draw[3], 22u);
        EXPECT_EQ(draw[5], 0xffffu);
        EXPECT_EQ(draw[6], 0x632cu);
        auto selects = calls_to(screen_at::kStrtabSelect);
        // Table 3 is selected for the string, then table 1, the value put at 0x514328 above.
        // Leaving out the second call would leave later text reading from table 3.
        ASSERT_EQ(selects.size(), 2u);
        EXPECT_EQ(selects[0].args[0], 3u);
        EXPECT_EQ(selects[1].args[0], 1u);
    }
    world().calls.clear();
    call_cdecl(kActionPosition, {kHudCursorModeAction, out, out + 4});
    put32(mv::kLookedColumn, read32(ctx, out));
    put32(mv::kLookedRow, read32(ctx, out + 4));
    put32(mv::kCursorMode, 0);
    call_cdecl(kInfoText, {kTarget, 1280, 7});
    EXPECT_EQ(calls_to(screen_at::kStrtabGet).at(0).args[0], 32u);
}

// The text for action 1 comes from a 300-character label. The line holds 128 bytes with its
// terminating zero, so 127 characters reach the draw call, and the label itself must not be
// shortened.
TEST_F(Hud, TheInfoLineIsCutTo128Bytes) {
    std::string longer(300, 'w');
    put_text(kScreenTimerLabel + 30, longer);
    uint32_t out = 0x02800000;
    call_cdecl(kActionPosition, {1, out, out + 4});
    put32(mv::kLookedColumn, read32(ctx, out));
    put32(mv::kLookedRow, read32(ctx, out + 4));
    put32(mv::kLookedFrame, 10);
    // The draw double reads the text it was given.
    register_function(screen_at::kBitmapFontDrawText, [](CpuContext& c) {
        // The length takes the place of the first argument in the recorded call, so args[0] below
        // is a character count.
        ScreenCall call{screen_at::kBitmapFontDrawText, {}};
        call.args[0] = static_cast<uint32_t>(read_guest_cstr(c, arg(c, 1)).size());
        mission_screen_world().calls.push_back(call);
        return_cdecl(c, 1);
    });
    call_cdecl(kInfoText, {kTarget, 1280, 7});
    EXPECT_EQ(calls_to(screen_at::kBitmapFontDrawText).at(0).args[0], 127u);
    EXPECT_EQ(read_guest_cstr(ctx, kScreenTimerLabel + 30).size(), 300u);
}

}  // namespace
}  // namespace recomp::test
