// The multiplayer layer's start, reset and shut-down, the result texts, providers and sessions.
#include <gtest/gtest.h>

#include "cpu/dispatch.h"
#include "host/mod/service_registry.h"
#include "draw2/net_fixture.h"

namespace recomp::test {
namespace {

// The tests run the game's network routines by guest address and judge them by return values,
// guest globals and recorded calls. A test first binds the DirectPlay and registry imports, either
// to the system's services or to scripted doubles, and puts the texts and records a routine reads
// into guest memory. Then it calls the routine, often several times in a row, because interface
// pointers, role and lists stay in guest globals from one call to the next. Doubles answer through
// out pointers, so their effects write guest memory before they return a result code.
constexpr uint32_t kLobbySettings = 0x434800, kLobbyConnect = 0x434a30, kResetTables = 0x434bf0,
                   kShutdown = 0x434fa0, kConnected = 0x4368e0, kErrorText = 0x435710, kErrorBuffer = 0x4368d0,
                   kProvidersCount = 0x436690, kQueryDplay3 = 0x434c90, kSendFn = 0x435b30, kReceiveFn = 0x435be0,
                   kProviderCallback = 0x436510, kSessionCallback = 0x436440, kRefresh = 0x435510,
                   kSessionCreate = 0x434d20, kLocalNameSet = 0x4368f0, kSessionLock = 0x4355e0,
                   kSessionNameGet = 0x4366c0, kSessionGuidGet = 0x436620, kCountPlayers = 0x436840;
// These are import slots, not functions: they are given to bind_import, bind_service and
// import_double, while the addresses above are called directly.
constexpr uint32_t kLobbyCreateSlot = 0x5254f0, kEnumerateSlot = 0x5254ec, kCreateSlot = 0x5254e8;
// Scratch areas 0x1000 bytes apart, so even the 700-character name put at kName ends well before
// kGuid.
constexpr uint32_t kBuffer = 0x20005000, kName = 0x20006000, kGuid = 0x20007000, kConnection = 0x20008000,
                   kDesc = 0x20009000, kPlayerName = 0x2000a000;
// Serves both as the address counting_settings is registered under and as the mark that a vtable
// already points to it.
constexpr uint32_t kCountingSettings = 0x7E520000;

// Lives in a static because the counting functions are plain functions that receive nothing but
// the CPU context.
struct Counts {
    int lobby_creates = 0, settings_queries = 0;
    // The vtable entry that was replaced; counting_settings forwards to it, so it must be set
    // before the patched method runs.
    uint32_t settings_method = 0;
};
uint32_t& put_value_seen() {
    static uint32_t v;
    return v;
}
Counts& counts() {
    static Counts c;
    return c;
}

// GetConnectionSettings of the system's lobby, counted.
void counting_settings(CpuContext& ctx) {
    ++counts().settings_queries;
    // The context is passed on unchanged, so the system's method finds the arguments as the game
    // pushed them.
    call_indirect(ctx, counts().settings_method);
}

// The system's DirectPlayLobbyCreateA, counted; its lobby's GetConnectionSettings is counted too.
void counting_lobby_create(CpuContext& ctx) {
    ++counts().lobby_creates;
    // Taken before the service runs, because a stdcall callee removes its arguments and arg would
    // then read another place.
    uint32_t out = arg(ctx, 1);
    resolve_host_import("dplayx.dll", "#4")(ctx);
    uint32_t vtable = read32(ctx, read32(ctx, out));
    // Entry 8 of 4-byte pointers lies 32 bytes into the vtable. A vtable that is already patched
    // is left alone: saving kCountingSettings as the method to forward to would make the counter
    // call itself without end.
    if (read32(ctx, vtable + 4 * 8) != kCountingSettings) {
        counts().settings_method = read32(ctx, vtable + 4 * 8);
        write32(ctx, vtable + 4 * 8, kCountingSettings);
    }
}

class NetState : public NetTest {
protected:
    // The counts are static and outlive a test, so each fixture starts them again from zero.
    NetState() { counts() = {}; }
    void fake_lobby() {
        import_double<kLobbyCreateSlot>("DirectPlayLobbyCreateA", 5, 0);
        plan(kLobbyCreateSlot).effect = [](CpuContext& c) {
            write32(c, arg(c, 1), kFakeLobby);
            return 0u;
        };
    }
};

TEST_F(NetState, WithTheSystemsServicesNoLobbyStartedTheGame) {
    register_function(kCountingSettings, counting_settings);
    bind_import(kLobbyCreateSlot, counting_lobby_create);
    // A text of the test's own, so that the last check can tell an untouched message from a
    // rewritten one.
    put_text(kErrorMsg, "before");
    EXPECT_EQ(call_cdecl(kLobbySettings, {}), 1u);
    EXPECT_EQ(counts().lobby_creates, 1);
    EXPECT_EQ(counts().settings_queries, 1);
    EXPECT_EQ(call_cdecl(kConnected, {}), 0u);
    EXPECT_TRUE(heap_doubles().allocated.empty());
    EXPECT_EQ(text_at(kErrorMsg), "before");
}

TEST_F(NetState, WithTheSystemsServicesEveryNetworkAttemptFailsWithAText) {
    bind_service(kEnumerateSlot, "dplayx.dll", "#2");
    bind_service(kCreateSlot, "dplayx.dll", "#1");
    EXPECT_EQ(call_cdecl(kProvidersCount, {}), 0u);
    EXPECT_EQ(text_at(kErrorMsg), "generic");
    // Overwritten so that the second "generic" must come from the second call and not be left from
    // the first.
    put_text(kErrorMsg, "");
    EXPECT_EQ(call_cdecl(kQueryDplay3, {0}), 0u);
    EXPECT_EQ(text_at(kErrorMsg), "generic");
    EXPECT_EQ(read32(ctx, kDplay), 0u);
    EXPECT_EQ(call_cdecl(kSendFn, {0x223EE, kBuffer, 538}), 0u);
    EXPECT_EQ(call_cdecl(kReceiveFn, {kBuffer}), 0u);
}

// A size query with no buffer is expected to answer "too small". Zero gives no size to work with,
// so the routine asks again, stops at 20 calls and takes no block. The text is "unknown" because
// zero is not among the codes that have a text.
TEST_F(NetState, ASizeQueryAnsweringZeroFailsAfterTwentyCalls) {
    fake_lobby();
    EXPECT_EQ(call_cdecl(kLobbySettings, {}), 0u);
    EXPECT_EQ(com_calls(ComTable::lobby, kGetConnectionSettings).size(), 20u);
    EXPECT_EQ(text_at(kErrorMsg), "unknown");
    EXPECT_TRUE(heap_doubles().allocated.empty());
}

TEST_F(NetState, ALobbysSettingsAreFixedAndStoredBack) {
    fake_lobby();
    script(ComTable::lobby, kGetConnectionSettings, {0x8877001E});
    // Plays the two-step protocol: without a buffer it gives the size, 64, and the "too small"
    // code; with one it fills the block. The 64 returns below as the size of the one heap block.
    effect(ComTable::lobby, kGetConnectionSettings, [](CpuContext& c) {
        uint32_t data = arg(c, 2);
        if (data == 0) {
            write32(c, arg(c, 3), 64);
            return 0x8877001Eu;
        }
        write32(c, data + 8, kDesc);  // the session description
        return 0u;
    });
    EXPECT_EQ(call_cdecl(kLobbySettings, {}), 1u);
    EXPECT_EQ(read32(ctx, kLobbyLaunched), 1u);
    // In a DirectPlay session description, offset 4 holds the flags, 40 the maximum of players and
    // 52 the password pointer. The double leaves them alone, so these values come from the
    // routine.
    EXPECT_EQ(read32(ctx, kDesc + 4), 0x44u);
    EXPECT_EQ(read32(ctx, kDesc + 40), 4u);
    EXPECT_EQ(read32(ctx, kDesc + 52), 0x4c3530u);
    auto set = com_calls(ComTable::lobby, kSetConnectionSettings);
    ASSERT_EQ(set.size(), 1u);
    // Recorded arguments start after the interface pointer, while arg counts that pointer as 0.
    // Index 2 is therefore the connection block, the same one whose address the game keeps at
    // 0x50460c.
    EXPECT_EQ(set[0].args[2], read32(ctx, 0x50460c));
    EXPECT_EQ(heap_doubles().allocated, std::vector<uint32_t>{64});
}

TEST_F(NetState, ALobbyConnectionGivesTheRoleAndACutName) {
    // Flag 2 gives role 1 and flag 1 gives role 2. Names are cut to 15 characters, so 20 and 600
    // characters end alike.
    struct Case {
        uint32_t flags, role;
        std::string name, stored;
    } cases[] = {{2, 1, "Host", "Host"},
                 {1, 2, std::string(20, 'n'), std::string(15, 'n')},
                 {1, 2, std::string(600, 'x'), std::string(15, 'x')}};
    import_double<0x5254cc>("RegOpenKeyExA", 5, 2);
    for (const Case& c : cases) {
        put32(kLobby, kFakeLobby);
        put32(0x50460c, kConnection);
        put_words(kConnection, {52, c.flags, kDesc, kPlayerName});
        put_words(kPlayerName, {16, 0, kName, 0});
        put_text(kName, c.name);
        put32(kDesc + 40, 3);
        // The order matters: this store covers bytes 255 to 258 and the next one takes back 256 to
        // 258, which leaves 0xAB in the last byte of the 256-byte name.
        put32(0x504264 + 255, 0xAB);
        put32(0x504264 + 256, 0x12345678);  // the instance GUID's first word, after the name
        effect(ComTable::lobby, kConnect, [](CpuContext& cc) {
            write32(cc, arg(cc, 2), kFakePlay);
            return 0u;
        });
        effect(ComTable::play, kQi, [](CpuContext& cc) {
            write32(cc, arg(cc, 2), kFakePlay);
            return 0u;
        });
        game_double<0x4351a0>("net_create_player", 1);
        EXPECT_EQ(call_cdecl(kLobbyConnect, {}), 1u);
        EXPECT_EQ(read32(ctx, kRole), c.role);
        EXPECT_EQ(text_at(kLocalName), c.stored);
        EXPECT_EQ(read32(ctx, 0x504384), 3u);
        EXPECT_EQ(read32(ctx, 0x5045fc), 0u);  // the lobby's interface released at once
        // The connect left an open interface here; the next case has to start without one.
        put32(kDplay, 0);
    }
}

TEST_F(NetState, ResetRefusesWhileAnInterfaceExists) {
    // These values all differ from what a reset stores, so a refused reset that still wrote one of
    // them would show.
    put32(kRole, 2);
    put32(kSlotSide, 1);
    put32(kSideSlot, 0);
    put32(kProviderCount, 3);
    open_play();
    EXPECT_EQ(call_cdecl(kResetTables, {}), 0u);
    EXPECT_EQ(read32(ctx, kRole), 2u);
    EXPECT_EQ(read32(ctx, kSlotSide), 1u);
    EXPECT_EQ(read32(ctx, kSideSlot), 0u);
    EXPECT_EQ(read32(ctx, kProviderCount), 3u);
    put32(kDplay, 0);
    put_text(net_slot(2) + 780, "Ghost");
    put32(net_slot(2) + 792, 9);
    EXPECT_EQ(call_cdecl(kResetTables, {}), 1u);
    EXPECT_EQ(read32(ctx, kRole), 0u);
    EXPECT_EQ(read32(ctx, kProviderCount), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, kSessionCount), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, kEnumerated), 0xFFFFFFFFu);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(read32(ctx, kSlotSide + 4 * i), 99u);
        EXPECT_EQ(read32(ctx, kSideSlot + 4 * i), 99u);
    }
    EXPECT_EQ(text_at(net_slot(2) + 780), "Slot");
    EXPECT_EQ(read32(ctx, net_slot(2) + 792), 0u);
}

