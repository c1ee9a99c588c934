// The start mission named on the command line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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

// The start mission of a whole process: the test program runs itself again with the arguments and
// RECOMP_COMMAND of each case, and the run of this test in that child answers what mission_argument gave.
constexpr const char* kChildMark = "RECOMP_TEST_START_MISSION_CHILD";

struct ChildRun {
    std::string out, err;
};

ChildRun run_child(const std::vector<std::string>& args, std::optional<std::string> command) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry = *e;
        if (entry.starts_with("RECOMP_COMMAND=") || entry.starts_with(std::string(kChildMark) + "=")) continue;
        env_text.emplace_back(entry);
    }
    env_text.push_back(std::string(kChildMark) + "=1");
    if (command) env_text.push_back("RECOMP_COMMAND=" + *command);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_text = args;
    argv_text.insert(argv_text.begin() + 1, "--gtest_filter=StartMissionProcess.*");
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out_fds[2], err_fds[2];
    EXPECT_EQ(pipe(out_fds), 0);
    EXPECT_EQ(pipe(err_fds), 0);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out_fds[1], 1);
        dup2(err_fds[1], 2);
        close(out_fds[0]);
        close(err_fds[0]);
        execve("/proc/self/exe", argv.data(), envp.data());
        _exit(98);
    }
    close(out_fds[1]);
    close(err_fds[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ChildRun run;
    for (auto [fd, text] : {std::pair{out_fds[0], &run.out}, std::pair{err_fds[0], &run.err}}) {
        char buf[4096];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text->append(buf, static_cast<size_t>(n));
        close(fd);
    }
    return run;
}

std::string said(const std::optional<std::string>& mission) { return mission ? "[" + *mission + "]" : "none"; }

TEST(StartMissionProcess, ItsOwnArgumentsAndTheCommandTextOnce) {
    if (std::getenv(kChildMark) != nullptr) {
        // The child: the start mission, then again after RECOMP_COMMAND changed, which it no longer reads.
        std::string first = said(recomp::mods::mission_argument());
        setenv("RECOMP_COMMAND", "mission=LATER", 1);
        std::string second = said(recomp::mods::mission_argument());
        std::printf("start mission: %s %s\n", first.c_str(), second.c_str());
        std::fflush(nullptr);
        _exit(0);
    }
    struct Case {
        std::vector<std::string> args;  // the program's name first
        std::optional<std::string> command;
        const char* mission;
        std::string err;  // what it wrote on standard error
    } cases[] = {
        {{"test", "--mission=_C_105"}, std::nullopt, "[_C_105]", ""},
        {{"test", "-mission=A1", "game", "mission=B_2"}, std::nullopt, "[B_2]", ""},
        // The program's name is no candidate.
        {{"--mission=NAME"}, std::nullopt, "none", ""},
        {{"test", "--play"}, std::nullopt, "none", ""},
        // The command text's words come after the arguments, so its name wins.
        {{"test", "--mission=A1"}, "Sporewake.exe -english\t--mission=C3 -3dfx", "[C3]", ""},
        {{"test"}, "mission=Z9", "[Z9]", ""},
        {{"test", "--mission=A1"}, "", "[A1]", ""},
        // A command text that is not valid UTF-8 is not read at all.
        {{"test", "--mission=A1"}, "Sporewake.exe --mission=C3 \xC3\x28", "[A1]", ""},
        {{"test"}, "--mission=C3 \xFF", "none", ""},
        // A bad name is refused with its line, once, and the process has no start mission.
        {{"test", "--mission="}, std::nullopt, "none", "ignoring --mission=: a mission is a name such as _C_105\n"},
        {{"test", "--mission=A1"}, "x --mission=C-105", "none",
         "ignoring --mission=C-105: a mission is a name such as _C_105\n"},
    };
    for (const Case& c : cases) {
        ChildRun run = run_child(c.args, c.command);
        std::string want = std::string("start mission: ") + c.mission + " " + c.mission + "\n";
        EXPECT_NE(run.out.find(want), std::string::npos) << c.args.back() << " / " << c.command.value_or("(unset)")
                                                         << "\n" << run.out;
        // Only its own lines count: the program may say other things on standard error.
        std::string lines;
        std::istringstream err{run.err};
        for (std::string line; std::getline(err, line);)
            if (line.starts_with("ignoring ")) lines += line + "\n";
        EXPECT_EQ(lines, c.err) << c.args.back() << " / " << c.command.value_or("(unset)") << "\n" << run.err;
    }
}

}  // namespace
}  // namespace recomp::test
