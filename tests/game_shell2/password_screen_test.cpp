// The password screen of mode 8.
#include <gtest/gtest.h>

#include <algorithm>

#include "game_shell2/shell2_fixture.h"
#include "support/byte_results.h"

namespace recomp::test {
namespace {

// The tests call the screen's set-up, leave, frame and input functions directly, with display,
// fonts, files and string tables replaced by doubles. The text entry is doubled as well: g_entry
// scripts how it ends, and the checks follow the result into the purpose word, the next word, the
// password field and the restarted entry.
constexpr uint32_t kInit = 0x462440, kLeave = 0x4626e0, kMain = 0x4627a0, kInput = 0x462a50,
                   kSetPurpose = 0x462ed0;
// The purpose drives both drawing and input: 0 takes a new password, 2 asks for the existing one,
// and 1 is the state after a wrong one.
constexpr uint32_t kPurpose = 0x512fe4, kTypedText = 0x512ab0, kSnapshotHandle = 0x512fdc, kPanelHandle = 0x512bd0,
                   kColourTableHandle = 0x512bd4, kEntryActive = 0x5057f0, kEntryBuffer = 0x50580c,
                   kEntryLastText = 0x5058ae;
// Guest addresses picked by the tests: the surface that display_begin answers, the out-word passed
// to the input handler, and the record that ddraw_record answers.
constexpr uint32_t kPixels = 0x21000000, kNext = 0x20006000, kRecord = 0x4fec80;
// Group 2's password field in the progress record, and the saved-game code that inverts the fields as the saved
// games keep them.
constexpr uint32_t kField = 0x509e83 + 25 * 2, kPasswordsInvert = 0x43bcc0;
// 640 pixels of 2 bytes.
constexpr uint32_t kPitch = 1280;

// What the text entry's handler does: whether it used the message, the text it finished with (none: still
// typing), and the copy of the last text it keeps.
struct Entry {
    // The default is an entry that finishes with empty text, so tests that need another outcome
    // must set it.
    uint32_t used = 1;
    bool finished = true;
    std::string typed, last;
};
Entry g_entry;

class PasswordScreen : public Shell2Test {
protected:
    PasswordScreen() {
        // The global outlives each test, so a script left by the last one has to be wiped here.
        g_entry = {};
        bind_crt_import(0x52561c, "msvcrt.dll", "strncpy");
        game_double<0x45f030>("cursor_select", 1);
        game_double<0x45f200>("cursor_show", 1);
        game_double<0x470b50>("strtab_load", 2);
        game_double<0x470da0>("strtab_release", 1);
        game_double<0x471090>("strtab_select", 1);
        game_double<0x470fe0>("strtab_get", 1);
        stand_in(0x470fe0).effect = [](CpuContext& c) {
            // Each string number has its own slot of 0x40 bytes, so several strings can be held at
            // once without overwriting each other; string 14 lies at 0x20007380.
            uint32_t text = 0x20007000 + 0x40 * arg(c, 0);
            write_guest_cstr_for_test(c, text, "string " + std::to_string(arg(c, 0)));
            return text;
        };
        game_double<0x4632b0>("data_path_fmt", 2, 0x513f3b);
        game_double<0x4472f0>("load_resource_file", 2);
        stand_in(0x4472f0).effect = [](CpuContext& c) {
            // The handle goes back through the second argument, and the return value is just
            // success.
            write32(c, arg(c, 1), 3);
            return 1u;
        };
        game_double<0x42b5f0>("bmp_load_palette", 4);
        game_double<0x461c20>("display_fallback_copy", 1);
        // With 565 answered here, the colours the frame test expects are 16-bit values: 0xF800 is
        // pure red and 0xFFE0 is yellow.
        game_double<0x461e70>("display_pixel_format", 0, 565);
        game_double<0x463a60>("colour_table_build", 3);
        game_double<0x461e90>("display_value_by_index", 1, 2);
        game_double<0x4617b0>("display_begin", 0, kPixels);
        game_double<0x461880>("display_end");
        game_double<0x4618d0>("display_present", 2);
        game_double<0x461e60>("display_pitch", 0, kPitch);
        game_double<0x439e20>("bitmap_font_get", 1, 0x5000);
        game_double<0x447b80>("clip_set_ltrb", 4);
        game_double<0x439be0>("bitmap_font_target", 3);
        game_double<0x447bb0>("blit_set_colour_table", 1);
        game_double<0x4475d0>("sprite_set_draw_frame", 6);
        game_double<0x439610>("bitmap_font_draw_text", 10);
        stand_in(0x439610).effect = [](CpuContext& c) {
            // The log entry is made before the effect runs, so back() is this very call. Zeroing
            // the pointer keeps addresses out of the comparison.
            shell2_doubles().calls.back().args[1] = 0;  // the text is checked by its contents
            drawn().push_back(read_guest_cstr_for_test(c, arg(c, 1)));
            return 1u;
        };
        game_double<0x460ed0>("options_draw_b", 2);
        game_double<0x460d30>("options_draw_a", 3);
        game_double<0x461d00>("display_fallback_update", 3, 0);
        game_double<0x4392e0>("text_format", 5);
        // This plays the text entry. On finishing it fills the caller's text, keeps the last text
        // and clears the active flag, as the code under test expects to find them. Unused or
        // unfinished input changes no guest memory.
        stand_in(0x4392e0).effect = [](CpuContext& c) {
            if (g_entry.used != 0 && g_entry.finished) {
                write_guest_cstr_for_test(c, arg(c, 3), g_entry.typed);
                write_guest_cstr_for_test(c, kEntryLastText, g_entry.last);
                write32(c, kEntryActive, 0);
            }
            return g_entry.used;
        };
        // The group, a byte result: AL 2 over upper bytes that are not the value.
        game_double<0x43b2c0>("progress_group", 0, al_result(2));
        // It answers group 2's field whatever it is asked for, so tests must check its argument to
        // know that the right group was requested.
        game_double<0x43b650>("progress_password_field", 1, kField);
        game_double<0x448770>("saved_games_set_mode", 1);
        game_double<0x432c30>("ddraw_record", 0, kRecord);
        game_double<0x461e20>("display_read_client_size");
        put32(0x4cb1ec, 200);
        put32(0x4cb1f0, 150);
        // The list is static and would otherwise carry over texts from an earlier test.
        drawn().clear();
    }
    static std::vector<std::string>& drawn() {
        static std::vector<std::string> texts;
        return texts;
    }
    static void write_guest_cstr_for_test(CpuContext& c, uint32_t address, const std::string& text) {
        // The extra byte copies the terminator, which the reader below relies on to stop.
        copy_to_guest(c, address, text.c_str(), static_cast<uint32_t>(text.size() + 1));
    }
    static std::string read_guest_cstr_for_test(CpuContext& c, uint32_t address) {
        std::string s;
        // The string's growing size doubles as the read offset. The loop has no other limit, so
        // the guest text must end in a zero byte.
        for (uint8_t b; (b = read8(c, address + static_cast<uint32_t>(s.size()))) != 0;) s.push_back(char(b));
        return s;
    }
    // A finished entry in `purpose`; answers the input handler's result.
    uint32_t finish(uint32_t purpose, const std::string& typed, const std::string& last = "x") {
        put32(kPurpose, purpose);
        // The double clears this when it finishes, so a 1 after the call proves that the entry was
        // started again.
        put32(kEntryActive, 1);
        put32(kNext, 0);
        g_entry = {1, true, typed, last};
        // Calls made while preparing the case, such as inverting the fields, are dropped here and
        // do not count.
        shell2_doubles().calls.clear();
        // Message 0x102 is WM_CHAR and 13 is the Enter key.
        return call_cdecl(kInput, {0x102, kNext, 13, 0});
    }
    void set_field(const std::string& bytes) {
        // 32 bytes are filled for a 25-byte field, so a write past its end is visible, and a
        // full-length password is followed by 0xEE instead of a zero.
        fill_guest(ctx, kField, 0xEE, 32);
        copy_to_guest(ctx, kField, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
};

TEST_F(PasswordScreen, SetPurposeStoresIt) {
    EXPECT_EQ(call_cdecl(kSetPurpose, {2}), 2u);
    EXPECT_EQ(read32(ctx, kPurpose), 2u);
}

TEST_F(PasswordScreen, SetUpTakesASnapshotAndStartsTheEntry) {
    // Marks the start of each row with its own number, so row 479 begins with 0x200081df. A
    // snapshot copied with the wrong pitch or too few rows would miss the last mark.
    for (uint32_t i = 0; i < 480; ++i) put32(kPixels + kPitch * i, 0x20008000 + i);
    // Here and below, old values are planted so that the cleared state checked later must come
    // from the set-up itself.
    put32(0x512fe8, 9);
    put32(kEntryActive, 0);
    put_text(kEntryBuffer, "old");
    put_text(kEntryLastText, "old");
    EXPECT_EQ(call_cdecl(kInit, {}), 1u);
    EXPECT_EQ(read32(ctx, 0x512fe8), 0u);
    EXPECT_EQ(calls_named("cursor_select")[0].args, (std::vector<uint32_t>{255}));
    EXPECT_EQ(calls_named("strtab_load")[0].args[0], 2u);
    EXPECT_EQ(calls_named("data_path_fmt")[0].args[0], 4u);
    EXPECT_EQ(calls_named("data_path_fmt")[1].args[0], 0u);
    EXPECT_EQ(calls_named("load_resource_file")[0].args, (std::vector<uint32_t>{0x513f3b, kPanelHandle}));
    EXPECT_EQ(calls_named("bmp_load_palette")[0].args, (std::vector<uint32_t>{0x513f3b, 0x512bd8, 0, 255}));
    EXPECT_EQ(calls_named("colour_table_build")[0].args, (std::vector<uint32_t>{0x512bd8, kColourTableHandle, 565}));
    uint32_t snapshot = read32(ctx, kSnapshotHandle);
    // The handle is an index into a table of 74-byte records: the block's address is at +4, its
    // size at +8, then 1280, 480 and 1280 again for the 640 by 480 picture of 2-byte pixels.
    uint32_t record = 0x50de50 + 74 * snapshot;
    EXPECT_EQ(read32(ctx, record + 8), 2u * 640 * 480);
    EXPECT_EQ(read32(ctx, record + 12), 1280u);
    EXPECT_EQ(read32(ctx, record + 16), 480u);
    EXPECT_EQ(read32(ctx, record + 20), 1280u);
    uint32_t block = read32(ctx, record + 4);
    EXPECT_EQ(read32(ctx, block), 0x20008000u);
    // First and last row are compared, by their first word alone.
    EXPECT_EQ(read32(ctx, block + 1280 * 479), 0x20008000u + 479);
    EXPECT_EQ(read32(ctx, kEntryActive), 1u);
    EXPECT_EQ(read32(ctx, 0x505800), 180u);
    EXPECT_EQ(read32(ctx, 0x505804), 25u);
    EXPECT_EQ(read32(ctx, 0x505808), 0x5000u);
    EXPECT_EQ(get_cstr(kEntryBuffer), "");
    EXPECT_EQ(get_cstr(kEntryLastText), "");
    EXPECT_EQ(get_cstr(kTypedText), shell2_data::kEntryStart);
    // Fetching the font is the last call to a double, after the snapshot and the file loading.
    EXPECT_EQ(call_names().back(), "bitmap_font_get");
}

TEST_F(PasswordScreen, AFailedSetUpStepReportsAndAnswersZero) {
    struct Case {
        // The double made to fail, the call that must come right before the report, and the text
        // and line the report must carry.
        uint32_t key;
        const char* last_call;
        uint32_t text, line;
    } cases[] = {{0x470b50, "strtab_load", 0x4c1ad8, 140},
                 {0x4472f0, "load_resource_file", 0x4c1788, 150},
                 {0x42b5f0, "bmp_load_palette", 0x4c176c, 160}};
    for (const Case& c : cases) {
        shell2_doubles().calls.clear();
        Shell2Plan& s = stand_in(c.key);
        auto saved = s.effect;
        // The effect has to go, because its own return value would otherwise stand in for the
        // failing 0.
        s.effect = nullptr;
        s.result = 0;
        std::vector<std::string> events = events_of([&] { EXPECT_EQ(call_cdecl(kInit, {}), 0u); });
        // Guards the index size() - 2 on the next line.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[events.size() - 2], c.last_call);
        EXPECT_EQ(events.back(), report_event(0x462440, c.text, c.line));
        // Restored so that the following case gets past this step and fails at its own.
        s.effect = saved;
        s.result = 1;
    }
    // With the steps before it working again, set-up now fails for want of memory. It must do so
    // before display_begin, or the display would be left begun with no matching end.
    heap_doubles().fail = true;
    std::vector<std::string> events = events_of([&] { EXPECT_EQ(call_cdecl(kInit, {}), 0u); });
    EXPECT_EQ(events.back(), report_event(0x462440, 0x4bf090, 174));
    EXPECT_TRUE(calls_named("display_begin").empty());
}

TEST_F(PasswordScreen, LeaveReleasesEverythingEvenAfterAFailure) {
    // Answering 0 makes every free fail, as the string table's release does below. Leaving must
    // still go through all four steps, report each and answer 1.
    game_double<0x44b070>("tracked_free", 1, 0);
    stand_in(0x470da0).result = 0;
    // Three different handles, so the checks below can tell the order of release: snapshot, panel,
    // then colour table.
    put32(kSnapshotHandle, 4);
    put32(kPanelHandle, 5);
    put32(kColourTableHandle, 6);
    std::vector<std::string> events = events_of([&] { EXPECT_EQ(call_cdecl(kLeave, {}), 1u); });
    EXPECT_EQ(events, (std::vector<std::string>{"strtab_release", report_event(0x4626e0, 0x4c1b34, 236),
                                                "tracked_free", report_event(0x4626e0, 0x4bfbe8, 242),
                                                "tracked_free", report_event(0x4626e0, 0x4bfbe8, 248),
                                                "tracked_free", report_event(0x4626e0, 0x4bfbe8, 254)}));
    std::vector<Shell2Call> freed = calls_named("tracked_free");
    EXPECT_EQ(freed[0].args[0], 4u);
    EXPECT_EQ(freed[1].args[0], 5u);
    EXPECT_EQ(freed[2].args[0], 6u);
    EXPECT_EQ(calls_named("strtab_release")[0].args, (std::vector<uint32_t>{2}));
}

TEST_F(PasswordScreen, TheFrameDrawsThePromptOfItsPurpose) {
    put_text(kTypedText, "abc");
    // Purposes 0 and 2 differ in the prompt alone, and purpose 1 shows its message where the typed
    // text would be. Purpose 3 has no text at all, yet its frame is still drawn and presented.
    struct Case {
        uint32_t purpose;
        std::vector<std::string> texts;
        std::vector<std::vector<uint32_t>> places;  // x, y, colour, shadow, last argument
    } cases[] = {
        {0, {"string 14", "abc", "string 16"}, {{208, 200, 0xFFFF, 0x7BEF, 0}, {208, 230, 0xFFE0, 0x7BE0, 0},
                                                {300, 141, 0xCE59, 0x528A, 1}}},
        {1, {"string 17", "string 16"}, {{208, 230, 0xF800, 0x6000, 0}, {300, 141, 0xCE59, 0x528A, 1}}},
        {2, {"string 15", "abc", "string 16"}, {{208, 200, 0xFFFF, 0x7BEF, 0}, {208, 230, 0xFFE0, 0x7BE0, 0},
                                                {300, 141, 0xCE59, 0x528A, 1}}},
        {3, {}, {}},
    };
    for (const Case& c : cases) {
        shell2_doubles().calls.clear();
        drawn().clear();
        put32(kPurpose, c.purpose);
        EXPECT_EQ(call_cdecl(kMain, {}), 1u);
        EXPECT_EQ(drawn(), c.texts) << c.purpose;
        std::vector<Shell2Call> draws = calls_named("bitmap_font_draw_text");
        ASSERT_EQ(draws.size(), c.places.size());
        for (size_t i = 0; i < draws.size(); ++i) {
            const std::vector<uint32_t>& a = draws[i].args;
            // Argument 1 is missing here because the double zeroed it; the texts were compared
            // through drawn() instead.
            EXPECT_EQ((std::vector<uint32_t>{a[2], a[3], a[5], a[6], a[9]}), c.places[i]) << c.purpose << " " << i;
            EXPECT_EQ(a[0], 0x5000u);
            EXPECT_EQ(a[4] | a[7] | a[8], 0u);
        }
        EXPECT_EQ(calls_named("sprite_set_draw_frame")[0].args[4], 178u);
        EXPECT_EQ(calls_named("sprite_set_draw_frame")[0].args[5], 92u);
        EXPECT_EQ(calls_named("clip_set_ltrb")[0].args, (std::vector<uint32_t>{0, 0, 639, 479}));
        std::vector<std::string> names = call_names();
        // The last five calls are compared in order: the display must be ended before it is
        // presented.
        EXPECT_EQ(std::vector<std::string>(names.end() - 5, names.end()),
                  (std::vector<std::string>{"options_draw_b", "options_draw_a", "strtab_select", "display_end",
                                            "display_present"}));
        EXPECT_EQ(calls_named("display_present")[0].args, (std::vector<uint32_t>{1, 1}));
    }
}

TEST_F(PasswordScreen, TheRightPasswordLeavesWithRequestSeven) {
    struct Case {
        // Built with an explicit length of 7, since a plain literal would stop at the zero and the
        // terminator would be lost. The 25-letter fields have no terminator, so the comparison has
        // to stop at the field's length instead of running into the 0xEE bytes.
        std::string field;  // the group's field, plain
        std::string typed;
        // The stored password may be plain or inverted, and the screen must accept the right one
        // in both forms. A prefix such as secre must still be refused.
        bool saved_form;  // the field as the saved games keep it
        uint32_t next, purpose;
    } cases[] = {
        {std::string("secret\0", 7), "secret", false, 7, 2},
        {std::string("secret\0", 7), "secreT", false, 0, 1},
        {std::string("secret\0", 7), "secret", true, 7, 2},
        {std::string("secret\0", 7), "secre", true, 0, 1},
        {std::string(25, 'k'), std::string(25, 'k'), false, 7, 2},
        {std::string(25, 'k'), std::string(25, 'k'), true, 7, 2},
        {std::string(25, 'k'), std::string(24, 'k'), false, 0, 1},
    };
    for (const Case& c : cases) {
        set_field(c.field);
        // This runs the guest's own inverting code on the field, so the test does not depend on a
        // second copy of that rule.
        if (c.saved_form) call_cdecl(kPasswordsInvert, {});
        EXPECT_EQ(finish(2, c.typed), 1u) << c.typed;
        EXPECT_EQ(read32(ctx, kNext), c.next) << c.typed << " " << c.saved_form;
        // A match keeps purpose 2 and asks for 7; a mismatch stays on the screen with purpose 1
        // and no request.
        EXPECT_EQ(read32(ctx, kPurpose), c.purpose) << c.typed << " " << c.saved_form;
        EXPECT_EQ(calls_named("progress_password_field")[0].args, (std::vector<uint32_t>{2}));
    }
}

TEST_F(PasswordScreen, AfterAWrongPasswordAnyKeyLeavesWithRequestFour) {
    set_field(std::string("secret\0", 7));
    finish(2, "wrong");
    EXPECT_EQ(read32(ctx, kPurpose), 1u);
    g_entry.used = 0;  // the entry is over: the handler uses nothing
    // Key down, character and the three button-down messages. 0x10100 has 0x100 in its low 16 bits
    // and must count as a key down, so the upper half is ignored.
    for (uint32_t msg : {0x100u, 0x102u, 0x201u, 0x204u, 0x207u, 0x10100u}) {
        put32(kNext, 0);
        // The answer is 0 although a request was stored: the two results are independent, and the
        // request is what makes the window procedure leave the screen.
        EXPECT_EQ(call_cdecl(kInput, {msg, kNext, 0, 0}), 0u) << msg;
        EXPECT_EQ(read32(ctx, kNext), 4u) << msg;
    }
    // Key up, mouse move and button up must not leave, or releasing the key that finished the
    // entry would dismiss the message at once.
    for (uint32_t msg : {0x101u, 0x200u, 0x202u}) {
        put32(kNext, 0);
        EXPECT_EQ(call_cdecl(kInput, {msg, kNext, 0, 0}), 0u) << msg;
        EXPECT_EQ(read32(ctx, kNext), 0u) << msg;
    }
    put32(kPurpose, 2);
    put32(kNext, 0);
    EXPECT_EQ(call_cdecl(kInput, {0x100, kNext, 0, 0}), 0u);
    EXPECT_EQ(read32(ctx, kNext), 0u) << "only after a wrong password";
    // The scripted entry still answers that it used nothing, so the 1 comes from the screen's own
    // rule for keys during an active entry.
    put32(kEntryActive, 1);
    EXPECT_EQ(call_cdecl(kInput, {0x100, kNext, 0, 0}), 1u) << "a key while the entry is active is used";
}

TEST_F(PasswordScreen, ANewPasswordIsStoredAndTheSavedGamesAreNext) {
    // Around the field's limit: 24 letters leave room for the terminator as the 25th byte, while
    // 25 fill the field and leave none.
    for (size_t length : {6u, 24u, 25u}) {
        // An empty string copies no bytes, so the whole area holds 0xEE.
        set_field("");
        std::string typed(length, 'p');
        EXPECT_EQ(finish(0, typed), 1u);
        std::vector<uint8_t> expected(typed.begin(), typed.end());
        if (length < 25) expected.push_back(0);
        while (expected.size() < 32) expected.push_back(0xEE);
        EXPECT_EQ(get_bytes(kField, 32), expected) << "nothing past the 25-byte field";
        EXPECT_EQ(calls_named("progress_password_field")[0].args, (std::vector<uint32_t>{2})) << "group 2's field";
        EXPECT_EQ(calls_named("saved_games_set_mode")[0].args, (std::vector<uint32_t>{3}));
        EXPECT_EQ(read32(ctx, kNext), 11u);
    }
}

TEST_F(PasswordScreen, AnEmptyOrSpecialEntryStartsAgain) {
    struct Case {
        uint32_t purpose;
        // Two separate triggers: the finished text being empty or equal to the first special
        // string, or the kept last text equal to the second one, in which case the typed pw is
        // ignored.
        std::string typed, last;
    } cases[] = {{0, "", "x"},
                 {2, "", "x"},
                 {0, shell2_data::kEntryRestartA, "x"},
                 {2, shell2_data::kEntryRestartA, "x"},
                 {0, "pw", shell2_data::kEntryRestartB},
                 {2, "pw", shell2_data::kEntryRestartB}};
    for (const Case& c : cases) {
        set_field("");
        put_text(kEntryBuffer, "partial");
        EXPECT_EQ(finish(c.purpose, c.typed, c.last), 1u);
        EXPECT_EQ(read32(ctx, kEntryActive), 1u);
        EXPECT_EQ(get_cstr(kEntryBuffer), "");
        EXPECT_EQ(get_cstr(kEntryLastText), "");
        EXPECT_EQ(get_cstr(kTypedText), shell2_data::kEntryStart);
        EXPECT_EQ(read32(ctx, kNext), 0u);
        // For purpose 2 this means that an empty or special entry is not treated as a wrong
        // password.
        EXPECT_EQ(read32(ctx, kPurpose), c.purpose);
        EXPECT_EQ(read8(ctx, kField), 0xEEu) << "nothing stored";
        EXPECT_TRUE(calls_named("saved_games_set_mode").empty());
    }
}

TEST_F(PasswordScreen, MessagesTheEntryDoesNotUse) {
    g_entry.used = 0;
    // Doubled here, so a repaint is counted by name instead of running the drawing code.
    game_double<0x462790>("screen8_main_entry");
    // Message 0x20 is WM_SETCURSOR: the screen hides the cursor and answers 1 itself.
    EXPECT_EQ(call_cdecl(kInput, {0x20, kNext, 0, 0}), 1u);
    EXPECT_EQ(calls_named("cursor_show")[0].args, (std::vector<uint32_t>{0}));
    EXPECT_TRUE(calls_named("bitmap_font_draw_text").empty());

    for (uint32_t word : {0u, 1u}) {
        shell2_doubles().calls.clear();
        // For message 0x47, WM_WINDOWPOSCHANGED, this word decides: 0 makes the screen read the
        // client size and repaint, 1 makes it do neither. The answer is 0 both ways.
        put32(kRecord + 0x84, word);
        EXPECT_EQ(call_cdecl(kInput, {0x47, kNext, 0, 0}), 0u);
        EXPECT_EQ(calls_named("screen8_main_entry").size(), word == 0 ? 1u : 0u);
        EXPECT_EQ(calls_named("display_read_client_size").size(), word == 0 ? 1u : 0u);
    }

    // When the display's fallback claims a message, the screen answers 1 and the text entry must
    // not see it. The fallback also receives the address of the repaint function, 0x462790.
    stand_in(0x461d00).result = 1;
    shell2_doubles().calls.clear();
    EXPECT_EQ(call_cdecl(kInput, {0x1C, kNext, 1, 0}), 1u);
    EXPECT_EQ(calls_named("display_fallback_update")[0].args, (std::vector<uint32_t>{0x1C, 1, 0x462790}));
    EXPECT_TRUE(calls_named("text_format").empty());
}

TEST_F(PasswordScreen, AnEntryStillBeingTypedIsUsed) {
    put32(kPurpose, 2);
    put32(kEntryActive, 1);
    put32(kNext, 0);
    // Used but not finished: the screen must neither look at the password nor make a request.
    g_entry = {1, false, "", ""};
    EXPECT_EQ(call_cdecl(kInput, {0x102, kNext, 'a', 0}), 1u);
    // The text entry gets the message and its two parameters, then the text buffer and the font;
    // the out-word is not passed on, so the entry cannot leave the screen by itself.
    EXPECT_EQ(calls_named("text_format")[0].args, (std::vector<uint32_t>{0x102, 'a', 0, kTypedText, 0x5000}));
    EXPECT_EQ(read32(ctx, kNext), 0u);
    EXPECT_TRUE(calls_named("progress_password_field").empty());
}

}  // namespace
}  // namespace recomp::test
