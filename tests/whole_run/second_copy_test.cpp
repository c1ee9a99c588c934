// Two copies of the program on one game folder: the second one's start finds the game's single-instance mutex held
// by the first, and the game's own check ends it at once, as on the game's own system. (A mutex without state, which
// the system's services otherwise are, let every copy run on the one folder, each writing its files over the
// other's; the name is held for the folder across processes.)
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

namespace fs = std::filesystem;

// The process id that a lock file of the game folder holds: the copy that holds a mutex name of the game's; 0 while
// none does.
pid_t holder_in(const std::string& folder) {
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with("recomp-mutex-") || !name.ends_with(".lock")) continue;
        std::ifstream in(e.path());
        long pid = 0;
        if (in >> pid && pid > 0) return static_cast<pid_t>(pid);
    }
    return 0;
}

// The first copy waits until it is ended; the second, started once the first holds the name, ends at WinMain's
// first step (the single-instance check answers 0, and WinMain returns -1 there), saying that the game already runs
// on this folder and in which process, on standard error and in the report of a game that ended while starting. The first, ended by SIGTERM, gives the name up with its process.
TEST_F(WholeRun, ASecondCopyOnTheSameGameFolderEndsAtItsStart) {
    // Registry temporaries of saves cut short: one of a process id that no process has (the system's bound of them)
    // and one of this test's own process, which runs. The copy that holds the folder removes the first alone.
    long pid_max = 0;
    std::ifstream("/proc/sys/kernel/pid_max") >> pid_max;
    ASSERT_GT(pid_max, 0);
    const std::string dead = game_folder() + "/recomp-registry.txt." + std::to_string(pid_max) + "-0.tmp";
    const std::string live = game_folder() + "/recomp-registry.txt." + std::to_string(::getpid()) + "-0.tmp";
    std::ofstream(dead) << "a save cut short\n";
    std::ofstream(live) << "a save under way\n";
    RunResult first;
    std::atomic<bool> first_ended{false};
    std::thread first_run([&] {
        first = run("wait:" + std::to_string(kRunGuardSeconds) + " quit", "", kHeadless, RunClock::wall);
        first_ended = true;
    });
    pid_t holder = 0;
    while (!first_ended && (holder = holder_in(game_folder())) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    RunResult second;
    if (holder != 0) second = run("quit");
    if (holder != 0) ::kill(holder, SIGTERM);
    first_run.join();
    expect_no_reports(first);
    ASSERT_NE(holder, 0) << "the first copy ended without holding the game's mutex:\n" << first.output;
    SCOPED_TRACE(second.output);
    expect_no_reports(second);
    const std::string running =
        "the game already runs on this game folder (" + game_folder() + "), in process " + std::to_string(holder);
    EXPECT_NE(second.output.find(running + "\n"), std::string::npos);
    // The player is told why the game ended while starting: not a file it could not open, but the copy running.
    EXPECT_NE(second.output.find("Sporewake ended while starting, before its first frame.\nIt found that " + running +
                                 "."),
              std::string::npos);
    EXPECT_EQ(second.output.find("It had not failed to open any file"), std::string::npos);
    std::vector<std::string> steps;
    for (const StepCall& c : step_calls(second.output))
        if (c.depth == 0) steps.push_back(c.name + (c.returned ? " = " + std::to_string(c.result) : ""));
    EXPECT_EQ(steps, std::vector<std::string>{"acquire_single_instance_mutex = 0"});
    EXPECT_EQ(second.output.find("the script ended the run"), std::string::npos);
    EXPECT_FALSE(fs::exists(dead)) << "the copy that held the folder left a temporary of a process that ended";
    EXPECT_TRUE(fs::exists(live)) << "a temporary of a process that runs was removed";
    // WinMain's -1 is the game's exit code, said as the game's own number, whose low byte is the status.
    EXPECT_NE(second.output.find("the game exited with code -1\n"), std::string::npos);
    EXPECT_EQ(second.status, 255);
}

}  // namespace
}  // namespace whole_run
