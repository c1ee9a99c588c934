// The start mission named on the command line.
#include <gtest/gtest.h>

#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "mods/start_mission.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

using recomp::mods::find_mission_argument;

TEST(StartMission, TheLastNameWinsAndTheCommandTextComesLast) {
    struct Case {
        std::vector<std::string> args;
        const char* command;
        std::optional<std::string> mission;
    } cases[] = {
        {{"--mission=_C_105"}, "", "_C_105"},
        {{"-mission=A1"}, "", "A1"},
        {{"mission=b_2"}, "", "b_2"},
        {{"---mission=x"}, "", "x"},
        {{"--mission=first", "game", "--mission=second"}, "", "second"},
        {{"--mission=from_args"}, "Sporewake.exe  -english\tmission=from_cmd -3dfx", "from_cmd"},
        {{"C:/game", "--play"}, "Sporewake.exe -english", std::nullopt},
        {{"--missions=x", "x--mission=y"}, "", std::nullopt},
        {{"--mission=ABCDEFGHIJKL"}, "", "ABCDEFGHIJKL"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_mission_argument(c.args, c.command), c.mission) << c.command;
    }
}

TEST(StartMission, ABadNameIsSaidOnceAndIgnored) {
    struct Case {
        const char* argument;
        const char* line;
    } cases[] = {
        {"--mission=", "ignoring --mission=: a mission is a name such as _C_105\n"},
        {"--mission=ABCDEFGHIJKLM", "ignoring --mission=ABCDEFGHIJKLM: a mission is a name such as _C_105\n"},
        {"--mission=C-105", "ignoring --mission=C-105: a mission is a name such as _C_105\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(find_mission_argument({"--mission=good", c.argument}, ""), std::nullopt) << c.argument;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}

// The game's lookup as a double: writes its own name and answers 1, removing its return address.
void game_lookup(CpuContext& ctx) {
    write_guest_cstr(ctx, arg(ctx, 1), "GAME_NAME_LONGER");
    return_cdecl(ctx, 1);
}

class StartMissionLookup : public GuestTest {
protected:
    static void without_mission(CpuContext& ctx) { recomp::mods::start_mission_lookup(ctx, game_lookup, std::nullopt); }
    static void with_mission(CpuContext& ctx) { recomp::mods::start_mission_lookup(ctx, game_lookup, "_C_105"); }
};

TEST_F(StartMissionLookup, TheStartMissionReplacesTheGamesName) {
    uint32_t out = guest_alloc(ctx, 32);
    register_function(0x7E200000, without_mission);
    register_function(0x7E200010, with_mission);
    EXPECT_EQ(call_cdecl(0x7E200000, {60, out}), 1u);
    EXPECT_EQ(get_cstr(out), "GAME_NAME_LONGER");
    for (uint32_t code : {51u, 129u, 7u}) {
        EXPECT_EQ(call_cdecl(0x7E200010, {code, out}), 1u);
        EXPECT_EQ(get_cstr(out), "_C_105");
    }
}

TEST(StartMissionTable, TheReplacementHoldsTheLookupsOneTableEntry) {
    size_t entries = 0;
    for (const GuestFunctionEntry& e : registered_guest_functions()) {
        if (e.address != 0x45c200) continue;
        ++entries;
        EXPECT_STREQ(e.name, "set_start_mission");
    }
    EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace recomp::test
