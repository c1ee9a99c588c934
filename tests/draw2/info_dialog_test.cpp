// The information dialog: its procedure's commands and the listings.
#include <gtest/gtest.h>

#include "host/mod/guest_string.h"
#include "draw2/net_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kProc = 0x433a80, kMemory = 0x433c90, kProgress = 0x433d80, kEntities = 0x434000,
                   kDisplay = 0x4340c0, kBytes = 0x434270;
// Made-up window handles. The list control's id is decimal 1121, not the handle 0x1121.
constexpr uint32_t kDialog = 0x77, kListWindow = 0x1121, kTotalWindow = 0x1128;
constexpr uint32_t kTrackedTable = 0x50de50;

// One message sent to a window, with its text copied at the time of the call, so later writes to
// the guest's buffer cannot change it.
struct Sent {
    uint32_t window, message;
    std::string text;
};
std::vector<Sent>& sent() {
    static std::vector<Sent> s;
    return s;
}

// Maps control 1121 to the list window and any other id to the total's window. The 2 is the number
// of stdcall arguments to remove.
void get_dlg_item(CpuContext& ctx) { return_stdcall(ctx, 2, arg(ctx, 1) == 1121 ? kListWindow : kTotalWindow); }
void send_message(CpuContext& ctx) {
    uint32_t message = arg(ctx, 1), lparam = arg(ctx, 3);
    // Message 0x184 resets a list box and carries no string, so its last argument must not be read
    // as a pointer.
    sent().push_back({arg(ctx, 0), message, message == 0x184 ? "" : read_guest_cstr(ctx, lparam)});
    return_stdcall(ctx, 4, 0);
}

// Records the messages the dialog sends and plants the jump table its procedure reads to choose a
// command.
class InfoDialog : public NetTest {
protected:
    InfoDialog() {
        // The record is static and would otherwise keep the messages of the test before.
        sent().clear();
        bind_import(0x52581c, get_dlg_item);
        bind_import(0x525820, send_message);
        import_double<0x525824>("EndDialog", 2);
        game_double<0x47f040>("center_window_on_screen", 1);
        // The command table: blocks of made-up addresses in the assumed order, and the index bytes.
        for (uint32_t i = 0; i < 7; ++i) put32(0x433ba0 + 4 * i, 0x433b00 + 0x10 * i);
        // One index byte for each command from 1122 to 1333. Block 6 is the one without an action,
        // and it is the default for all of them.
        fill_guest(ctx, 0x433bbc, 6, 212);
        const uint8_t picks[] = {0, 1, 2, 3, 4, 5};
        // Every tenth command gets a block of its own: 1122 takes 0, 1132 takes 1, and so on to
        // 1172, which takes 5.
        for (uint32_t i = 0; i < 6; ++i) write8(ctx, 0x433bbc + 10 * i, picks[i]);
    }
    // Keeps only the strings added to the list (message 0x180), leaving out the reset and the
    // total.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const Sent& s : sent())
            if (s.message == 0x180) out.push_back(s.text);
        return out;
    }
};

TEST_F(InfoDialog, CommandsOutsideTheRangeOrWithAHighWordDoNothing) {
    // 1121 and 1334 lie just outside the table. The third value has a valid low word, but its high
    // word is set, which marks a notification other than a plain click.
    for (uint32_t wparam : {1121u, 1334u, 0x10000u + 1122u, 0u, 0xFFFFFFFFu}) {
        EXPECT_EQ(call_stdcall(kProc, {kDialog, 0x111, wparam, 0}), 0u);
    }
    EXPECT_TRUE(take_calls().empty());
}

