// The start mission named on the command line.
#include <gtest/gtest.h>

#include "mods/start_mission.h"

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

}  // namespace
}  // namespace recomp::test
