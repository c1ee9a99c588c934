// A player's game folder where a data file's name is no regular file: a named pipe, a socket, a link to /dev/zero or
// a folder in place of a picture, the settings file, a saved game's slot file, a font or the registry file. The
// game starts and goes on as without the file, or says what is wrong and ends, at once: it never waits on the name.
// A named pipe held the start for good (no frame in 20 seconds, a SIGTERM did nothing), and a link to /dev/zero as
// the registry file read it until the memory ran out.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/checked_files.h"
#include "support/file_kinds.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

namespace fs = std::filesystem;
using recomp::test::OtherKind;

// Whether anything opens a named pipe for reading while the watch lasts: the watch tries to open it for writing,
// without blocking, which succeeds only while a reader holds it open (the open of a reader that waits for a writer
// among them, which the watch's open then lets go on). The program looks at such a name without opening it, so any
// reader is an open that would have waited. The watch ends by itself where the name stops being the pipe (a save
// put its file there).
class PipeReaderWatch {
public:
    explicit PipeReaderWatch(std::string path) : path_(std::move(path)) {
        thread_ = std::thread([this] { watch(); });
    }
    ~PipeReaderWatch() { stop(); }
    PipeReaderWatch(const PipeReaderWatch&) = delete;
    PipeReaderWatch& operator=(const PipeReaderWatch&) = delete;
    // Ends the watch; whether a reader had the pipe open.
    bool stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        return opened_;
    }

private:
    void watch() {
        while (!done_) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 && errno != ENXIO) return;  // no reader is ENXIO; anything else: the pipe is gone
            if (fd >= 0) {
                struct stat st {};
                const bool pipe = ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
                ::close(fd);
                if (!pipe) return;
                opened_ = true;
            }
            ::usleep(1000);
        }
    }
    std::string path_;
    std::atomic<bool> done_{false}, opened_{false};
    std::thread thread_;
};

// The runs' address space bounded while the object lives, as the runs inherit it: 8 GiB, twice the guest's 4 GiB
// and all the program maps besides, so that a read without end fails in seconds rather than filling the machine.
// Built with the address checker, whose shadow memory maps far more, the runs are not bounded.
class BoundedRuns {
public:
    BoundedRuns() {
#if !defined(__SANITIZE_ADDRESS__)
        if (::getrlimit(RLIMIT_AS, &old_) != 0) return;
        rlimit bound = old_;
        bound.rlim_cur = std::min<rlim_t>(old_.rlim_cur, rlim_t(8) << 30);
        set_ = ::setrlimit(RLIMIT_AS, &bound) == 0;
#endif
    }
    ~BoundedRuns() {
        if (set_) ::setrlimit(RLIMIT_AS, &old_);
    }
    BoundedRuns(const BoundedRuns&) = delete;
    BoundedRuns& operator=(const BoundedRuns&) = delete;

private:
    rlimit old_{};
    bool set_ = false;
};

// What the game does without the file: it reaches the road's end (a picture it cannot read shows none, an
// unreadable slot is an empty one, the registry has no values), or it gives up while starting and says so, naming
// the file and what its name is.
enum class Outcome { goes_on, says_what_is_wrong };

struct DataFile {
    const char* label;
    const char* path;   // under the game folder
    const char* guest;  // as the game names it
    std::string road;
    const char* switches;
    Outcome outcome;
    std::vector<GameReport> reports;
};

// The saved-games screen over the add-on's main menu, slot 0 (whose file is the name) shown empty, as a slot
// without a file, and a click on it leaving the screen as it is.
constexpr const char* kMenuLoadButton = "320,215";
constexpr const char* kFirstSlotUsed = "50c778";
std::string road_to_the_first_slot() {
    return std::string("move:20,20 frames:10 expect:") + kMenuPage + ",0 move:" + kMenuLoadButton +
           " frames:6 click:" + kMenuLoadButton + " until:" + kModeCurrent + ",5 frames:20 expect:" + kFirstSlotUsed +
           ",0 move:" + kFirstSlot + " frames:6 click:" + kFirstSlot + " frames:10" + expect_word(kModeCurrent, 5) +
           " quit";
}