TEST_F(NetState, ShutdownReleasesEveryInterfaceAndReportsReferencesLeft) {
    import_double<0x5254cc>("RegOpenKeyExA", 5, 2);  // no key: nothing written
    open_play();
    put32(kDplayFirst, kFakePlay);
    // Both pointers hold the same fake, so its two releases take these answers in turn. The 1 is a
    // remaining reference: it makes the result 0, yet both pointers are cleared.
    script(ComTable::play, kRelease, {0, 1});
    EXPECT_EQ(call_cdecl(kShutdown, {}), 0u);  // a reference left
    EXPECT_EQ(com_calls(ComTable::play, kClose).size(), 1u);
    EXPECT_EQ(com_calls(ComTable::play, kRelease).size(), 2u);
    EXPECT_EQ(read32(ctx, kDplay), 0u);
    EXPECT_EQ(read32(ctx, kDplayFirst), 0u);
    EXPECT_EQ(text_at(kErrorMsg), "unknown");
    // Nothing open: the close finds no interface.
    EXPECT_EQ(call_cdecl(kShutdown, {}), 0u);
}

TEST_F(NetState, ResultTexts) {
    put_text(0x4c3954, "too small");
    put_text(0x4c364c, "sign failed");
    // The result tells whether the code has a text of its own. Without one the routine still fills
    // the buffer, with "unknown".
    struct Case {
        uint32_t code, result;
        const char* text;
    } cases[] = {{0, 0, "unknown"},           {0x887707D5, 0, "unknown"},         {1, 0, "unknown"},
                 {0x8877001E, 1, "too small"}, {0x887707EE, 1, "sign failed"},     {0x80004005, 1, "generic"}};
    for (const Case& c : cases) {
        EXPECT_EQ(call_cdecl(kErrorText, {kBuffer, c.code}), c.result) << std::hex << c.code;
        EXPECT_EQ(text_at(kBuffer), c.text);
    }
    EXPECT_EQ(call_cdecl(kErrorBuffer, {}), kErrorMsg);
}