TEST_F(InfoDialog, CommandsPickTheirListing) {
    // The listings are doubled so that only the choice made by the procedure is tested.
    game_double<0x433c90>("info_list_memory_blocks", 1);
    game_double<0x433d80>("info_list_progress", 1);
    game_double<0x434000>("info_list_entities", 1);
    game_double<0x4340c0>("info_list_display", 1);
    game_double<0x434270>("info_list_block_bytes", 1);
    struct Case {
        uint32_t id;
        const char* call;
    } cases[] = {{1122, "info_list_memory_blocks 77"}, {1132, "info_list_block_bytes 77"},
                 {1142, "info_list_progress 77"},      {1152, "info_list_entities 77"},
                 {1162, "info_list_display 77"},       {1172, "EndDialog 77 0"}};
    for (const Case& c : cases) {
        EXPECT_EQ(call_stdcall(kProc, {kDialog, 0x111, c.id, 0}), 0u);
        EXPECT_EQ(take_calls(), std::vector<std::string>{c.call}) << c.id;
    }
    // This id is in range, but its index byte is the default 6.
    EXPECT_EQ(call_stdcall(kProc, {kDialog, 0x111, 1123, 0}), 0u);  // no action
    EXPECT_TRUE(take_calls().empty());
    // Message 0x110 is the dialog's start-up, which centres the window.
    EXPECT_EQ(call_stdcall(kProc, {kDialog, 0x110, 0, 0}), 0u);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"center_window_on_screen 77"});
}

TEST_F(InfoDialog, PaintingAnswersOne) {
    import_double<0x525830>("BeginPaint", 2, 32);
    import_double<0x525834>("EndPaint", 2);
    import_double<0x525500>("DeleteDC", 1);
    // Painting is the one message here that answers 1 and not 0.
    EXPECT_EQ(call_stdcall(kProc, {kDialog, 0x0F, 0, 0}), 1u);
    auto calls = take_calls();
    ASSERT_EQ(calls.size(), 3u);
    // The log is hexadecimal, so 20 is the 32 that BeginPaint answered.
    EXPECT_EQ(calls[2], "DeleteDC 20");
}

TEST_F(InfoDialog, TheMemoryListingCoversHandlesZeroTo99AndTotalsTheSizes) {
    put_text(0x4c32d4, "%d free");
    put_text(0x4c32ac, "%d: %d %d %d %s");
    // Handle 3 is in use, with address 0x1000, size 40 and two further numbers; its name sits at
    // offset 24. The address is not listed.
    put_words(kTrackedTable + 74 * 3, {1, 0x1000, 40, 7, 8});
    put_text(kTrackedTable + 74 * 3 + 24, "pic");
    // Handle 100 is in use too, but lies past the last one listed, so its 1000 must not reach the
    // total.
    put_words(kTrackedTable + 74 * 100, {1, 0x2000, 1000});
    call_cdecl(kMemory, {kDialog});
    auto listed = lines();
    ASSERT_EQ(listed.size(), 100u);
    // A free handle still gets a line, so there are always 100.
    EXPECT_EQ(listed[0], "0 free");
    EXPECT_EQ(listed[3], "3: 40 7 8 pic");
    EXPECT_EQ(listed[99], "99 free");
    EXPECT_EQ(sent().front().message, 0x184u);
    EXPECT_EQ(sent().back().window, kTotalWindow);
    EXPECT_EQ(sent().back().message, 0x0Cu);
    // The total goes to its own window as plain text, after all the lines.
    EXPECT_EQ(sent().back().text, "40");
}

TEST_F(InfoDialog, TheDisplayListingWithoutDirectDrawHasOneLine) {
    put_text(0x4c34d0, "no directdraw");
    // Zero here means there is no DirectDraw object, and the listing stops after saying so.
    put32(0x4fec80, 0);
    call_cdecl(kDisplay, {kDialog});
    EXPECT_EQ(lines(), std::vector<std::string>{"no directdraw"});
}

TEST_F(InfoDialog, TheProgressListingWithoutSidesAddsNoSideLines) {
    put_text(0x4c33f8, "kind?");
    put_text(0x4c333c, "side %s %d");
    put_text(0x4c3328, "sides %d");
    put_text(0x4c3308, "%s %d");
    put_text(0x4c32e4, "%d %d %d %d");
    put_text(0x509d18, "Player");
    // Kind 9 has no text of its own, so the listing falls back to the general one.
    write8(ctx, 0x509ee8, 9);
    game_double<0x43b600>("progress_op_d", 1, 0x4c3400);
    put_text(0x4c3400, "east");
    game_double<0x43b650>("progress_op_e", 1, 5);
    game_double<0x43b930>("progress_op_k", 1, 0);
    // The listing leaves out the last side, so neither 0 nor 1 leaves a side to ask about.
    for (uint8_t sides : {0, 1}) {
        sent().clear();
        write8(ctx, 0x509e30, sides);
        call_cdecl(kProgress, {kDialog});
        EXPECT_EQ(lines(), (std::vector<std::string>{"kind?", "side east 0", "sides " + std::to_string(sides),
                                                     "Player 0", "5 5 5 5"}));
        EXPECT_TRUE(calls_named("progress_op_k").empty());
    }
}