const std::vector<DataFile>& data_files() {
    static const std::vector<DataFile> files = {
        {"a picture", "dir0/main.bmp", "dir0\\main.bmp",
         std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " quit", "", Outcome::goes_on,
         {{"game error from 0x42b800:  | dir0\\main.bmp |", 1, "the picture reader cannot open the file"},
          {"game error from 0x43caf0: 0x0 | 0x3e2 |", 1, "the main page's picture is not loaded (line 994)"}}},
        {"the settings file", "dir6/settings.dat", "dir6\\settings.dat", "quit", "", Outcome::says_what_is_wrong,
         {{"game error from 0x4602e0: 0xffffffff |", 1, "the settings file cannot be opened"},
          {"game error from 0x460020: ", 1, "the settings' set-up failed"},
          {"game error from 0x44a1ac: @4c5eac | 0x3d9 |", 1, "WinMain gives up (line 985)"}}},
        {"a saved game's slot file", "dir6/addg00.sv", "dir6\\addg00.sv", road_to_the_first_slot(), "--addon",
         Outcome::goes_on, {}},
        {"a font", "dir4/f0.fnt", "dir4\\f0.fnt", "quit", "", Outcome::says_what_is_wrong,
         {{"game error from 0x4472f0: @4c0538 | 0x75a | @4c5a3c | 0xffffffff |", 1,
           "the resource file cannot be opened (line 1882)"},
          {"game error from 0x439440: @4c1788 | 0x3a8 |", 1, "the font is not loaded (line 936)"},
          {"game error from 0x439d60:  | 0x659 |", 1, "the bitmap fonts are not loaded (line 1625)"},
          {"game error from 0x449b0c: @4c5fec | 0x267 |", 1, "WinMain gives up (line 615)"}}},
        {"the registry file", "recomp-registry.txt", "", std::string("move:20,20 frames:10") +
         expect_word(kMenuPage, 0) + " quit", "", Outcome::goes_on, {}},
    };
    return files;
}

// What the game's end says of the name: what the system calls it.
const char* what_the_end_says(OtherKind kind) {
    switch (kind) {
        case OtherKind::named_pipe: return "a named pipe";
        case OtherKind::socket: return "a socket";
        case OtherKind::link_to_dev_zero: return "a device";
        case OtherKind::folder: return "a directory";
    }
    return "?";
}

TEST_F(WholeRun, ADataFileWhoseNameIsNoRegularFileNeverHoldsTheGame) {
    const BoundedRuns bounded;
    for (const DataFile& file : data_files()) {
        const fs::path path = fs::path(game_folder()) / file.path;
        std::string bytes;
        if (fs::exists(path)) {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        for (OtherKind kind : recomp::test::kOtherKinds) {
            SCOPED_TRACE(std::string(file.label) + " as " + recomp::test::other_kind_label(kind));
            recomp::test::make_other_kind(path, kind);
            fs::remove(fs::path(root_) / "recomp-crash.log");  // each case's own
            std::optional<PipeReaderWatch> watch;
            if (kind == OtherKind::named_pipe) watch.emplace(path.string());
            const RunResult r = run(file.road, file.switches);
            if (watch) {
                EXPECT_FALSE(watch->stop()) << "the run opened the named pipe";
            }
            expect_reports(r, file.reports);
            EXPECT_EQ(r.crash_log, "");
            if (file.outcome == Outcome::goes_on) {
                expect_road_ended(r);
            } else {
                EXPECT_EQ(r.status, 1) << r.output;
                EXPECT_NE(r.output.find(std::string("Sporewake ended while starting, before its first frame.\nThe "
                                                    "last file it could not open: ") +
                                        file.guest + " (" + path.string() + "), since it is " +
                                        what_the_end_says(kind) + ", not a file\n"),
                          std::string::npos)
                    << r.output;
            }
            // The name is what it was, unless a save has put the file there.
            const fs::file_type now = fs::symlink_status(path).type();
            EXPECT_TRUE(now == recomp::test::other_kind_type(kind) || now == fs::file_type::regular);
        }
        fs::remove_all(path);
        if (!bytes.empty()) recomp::test::write_whole_file(path, bytes);
    }
}

}  // namespace
}  // namespace whole_run