TEST_F(NetState, ATwelfthProviderIsRefused) {
    put_words(kGuid, {1, 2, 3, 4});
    put_text(kName, "Modem");
    std::vector<uint32_t> answers;
    for (int i = 0; i < 12; ++i) answers.push_back(call_stdcall(kProviderCallback, {kGuid, kName, 1, 2, 0}));
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 1u), 11);
    EXPECT_EQ(answers.back(), 0u);
    EXPECT_EQ(read32(ctx, kProviderCount), 11u);
    // A record is 276 bytes: the GUID's address, 16 bytes of GUID copied from offset 4 and 256
    // bytes of name from offset 20. Index 10 is the eleventh and last.
    EXPECT_EQ(read32(ctx, 0x500908 + 276 * 10), kGuid);
    EXPECT_EQ(read32(ctx, 0x500908 + 276 * 10 + 16), 4u);
    EXPECT_EQ(text_at(0x500908 + 276 * 10 + 20), "Modem");
}

TEST_F(NetState, AFortyFirstSessionIsRefused) {
    open_play();
    put_text(0x4c12b4, "%s");
    put_text(kName, "Game");
    put_words(kDesc, {80, 0, 7, 7, 7, 7});
    put32(kDesc + 44, 2);
    put32(kDesc + 40, 4);
    put32(kDesc + 48, kName);
    std::vector<uint32_t> answers;
    // The callback is called from inside the enumeration, on the context handed in, as DirectPlay
    // itself would do it.
    effect(ComTable::play, kEnumSessions, [&answers](CpuContext& c) {
        for (int i = 0; i < 41; ++i) answers.push_back(call_stdcall_at(c, kSessionCallback, 0, {kDesc, 0, 0, 0}));
        return 0u;
    });
    EXPECT_EQ(call_cdecl(kRefresh, {}), 1u);
    ASSERT_EQ(answers.size(), 41u);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 1u), 40);
    EXPECT_EQ(answers.back(), 0u);
    EXPECT_EQ(read32(ctx, kSessionCount), 40u);
    // A session record is 284 bytes: a used word, 256 bytes of name, the current and maximum
    // players at 260 and 264, and the GUID at 268. Index 39 is the fortieth.
    uint32_t last = 0x5014e4 + 284 * 39;
    EXPECT_EQ(read32(ctx, last), 1u);
    EXPECT_EQ(text_at(last + 4), "Game");
    EXPECT_EQ(read32(ctx, last + 260), 2u);
    EXPECT_EQ(read32(ctx, last + 264), 4u);
    EXPECT_EQ(read32(ctx, 0x5014e4 + 284 * 40), 0u);
    EXPECT_EQ(com_calls(ComTable::play, kEnumSessions)[0].args[4], 1u);  // synchronous
}

