// A check run in a child process whose memory is bounded and whose time is guarded, so that a check that reads a
// named pipe or a device without end fails its test rather than hanging it or filling the machine's memory; where
// asked, the child first becomes the user that a locked file or folder keeps out (loader/kept_out.h). A child that
// waits in an open (of a named pipe, for its other end) is ended as soon as that is seen, and says so.
#pragma once

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <set>
#include <string>

#include "loader/kept_out.h"

namespace recomp::test {

// The guard against a check that never ends: an alarm ends the child after this many seconds. It is no bound on
// the check's speed (the checks here end at once).
inline constexpr unsigned kHangGuardSeconds = 120;
// The memory a child may map beyond what it held when it began: a quarter of the largest module file (64 MiB). A
// check that digests a module as it reads it needs a buffer of 64 KiB and stays far inside it; one that read the
// largest module file whole into memory does not, and runs out of memory.
inline constexpr uint64_t kChildMemoryRoom = uint64_t(16) << 20;

// The threads of process pid that wait in an open (open, openat or openat2 asleep until something happens, as the
// open of a named pipe waits for its other end), each as its system call's line (its number and arguments); none
// where the system does not show them. The open of a regular file waits so only under another's lease: a file
// system's own waits (for the disk) are uninterruptible ones, which do not count.
inline std::set<std::string> threads_waiting_in_an_open(pid_t pid) {
    std::set<std::string> waiting;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir) return waiting;
    auto opens = [](long number) {
#ifdef SYS_open
        if (number == SYS_open) return true;
#endif
#ifdef SYS_openat2
        if (number == SYS_openat2) return true;
#endif
        return number == SYS_openat;
    };
    auto first_line = [](const std::string& path) {
        std::ifstream in(path);
        std::string line;
        std::getline(in, line);
        return line;
    };
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string task = tasks + "/" + entry->d_name;
        const std::string call = first_line(task + "/syscall");
        if (call.empty() || call.starts_with("running") || !opens(std::strtol(call.c_str(), nullptr, 10))) continue;
        // The state follows the command's name, which ends at the line's last ')'.
        const std::string stat = first_line(task + "/stat");
        const size_t name_end = stat.rfind(')');
        const bool asleep = name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] == 'S';
        // Still in the same call after the look at its state.
        if (asleep && first_line(task + "/syscall") == call) waiting.insert(std::string(entry->d_name) + ": " + call);
    }
    ::closedir(dir);
    return waiting;
}

// What a child that runs out of its memory gives: what the allocation threw, or, in a build with the address
// checker, whose allocator ends the program at an allocation it cannot make rather than throwing, the status it
// ends with.
#ifdef __SANITIZE_ADDRESS__
inline constexpr char kChildOutOfMemory[] = "(ended with status 1)";
#else
inline constexpr char kChildOutOfMemory[] = "(threw std::bad_alloc)";
#endif

// How a watched child ended: its wait status, and whether it was ended because it waited in an open.
struct ChildEnd {
    int status = 0;
    bool waited_in_an_open = false;
};

// Waits for the child to end, reading what it writes to `from` (the read end of a pipe, or -1) into text. A child
// seen waiting in the same open at two looks in a row (a look every 10 ms) is ended at once: a check that waits for
// the other end of a named pipe fails in a moment rather than at the guard's alarm. Only the time between looks is
// chosen: a child that waits in an open for good is seen doing so however slow the machine is, and one that does
// not is never seen twice in the same open.
inline ChildEnd wait_watching_opens(pid_t child, int from, std::string* text) {
    ChildEnd end;
    std::set<std::string> seen;
    bool reading = from >= 0;
    for (;;) {
        if (reading) {
            pollfd ready{from, POLLIN, 0};
            if (::poll(&ready, 1, 10) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(from, buffer, sizeof buffer);
                if (n > 0) {
                    if (text) text->append(buffer, size_t(n));
                    continue;
                }
                reading = false;  // the end of what it writes: it is ending
            }
        } else {
            if (::waitpid(child, &end.status, WNOHANG) == child) return end;
            ::usleep(10000);
        }
        const std::set<std::string> waiting = threads_waiting_in_an_open(child);
        if (!waiting.empty() && waiting == seen) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &end.status, 0);
            end.waited_in_an_open = true;
            return end;
        }
        seen = waiting;
    }
}

// The text that body gives in the child; "(root not given up)" where the child could not become the kept-out user,
// "(memory not bounded)" where the bound could not be set, "(waited in an open)" where the child was ended for it,
// and how the child ended where it did not end normally ("(ended by signal 14)" for the alarm), or what it threw
// (kChildOutOfMemory where the memory ran out). The child may map memory_room bytes beyond what it held.
template <typename Body>
std::string text_of_bounded_child(Body body, bool as_kept_out_user = false, uint64_t memory_room = kChildMemoryRoom) {
    const KeptOutUser user = kept_out_user();
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "(no pipe)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        ::alarm(kHangGuardSeconds);
        unsigned long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlimit limit{pages * uint64_t(::sysconf(_SC_PAGESIZE)) + memory_room, RLIM_INFINITY};
        std::string text;
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) text = "(memory not bounded)";
        else if (as_kept_out_user && !become(user)) text = "(root not given up)";
        else {
            // An exception must not go back into the test in the child.
            try {
                text = body();
            } catch (const std::exception& e) {
                text = std::string("(threw ") + e.what() + ")";
            } catch (...) {
                text = "(threw)";
            }
        }
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(pipe_ends[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string text;
    const ChildEnd end = wait_watching_opens(child, pipe_ends[0], &text);
    ::close(pipe_ends[0]);
    if (end.waited_in_an_open) text += "(waited in an open)";
    else if (WIFSIGNALED(end.status)) text += "(ended by signal " + std::to_string(WTERMSIG(end.status)) + ")";
    else if (WEXITSTATUS(end.status) != 0)
        text += "(ended with status " + std::to_string(WEXITSTATUS(end.status)) + ")";
    return text;
}

}  // namespace recomp::test
