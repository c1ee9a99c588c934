// The chat line of network games: opening, recipients, sending, the message lines, the status text and the
// drawing of the chat area.
#include <gtest/gtest.h>

#include "text2/text2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kBegin = 0x480b50, kReset = 0x480bc0, kClear = 0x481dc0, kHandleKey = 0x4818f0,
                   kHandleMessage = 0x481530, kLineAdd = 0x481af0, kLineAddLeft = 0x481cb0, kStatusGet = 0x481ab0,
                   kStatusSet = 0x481ad0, kColourSelect = 0x480ce0, kDrawLines = 0x480d70, kDrawLinesB = 0x480cc0;
constexpr uint32_t kNetSend = 0x435b30, kNameGet = 0x436930, kLocalSlot = 0x4368b0, kPlayerValue = 0x4369a0,
                   kGuidCheck = 0x436840, kClassifyVk = 0x47eea0, kClassifyControl = 0x47efa0,
                   kEntryMessage = 0x4392e0, kCursorShow = 0x45f200, kFontGet = 0x439e20, kStrtabSelect = 0x471090,
                   kStrtabGet = 0x470fe0;
// These blocks touch each other: four selection words, four key words, 512 bytes of edit text,
// three message lines, then 512 bytes of status text up to kOpen. A message line takes 516 bytes,
// 512 of text and a colour word, hence 0x5237e0 + 0x204 = 0x5239e4.
constexpr uint32_t kSelected = 0x5235c0, kKeys = 0x5235d0, kEdit = 0x5235e0, kLines[3] = {0x5237e0, 0x5239e4, 0x523be8},
                   kStatus = 0x523dec, kOpen = 0x523fec, kPlayerOut = 0x523ffc, kEntryActive = 0x5057f0,
                   kColour = 0x524028, kCurrentTable = 0x514328;
constexpr uint32_t kWmKeyDown = 256, kWmChar = 258, kF5 = 116, kF8 = 119, kF12 = 123, kReturn = 13;

struct Sent {
    uint32_t target;
    std::string text, recipients;
    uint32_t out_flag;
};
struct Net {
    uint32_t in_use = 0b0111;  // slots 0, 1, 2
    uint32_t local = 1;
    // Returned by the kGuidCheck double. It counts the local player too, and the sending code
    // weighs it against the number of chosen slots, so tests that change in_use may have to change
    // this as well.
    uint32_t players = 3;
    std::vector<Sent> sent;
    std::string typed;  // what the text entry holds when it ends; empty: it stays open
    // While false, the text entry double takes messages without finishing, which keeps the chat
    // line open.
    bool ends = false;
};
// One shared object, because the captureless lambdas in the fixture have no other way to reach the
// test's settings.
Net& net() {
    static Net n;
    return n;
}