TEST_F(NetState, NamesOfAnyLengthStayInsideTheLocalName) {
    put_text(0x4c12b4, "%s");
    put32(0x504364, 0x12345678);  // the instance GUID right after the name
    put_text(kName, std::string(700, 'q'));
    // The result is the full length, 700, although 255 characters and a terminator are what is
    // stored.
    EXPECT_EQ(call_cdecl(kLocalNameSet, {kName}), 700u);
    EXPECT_EQ(text_at(kLocalName), std::string(255, 'q'));
    EXPECT_EQ(read32(ctx, 0x504364), 0x12345678u);
    open_play();
    EXPECT_EQ(call_cdecl(kSessionCreate, {4, kName}), 1u);
    EXPECT_EQ(text_at(kLocalName), std::string(255, 'q'));
    EXPECT_EQ(read32(ctx, kRole), 1u);
    auto open = com_calls(ComTable::play, kOpen);
    ASSERT_EQ(open.size(), 1u);
    // Index 1 is the flags argument of Open, and 2 is DirectPlay's flag for creating a session.
    EXPECT_EQ(open[0].args[1], 2u);
}

TEST_F(NetState, LockingASessionWritesTheRegistryValueAndClosesItToNewPlayers) {
    import_double<0x5254cc>("RegOpenKeyExA", 5, 0);
    import_double<0x5254d0>("RegSetValueExA", 6, 0);
    import_double<0x5254d4>("RegCloseKey", 1, 0);
    // Argument 4 of RegSetValueExA points to the data, so the value itself is read through it.
    plan(0x5254d0).effect = [](CpuContext& c) {
        put_value_seen() = read32(c, arg(c, 4));
        return 0u;
    };
    EXPECT_EQ(call_cdecl(kSessionLock, {}), 0u);  // no interface, but the value is written
    EXPECT_EQ(put_value_seen(), 1u);
    open_play();
    put_text(kUnknownErrorText, "unknown");
    EXPECT_EQ(call_cdecl(kSessionLock, {}), 0u);  // a size query that succeeds is a failure
    EXPECT_EQ(text_at(kErrorMsg), "unknown");
    effect(ComTable::play, kGetSessionDesc, [](CpuContext& c) {
        if (arg(c, 1) == 0) {
            write32(c, arg(c, 2), 80);
            return 0x8877001Eu;
        }
        write32(c, arg(c, 1) + 4, 0x44);
        return 0u;
    });
    // Takes over the variable that the registry double filled with 1, so the value seen at the end
    // is the one from the session description.
    effect(ComTable::play, kSetSessionDesc, [](CpuContext& c) {
        put_value_seen() = read32(c, arg(c, 1) + 4);
        return 0u;
    });
    EXPECT_EQ(call_cdecl(kSessionLock, {}), 1u);
    // 0x44 as read, plus 0x01 and 0x20, DirectPlay's flags for no new players and no joining.
    EXPECT_EQ(put_value_seen(), 0x65u);
}

