// The temporary files that registry saves killed before their rename left in the game folder
// (recomp-registry.txt.<process id>-<n>.tmp) are removed by the run that holds the folder, those of processes that
// no longer run only: never the temporary of a process that runs, never anything but a regular file of exactly that
// name directly in the folder, never through a link. (They stayed in the folder for good, one more for each save a
// kill cut short.) The run that holds the folder is folder_mutex_test.cpp's.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "host/registry/registry.h"
#include "kernel32/kernel_fixture.h"
#include "support/file_kinds.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended: a child of the test's, reaped. (A new process takes it again only once the
// system's process ids have come round.)
pid_t ended_process() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    return pid;
}

// The system's bound of process ids: no process has it, nor any id above it.
pid_t beyond_every_process() {
    std::ifstream in("/proc/sys/kernel/pid_max");
    long most = 0;
    in >> most;
    return most > 0 ? static_cast<pid_t>(most) : INT32_MAX;
}

class RegistryTemporariesTest : public KernelTest {
protected:
    std::string temporary(pid_t pid, const std::string& n) const {
        return "recomp-registry.txt." + std::to_string(pid) + "-" + n + ".tmp";
    }
    // Every name directly in the folder or below it, with what it holds (a file), leads to (a link) or is.
    std::map<std::string, std::string> folder_names() const {
        std::map<std::string, std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string name = fs::relative(entry.path(), folder).string();
            const fs::file_type type = fs::symlink_status(entry.path()).type();
            names[name] = type == fs::file_type::symlink   ? "link to " + fs::read_symlink(entry.path()).string()
                          : type == fs::file_type::regular ? contents_of(entry.path().string())
                          : type == fs::file_type::directory ? "(folder)"
                                                             : "(other)";
        }
        return names;
    }
};

TEST_F(RegistryTemporariesTest, OnlyTheTemporariesOfProcessesThatNoLongerRunAreRemoved) {
    const pid_t ended = ended_process(), beyond = beyond_every_process();
    ASSERT_GT(ended, 0);
    const std::string outside = root + "/outside.txt";
    make_file(outside, "the player's own text\n");
    make_file(host("notes.txt"), "the player's notes\n");
    // Each name with what the folder holds there afterwards: the same, or nothing where it is removed.
    struct Name {
        std::string name;
        bool removed;
    };
    const Name regular_files[] = {
        // Saves of processes that no longer run: removed.
        {temporary(ended, "0"), true},
        {temporary(ended, "41"), true},
        {temporary(beyond, "3"), true},
        {temporary(INT32_MAX, "4294967295"), true},
        // Saves of processes that run (this one, its parent, the system's first, which may be another user's): kept.
        {temporary(::getpid(), "0"), false},
        {temporary(::getppid(), "5"), false},
        {temporary(1, "2"), false},
        // Names of another form, though near one: kept.
        {"recomp-registry.txt", false},
        {"recomp-registry.txt.bad", false},
        {"recomp-registry.txt.tmp", false},
        {"recomp-registry.txt." + std::to_string(ended) + ".tmp", false},
        {"recomp-registry.txt." + std::to_string(ended) + "-.tmp", false},
        {"recomp-registry.txt.-" + std::to_string(ended) + "-1.tmp", false},
        {"recomp-registry.txt.0" + std::to_string(ended) + "-1.tmp", false},
        {"recomp-registry.txt." + std::to_string(ended) + "-01.tmp", false},
        {"recomp-registry.txt." + std::to_string(ended) + "-+1.tmp", false},
        {"recomp-registry.txt." + std::to_string(ended) + "--1.tmp", false},
        {"recomp-registry.txt." + std::to_string(ended) + "-1-2.tmp", false},
        {"recomp-registry.txt." + std::to_string(ended) + "-4294967296.tmp", false},
        {"recomp-registry.txt.2147483648-1.tmp", false},
        {"recomp-registry.txt.0-1.tmp", false},
        {temporary(ended, "1") + ".x", false},
        {"x" + temporary(ended, "1"), false},
        {temporary(ended, "1").substr(0, temporary(ended, "1").size() - 4) + ".TMP", false},
        {"Recomp-registry.txt." + std::to_string(ended) + "-1.tmp", false},
        {"recomp-registry.txtx" + std::to_string(ended) + "-1.tmp", false},
        {"sub/" + temporary(ended, "6"), false},
    };
    for (const Name& n : regular_files) make_file(host(n.name), "a save's text: " + n.name + "\n");
    // Names of the form, of a process that no longer runs, that are no regular file: kept, and what a link leads to.
    fs::create_symlink(outside, host(temporary(ended, "7")));
    fs::create_symlink(host("notes.txt"), host(temporary(ended, "8")));
    fs::create_symlink(host("nothing here"), host(temporary(ended, "9")));
    make_other_kind(host(temporary(ended, "10")), OtherKind::named_pipe);
    make_other_kind(host(temporary(ended, "11")), OtherKind::socket);
    make_other_kind(host(temporary(ended, "12")), OtherKind::folder);
    make_file(host(temporary(ended, "13") + "/inner.txt"), "inside a folder of the name\n");

    std::map<std::string, std::string> expected = folder_names();
    int expected_removed = 0;
    for (const Name& n : regular_files)
        if (n.removed) {
            expected.erase(n.name);
            ++expected_removed;
        }
    EXPECT_EQ(remove_dead_saves_temporaries(folder), expected_removed);
    EXPECT_EQ(folder_names(), expected);
    EXPECT_EQ(contents_of(outside), "the player's own text\n");
}

// A game folder given as a link to the folder is the folder: its temporaries are removed there. A folder that is not
// there, or none given, has none.
TEST_F(RegistryTemporariesTest, TheFolderMayBeGivenThroughALinkAndOneThatIsNotThereHasNone) {
    const pid_t ended = ended_process();
    ASSERT_GT(ended, 0);
    make_file(host(temporary(ended, "0")), "a killed save's text\n");
    const std::string link = root + "/game link";
    fs::create_symlink(folder, link);
    EXPECT_EQ(remove_dead_saves_temporaries(link), 1);
    EXPECT_FALSE(exists(host(temporary(ended, "0"))));
    EXPECT_EQ(remove_dead_saves_temporaries(root + "/no such folder"), 0);
    EXPECT_EQ(remove_dead_saves_temporaries(""), 0);
}

}  // namespace
}  // namespace recomp::test
