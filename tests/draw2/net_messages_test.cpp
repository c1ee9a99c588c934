// Game messages: sending, receiving and the system messages.
#include <gtest/gtest.h>

#include "draw2/net_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kSendFn = 0x435b30, kReceiveFn = 0x435be0;
constexpr uint32_t kMsg = 0x20010000, kOut = 0x20020000, kIncoming = 0x20030000;

// The local player is slot 1 with id 101, so outgoing messages carry 101 as sender and a message
// to slot 1 is one to oneself.
class NetMessages : public NetTest {
protected:
    NetMessages() {
        open_play();
        use_slot(0, 100, "Ann");
        use_slot(1, 101, "Bo");
        use_slot(2, 102, "Cy");
        put32(kLocalSlot, 1);
        put_text(0x4c3b98, "player");
        put_text(0x4c3b5c, "%s %d %s left");
        put_text(0x4c3a10, "type %d");
    }
    // The next Receive delivers `bytes` from player `from` (0 for a system message).
    void incoming(uint32_t from, const std::vector<uint8_t>& bytes) {
        // The bytes are staged in guest memory and copied into the caller's buffer when Receive is
        // called. The effect stays installed, so each further Receive delivers the same message
        // until the test replaces it.
        put_bytes(kIncoming, bytes.data(), bytes.size());
        uint32_t size = static_cast<uint32_t>(bytes.size());
        effect(ComTable::play, kReceive, [from, size](CpuContext& c) {
            write32(c, arg(c, 1), from);
            for (uint32_t i = 0; i < size; ++i) write8(c, arg(c, 4) + i, read8(c, kIncoming + i));
            write32(c, arg(c, 5), size);
            return 0u;
        });
    }
    // Splits each word into bytes with the low byte first: 0x1CC becomes CC 01 00 00.
    static std::vector<uint8_t> words(std::initializer_list<uint32_t> ws) {
        std::vector<uint8_t> out;
        for (uint32_t w : ws)
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
        return out;
    }
};

TEST_F(NetMessages, SendToAllAndToOneself) {
    // The target is no slot number, so the message goes to id 0, which DirectPlay takes as all
    // players. The low 16 bits of the target, 0x23EE, are stored at offset 536 and the sender's
    // slot at 534.
    EXPECT_EQ(call_cdecl(kSendFn, {0x223EE, kMsg, 538}), 1u);
    auto sends = com_calls(ComTable::play, kSend);
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].args, (std::vector<uint32_t>{101, 0, 3, kMsg, 538}));
    EXPECT_EQ(read16(ctx, kMsg + 536), 0x23EEu);
    EXPECT_EQ(read16(ctx, kMsg + 534), 1u);
    // A message to the local slot succeeds without reaching DirectPlay, so the count of sends
    // stays at 1.
    EXPECT_EQ(call_cdecl(kSendFn, {1, kMsg, 538}), 1u);
    EXPECT_EQ(com_calls(ComTable::play, kSend).size(), 1u);
    EXPECT_EQ(call_cdecl(kSendFn, {2, kMsg, 538}), 1u);
    EXPECT_EQ(com_calls(ComTable::play, kSend)[1].args[1], 102u);
    // The earlier sends got the default 0. This one queued error makes the function return 0 and
    // copy the matching text to kErrorMsg.
    script(ComTable::play, kSend, {0x887700E6});
    put_text(0x4c37f4, "too big");
    EXPECT_EQ(call_cdecl(kSendFn, {0, kMsg, 538}), 0u);
    EXPECT_EQ(text_at(kErrorMsg), "too big");
}

TEST_F(NetMessages, AReceivedGameMessageFillsItsBytes) {
    // The 0xEE filling shows where the copy stops: bytes 0 to 99 are replaced and byte 100 is not,
    // while the length lands at offset 530.
    fill_guest(ctx, kOut, 0xEE, 538);
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    incoming(101, bytes);
    EXPECT_EQ(call_cdecl(kReceiveFn, {kOut}), 1u);
    EXPECT_EQ(get_bytes(kOut, 100), bytes);
    EXPECT_EQ(read8(ctx, kOut + 100), 0xEEu);
    EXPECT_EQ(read32(ctx, kOut + 530), 100u);
    for (uint32_t h = 0; h < 101; ++h) EXPECT_EQ(read32(ctx, 0x50de50 + 74 * h), 0u);  // the block went back
}

