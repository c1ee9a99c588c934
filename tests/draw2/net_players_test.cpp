// Players: the enumeration into slots, the local player's creation, and the slot accessors.
#include <gtest/gtest.h>

#include "host/mod/guest_string.h"
#include "draw2/net_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kEnumPlayersFn = 0x435140, kCallback = 0x436310, kCreatePlayerFn = 0x4351a0,
                   kInfoSet = 0x4369c0, kInfoGet = 0x436a30, kNameGet = 0x436930, kLocalSideGet = 0x436980,
                   kSideSet = 0x436910, kSideSlotGet = 0x4369b0, kLocalSlotGet = 0x4368b0;
constexpr uint32_t kNames = 0x20010000, kOut = 0x20020000, kValueOut = 0x20021000;

struct Player {
    uint32_t id, type;
    std::string short_name, long_name;
};

class NetPlayers : public NetTest {
protected:
    NetPlayers() {
        open_play();
        put_text(0x4c3be8, "");
        put_text(0x4c3bf0, " (remote)");
        put_text(0x4c3bfc, " (group)");
    }
    // The players DirectPlay reports, each with its DPNAME; answers what the callback said to each.
    std::vector<uint32_t>& report_players(const std::vector<Player>& players, uint32_t flags = 0) {
        // The returned list is still empty at this point. It fills when the game code enumerates,
        // which is why callers hold it by reference and check it after the call.
        answers_.clear();
        uint32_t at = kNames;
        std::vector<uint32_t> names;
        for (const Player& p : players) {
            // Each name block is followed by its short name at offset 16 and its long name at
            // 1040, and the blocks are 4096 bytes apart. A short name must therefore stay below
            // 1024 characters or the long one overwrites its end.
            put_words(at, {16, 0, at + 16, at + 16 + 1024});
            put_text(at + 16, p.short_name);
            put_text(at + 16 + 1024, p.long_name);
            names.push_back(at);
            at += 4096;
        }
        // The players and block addresses are captured by value, because the caller's list is gone
        // by the time the effect runs. The loop notes a 0 answer from the callback but does not
        // stop on it.
        effect(ComTable::play, kEnumPlayers, [this, players, names, flags](CpuContext& c) {
            for (size_t i = 0; i < players.size(); ++i)
                answers_.push_back(
                    call_stdcall_at(c, kCallback, 0, {players[i].id, players[i].type, names[i], flags, 0}));
            return 0u;
        });
        return answers_;
    }
    std::vector<uint32_t> answers_;
};

TEST_F(NetPlayers, AGroupIsSkippedAndPlayersTakeTheSlotOfTheirLongName) {
    // The entry with id 0 and the one with type 0, the group, are passed over, yet the callback
    // still answers 1 to go on. Ann's long name "1" puts her in slot 1 and Bo's "0" puts him in
    // slot 0, whatever the order of arrival.
    auto& answers = report_players({{0, 1, "none", "3"}, {5, 0, "Group", "2"}, {6, 1, "Ann", "1"}, {7, 1, "Bo", "0"}});
    use_slot(3, 99, "stale");
    EXPECT_EQ(call_cdecl(kEnumPlayersFn, {}), 1u);
    EXPECT_EQ(answers, (std::vector<uint32_t>{1, 1, 1, 1}));
    EXPECT_EQ(read32(ctx, kEnumerated), 2u);
    EXPECT_EQ(read32(ctx, net_slot(1)), 1u);
    EXPECT_EQ(read32(ctx, net_slot(1) + 776), 6u);
    EXPECT_EQ(text_at(net_slot(1) + 4), "Ann");
    EXPECT_EQ(text_at(net_slot(0) + 4), "Bo");
    EXPECT_EQ(read32(ctx, net_slot(2)), 0u);
    EXPECT_EQ(read32(ctx, net_slot(3)), 0u);  // cleared first
}

