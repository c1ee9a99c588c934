// The network players page's messages: what arrives, the host's set-up sent, and the sides of the players.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <utility>

#include "main_menu2/menu2_fixture.h"

namespace recomp::test {
namespace {

using namespace menu_at;
using namespace menu2_at;

// Feeds network messages to roster_receive and checks what they change in guest memory, which
// calls follow and what is sent back. receive() queues one Message, clears the call log and runs
// the handler; the net_receive double lays the message out as 538 guest bytes. What goes out
// through net_send is copied to `sent`, which receive() does not clear, so tests that count
// messages empty it themselves. The closing tests call send_setup and assign_sides directly. Role,
// roster flag and pending state carry over between calls in one test, so the order of the steps
// matters. This handle is the window SendMessageA must be given.
constexpr uint32_t kMainWindow = 0x1234;

// A host-side picture of a message: kind at +0, subtype at +6, words from +8, text at +48 and
// sender at +534. Ten words fill +8 to +47 exactly; an eleventh would be overwritten by the text.
struct Message {
    Message(uint16_t k, uint16_t s = 0, std::vector<uint32_t> w = {}, std::string t = "", uint16_t from = 0)
        : kind(k), subtype(s), words(std::move(w)), text(std::move(t)), sender(from) {}
    uint16_t kind, subtype;
    std::vector<uint32_t> words;  // from +8
    std::string text;             // kind 1: the text from +6; kind 4: at +48
    uint16_t sender;
};

class RosterMessages : public Menu2Test {
protected:
    RosterMessages() {
        // The set-up message is built by send_setup's own code here, so the tests can check its
        // bytes.
        translated(send_setup);
        game_double<0x435be0>("net_receive", 1);
        plan(0x435be0).effect = [this](CpuContext& c) -> uint32_t {
            if (inbox.empty()) return 0;
            Message m = inbox.front();
            inbox.pop_front();
            uint32_t at = arg(c, 0);
            // The filler is not zero, so a field the message leaves out does not read as 0 by
            // chance, and a text ends where its terminator was written.
            for (uint32_t i = 0; i < 538; ++i) write8(c, at + i, 0xAA);
            write16(c, at, m.kind);
            if (m.kind == 1) {
                write_guest_cstr(c, at + 6, m.text);
            } else {
                write16(c, at + 6, m.subtype);
                for (uint32_t i = 0; i < m.words.size(); ++i) write32(c, at + 8 + 4 * i, m.words[i]);
                write_guest_cstr(c, at + 48, m.text);
            }
            // Written after the text, because a long kind 1 text runs across +534 and would
            // otherwise replace the sender.
            write16(c, at + 534, m.sender);
            return 1;
        };
        plan(0x435b30).effect = [this](CpuContext& c) {  // net_send: the message's bytes kept
            std::vector<uint8_t> bytes(538);
            for (uint32_t i = 0; i < 538; ++i) bytes[i] = read8(c, arg(c, 1) + i);
            sent.push_back(bytes);
            return 1u;
        };
        game_double<0x436980>("net_local_player_value", 0, 2);
        game_double<0x436930>("net_player_name_get", 2, 0);
        game_double<0x4369c0>("net_player_version_set", 3);
        // 4 is bit 2, the third argument: its text is kept and read back as texts[2] in
        // VersionMessages.
        plan(0x4369c0).text_args = 4;
        game_double<0x480b50>("textinput_begin");
        game_double<0x4602e0>("settings_save");
        game_double<0x44c9e0>("screen1_list");
        import_double<0x525820>("SendMessageA", 4);
        put32(0x523038, kMainWindow);
        // The number that VersionMessages compares the senders' versions with.
        put32(0x522ed0, 150);
    }
    uint32_t receive(const Message& m) {
        inbox.push_back(m);
        forget_calls();
        return call_cdecl(roster_receive, {});
    }
    std::deque<Message> inbox;
    std::vector<std::vector<uint8_t>> sent;
};

uint32_t word_at(const std::vector<uint8_t>& bytes, uint32_t at) {
    // Puts a little-endian word together. The top byte is cast first because a byte of 0x80 or
    // more, promoted to int, would be shifted into the sign bit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

TEST_F(RosterMessages, NothingToReceive) {
    forget_calls();
    EXPECT_EQ(call_cdecl(roster_receive, {}), 0u);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"net_receive"}));
}