class Chat : public Text2Test {
protected:
    Chat() {
        // Must come before kBegin runs at the end of this constructor, since that call already
        // asks the doubles for names and the local slot. It also drops what an earlier test sent.
        net() = Net{};
        bind_host_import(0x52584c, "user32.dll", "wsprintfA");
        bind_host_import(0x5255d8, "kernel32.dll", "lstrcatA");
        stand_in<kNameGet>(2, [](CpuContext& c) {
            uint32_t slot = arg(c, 0);
            // The slot < 4 test comes first, so a larger slot number never reaches the shift.
            bool used = slot < 4 && (net().in_use >> slot & 1) != 0;
            write_guest_cstr(c, arg(c, 1), used ? "P" + std::to_string(slot) : "");
            return used ? 1u : 0u;
        });
        stand_in<kLocalSlot>(0, [](CpuContext&) { return net().local; });
        stand_in<kGuidCheck>(4, [](CpuContext&) { return net().players; });
        // One more than the slot, so that a line's colour word cannot be mistaken for the slot
        // itself: slot 1 gives colour 2.
        stand_in<kPlayerValue>(1, [](CpuContext& c) { return arg(c, 0) + 1; });
        stand_in<kNetSend>(3, [](CpuContext& c) {
            uint32_t m = arg(c, 1);
            // The message is packed: 512 bytes of text from offset 6, 8 bytes of recipients from
            // 518, then the flag at 526, which is not aligned to four bytes.
            net().sent.push_back({arg(c, 0), read_guest_cstr(c, m + 6), read_guest_cstr(c, m + 518), read32(c, m + 526)});
            return 1u;
        });
        auto classify = [](CpuContext& c) {
            uint32_t key = arg(c, 0);
            // Maps F1 to F12 onto 15 to 26, so F5 (116) becomes 19 and F12 (123) becomes 26. Any
            // other key becomes 7.
            write8(c, arg(c, 2), static_cast<uint8_t>(key >= 112 && key <= 123 ? key - 97 : 7));
            return 1u;
        };
        stand_in<kClassifyVk>(3, classify);
        stand_in<kClassifyControl>(3, [](CpuContext& c) {
            write8(c, arg(c, 2), static_cast<uint8_t>(arg(c, 0)));
            return 1u;
        });
        stand_in<kEntryMessage>(5, [](CpuContext& c) {
            // The return value is 1 either way. The end of the entry shows only in kEntryActive
            // going to 0, with the typed text left in the buffer given as the fourth argument.
            if (net().ends) {
                write_guest_cstr(c, arg(c, 3), net().typed);
                write32(c, kEntryActive, 0);
            }
            return 1u;
        });
        stand_in<kCursorShow>(1);
        stand_in<kFontGet>(1, [](CpuContext&) { return 6u; });
        stand_in<kStrtabSelect>(1, [](CpuContext& c) {
            // Recording the selected table lets a test check that the chat code puts the earlier
            // one back.
            write32(c, kCurrentTable, arg(c, 0));
            return 1u;
        });
        stand_in<kStrtabGet>(1, [](CpuContext& c) {
            // Each string gets its own 16 bytes, enough for both texts with their terminators. Id
            // 195 lands at 0x2F300C30.
            uint32_t text = 0x2F300000 + 16 * arg(c, 0);
            write_guest_cstr(c, text, arg(c, 0) == 195 ? "(out) " : "has left");
            return text;
        });
        put32(kCurrentTable, 1);
        call_cdecl(kBegin, {});
    }
    uint32_t key(uint32_t vk) { return call_cdecl(kHandleMessage, {kWmKeyDown, 0, vk, 0}); }
    // The character only triggers the handler; the text comes from net().typed. The flag is
    // cleared afterwards so that a line opened later does not end on its first message.
    void type_and_end(const std::string& text) {
        net().ends = true;
        net().typed = text;
        EXPECT_EQ(call_cdecl(kHandleMessage, {kWmChar, 0, kReturn, 0}), 1u);
        net().ends = false;
    }
    // A failed ASSERT leaves only this helper, and the calling test runs on with the line closed.
    void open() { ASSERT_EQ(call_cdecl(kHandleKey, {kWmKeyDown, 0, kF12, 0}), 1u); }
    std::string line(int i) { return read_guest_cstr(ctx, kLines[i]); }
    uint32_t line_colour(int i) { return read32(ctx, kLines[i] + 512); }
};

// Keys are numbered over the other players in use. Slot 0 gets 1, the local slot 1 gets 0 for no
// key, and slot 2 gets 2.
TEST_F(Chat, BeginKeysTheOtherPlayersInSlotOrderAndChoosesThemAll) {
    EXPECT_EQ(read32(ctx, kSelected), 1u);
    EXPECT_EQ(read32(ctx, kSelected + 4), 0u);
    EXPECT_EQ(read32(ctx, kSelected + 8), 1u);
    EXPECT_EQ(read32(ctx, kSelected + 12), 0u);
    EXPECT_EQ(read32(ctx, kKeys), 1u);
    EXPECT_EQ(read32(ctx, kKeys + 4), 0u);
    EXPECT_EQ(read32(ctx, kKeys + 8), 2u);
    EXPECT_EQ(read_guest_cstr(ctx, kStatus), "ready");
}

TEST_F(Chat, F12OpensTheClosedLineOnly) {
    EXPECT_EQ(call_cdecl(kHandleKey, {kWmKeyDown, 0, kF5, 0}), 0u);
    EXPECT_EQ(call_cdecl(kHandleMessage, {kWmKeyDown, 0, kF5, 0}), 0u);  // closed: left to the screen
    open();
    EXPECT_EQ(read32(ctx, kOpen), 1u);
    EXPECT_EQ(read32(ctx, kEntryActive), 1u);
    EXPECT_EQ(read32(ctx, 0x505804), 128u);
    // The 6 comes from the kFontGet double.
    EXPECT_EQ(read32(ctx, 0x505808), 6u);
    EXPECT_EQ(read_guest_cstr(ctx, kEdit), "_");
    EXPECT_EQ(call_cdecl(kHandleKey, {kWmKeyDown, 0, kF12, 0}), 0u);
    EXPECT_EQ(key(kF12), 1u);  // to the text entry
    // An open line claims key and character messages but still passes others on, here the mouse
    // move message 0x200.
    EXPECT_EQ(call_cdecl(kHandleMessage, {0x200, 0, 0, 0}), 0u);
}

