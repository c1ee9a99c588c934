// The saved-games screen: its start and leave, the frame's title and rows, and the message handler with the name
// entry of a save.
#include <filesystem>

#include "saved_games/saved_fixture.h"

namespace recomp::test {
namespace {

using namespace saved_games_data;

// Runs the screen's own start, leave, draw and message routines while the slot routines they call
// are replaced by doubles. Tests judge them by the recorded calls and by the words left in guest
// memory. The real click, hover, scroll and label routines are tested in slots_test.cpp.
class Screen5 : public SavedTest {
protected:
    Screen5() {
        game_double<0x448ad0>("save_game", 1);
        game_double<0x4490f0>("screen5_click", 1);
        game_double<0x4488b0>("saved_games_read_slot_names", 0, 1);
        game_double<0x449420>("saved_games_scroll_drag", 0, 0);
        game_double<0x448780>("saved_games_hover_update");
        // Both samples get handle 3, so a test can tell a handle of this visit from an older one,
        // but not the click sample from the hover sample.
        plan(0x436b60).effect = [](CpuContext& c) {  // sound_sample_load: the next free sample slot
            write32(c, arg(c, 0), 3);
            return 1u;
        };
        // The handler writes its next-screen code here. Starting from 0 makes a code left by an
        // earlier call impossible to mistake for a new one.
        put32(next, 0);
    }
    // The second argument is the guest address where the handler stores the next-screen code. The
    // value returned here is the handler's own answer, so a test reads the code from `next`
    // separately.
    uint32_t input(uint32_t msg, uint32_t wparam = 0, uint32_t lparam = 0) {
        return call_cdecl(saved_at::screen5_input, {msg, next, wparam, lparam});
    }
    std::vector<MenuCall> texts_drawn() const { return calls_named("bitmap_font_draw_text"); }
    static constexpr uint32_t next = 0x7C900000;
};

// The table number 4 found at 0x514328 must be kept before the screen loads its own string table
// 2, because the leave routine selects the kept one again.
TEST_F(Screen5, StartKeepsItsHandlesAndCopiesTheDisplay) {
    put32(0x514328, 4);
    EXPECT_EQ(call_cdecl(saved_at::screen5_init, {}), 1u);
    EXPECT_EQ(read32(ctx, saved_at::previous_table), 4u);
    EXPECT_EQ(read32(ctx, saved_at::click_sample), 3u);
    EXPECT_EQ(read32(ctx, saved_at::hover_sample), 3u);
    EXPECT_EQ(read32(ctx, saved_at::picture_handle), 42u);
    EXPECT_EQ(read32(ctx, saved_at::colour_table_handle), 61u);
    EXPECT_EQ(read32(ctx, saved_at::background_handle), 60u);
    // The background has two bytes a pixel: 640 * 2 = 1280 bytes a row, and 1280 * 480 = 614400
    // bytes in all. The info set on handle 60 below must agree with this size.
    EXPECT_EQ(calls_named("tracked_alloc")[0].args[1], 2u * 640 * 480);
    EXPECT_EQ(calls_named("tracked_set_info")[0].args, (std::vector<uint32_t>{60, 1280, 480, 1280}));
    ASSERT_TRUE(called("copy_rect_words"));
    EXPECT_EQ(calls_named("copy_rect_words")[0].args[0], menu_at::surface);
    EXPECT_EQ(calls_named("strtab_load")[0].args[0], 2u);
}

TEST_F(Screen5, LeaveAfterAFailedStartReleasesOnlyWhatThisVisitGot) {
    // 17 differs from every handle the doubles give out (3, 42, 60, 61), so a stale handle passed
    // to a release would show up in the recorded arguments.
    for (uint32_t word : {saved_at::click_sample, saved_at::hover_sample, saved_at::picture_handle,
                          saved_at::colour_table_handle, saved_at::background_handle})
        put32(word, 17);  // an earlier visit's values
    plan(0x4472f0).effect = [](CpuContext&) { return 0u; };  // the picture library is missing
    EXPECT_EQ(call_cdecl(saved_at::screen5_init, {}), 0u);
    // The start has made calls of its own; dropping them leaves just the releases made by the
    // leave routine.
    forget_calls();
    EXPECT_EQ(call_cdecl(saved_at::screen5_leave, {}), 1u);
    // The samples were loaded before the picture library failed, so both must still be released,
    // with the new handle 3 and not the old 17.
    EXPECT_EQ(calls_named("sound_sample_free").size(), 2u);
    for (const MenuCall& c : calls_named("sound_sample_free")) EXPECT_EQ(c.args[0], 3u);
    // The picture, colour table and background were not reached in this visit. A failed start
    // therefore has to wipe their old words, or the leave routine would free handle 17 a second
    // time.
    EXPECT_FALSE(called("tracked_free"));
}

TEST_F(Screen5, LeaveReleasesInOrder) {
    // A table other than the screen's own 2, so the select checked below proves that the caller's
    // table comes back.
    put32(0x514328, 1);
    ASSERT_EQ(call_cdecl(saved_at::screen5_init, {}), 1u);
    forget_calls();
    EXPECT_EQ(call_cdecl(saved_at::screen5_leave, {}), 1u);
    // The screen's string table is released before the earlier one is selected, then come the
    // samples, and the three tracked blocks are last.
    EXPECT_EQ(call_names(), (std::vector<std::string>{"strtab_release", "strtab_select", "sound_sample_free",
                                                      "sound_sample_free", "tracked_free", "tracked_free",
                                                      "tracked_free"}));
    EXPECT_EQ(calls_named("strtab_select")[0].args[0], 1u);
    std::vector<uint32_t> freed;
    for (const MenuCall& c : calls_named("tracked_free")) freed.push_back(c.args[0]);
    // Background, picture, colour table: the values come from the fixture's allocation and load
    // doubles, so this fixes the order as well as the set.
    EXPECT_EQ(freed, (std::vector<uint32_t>{60, 42, 61}));
}

TEST_F(Screen5, TitleByUse) {
    // Each entry names its own index, so a title taken from a wrong index is seen at once.
    for (uint32_t i = 0; i < 19; ++i) strings()[i] = "entry " + std::to_string(i);
    struct Case {
        uint32_t mode;
        // Modes 0 to 3 use entry 10 + mode, while mode 4 breaks the pattern with entry 18. Mode 5
        // has no title, which the empty string marks here.
        const char* title;
    } cases[] = {{0, "entry 10"}, {1, "entry 11"}, {2, "entry 12"}, {3, "entry 13"}, {4, "entry 18"}, {5, ""}};
    for (const Case& c : cases) {
        forget_calls();
        put32(saved_at::mode, c.mode);
        call_cdecl(saved_at::screen5_main, {});
        std::vector<std::string> at_title;
        // The title is recognised by its position alone. Collecting every text drawn there also
        // catches a title that is drawn twice.
        for (const MenuCall& t : texts_drawn())
            if (t.args[2] == uint32_t(kOriginX + 100) && t.args[3] == uint32_t(kOriginY - 9)) at_title.push_back(t.texts[1]);
        if (*c.title) {
            EXPECT_EQ(at_title, (std::vector<std::string>{c.title})) << c.mode;
        } else {
            // For a mode without a title nothing may be drawn at that place, not even an empty
            // text.
            EXPECT_TRUE(at_title.empty());
        }
    }
}

TEST_F(Screen5, TitleLongerThanItsBufferIsCut) {
    // 200 characters against a buffer of 128: 127 are kept and the last byte is left for the NUL.
    strings()[10] = std::string(200, 't');
    put32(saved_at::mode, 0);
    call_cdecl(saved_at::screen5_main, {});
    bool found = false;
    for (const MenuCall& t : texts_drawn())
        if (t.args[3] == uint32_t(kOriginY - 9)) {
            EXPECT_EQ(t.texts[1], std::string(127, 't'));
            found = true;
        }
    // Without this the test would pass if no text were drawn at the title's height, since the
    // check in the loop would not run.
    EXPECT_TRUE(found);
}

// With first slot 20, row 3 shows slot 23 and row 4 slot 24. Mode 4 takes the text of a used slot
// from string entry 100 + slot (123 for slot 23) and shows entry 19 for an unused one; mode 1
// shows the stored labels whether or not the slot is used.
TEST_F(Screen5, RowsShowLabelsOrTheSidesEntries) {
    strings()[19] = "free";
    strings()[123] = "side slot 23";
    put32(saved_at::first_slot, 20);
    put32(saved_at::selected_slot, 23);
    put32(slot_used_word(23), 1);
    put_text(slot_label_at(23), "label 23");
    put_text(slot_label_at(24), "label 24");
    for (uint32_t mode : {4u, 1u}) {
        forget_calls();
        put32(saved_at::mode, mode);
        call_cdecl(saved_at::screen5_main, {});
        std::vector<MenuCall> rows;
        // Rows are 15 apart from y + 40, so ten of them end at y + 175. The range leaves out the
        // title above and whatever is drawn from y + 190 on.
        for (const MenuCall& t : texts_drawn())
            if (t.args[3] >= uint32_t(kOriginY + 40) && t.args[3] < uint32_t(kOriginY + 190)) rows.push_back(t);
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(rows[3].args[3], uint32_t(kOriginY + 85));
        // The selected slot's row is drawn in a colour of its own; row 4 shows the colour of the
        // others.
        EXPECT_EQ(rows[3].args[5], 0xffffu);
        EXPECT_EQ(rows[4].args[5], 0x9cd3u);
        if (mode == 4) {
            EXPECT_EQ(rows[3].texts[1], "side slot 23");
            EXPECT_EQ(rows[4].texts[1], "free");
            EXPECT_EQ(rows[3].args[9], 0u);
        } else {
            EXPECT_EQ(rows[3].texts[1], "label 23");
            EXPECT_EQ(rows[4].texts[1], "label 24");
            EXPECT_EQ(rows[3].args[9], 1u);
        }
        ASSERT_EQ(calls_named("rect_halve_brightness").size(), 1u);
        // The bar behind the selected row starts at 27 + 3 * 15 = 72, which is 13 above that row's
        // text at 85.
        EXPECT_EQ(calls_named("rect_halve_brightness")[0].args[3], uint32_t(kOriginY + 27 + 45));
    }
}

TEST_F(Screen5, ThumbLinesStayInsideTheirTrack) {
    // Position -1 is what the scroll bar gives for its topmost hit, y 119. Line i of the thumb
    // lies at position + 95 + i, so here at 94 + i.
    put32(saved_at::scroll_pos, 0xFFFFFFFFu);
    call_cdecl(saved_at::screen5_main, {});
    std::vector<uint32_t> ys;
    uint32_t brightest = 0;
    for (const MenuCall& l : calls_named("draw_line"))
        if (l.args[1] == 410) {
            // Lines are recorded in drawing order, so the first and last entries are the top and
            // bottom of the visible part.
            ys.push_back(l.args[2]);
            if (l.args[2] == 118) brightest = l.args[5];
        }
    ASSERT_FALSE(ys.empty());
    EXPECT_EQ(ys.front(), 121u);
    EXPECT_EQ(ys.back(), 143u);
    EXPECT_EQ(brightest, 0u);  // not drawn: above the track
    // The middle line (i = 24): R 150, G 125, B 75.
    put32(saved_at::scroll_pos, 80);
    forget_calls();
    call_cdecl(saved_at::screen5_main, {});
    for (const MenuCall& l : calls_named("draw_line"))
        if (l.args[1] == 410 && l.args[2] == 80 + 95 + 24) {
            // Colours are packed as 5, 6 and 5 bits. Red 150 becomes 144, green 125 becomes 124
            // and blue 75 becomes 9, which gives 0x93E9.
            EXPECT_EQ(l.args[5], (150u & 0xf8) << 8 | (124u << 3) | (75u >> 3));
        }
}

// The editor double: types `text`, or ends the entry (accepted, cancelled) as the line editor does.
struct Editor {
    // An ended entry with `cancel` set still carries its text, so the handler has to look for the
    // cancel mark to tell it from an accepted one.
    std::string text;
    bool ends = false, cancel = false;
};

// Adds a running name entry on slot 6. The double reads `editor` at the time of the call, so a
// test may replace it after construction and before each message.
class Screen5Entry : public Screen5 {
protected:
    Screen5Entry() {
        plan(0x4392e0).effect = [this](CpuContext& c) {
            // With no entry running the editor answers 0, and the message goes on to the rest of
            // the handler.
            if (read32(c, 0x5057f0) == 0) return 0u;
            uint32_t shown = arg(c, 3);
            // A cancel is reported through the text at 0x5058ae, not through the answer, which is
            // 1 either way.
            if (editor.cancel) write_guest_cstr(c, 0x5058ae, kCancelMark);
            // While the entry runs the shown text carries the cursor mark; once it ends the mark
            // is gone, so it does not get into the saved label.
            write_guest_cstr(c, shown, editor.ends ? editor.text : editor.text + kCursorMark);
            if (editor.ends) write32(c, 0x5057f0, 0);
            return 1u;
        };
        put32(saved_at::selected_slot, 6);
        // A neighbour with a known label shows whether a write to slot 6 runs past its field.
        put_text(slot_label_at(7), "next slot");
        put32(0x5057f0, 1);
    }
    Editor editor;
};

// A save needs an accepted and non-empty text. In mode 3 the next code depends on that: 4 after a
// save and 0 otherwise. In modes 0 and 1 the code is 10 whether or not something was saved.
TEST_F(Screen5Entry, EndedEntriesSaveAndSetTheNextCode) {
    struct Case {
        uint32_t mode;
        std::string text;
        bool cancel;
        bool saves;
        uint32_t next;
    } cases[] = {
        {3, "Keep", false, true, 4}, {3, "Keep", true, false, 0}, {3, "", false, false, 0},
        {1, "Keep", false, true, 10}, {1, "Keep", true, false, 10}, {0, "", false, false, 10},
    };
    for (const Case& c : cases) {
        forget_calls();
        put32(next, 0);
        // The double clears this word when an entry ends, so each case has to start the entry
        // again.
        put32(0x5057f0, 1);
        // Removes the cancel mark of the case before, which would otherwise turn an accepted entry
        // into a cancelled one.
        put_text(0x5058ae, "before");
        put32(saved_at::mode, c.mode);
        editor = Editor{c.text, true, c.cancel};
        EXPECT_EQ(input(258, 'a'), 1u);
        EXPECT_EQ(called("save_game"), c.saves) << c.mode << " " << c.text << " " << c.cancel;
        if (c.saves) {
            EXPECT_EQ(calls_named("save_game")[0].args[0], 6u);
        }
        EXPECT_EQ(read32(ctx, next), c.next) << c.mode << " " << c.text << " " << c.cancel;
        EXPECT_EQ(get_cstr(slot_label_at(6)), c.text);
    }
}

// A save that fails is told to the player, and the slot shows the label its file holds (or the label of a slot
// without a file), not the name typed; the screen's next code is as after a save.
TEST_F(Screen5Entry, AFailedSaveIsToldAndTheSlotKeepsWhatItsFileHolds) {
    use_game_folder();
    strings()[1] = "Empty";
    put32(saved_at::mode, 1);
    // The save double now reports failure, which must change the label and the message but not the
    // next code.
    plan(0x448ad0).result = 0;
    struct Case {
        bool file;
        const char* label;
    } cases[] = {{true, "Old name"}, {false, "6_Empty"}};
    for (const Case& c : cases) {
        // The explicit length 9 keeps the NUL after the name, and 252 more bytes bring the file to
        // 261. The x bytes behind the NUL must not appear in the label.
        if (c.file)
            folder->make_file("dir6/baseg06.sv", std::string("Old name\0", 9) + std::string(252, 'x'));
        else
            std::filesystem::remove(std::filesystem::path(folder_path) / "dir6/baseg06.sv");
        put32(next, 0);
        put32(0x5057f0, 1);
        put_text(0x5058ae, "Old name");
        // The typed name differs from the file's, so a label that was not read back would show
        // "New name".
        editor = Editor{"New name", true, false};
        testing::internal::CaptureStdout();
        EXPECT_EQ(input(258, 'a'), 1u);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(called("save_game"));
        EXPECT_NE(out.find("note: The game could not be saved.\n"), std::string::npos) << out;
        EXPECT_EQ(get_cstr(slot_label_at(6)), c.label);
        EXPECT_EQ(read32(ctx, next), 10u);
    }
}

// The settings panel writes its code (-1 when the message was not its own) into the slot of the message
// argument; the name entry and the music still get the message the handler received, so a typed character
// reaches the entry.
TEST_F(Screen5Entry, TheNameEntryGetsTheMessageThatTheSettingsPanelWroteOver) {
    // The panel's fourth argument is the address of the message. Overwriting it and answering 0
    // lets the handler go on with its own copy spoiled.
    plan(0x460520).effect = [](CpuContext& c) {
        write32(c, arg(c, 3), 0xffffffffu);
        return 0u;
    };
    editor = Editor{"Kee", false, false};
    EXPECT_EQ(input(258, 'e'), 1u);
    ASSERT_TRUE(called("text_format"));
    EXPECT_EQ(calls_named("text_format")[0].args[0], 258u);
    EXPECT_EQ(get_cstr(slot_label_at(6)), std::string("Kee") + kCursorMark);
    // With the entry closed, an unknown message passes the editor and reaches the music call,
    // which must see 0x1234 and not -1.
    put32(0x5057f0, 0);
    forget_calls();
    EXPECT_EQ(input(0x1234), 0u);
    ASSERT_TRUE(called("music_play_if_enabled"));
    EXPECT_EQ(calls_named("music_play_if_enabled")[0].args[0], 0x1234u);
}

TEST_F(Screen5Entry, ATypedLabelStaysInsideItsField) {
    // The editor double writes 128 characters and the cursor mark, one more character than the
    // label field can hold beside its NUL. The handler must cut the copy at 127, which also drops
    // the mark.
    editor = Editor{std::string(128, 'w'), false, false};
    EXPECT_EQ(input(258, 'w'), 1u);
    EXPECT_EQ(get_cstr(slot_label_at(6)), std::string(127, 'w'));
    EXPECT_EQ(get_cstr(slot_label_at(7)), "next slot");
    // The entry is still running, so neither a save nor a screen change may follow from a typed
    // character.
    EXPECT_FALSE(called("save_game"));
    EXPECT_EQ(read32(ctx, next), 0u);
}

TEST_F(Screen5, KeysAndMouse) {
    // The action key (class 2) clicks while no entry runs; other keys are swallowed.
    for (uint32_t key_class : {2u, 3u}) {
        forget_calls();
        // The key's class is written through the third argument; the answer stays 1, so the class
        // alone decides whether the key clicks.
        plan(0x47efa0).effect = [key_class](CpuContext& c) {
            write8(c, arg(c, 2), static_cast<uint8_t>(key_class));
            return 1u;
        };
        EXPECT_EQ(input(258, 13), 1u);
        EXPECT_EQ(called("screen5_click"), key_class == 2);
    }
    forget_calls();
    put32(0x5057f0, 1);  // an entry runs: the mouse neither hovers nor clicks
    EXPECT_EQ(input(512), 1u);
    EXPECT_EQ(input(513), 1u);
    EXPECT_FALSE(called("saved_games_hover_update") || called("screen5_click"));
    put32(0x5057f0, 0);
    forget_calls();
    EXPECT_EQ(input(513), 1u);
    // The panel, the entry and the music see the message before the mouse case does. The scroll
    // bar is tried ahead of the click, which follows because the scroll double reports no hit.
    EXPECT_EQ(call_names(), (std::vector<std::string>{"display_fallback_update", "options_mouse", "bitmap_font_get",
                                                      "text_format",
                                                      "music_play_if_enabled", "mouse_set_flag_a",
                                                      "saved_games_scroll_drag", "screen5_click"}));
    forget_calls();
    EXPECT_EQ(input(515), 0u);  // the double click: no case
    EXPECT_EQ(input(516), 1u);
    EXPECT_EQ(calls_named("mouse_set_flag_b")[0].args[0], 1u);
    // An answer of 0 does not mean that nothing was done: the client size is read for this message
    // all the same.
    EXPECT_EQ(input(71), 0u);
    EXPECT_TRUE(called("display_read_client_size"));
    EXPECT_EQ(input(32), 1u);
    EXPECT_EQ(input(0x1234), 0u);
}

}  // namespace
}  // namespace recomp::test