TEST_F(RosterMessages, TextLinesBecomeTheSendersEntry) {
    EXPECT_EQ(receive({1, 0, {}, "hello there", 3}), 1u);
    auto copies = calls_named("strtab_copy");
    ASSERT_EQ(copies.size(), 1u);
    // The entry is 50 plus the sender, so sender 3 gives 53. The sender is signed: 0xFFFF below
    // counts as -1 and gives 49.
    EXPECT_EQ(copies[0].args[0], 53u);
    EXPECT_EQ(copies[0].texts[1], "hello there");
    EXPECT_EQ(call_names().back(), "screen1_redraw");
    // A text without its terminator ends at the message's end; a refused entry gives 0 and no redraw.
    plan(0x470e60).result = 0;
    EXPECT_EQ(receive({1, 0, {}, std::string(600, 'x'), 0xFFFF}), 0u);
    EXPECT_EQ(calls_named("strtab_copy")[0].args[0], 49u);
    EXPECT_EQ(calls_named("strtab_copy")[0].texts[1].size(), 511u);
    EXPECT_FALSE(called("screen1_redraw"));
}

TEST_F(RosterMessages, SetupMessagesOnTheHostChangeNothing) {
    put32(session_role, 1);
    put_text(progress, "own");
    put32(progress_1e8, 4);
    // The host reports the message as handled with 1, although its own mission and values stay as
    // they were.
    EXPECT_EQ(receive({4, 22, {9, 1, 100, 200, 300, 400, 1, 1, 20, 1}, "theirs"}), 1u);
    EXPECT_EQ(get_cstr(progress), "own");
    EXPECT_EQ(read32(ctx, progress_1e8), 4u);
    EXPECT_TRUE(call_names().empty() || call_names() == (std::vector<std::string>{"net_receive"}));
}

TEST_F(RosterMessages, SetupMessagesOnAClient) {
    put32(session_role, 2);
    put32(roster_flag, 0);
    // The words land in this order: +0x1e8, +0x1ec, the points of sides 0 to 3, +0x1f4, +0x1f8,
    // +0x1fc, +0x1f0. Two of them are stored as bytes, so 0x1FF becomes 0xFF and 0x120 becomes
    // 0x20.
    EXPECT_EQ(receive({4, 22, {9, 0x1FF, 100, 200, 300, 400, 1, 2, 0x120, 3}, "m08"}), 1u);
    EXPECT_EQ(get_cstr(progress), "m08");
    EXPECT_EQ(read32(ctx, progress_1e8), 9u);
    EXPECT_EQ(read8(ctx, progress_1ec), 0xFFu);
    EXPECT_EQ(read32(ctx, progress_1f4), 1u);
    EXPECT_EQ(read32(ctx, progress_1f8), 2u);
    EXPECT_EQ(read8(ctx, progress_1fc), 0x20u);
    EXPECT_EQ(read32(ctx, progress_1f0), 3u);
    auto sets = calls_named("progress_side_points_set");
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[3].args, (std::vector<uint32_t>{3, 400}));
    EXPECT_EQ(read32(ctx, roster_flag), 1u);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(call_names().back(), "screen1_redraw");
    // The mission file is missing here: everybody is told, and the set-up is not complete.
    plan(0x43be80).result = 0;
    receive({4, 22, {}, "m09"});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(word_at(sent[0], 0) & 0xFFFF, 4u);
    // The subtype is the upper half of the word at +4, since it sits at +6.
    EXPECT_EQ(word_at(sent[0], 4) >> 16, 26u);
    EXPECT_EQ(calls_named("net_send")[0].args[0], 0x223eeu);
    EXPECT_EQ(read32(ctx, roster_flag), 0u);
    // An empty mission stem never sends it.
    sent.clear();
    // The file check still gives 0, so it is the empty stem alone that holds the message back.
    receive({4, 22, {}, ""});
    EXPECT_TRUE(sent.empty());
    // A stem that fills the message is cut to the record's field.
    receive({4, 22, {}, std::string(480, 's')});
    EXPECT_EQ(get_cstr(progress), std::string(260, 's'));
}