TEST_F(InfoDialog, TheProgressListingAddsALinePerSideButTheLastByItsValue) {
    // Text addresses in the order of the blocks' ranks, so the number in each text tells which
    // block was chosen.
    const uint32_t side_texts[6] = {0x4c33ac, 0x4c3398, 0x4c3388, 0x4c3378, 0x4c3364, 0x4c3358};
    for (uint32_t i = 0; i < 6; ++i) put_text(side_texts[i], "side text " + std::to_string(i));
    const uint32_t kind_texts[5] = {0x4c2ce4, 0x4c33ec, 0x4c33e0, 0x4c33d0, 0x4c33c4};
    for (uint32_t i = 0; i < 5; ++i) put_text(kind_texts[i], "kind text " + std::to_string(i));
    put_text(0x4c33f8, "kind?");
    put_text(0x4c333c, "side %s %d");
    put_text(0x4c3328, "sides %d");
    put_text(0x4c3308, "%s %d");
    put_text(0x4c32e4, "%d %d %d %d");
    put_text(0x509d18, "Player");
    put_text(0x4c3400, "east");
    game_double<0x43b600>("progress_op_d", 1, 0x4c3400);
    game_double<0x43b650>("progress_op_e", 1, 5);
    // The tables' blocks, out of order: a value picks the text of its block's rank among the blocks.
    put_words(0x433fdc, {0x433f50, 0x433f10, 0x433f40, 0x433f20, 0x433f30, 0x433f00});  // ranks 5 1 4 2 3 0
    // Kind 0 points at the highest block and gets text 4, while kind 4 points at the lowest and
    // gets text 0. Mixing the order shows that the choice follows the table and not the bare
    // value.
    put_words(0x433fc8, {0x433e40, 0x433e30, 0x433e20, 0x433e10, 0x433e00});            // ranks 4 3 2 1 0
    // The value of each side by its index. Side 0 has 3, whose block has rank 2, so its line is
    // side text 2. Value 7 is past the table of six.
    const uint32_t values[] = {3, 7, 0, 5, 1};
    game_double<0x43b930>("progress_op_k", 1);
    plan(0x43b930).effect = [&](CpuContext& c) { return values[arg(c, 0)]; };
    struct Case {
        uint8_t sides, kind;
        std::vector<std::string> lines;
    } cases[] = {
        {2, 0, {"kind text 4", "side text 2"}},
        {4, 1, {"kind text 3", "side text 2", "side text 5"}},  // value 7 adds nothing
        {6, 4, {"kind text 0", "side text 2", "side text 5", "side text 0", "side text 1"}},
        {1, 5, {"kind?"}},
    };
    // With six sides the values 3, 7, 0, 5 and 1 give texts 2, none, 5, 0 and 1. Kind 5 is past
    // its table and gets the general text.
    for (const Case& c : cases) {
        sent().clear();
        take_calls();
        write8(ctx, 0x509e30, c.sides);
        write8(ctx, 0x509ee8, c.kind);
        call_cdecl(kProgress, {kDialog});
        std::vector<std::string> expected = c.lines;
        // These four lines close the listing whatever the number of sides.
        for (const std::string& tail : {std::string("side east 0"), "sides " + std::to_string(c.sides),
                                        std::string("Player 0"), std::string("5 5 5 5")})
            expected.push_back(tail);
        EXPECT_EQ(lines(), expected) << int(c.sides);
        auto asked = calls_named("progress_op_k");
        // One question per side but the last, in order from 0. The guard keeps a single side from
        // expecting any.
        ASSERT_EQ(asked.size(), c.sides > 1 ? c.sides - 1u : 0u) << int(c.sides);
        for (uint32_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i].args[0], i);
    }
}