TEST_F(NetPlayers, ASixthPlayerStopsTheEnumeration) {
    // Five players fill slots 0 to 4. The sixth names slot 0 again, but the callback answers 0 and
    // the first player's id stays there.
    auto& answers = report_players({{1, 1, "a", "0"}, {2, 1, "b", "1"}, {3, 1, "c", "2"}, {4, 1, "d", "3"},
                                    {5, 1, "e", "4"}, {6, 1, "f", "0"}});
    EXPECT_EQ(call_cdecl(kEnumPlayersFn, {}), 1u);
    EXPECT_EQ(answers, (std::vector<uint32_t>{1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(read32(ctx, kEnumerated), 5u);
    EXPECT_EQ(read32(ctx, net_slot(0) + 776), 1u);
}

TEST_F(NetPlayers, ALongNameOutsideTheSlotsSkipsThePlayer) {
    // 7 is past the last slot, -1 is below the first, and 99999999999 does not fit in 32 bits.
    // These three are left out of the count without ending the enumeration, so "ok" still gets
    // slot 2.
    report_players({{1, 1, "far", "7"}, {2, 1, "neg", "-1"}, {3, 1, "huge", "99999999999"}, {4, 1, "ok", "2"}},
                   0x10);
    EXPECT_EQ(call_cdecl(kEnumPlayersFn, {}), 1u);
    EXPECT_EQ(read32(ctx, kEnumerated), 1u);
    EXPECT_EQ(text_at(net_slot(2) + 4), "ok");
    // The flags word 0x10 is kept at offset 772 and also selects the suffix text at 516.
    EXPECT_EQ(text_at(net_slot(2) + 516), " (remote)");
    EXPECT_EQ(read32(ctx, net_slot(2) + 772), 0x10u);
}

TEST_F(NetPlayers, LongPeerNamesStayInTheirFields) {
    // The long name still gives slot 1, because the number ends at the first letter. Both name
    // fields hold 256 bytes, so 255 characters remain, and for the long name those are the digit
    // and 254 letters.
    report_players({{4, 1, std::string(400, 's'), "1" + std::string(400, 'l')}});
    put32(net_slot(1) + 776 - 4, 0);
    EXPECT_EQ(call_cdecl(kEnumPlayersFn, {}), 1u);
    EXPECT_EQ(text_at(net_slot(1) + 4), std::string(255, 's'));
    EXPECT_EQ(text_at(net_slot(1) + 260), "1" + std::string(254, 'l'));
    EXPECT_EQ(read32(ctx, net_slot(1) + 776), 4u);
}

TEST_F(NetPlayers, TheLocalPlayerFindsItsSlotAndEverySlotsInfo) {
    put32(kRole, 1);
    put_text(0x4c35ec, "%d host");
    // This value and the name below are what the game must send along as the new player's data.
    put32(0x522ed0, 0x196);
    put_text(0x523078, "Commander");
    report_players({{11, 1, "Me", "0"}});
    // The session is empty before the player is created.
    auto listed = fake_com().effects[{ComTable::play, kEnumPlayers}];
    int enumerations = 0;
    // The first enumeration finds nobody, so slot 0 is free and the long name becomes "0 host".
    // Later ones list player 11 with the long name "0", which is how the local slot is found.
    effect(ComTable::play, kEnumPlayers, [listed, &enumerations](CpuContext& c) {
        return ++enumerations == 1 ? 0u : listed(c);
    });
    std::string long_name, sent_name;
    uint32_t sent_value = 0;
    // The names and data are read during the call, while the pointers in its arguments are sure to
    // be valid. The new id goes back through the first argument after the object.
    effect(ComTable::play, kCreatePlayer, [&](CpuContext& c) {
        write32(c, arg(c, 1), 11);
        long_name = read_guest_cstr(c, read32(c, arg(c, 2) + 12));
        sent_value = read32(c, arg(c, 4));
        sent_name = read_guest_cstr(c, arg(c, 4) + 4);
        return 0u;
    });
    effect(ComTable::play, kGetPlayerData, [](CpuContext& c) {
        // Data exists for id 11 alone; a request for another id gets an error.
        if (arg(c, 1) != 11) return 0x88770096u;
        uint32_t data = arg(c, 2);
        write32(c, data, 0x196);
        write_guest_cstr(c, data + 4, "Peer name long");
        // The size counts the 4-byte value, the 14 characters of the name and its terminator.
        write32(c, arg(c, 3), 4 + 15);
        return 0u;
    });
    put_text(kOut, "Me");
    EXPECT_EQ(call_cdecl(kCreatePlayerFn, {kOut}), 1u);
    auto create = com_calls(ComTable::play, kCreatePlayer);
    ASSERT_EQ(create.size(), 1u);
    EXPECT_EQ(create[0].args[5], 0x100u);
    EXPECT_EQ(long_name, "0 host");
    EXPECT_EQ(sent_value, 0x196u);
    EXPECT_EQ(sent_name, "Commander");
    // Four bytes of value, nine letters of "Commander" and the terminator make 14.
    EXPECT_EQ(create[0].args[4], 4u + 9u + 1u);
    EXPECT_EQ(read32(ctx, kLocalSlot), 0u);
    EXPECT_EQ(read32(ctx, 0x5043f0), 11u);
    // The data read back: the low byte of the value, the name cut to the field's 11 characters.
    EXPECT_EQ(read32(ctx, net_slot(0) + 792), 0x96u);
    EXPECT_EQ(text_at(net_slot(0) + 780), "Peer name l");
}

TEST_F(NetPlayers, SlotInfoTakesNinePlusCharactersNoMore) {
    use_slot(1, 5, "Ann");
    put_text(kOut, "ninechars");
    EXPECT_EQ(call_cdecl(kInfoSet, {1, 42, kOut}), 1u);
    EXPECT_EQ(text_at(net_slot(1) + 780), "ninechars");
    put_text(kOut, "tenchars%%");
    // Ten characters are refused as a whole rather than cut: the call returns 0, and both the old
    // name and the old value 42 remain.
    EXPECT_EQ(call_cdecl(kInfoSet, {1, 7, kOut}), 0u);
    EXPECT_EQ(text_at(net_slot(1) + 780), "ninechars");
    EXPECT_EQ(read32(ctx, net_slot(1) + 792), 42u);
    EXPECT_EQ(call_cdecl(kInfoSet, {2, 7, kOut}), 0u);  // unused
    // Leftover text and a 5 are put in the outputs to show that a failed read blanks both instead
    // of leaving them alone.
    put_text(kOut + 100, "junk");
    put32(kValueOut, 5);
    EXPECT_EQ(call_cdecl(kInfoGet, {2, kValueOut, kOut + 100}), 0u);
    EXPECT_EQ(text_at(kOut + 100), "");
    EXPECT_EQ(read32(ctx, kValueOut), 0u);
    EXPECT_EQ(call_cdecl(kInfoGet, {1, kValueOut, kOut + 100}), 1u);
    EXPECT_EQ(text_at(kOut + 100), "ninechars");
    EXPECT_EQ(read32(ctx, kValueOut), 42u);
    EXPECT_EQ(call_cdecl(kNameGet, {1, kOut + 200}), 1u);
    EXPECT_EQ(text_at(kOut + 200), "Ann");
    // Slot 5 is one past the last, so the call fails and the output text is emptied.
    EXPECT_EQ(call_cdecl(kNameGet, {5, kOut + 200}), 0u);
    EXPECT_EQ(text_at(kOut + 200), "");
}

TEST_F(NetPlayers, SidesAndTheLocalSlotOutsideANetworkGame) {
    call_cdecl(kSideSet, {2, 3});
    // Sides are words indexed by slot, so slot 2 lies at offset 8. Setting a side must also keep
    // the lookup the other way in step, which the next call checks by getting slot 2 back for side
    // 3.
    EXPECT_EQ(read32(ctx, kSlotSide + 8), 3u);
    EXPECT_EQ(call_cdecl(kSideSlotGet, {3}), 2u);
    put32(kLocalSlot, 2);
    // With role 0 both accessors answer -1 even though kLocalSlot holds 2. Once the role is 2, the
    // same stored values come through.
    put32(kRole, 0);
    EXPECT_EQ(call_cdecl(kLocalSideGet, {}), 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(kLocalSlotGet, {}), 0xFFFFFFFFu);
    put32(kRole, 2);
    EXPECT_EQ(call_cdecl(kLocalSideGet, {}), 3u);
    EXPECT_EQ(call_cdecl(kLocalSlotGet, {}), 2u);
}

}  // namespace
}  // namespace recomp::test