TEST_F(RosterMessages, StartMessage) {
    plan(0x436780).effect = [](CpuContext& c) {
        write_guest_cstr(c, arg(c, 1), "Bea");
        return 1u;
    };
    EXPECT_EQ(receive({4, 21, {17}}), 1u);
    EXPECT_EQ(read32(ctx, pending), 2u);
    // The message's first word becomes misbox, the same variable that a game against the computer
    // fills from random_int.
    EXPECT_EQ(read32(ctx, misbox), 17u);
    EXPECT_EQ(calls_named("SendMessageA")[0].args, (std::vector<uint32_t>{kMainWindow, 0x200, 0, 0}));
    EXPECT_EQ(calls_named("net_player_op")[0].args[0], 2u);
    EXPECT_EQ(get_cstr(settings_name), "Bea");
    EXPECT_EQ(call_names().back(), "textinput_begin");
    EXPECT_TRUE(called("settings_save"));
}

TEST_F(RosterMessages, VersionMessages) {
    struct Case {
        uint32_t number, result, pending_after;
    } cases[] = {{149, 1, 3}, {150, 0, 1}, {151, 0, 1}, {0x80000000u, 0, 1}};
    for (const Case& c : cases) {
        put32(pending, 1);
        plan(0x436a30).effect = [&c](CpuContext& x) {
            write32(x, arg(x, 1), c.number);
            return 1u;
        };
        EXPECT_EQ(receive({4, 25, {}, "", 2}), c.result) << c.number;
        EXPECT_EQ(read32(ctx, pending), c.pending_after);
        EXPECT_EQ(calls_named("net_player_version_get")[0].args[0], 2u);
    }
    plan(0x436a30).effect = nullptr;
    // The version call now fails and writes no number, and the message is not handled.
    plan(0x436a30).result = 0;
    EXPECT_EQ(receive({4, 25, {}, "", 2}), 0u);
    // The version of a sender's slot.
    EXPECT_EQ(receive({4, 27, {151}, "1.51", 3}), 1u);
    auto sets = calls_named("net_player_version_set");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].args[0], 3u);
    EXPECT_EQ(sets[0].args[1], 151u);
    EXPECT_EQ(sets[0].texts[2], "1.51");
}

TEST_F(RosterMessages, OtherHandlersAndSubtypes) {
    // Set-up complete: the flag set, the set-up sent again.
    put32(session_role, 1);
    put32(roster_flag, 0);
    EXPECT_EQ(receive({4, 3}), 1u);
    EXPECT_EQ(read32(ctx, roster_flag), 1u);
    // send_setup sends nothing unless the role is 1, so this count depends on the role set above.
    EXPECT_EQ(sent.size(), 1u);
    // Set-up missing: only the host drops the flag.
    EXPECT_EQ(receive({4, 26}), 1u);
    EXPECT_EQ(read32(ctx, roster_flag), 0u);
    put32(session_role, 2);
    put32(roster_flag, 1);
    EXPECT_EQ(receive({4, 26}), 1u);
    EXPECT_EQ(read32(ctx, roster_flag), 1u);
    // Leave: nothing pending after it.
    put32(pending, 2);
    EXPECT_EQ(receive({4, 23}), 1u);
    // 3 is also the value that an older sender's version message leaves in pending.
    EXPECT_EQ(read32(ctx, pending), 3u);
    // Other blocks of the table, and subtypes past it, redraw the page.
    for (uint16_t subtype : {24, 4, 30, 31, 999}) {
        EXPECT_EQ(receive({4, subtype}), 1u);
        EXPECT_EQ(call_names(), (std::vector<std::string>{"net_receive", "screen1_list", "screen1_redraw"}));
    }
    // Subtypes 0 to 2 raise the message flag unless a lobby started the game.
    for (uint32_t lobby : {0u, 1u}) {
        put32(session_active, lobby);
        // Cleared in each round, or the 1 from the first round would still be there in the second.
        put32(text_input_message, 0);
        EXPECT_EQ(receive({4, 2}), 1u);
        EXPECT_EQ(read32(ctx, text_input_message), lobby ? 0u : 1u);
    }
    // A session notice sends the set-up and refreshes; other kinds are not handled.
    put32(session_role, 1);
    sent.clear();
    EXPECT_EQ(receive({3}), 1u);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(receive({7}), 0u);
}

