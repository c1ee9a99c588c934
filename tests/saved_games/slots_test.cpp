// The saved-game slots: the hover test, the scroll bar, the slot labels from their files, the click actions
// and load_and_continue.
#include "saved_games/saved_fixture.h"

namespace recomp::test {
namespace {

using namespace saved_games_data;

// Sets the mouse position words directly and runs the real slot routines on them.
class SavedSlots : public SavedTest {
protected:
    void mouse(int32_t x, int32_t y) {
        put32(0x511af8, static_cast<uint32_t>(x));
        put32(0x511afc, static_cast<uint32_t>(y));
    }
    void hover(int32_t x, int32_t y) {
        mouse(x, y);
        call_cdecl(saved_at::hover_update, {});
    }
    // Reads signed, so that "no row", "no slot" and a position above the track compare as -1.
    int32_t word(uint32_t address) const { return read_i32(ctx, address); }
};

// The slot rows fit (y - 29) / 15, cut towards zero: 44 gives row 1 and 179 gives row 10, while 26
// and 28 still give row 0. The slot is the first slot plus the row, so 20 + 10 = 30. From 194 to
// 208 the row stays 10 but the slot is -1, a state the click treats as the exit row. The x range
// is open at both ends: 0 and 190 miss, 189 hits.
TEST_F(SavedSlots, HoverRowsAndTheirSlots) {
    const int32_t ox = kOriginX, oy = kOriginY;
    struct Case {
        int32_t x, y, first, row, slot;
    } cases[] = {
        {ox + 50, oy + 26, 0, 0, 0},    {ox + 50, oy + 28, 0, 0, 0},    {ox + 50, oy + 44, 0, 1, 1},
        {ox + 50, oy + 179, 0, 10, 10}, {ox + 50, oy + 193, 20, 10, 30}, {ox + 50, oy + 194, 0, 10, -1},
        {ox + 50, oy + 208, 0, 10, -1}, {ox + 50, oy + 209, 0, -1, -1}, {ox + 50, oy + 239, 0, -1, -1},
        {ox + 50, oy + 40, 20, 0, 20},  {ox + 50, oy + 25, 0, -1, -1},  {ox, oy + 50, 0, -1, -1},
        {ox + 190, oy + 50, 0, -1, -1}, {ox + 189, oy + 50, 0, 1, 1},   {ox + 50, oy + 240, 0, -1, -1},
    };
    for (const Case& c : cases) {
        put32(saved_at::first_slot, static_cast<uint32_t>(c.first));
        hover(c.x, c.y);
        EXPECT_EQ(word(saved_at::hover_row), c.row) << c.x << "," << c.y;
        EXPECT_EQ(word(saved_at::selected_slot), c.slot) << c.x << "," << c.y;
    }
}

// A row change is remembered on one move and sounded on the next if the mouse is still on that
// row. A third move there is silent, so each change sounds once.
TEST_F(SavedSlots, TheHoverSoundPlaysOnTheMoveAfterTheRowChanged) {
    put32(saved_at::hover_sample, 9);
    hover(kOriginX + 50, kOriginY + 60);  // row 2
    // The first hover is itself a change, so this second one uses up its sound before the recorded
    // calls are dropped.
    hover(kOriginX + 50, kOriginY + 61);  // row 2 again: settles
    forget_calls();
    hover(kOriginX + 50, kOriginY + 75);  // row 3: changes the row, no sound yet
    EXPECT_FALSE(called("sound_sample_play"));
    hover(kOriginX + 50, kOriginY + 76);
    ASSERT_EQ(calls_named("sound_sample_play").size(), 1u);
    EXPECT_EQ(calls_named("sound_sample_play")[0].args, (std::vector<uint32_t>{9, 0}));
    forget_calls();
    hover(kOriginX + 50, kOriginY + 77);
    EXPECT_FALSE(called("sound_sample_play"));
}

// The bar is hit for x 411 to 439 and y 119 to 281. The position is y - 120, so it can run from -1
// to 161, and the first slot fits position / 8 cut towards zero: 80 gives 10, 161 gives 20 and -1
// gives 0.
TEST_F(SavedSlots, ScrollBar) {
    struct Case {
        int32_t x, y;
        uint32_t hit;
        int32_t first, position;
    } cases[] = {
        {420, 119, 1, 0, -1}, {420, 281, 1, 20, 161}, {420, 200, 1, 10, 80}, {411, 121, 1, 0, 1},
        {410, 200, 0, 5, 5},  {440, 200, 0, 5, 5},    {420, 118, 0, 5, 5},   {420, 282, 0, 5, 5},
    };
    for (const Case& c : cases) {
        // 5 matches none of the results of a hit, so the misses prove that both words are left
        // alone.
        put32(saved_at::first_slot, 5);
        put32(saved_at::scroll_pos, 5);
        mouse(c.x, c.y);
        EXPECT_EQ(call_cdecl(saved_at::scroll_drag, {}), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(word(saved_at::first_slot), c.first) << c.x << "," << c.y;
        EXPECT_EQ(word(saved_at::scroll_pos), c.position) << c.x << "," << c.y;
    }
}

TEST_F(SavedSlots, SlotTextAndUsedWord) {
    translated(saved_at::set_mode);
    EXPECT_EQ(call_cdecl(saved_at::slot_text, {0}), slot_label_at(0));
    EXPECT_EQ(call_cdecl(saved_at::slot_text, {39}), slot_label_at(39));
    // Valid slots are 0 to 39. One past the end and -1 both answer a null address instead of
    // pointing outside the labels.
    EXPECT_EQ(call_cdecl(saved_at::slot_text, {40}), 0u);
    EXPECT_EQ(call_cdecl(saved_at::slot_text, {0xFFFFFFFFu}), 0u);
    put32(slot_used_word(33), 1);
    EXPECT_EQ(call_cdecl(saved_at::slot_used, {33}), 1u);
    EXPECT_EQ(call_cdecl(saved_at::set_mode, {3}), 3u);
    EXPECT_EQ(read32(ctx, saved_at::mode), 3u);
}

// Slots 0 to 29 are refreshed from their files. The file name pads the number to two digits (03),
// while the label of a slot without a file does not (0_Empty). A slot whose file is gone must also
// lose its used word.
TEST_F(SavedSlots, LabelsFromTheSlotFiles) {
    use_game_folder();
    strings()[1] = "Empty";
    std::string third(261, '\0');
    // Replaces five of the 261 zero bytes, so the length stays and the name is followed by NULs.
    third.replace(0, 5, "Third");
    folder->make_file("dir6/baseg03.sv", third);
    // With nothing to end the text, the label must be cut at 127 characters and closed with a NUL.
    folder->make_file("dir6/baseg04.sv", std::string(261, 'z'));  // no NUL in the text
    // Slot 0 has no file, so this mark must be cleared; slot 30 is outside the range read and must
    // keep its own.
    put32(slot_used_word(0), 1);
    put32(slot_used_word(30), 1);
    put_text(slot_label_at(5), "stale");
    EXPECT_EQ(call_cdecl(saved_at::read_slot_names, {}), 1u);
    EXPECT_EQ(get_cstr(slot_label_at(0)), "0_Empty");
    EXPECT_EQ(read32(ctx, slot_used_word(0)), 0u);
    EXPECT_EQ(get_cstr(slot_label_at(3)), "Third");
    EXPECT_EQ(read32(ctx, slot_used_word(3)), 1u);
    EXPECT_EQ(get_cstr(slot_label_at(4)), std::string(127, 'z'));
    EXPECT_EQ(read32(ctx, slot_used_word(5) ), 0u);
    EXPECT_EQ(read32(ctx, slot_used_word(30)), 1u) << "slots past 29 are not read";
    EXPECT_EQ(get_cstr(slot_label_at(29)), "29_Empty");
}

// A slot file shorter than the slot text (empty, or a few bytes without their NUL) shows what it holds, not the
// text of the slot read before it.
TEST_F(SavedSlots, AShortSlotFileShowsOnlyWhatItHolds) {
    use_game_folder();
    // A full slot text read first leaves "First" behind in any buffer shared between slots. Two
    // bytes read over it for slot 3 would then show "Thrst" instead of "Th".
    folder->make_file("dir6/baseg01.sv", std::string("First\0", 6) + std::string(255, 'x'));
    folder->make_file("dir6/baseg02.sv", "");
    folder->make_file("dir6/baseg03.sv", "Th");
    EXPECT_EQ(call_cdecl(saved_at::read_slot_names, {}), 1u);
    EXPECT_EQ(get_cstr(slot_label_at(1)), "First");
    EXPECT_EQ(get_cstr(slot_label_at(2)), "");
    // An empty file still counts as a used slot: what matters is that the file exists, not what it
    // holds.
    EXPECT_EQ(read32(ctx, slot_used_word(2)), 1u);
    EXPECT_EQ(get_cstr(slot_label_at(3)), "Th");
    EXPECT_EQ(read32(ctx, slot_used_word(3)), 1u);
}

// Tests what a click does with a given row and slot, with both load routines replaced. The row and
// slot are set by hand, so combinations can be tried without working out a mouse position.
class SavedClick : public SavedSlots {
protected:
    SavedClick() {
        game_double<0x448e60>("load_game", 1);
        game_double<0x448d50>("load_and_continue", 1);
        put32(next, 0);
        put32(saved_at::click_sample, 4);
    }
    void select(int32_t row, int32_t slot) {
        put32(saved_at::hover_row, static_cast<uint32_t>(row));
        put32(saved_at::selected_slot, static_cast<uint32_t>(slot));
    }
    // Returns the next-screen code that the click stored, not the answer of the click routine
    // itself.
    uint32_t click() {
        call_cdecl(saved_at::screen5_click, {next});
        return read32(ctx, next);
    }
    static constexpr uint32_t next = 0x7C900000;
};

// Mode 1 loads with load_game and goes to 16. Modes 2 and 4 use load_and_continue and take the
// next code from 0x4fea50. A failed load or an unused slot leaves the code at 0, but only the
// failure prints a note.
TEST_F(SavedClick, LoadingUses) {
    struct Case {
        uint32_t mode;
        bool used;
        uint32_t result;
        const char* callee;
        uint32_t next;
    } cases[] = {
        {1, true, 1, "load_game", 16},         {1, true, 0, "load_game", 0},
        {1, false, 1, "", 0},                  {2, true, 1, "load_and_continue", 13},
        {4, true, 1, "load_and_continue", 13}, {2, true, 0, "load_and_continue", 0},
        {4, false, 1, "", 0},
    };
    for (const Case& c : cases) {
        forget_calls();
        put32(next, 0);
        // The real load_and_continue would put its request here. The double does not, so the test
        // supplies 13 and expects it back as the next code.
        put32(0x4fea50, 13);
        put32(saved_at::mode, c.mode);
        put32(slot_used_word(6), c.used ? 1 : 0);
        plan(0x448e60).result = c.result;
        plan(0x448d50).result = c.result;
        select(2, 6);
        testing::internal::CaptureStdout();
        EXPECT_EQ(click(), c.next) << c.mode << " " << c.used;
        // A load that was tried and failed is told to the player.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  c.used && c.result == 0 ? "note: The saved game could not be loaded.\n" : "")
            << c.mode << " " << c.used;
        // The click sound belongs to the chosen slot, not to a successful load, so unused slots
        // sound too.
        EXPECT_EQ(calls_named("sound_sample_play").size(), 1u);
        if (*c.callee) {
            ASSERT_EQ(calls_named(c.callee).size(), 1u);
            // The slot number 6 is passed on, not the row 2 that was clicked.
            EXPECT_EQ(calls_named(c.callee)[0].args[0], 6u);
        } else {
            EXPECT_FALSE(called("load_game") || called("load_and_continue"));
        }
    }
}

// An unused slot's label is built anew from its number. The second mode proves it: the label then
// still holds "7_" and the cursor mark of the first round, and yet only one mark is found.
TEST_F(SavedClick, NameEntryStartsOnTheLabel) {
    for (uint32_t mode : {0u, 3u}) {
        put32(saved_at::mode, mode);
        put32(slot_used_word(7), 0);
        select(1, 7);
        EXPECT_EQ(click(), 0u);
        EXPECT_EQ(get_cstr(slot_label_at(7)), std::string("7_") + saved_games_data::kCursorMark);
        // Both of the editor's text buffers hold the name without the cursor mark, which belongs
        // to the shown label alone.
        EXPECT_EQ(get_cstr(0x5058ae), "7_");
        EXPECT_EQ(get_cstr(0x50580c), "7_");
        EXPECT_EQ(read32(ctx, 0x5057f0), 1u);
        EXPECT_EQ(read32(ctx, 0x505800), 180u);
        EXPECT_EQ(read32(ctx, 0x505804), 128u);
        EXPECT_EQ(read32(ctx, 0x505808), 0x100u);
        EXPECT_EQ(read32(ctx, 0x505950), 0u);
    }
    // A used slot keeps its label, and the entry starts on it: what the player types is added to the name saved
    // before, unless the editor's delete takes it away first.
    put32(slot_used_word(6), 1);
    // The mode is still 3 from the loop above, so this click starts an entry as well.
    put_text(slot_label_at(6), "6_AB");
    select(0, 6);
    click();
    EXPECT_EQ(get_cstr(slot_label_at(6)), std::string("6_AB") + saved_games_data::kCursorMark);
    EXPECT_EQ(get_cstr(0x5058ae), "6_AB");
    EXPECT_EQ(get_cstr(0x50580c), "6_AB");
    // A label that fills the field keeps its NUL inside it.
    put32(slot_used_word(8), 1);
    // 127 characters and the NUL fill the field, so there is no room for the cursor mark. It must
    // be left out, and slot 9 shows that nothing spilled over.
    put_text(slot_label_at(8), std::string(127, 'q'));
    put_text(slot_label_at(9), "next slot");
    select(2, 8);
    click();
    EXPECT_EQ(get_cstr(slot_label_at(8)), std::string(127, 'q'));
    EXPECT_EQ(get_cstr(slot_label_at(9)), "next slot");
}

// Row 10 leaves the screen whatever the slot: with code 10 in mode 1 and 0 in mode 3. The click
// sound depends on the slot, so it is heard with slot 10 and not with -1.
TEST_F(SavedClick, ExitRow) {
    struct Case {
        uint32_t mode;
        int32_t row, slot;
        size_t sounds;
        uint32_t next;
    } cases[] = {
        {1, 10, 10, 1, 10}, {1, 10, -1, 0, 10}, {3, 10, 10, 1, 0}, {3, 10, -1, 0, 0}, {0, -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        forget_calls();
        put32(next, 0);
        put32(saved_at::mode, c.mode);
        // Slot 10 is made used so that the check for no load means something: the exit row must
        // win over a slot that could be loaded.
        put32(slot_used_word(10), 1);
        select(c.row, c.slot);
        EXPECT_EQ(click(), c.next) << c.mode << " " << c.slot;
        EXPECT_EQ(calls_named("sound_sample_play").size(), c.sounds) << c.mode << " " << c.slot;
        EXPECT_FALSE(called("load_game") || called("load_and_continue"));
    }
}

// Replaces load_game alone, so here the real load_and_continue runs, which SavedClick swaps for a
// double.
class LoadAndContinue : public SavedTest {
protected:
    LoadAndContinue() { game_double<0x448e60>("load_game", 1); }
};

// The request depends on two values of the same word 0x4fea58: the one before the load (the screen
// below) and the one the load brings in. For example, 3 loaded over 4 gives 21, and 2 over 4 gives
// 20. A pair outside the table requests nothing but still answers 1.
TEST_F(LoadAndContinue, RequestsByTheSavedScreenAndTheScreenBelow) {
    struct Case {
        uint32_t saved, below, code;
    } cases[] = {
        {3, 1, 12}, {3, 3, 13}, {3, 4, 21}, {2, 1, 14}, {2, 3, 15}, {2, 4, 20},
        {3, 2, 0},  {2, 6, 0},  {1, 1, 0},  {4, 3, 0},  {6, 4, 0},
    };
    for (const Case& c : cases) {
        forget_calls();
        // 99 is not one of the request codes, so it stays visible when no request is made.
        put32(0x4fea50, 99);
        put32(0x4fea58, c.below);
        // The load overwrites the screen word, as the double does here. The routine has to read
        // the old value first, or both halves of the pair would be the same.
        plan(0x448e60).effect = [saved = c.saved](CpuContext& x) {
            write32(x, 0x4fea58, saved);
            return 1u;
        };
        EXPECT_EQ(call_cdecl(saved_at::load_and_continue, {5}), 1u);
        EXPECT_EQ(read32(ctx, 0x4fea50), c.code != 0 ? c.code : 99u) << c.saved << " under " << c.below;
        // The focus is reset after the load and before any mode request, and it is reset even when
        // no request follows.
        EXPECT_EQ(call_names(),
                  c.code != 0 ? (std::vector<std::string>{"world_list_op", "load_game", "mission_view_reset_focus",
                                                          "mode_request"})
                              : (std::vector<std::string>{"world_list_op", "load_game", "mission_view_reset_focus"}));
    }
}

// A failed load must stop the routine before the focus reset and leave the request word as it was.
TEST_F(LoadAndContinue, AFailedLoadRequestsNothing) {
    plan(0x448e60).result = 0;
    put32(0x4fea50, 99);
    EXPECT_EQ(call_cdecl(saved_at::load_and_continue, {5}), 0u);
    EXPECT_EQ(read32(ctx, 0x4fea50), 99u);
    EXPECT_FALSE(called("mission_view_reset_focus"));
}

}  // namespace
}  // namespace recomp::test