TEST_F(Chat, AllOtherPlayersChosenSendOnceToAll) {
    open();
    type_and_end("hello");
    // Slots 0 and 2 are chosen, which is all three players less the local one, so a single send
    // with an empty recipient list replaces one send per player.
    ASSERT_EQ(net().sent.size(), 1u);
    EXPECT_EQ(net().sent[0].target, 0x223eeu);
    EXPECT_EQ(net().sent[0].text, "hello");
    EXPECT_EQ(net().sent[0].recipients, "");
    EXPECT_EQ(net().sent[0].out_flag, 0u);
    EXPECT_EQ(line(0), "P1: hello");
    EXPECT_EQ(line_colour(0), 2u);
    EXPECT_EQ(read32(ctx, kOpen), 0u);
    EXPECT_EQ(read_guest_cstr(ctx, kEdit), "");
}

TEST_F(Chat, SomeChosenGetOneSendEachWithTheSameRecipients) {
    net().in_use = 0b1111;
    net().players = 4;
    call_cdecl(kBegin, {});
    open();
    EXPECT_EQ(key(kF5 + 1), 1u);  // key 2 is slot 2: no longer chosen
    put32(kSelected + 4, 1);      // the local slot chosen by hand: counted, but never sent to
    // Slots 0, 1 and 3 are now chosen. With four players, three chosen would equal everyone but
    // the local player and give one send to all; five keeps the sends separate.
    net().players = 5;
    type_and_end("hi");
    ASSERT_EQ(net().sent.size(), 2u);
    EXPECT_EQ(net().sent[0].target, 0u);
    EXPECT_EQ(net().sent[1].target, 3u);
    // Each digit is the slot plus one, so slots 0 and 3 give "14". It is not the key number, since
    // slot 3 has key 3. The local slot is left out although it is chosen.
    EXPECT_EQ(net().sent[0].recipients, "14");
    EXPECT_EQ(net().sent[1].recipients, "14");
    EXPECT_EQ(line(0), "P1>14: hi");
}

TEST_F(Chat, AnEmptyOrCancelledLineClosesWithoutSending) {
    open();
    type_and_end("");
    EXPECT_TRUE(net().sent.empty());
    EXPECT_EQ(read32(ctx, kOpen), 0u);
}

TEST_F(Chat, APlayerOutCannotToggleButF8ChoosesAllAndTheLineIsMarked) {
    put32(kPlayerOut, 1);
    open();
    put32(kSelected, 0);
    // The key is still consumed, hence the 1, but the selection does not change.
    EXPECT_EQ(key(kF5), 1u);
    EXPECT_EQ(read32(ctx, kSelected), 0u);
    EXPECT_EQ(key(kF8), 1u);
    EXPECT_EQ(read32(ctx, kSelected), 1u);
    EXPECT_EQ(read32(ctx, kSelected + 4), 0u);
    type_and_end("gg");
    // F8 chose slot 0 again and slot 2 was still chosen from kBegin, so both others are chosen and
    // one send to all is enough.
    ASSERT_EQ(net().sent.size(), 1u);
    EXPECT_EQ(net().sent[0].out_flag, 1u);
    EXPECT_EQ(line(0), "(out) P1: gg");
    // The "(out) " mark is read from a string table, and the table selected before must be current
    // again afterwards.
    EXPECT_EQ(read32(ctx, kCurrentTable), 1u);
}

TEST_F(Chat, AFourthLinePushesTheOldestOutWithTheirColours) {
    // The slots run 0, 1, 2, 0, giving colours 1, 2, 3, 1. The newest line is at index 0, so after
    // the fifth call the first two have dropped out and the third is at index 2.
    for (uint32_t i = 0; i < 4; ++i) call_cdecl(kLineAdd, {0x2F000000, i % 3, 0, 0x4fa524});
    put_text(0x2F000000, "x");
    call_cdecl(kLineAdd, {0x2F000000, 0, 0, 0x4fa524});
    EXPECT_EQ(line(0), "P0: x");
    EXPECT_EQ(line_colour(0), 1u);
    EXPECT_EQ(line_colour(1), 1u);  // the fourth (slot 0)
    EXPECT_EQ(line_colour(2), 3u);  // the third (slot 2)
    // Besides adding the line, this takes the player out of the selection, so later messages no
    // longer go to that slot.
    call_cdecl(kLineAddLeft, {2});
    EXPECT_EQ(line(0), "P2 has left");
    EXPECT_EQ(read32(ctx, kSelected + 8), 0u);
}