TEST_F(NetState, SessionAccessorsOutsideTheList) {
    put_text(0x4c12b4, "%s");
    put_text(kBuffer, "kept");
    // 0xFFFFFFFF is minus one, 41 lies past the table, and 3 is a table index that holds no
    // session.
    for (uint32_t i : {0xFFFFFFFFu, 41u, 3u}) EXPECT_EQ(call_cdecl(kSessionNameGet, {i, kBuffer}), 0u);
    EXPECT_EQ(text_at(kBuffer), "kept");
    put_words(0x4b16e0, {0xA1, 0xA2, 0xA3, 0xA4});
    // Index 40 is still read from the table by the GUID routine, while 41 gets the default GUID at
    // 0x4b16e0.
    put_words(0x5014e4 + 284 * 40 + 268, {5, 6, 7, 8});
    EXPECT_EQ(call_cdecl(kSessionGuidGet, {kGuid, 41}), kGuid);
    EXPECT_EQ(get_bytes(kGuid, 16), get_bytes(0x4b16e0, 16));
    EXPECT_EQ(call_cdecl(kSessionGuidGet, {kGuid, 40}), kGuid);
    EXPECT_EQ(read32(ctx, kGuid), 5u);
    put32(kRole, 0);
    open_play();
    // Without a role the count is minus one, and DirectPlay is not asked even though an interface
    // is open.
    EXPECT_EQ(call_cdecl(kCountPlayers, {1, 2, 3, 4}), 0xFFFFFFFFu);
    EXPECT_TRUE(fake_com().calls.empty());
    put32(kRole, 1);
    put32(kEnumerated, 3);
    EXPECT_EQ(call_cdecl(kCountPlayers, {0xA1, 0xA2, 0xA3, 0xA4}), 3u);
    EXPECT_TRUE(fake_com().calls.empty());
}

}  // namespace
}  // namespace recomp::test