TEST_F(RosterMessages, SendSetupOnlyFromTheHost) {
    put_text(progress, "m11");
    put32(progress_1e8, 6);
    write8(ctx, progress_1ec, 2);
    put32(progress_1f0, 0);
    put32(progress_1f4, 1);
    put32(progress_1f8, 1);
    // Points that differ by side show in the sent words which side each one was read for.
    plan(0x43aff0).effect = [](CpuContext& c) { return 1000 + arg(c, 0); };
    put32(session_role, 2);
    call_cdecl(send_setup, {});
    EXPECT_TRUE(sent.empty());
    put32(session_role, 1);
    call_cdecl(send_setup, {});
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<uint8_t>& m = sent[0];
    EXPECT_EQ(word_at(m, 0), 4u);
    // This one word covers two fields: 0 at +4 and the subtype 22 at +6.
    EXPECT_EQ(word_at(m, 4), 22u << 16);
    std::vector<uint32_t> fields;
    for (uint32_t at = 8; at < 48; at += 4) fields.push_back(word_at(m, at));
    EXPECT_EQ(fields, (std::vector<uint32_t>{6, 2, 1000, 1001, 1002, 1003, 1, 1, 30, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[48])), "m11");
    auto send_args = calls_named("net_send")[0].args;
    EXPECT_EQ(send_args[0], 0x223eeu);
    EXPECT_EQ(send_args[2], 538u);
    // With +0x1f0 on, +0x1f4 is sent as 0.
    put32(progress_1f0, 1);
    call_cdecl(send_setup, {});
    // progress_1f4 still holds 1 in the record; the 0 is made for the message.
    EXPECT_EQ(word_at(sent[1], 32), 0u);
    EXPECT_EQ(word_at(sent[1], 44), 1u);
}

TEST_F(RosterMessages, SidesInSlotOrder) {
    plan(0x436930).effect = [](CpuContext& c) -> uint32_t {
        uint32_t slot = arg(c, 0);
        if (slot != 0 && slot != 2) return 0;
        write_guest_cstr(c, arg(c, 1), slot == 0 ? "Host" : "Guest");
        return 1;
    };
    call_cdecl(assign_sides, {});
    std::vector<std::vector<uint32_t>> present;
    for (const MenuCall& c : calls_named("progress_op_f")) present.push_back(c.args);
    // All four sides are first marked absent, then one side is marked present for each taken slot.
    // Empty slots use up no side number, so slot 2 becomes side 1.
    EXPECT_EQ(present, (std::vector<std::vector<uint32_t>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}}));
    auto names = calls_named("progress_side_name_set");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].args[0], 1u);
    EXPECT_EQ(read32(ctx, 0x504618), 0u);      // slot 0: side 0
    // Two tables of four words lie side by side: slot to side at 0x504618, and side to slot 16
    // bytes further on. They have to agree with each other.
    EXPECT_EQ(read32(ctx, 0x504618 + 8), 1u);  // slot 2: side 1
    EXPECT_EQ(read32(ctx, 0x504628 + 4), 2u);  // side 1: slot 2
}

}  // namespace
}  // namespace recomp::test