TEST_F(Chat, LongTextsAreCutToTheirLines) {
    std::string long_text(600, 'a');
    put_cstr(0x2F000000, long_text);
    call_cdecl(kLineAdd, {0x2F000000, 0, 0, 0x4fa524});
    // 511 characters and the terminator fill the 512 bytes, and the "P0: " prefix counts towards
    // them. One character more would run into the colour word.
    EXPECT_EQ(line(0).size(), 511u);
    call_cdecl(kStatusSet, {0x2F000000});
    EXPECT_EQ(read_guest_cstr(ctx, kStatus).size(), 511u);
    call_cdecl(kStatusGet, {0x2F100000});
    EXPECT_EQ(read_guest_cstr(ctx, 0x2F100000).size(), 511u);
    // Clearing empties the message lines but keeps the status text; only kReset brings back
    // "ready".
    call_cdecl(kClear, {});
    EXPECT_EQ(line(0), "");
    EXPECT_EQ(read_guest_cstr(ctx, kStatus).size(), 511u);
    call_cdecl(kReset, {});
    EXPECT_EQ(read_guest_cstr(ctx, kStatus), "ready");
}

// The drawing.
std::vector<std::pair<std::string, std::vector<uint32_t>>> drawn(const std::vector<Text2Call>& calls) {
    std::vector<std::pair<std::string, std::vector<uint32_t>>> out;
    // Keeps the x and y position, the text colour and the second colour of each call, and drops
    // the other arguments.
    for (const Text2Call& c : calls) out.push_back({c.text, {c.args[2], c.args[3], c.args[5], c.args[6]}});
    return out;
}

TEST_F(Chat, ColoursFollowTheTableAndOtherSidesAreWhite) {
    const uint32_t expected[6][3] = {{255, 255, 255}, {255, 48, 48}, {255, 255, 255}, {128, 144, 255}, {255, 255, 48},
                                     {255, 255, 255}};
    for (uint32_t side = 0; side < 6; ++side) {
        call_cdecl(kColourSelect, {side});
        EXPECT_EQ(read32(ctx, kColour), expected[side][0]) << side;
        EXPECT_EQ(read32(ctx, kColour + 4), expected[side][1]);
        EXPECT_EQ(read32(ctx, kColour + 8), expected[side][2]);
    }
}

TEST_F(Chat, TheClosedAreaDrawsThreeLinesAndTheOpenOneLabelsAndTheTypedText) {
    stand_in<kDrawTextAddress>(10);
    put32(kLines[0] + 512, 1);
    call_cdecl(kDrawLinesB, {});
    // The newest line is drawn lowest and each older one 16 higher. Colours are packed as 5-6-5
    // bits: side 1 is 255, 48, 48, which gives 31, 12, 6 and so 0xf986.
    EXPECT_EQ(drawn(calls_to(kDrawTextAddress)),
              (std::vector<std::pair<std::string, std::vector<uint32_t>>>{
                  {"", {67, 360, 0xf986, 0}}, {"", {67, 344, 0xffff, 0}}, {"", {67, 328, 0xffff, 0}}}));
    // Without this the calls of the closed drawing would be counted again below.
    text2_calls().clear();
    net().in_use = 0b0011;
    // Run again so that the keys match the new slots. Only slot 0 is left besides the local one,
    // which makes F5 the only label.
    call_cdecl(kBegin, {});
    open();
    // An unchosen player's label is drawn in the grey 0x632c.
    put32(kSelected, 0);
    call_cdecl(kDrawLines, {10, 100});
    // The open line takes the bottom row, with the typed text 50 to the right of the label, so
    // only two message lines follow above it.
    EXPECT_EQ(drawn(calls_to(kDrawTextAddress)),
              (std::vector<std::pair<std::string, std::vector<uint32_t>>>{{"F5", {10, 100, 0x632c, 0}},
                                                                          {"_", {60, 100, 0xffff, 0x632c}},
                                                                          {"", {10, 84, 0xffff, 0}},
                                                                          {"", {10, 68, 0xffff, 0}}}));
}

}  // namespace
}  // namespace recomp::test