TEST_F(NetMessages, AnEmptyQueueLeavesTheRecord) {
    fill_guest(ctx, kOut, 0xEE, 538);
    // A nonzero answer from Receive must leave all 538 bytes of the caller's record as they were.
    script(ComTable::play, kReceive, {0x887700BE});
    EXPECT_EQ(call_cdecl(kReceiveFn, {kOut}), 0u);
    EXPECT_EQ(get_bytes(kOut, 538), std::vector<uint8_t>(538, 0xEE));
}

TEST_F(NetMessages, ADestroyedPlayerIsFoundByIdThenByName) {
    put_text(net_slot(2) + 780, "Info");
    put32(net_slot(2) + 792, 9);
    put_text(kIncoming + 0x100, "Cy");
    struct Case {
        uint32_t id, slot;
    } cases[] = {{102, 2}, {555, 2}};
    // Id 102 matches slot 2 directly. Id 555 belongs to no slot, so just the name "Cy" can lead to
    // slot 2.
    for (const Case& c : cases) {
        // Word 2 is the player id, and word 7 starts the name block, whose short name pointer is
        // word 9. That pointer leads to the staged copy at kIncoming + 0x100, so the name has to
        // lie at offset 0x100 of the message as well.
        auto message = words({5, 1, c.id, 0, 0, 0, 0, 16, 0, 0x20030000 + 0x100, 0, 0, 0});
        put_bytes(kIncoming + 0x100, reinterpret_cast<const uint8_t*>("Cy"), 3);
        std::vector<uint8_t> bytes = message;
        bytes.resize(0x104);
        bytes[0x100] = 'C';
        bytes[0x101] = 'y';
        bytes[0x102] = 0;
        incoming(0, bytes);
        EXPECT_EQ(call_cdecl(kReceiveFn, {kOut}), 1u);
        EXPECT_EQ(read16(ctx, kOut), 3u);
        EXPECT_EQ(read32(ctx, kOut + 6), 5u);
        EXPECT_EQ(read32(ctx, kOut + 10), c.slot) << c.id;
        EXPECT_EQ(text_at(kOut + 14), "player " + std::to_string(c.id) + " Cy left");
        EXPECT_EQ(text_at(net_slot(2) + 780), "Slot");
        EXPECT_EQ(read32(ctx, net_slot(2) + 792), 0u);
    }
}

TEST_F(NetMessages, ANewPlayersDataFitsTheInfoField) {
    effect(ComTable::play, kEnumPlayers, [](CpuContext&) { return 0u; });
    // Enumeration clears the used flags but leaves ids: slot 2 keeps id 102.
    put_text(kIncoming + 0x100, "");
    // Word 4 points at the player data and word 5 gives its size, 29: a 4-byte value, 24 letters
    // and the terminator. The resize to 0x100 puts the data where the pointer expects it.
    auto message = words({3, 1, 102, 3, 0x20030000 + 0x100, 4 + 25, 16, 0, 0, 0, 0, 0});
    message.resize(0x100);
    std::vector<uint8_t> data = words({0x1CC});
    for (char ch : std::string(24, 'z')) data.push_back(static_cast<uint8_t>(ch));
    data.push_back(0);
    message.insert(message.end(), data.begin(), data.end());
    incoming(0, message);
    put_text(0x4c3b4c, "joined");
    EXPECT_EQ(call_cdecl(kReceiveFn, {kOut}), 1u);
    EXPECT_EQ(text_at(kOut + 14), "joined");
    // The name field runs from 780 to 791, which leaves room for 11 characters and the terminator.
    // The value follows at 792 and keeps just the low byte of 0x1CC.
    EXPECT_EQ(text_at(net_slot(2) + 780), std::string(11, 'z'));
    EXPECT_EQ(read32(ctx, net_slot(2) + 792), 0xCCu);  // the value behind the name is intact
}

TEST_F(NetMessages, AnUnknownSystemMessageNamesItsType) {
    incoming(0, words({0x200, 0}));
    EXPECT_EQ(call_cdecl(kReceiveFn, {kOut}), 1u);
    // Type 0x200 is printed in decimal as 512, and 99 takes the place of a slot number because no
    // player is concerned.
    EXPECT_EQ(text_at(kOut + 14), "type 512");
    EXPECT_EQ(read32(ctx, kOut + 10), 99u);
    EXPECT_EQ(read32(ctx, kOut + 530), 8u);
}

}  // namespace
}  // namespace recomp::test