TEST_F(InfoDialog, TheByteDumpListsFiveHundredBytesAndSumsAThousand) {
    put_text(0x4c11cc, "%d");
    put_text(0x4c34e8, "sum %d");
    constexpr uint32_t kBlock = 0x20600000;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < 1200; ++i) {
        // The first byte is 200, which would print as -56 if it were read as signed.
        uint8_t b = static_cast<uint8_t>(i * 37 + 200);
        write8(ctx, kBlock + i, b);
        // The block is longer than the 1000 bytes summed, so reading too far would change the sum.
        if (i < 1000) sum += b;
    }
    put32(kTrackedTable + 74 * 5, 1);
    // The address field of record 5: 0x50de50 + 74 * 5 + 4.
    put32(0x50dfc6, kBlock);
    call_cdecl(kBytes, {kDialog});
    auto listed = lines();
    // 500 byte lines and the sum.
    ASSERT_EQ(listed.size(), 501u);
    for (uint32_t i : {0u, 1u, 2u, 250u, 499u})
        EXPECT_EQ(listed[i], std::to_string(static_cast<uint8_t>(i * 37 + 200))) << i << " (a byte, never negative)";
    EXPECT_EQ(listed[500], "sum " + std::to_string(sum));
    EXPECT_EQ(sent().front().message, 0x184u);
    // The reset and the 501 lines. Unlike the memory listing, the sum goes into the list itself.
    EXPECT_EQ(sent().size(), 502u);
    for (const Sent& s : sent()) EXPECT_EQ(s.window, kListWindow);
}

TEST_F(InfoDialog, EntitiesOfGroupZeroEachGetALine) {
    put_text(0x4c3408, "%d %s %d %d %d %d %d");
    put_text(0x4c3404, "end");
    game_double<0x478960>("entity_store_used_count", 1, 3);
    // Records are 91 bytes apart. The one between these two is not filled in here and must give no
    // line.
    uint32_t first = 0x51f2a0, third = 0x51f2a0 + 2 * 91;
    put_text(first, "Scout");
    write8(ctx, first + 22, 5);
    write8(ctx, first + 21, 1);
    write8(ctx, first + 66, 2);
    write8(ctx, first + 67, 3);
    write8(ctx, first + 69, 4);
    put_text(third, "Tank");
    write8(ctx, third + 22, 9);
    call_cdecl(kEntities, {kDialog});
    // The leading number is the record's index, so Tank keeps 2 although it is the second line.
    // The byte at offset 22 is printed before the one at 21.
    EXPECT_EQ(lines(), (std::vector<std::string>{"0 Scout 5 1 2 3 4", "2 Tank 9 0 0 0 0", "end"}));
}

TEST_F(InfoDialog, TheDisplayListingOfAnRgbDisplay) {
    for (auto [address, text] : {std::pair<uint32_t, const char*>{0x4c34bc, "full screen"}, {0x4c34a8, "back buffer"},
                                 {0x4c348c, "rgb"}, {0x4c347c, "bits %d"}, {0x4c3470, "r %x"}, {0x4c3460, "g %x"},
                                 {0x4c3450, "b %x"}})
        put_text(address, text);
    // Any non-zero value counts as a DirectDraw object being there.
    put32(0x4fec80, 0x7E700000);
    put32(0x4fed08, 0);
    game_double<0x461e90>("display_value_by_index", 1, 1);
    // Laid out as DirectDraw's pixel format: size 32, flags with 0x40 for RGB, no four-character
    // code, 16 bits, then the red, green and blue masks.
    put_words(0x4fed0c, {32, 0x40, 0, 16, 0xF800, 0x7E0, 0x1F});
    call_cdecl(kDisplay, {kDialog});
    // The back buffer text is planted but must not be listed here.
    EXPECT_EQ(lines(), (std::vector<std::string>{"full screen", "rgb", "bits 16", "r f800", "g 7e0", "b 1f"}));
}

TEST_F(InfoDialog, TheByteDumpOfAnUntakenBlockIsEmpty) {
    // With a zero address the dump reads nothing and leaves out the sum line as well.
    put32(0x50dfc6, 0);
    call_cdecl(kBytes, {kDialog});
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(sent().size(), 1u);  // only the reset
}

}  // namespace
}  // namespace recomp::test
