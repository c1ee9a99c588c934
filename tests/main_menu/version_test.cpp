// The version texts and number, and the host's version agreement.
#include <gtest/gtest.h>

#include "support/menu_fixture.h"

namespace recomp::test {
namespace {

using namespace menu_at;

// The fixture's way in is apply(), which runs startup_options_apply on a start-up word placed in
// guest memory. The tests then look at both texts, the version number and the calls the doubles
// recorded.
class VersionTexts : public MenuTest {
protected:
    VersionTexts() { out_ = 0x7C000100u; }
    uint32_t apply(const std::string& startup) {
        put_text(0x510780, startup);
        // Cleared first, so a 150 read afterwards was written by this very call and not left by
        // the one before.
        put32(version_number, 0);
        // Dropping the recorded calls lets the tests index them from 0 for each apply().
        forget_calls();
        return call_cdecl(startup_options_apply, {out_});
    }
    uint32_t out_ = 0;
};

TEST_F(VersionTexts, TheStartupWordChoosesTheSuffix) {
    struct Case {
        // Only "de\" and "it\" choose a letter of their own, g and f. Everything else falls back
        // to e, including the empty word and "en\x", which has a character too many.
        std::string startup, suffix;
    } cases[] = {{"en\\", "e"}, {"de\\", "g"}, {"it\\", "f"}, {"es\\", "e"}, {"", "e"}, {"en\\x", "e"}};
    for (const Case& c : cases) {
        uint32_t length = apply(c.startup);
        EXPECT_EQ(get_cstr(out_), "Opt-" + c.suffix + " 5.12.98") << c.startup;
        // The returned length leaves out the terminating 0: "Opt-e 5.12.98" gives 13.
        EXPECT_EQ(length, get_cstr(out_).size());
        EXPECT_EQ(get_cstr(version_text), "Ver-" + c.suffix) << c.startup;
        EXPECT_EQ(read32(ctx, version_number), 150u) << c.startup;
    }
}

TEST_F(VersionTexts, TheMarkerFileIsReadAndClosedOnlyWhenItOpened) {
    apply("de\\");
    EXPECT_EQ(calls_named("data_path")[0].args[0], 5u);
    EXPECT_EQ(calls_named("data_file_open")[0].texts[1], "C:\\GAME\\DATA\\stamp.dat");
    ASSERT_EQ(calls_named("file_read").size(), 1u);
    EXPECT_EQ(calls_named("file_read")[0].args[0], 0x4444u);
    EXPECT_EQ(calls_named("file_read")[0].args[2], 5u);
    EXPECT_EQ(calls_named("CloseHandle")[0].args[0], 0x4444u);
    std::string with_file = get_cstr(out_), version_with_file = get_cstr(version_text);

    // Without the file: nothing read or closed (the handle word is not ours), the same texts and number.
    plan(0x4389e0).effect = nullptr;
    // With the effect gone nobody writes a handle, and the 0 is the answer to the open.
    plan(0x4389e0).result = 0;
    apply("de\\");
    EXPECT_FALSE(called("file_read"));
    EXPECT_FALSE(called("CloseHandle"));
    EXPECT_EQ(get_cstr(out_), with_file);
    EXPECT_EQ(get_cstr(version_text), version_with_file);
    EXPECT_EQ(read32(ctx, version_number), 150u);

    // A failed read still closes the file.
    plan(0x4389e0).effect = [](CpuContext& c) {
        // The handle goes out through the first argument and the 1 reports success, so a failing
        // read can be tried on an open file.
        write32(c, arg(c, 0), 0x4444);
        return 1u;
    };
    plan(0x438bd0).result = 0;
    apply("de\\");
    EXPECT_TRUE(called("CloseHandle"));
    EXPECT_EQ(get_cstr(out_), with_file);
}

TEST_F(VersionTexts, PlayersReady) {
    put32(version_number, 150);
    struct Slot {
        bool used;
        uint32_t version;
    };
    struct Case {
        uint32_t role, lobby;
        std::vector<Slot> slots;
        uint32_t result;
        // Whether the slots are asked at all. The last three cases hold used slots with version 0
        // and still expect 1, because the role or the lobby settles the answer first.
        bool asks;
    } cases[] = {
        {1, 0, {{true, 150}, {false, 0}, {true, 150}, {false, 0}}, 1, true},
        {1, 0, {{true, 150}, {true, 0}, {false, 0}, {false, 0}}, 0, true},  // a used slot with version 0
        {1, 0, {{true, 151}, {false, 0}, {false, 0}, {false, 0}}, 0, true},
        {1, 0, {{false, 99}, {false, 99}, {false, 99}, {false, 99}}, 1, true},  // empty slots agree
        {2, 0, {{true, 0}, {true, 0}, {true, 0}, {true, 0}}, 1, false},        // a joined machine
        {0, 0, {{true, 0}, {true, 0}, {true, 0}, {true, 0}}, 1, false},        // no session
        {1, 1, {{true, 0}, {true, 0}, {true, 0}, {true, 0}}, 1, false},        // a lobby started the game
    };
    for (const Case& c : cases) {
        put32(session_role, c.role);
        put32(session_active, c.lobby);
        // The 7 is a marker. It turns to 0 only when the slots were asked and agreed; a mismatch
        // such as 151, or a case that asks nobody, leaves it.
        put32(text_input_message, 7);
        std::vector<Slot> slots = c.slots;
        plan(0x436a30).effect = [slots](CpuContext& cx) {
            // The lambda owns a copy of the slots, and at() throws on an index past the four of
            // them.
            const Slot& s = slots.at(arg(cx, 0));
            // An empty slot writes 0 and answers 0, while a used slot with version 0 writes the
            // same 0 but answers 1. Only the answer tells the two apart, so players_ready has to
            // go by it.
            write32(cx, arg(cx, 1), s.used ? s.version : 0);
            return s.used ? 1u : 0u;
        };
        forget_calls();
        EXPECT_EQ(call_cdecl(players_ready, {}), c.result) << c.role << c.lobby;
        EXPECT_EQ(called("net_player_version_get"), c.asks);
        EXPECT_EQ(read32(ctx, text_input_message), c.result == 1 && c.asks ? 0u : 7u);
    }
}

}  // namespace
}  // namespace recomp::test
