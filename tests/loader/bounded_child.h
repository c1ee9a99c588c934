// A check run in a child process whose memory is bounded and whose time is guarded, so that a check that reads a
// named pipe or a device without end fails its test rather than hanging it or filling the machine's memory; where
// asked, the child first becomes the user that a locked file or folder keeps out (loader/kept_out.h).
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "loader/kept_out.h"

namespace recomp::test {

// The guard against a check that never ends: an alarm ends the child after this many seconds. It is no bound on
// the check's speed (the checks here end at once).
inline constexpr unsigned kHangGuardSeconds = 120;
// The memory a child may map beyond what it held when it began.
inline constexpr uint64_t kChildMemoryRoom = uint64_t(1) << 30;

// The text that body gives in the child; "(root not given up)" where the child could not become the kept-out user,
// "(memory not bounded)" where the bound could not be set, and how the child ended where it did not end normally
// ("(ended by signal 14)" for the alarm), or what it threw ("(threw std::bad_alloc)" where the memory ran out).
template <typename Body>
std::string text_of_bounded_child(Body body, bool as_kept_out_user = false) {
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
        const rlimit limit{pages * uint64_t(::sysconf(_SC_PAGESIZE)) + kChildMemoryRoom, RLIM_INFINITY};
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
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) text += "(ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    else if (WEXITSTATUS(status) != 0) text += "(ended with status " + std::to_string(WEXITSTATUS(status)) + ")";
    return text;
}

}  // namespace recomp::test
