/*
 * Forks a child that runs a test body on a tmpfs mounted in its own namespace, and carries the
 * outcome back through a pipe. The child gathers the body's failures and writes them as one text,
 * which the parent reads to its end before it waits for the child. The parent then takes a refusal
 * as false, and raises each failure again in the calling test.
 */
#include "support/own_mounts.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace recomp::test {
namespace {

bool write_text(const char* path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    // The stream buffers the text, so a refusal by the kernel shows only once flush has written
    // it.
    return static_cast<bool>(out.flush());
}

// Puts this process in a mount namespace of its own (and in a user namespace of its own where the process may not
// make one alone) whose mounts are private. Only for the child: a user namespace changes the process's ids.
bool own_mount_namespace() {
    if (unshare(CLONE_NEWNS) != 0) {
        // Read before the second unshare: inside a new user namespace without maps, both calls
        // would give the overflow id.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // Without privilege, the kernel takes a gid_map only after setgroups is denied.
        write_text("/proc/self/setgroups", "deny");
        if (!write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The child's report: "refused", or "ran" and its failures, each as file, line and message, every text preceded by
// its length and a colon.
void put_text(std::string& report, const std::string& text) { report += std::to_string(text.size()) + ':' + text; }

// Takes one text off the front: "2:42" followed by more gives "42" and leaves the rest. The length
// decides where a text ends, so messages may hold colons and newlines.
bool take_text(std::string_view& report, std::string& text) {
    const size_t colon = report.find(':');
    if (colon == std::string_view::npos) return false;
    const size_t size = std::stoul(std::string(report.substr(0, colon)));
    if (report.size() - colon - 1 < size) return false;
    text = report.substr(colon + 1, size);
    report.remove_prefix(colon + 1 + size);
    return true;
}

std::string child_report(const std::string& folder, const std::string& options, const std::function<void()>& body) {
    if (!own_mount_namespace() || mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return "refused";
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // An exception that left here would unwind into the child's copy of the test runner, so it
        // becomes a failure in the results.
        try {
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the test on its own tmpfs threw: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "the test on its own tmpfs threw";
        }
    }
    std::string report = "ran";
    for (int i = 0; i < results.size(); ++i) {
        const testing::TestPartResult& result = results.GetTestPartResult(i);
        if (!result.failed()) continue;
        put_text(report, result.file_name() ? result.file_name() : "unknown file");
        put_text(report, std::to_string(result.line_number()));
        put_text(report, result.message());
    }
    return report;
}

[[noreturn]] void run_child(int out, const std::string& folder, const std::string& options,
                            const std::function<void()>& body) {
    const std::string report = child_report(folder, options, body);
    // _exit flushes no stdio buffers, and skips the exit handlers and static destructors copied
    // from the parent.
    std::fflush(nullptr);
    for (size_t done = 0; done < report.size();) {
        const ssize_t n = ::write(out, report.data() + done, report.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(2);
        done += static_cast<size_t>(n);
    }
    _exit(0);
}

}  // namespace

bool on_own_tmpfs(const std::string& folder, const std::string& options, const std::function<void()>& body) {
    int ends[2];
    // Close-on-exec keeps the write end out of programs the body starts; one that outlived the
    // child would hold off the end of the report.
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("couldn't make a pipe: ") + std::strerror(errno));
    std::fflush(nullptr);  // nothing buffered here is written twice
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(ends[0]);
        close(ends[1]);
        throw std::runtime_error(std::string("couldn't start a child process: ") + std::strerror(error));
    }
    if (child == 0) {
        close(ends[0]);
        run_child(ends[1], folder, options, body);
    }
    // While this process held a write end, read would never return 0.
    close(ends[1]);
    std::string report;
    char buffer[4096];
    // Drained before waitpid: a report larger than the pipe's buffer would leave the child blocked
    // in write and the parent waiting for it.
    for (;;) {
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        report.append(buffer, static_cast<size_t>(n));
    }
    close(ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (report == "refused") return false;
    std::string_view rest(report);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !rest.starts_with("ran")) {
        ADD_FAILURE() << "the test on its own tmpfs ended without its report (wait status " << status << ")";
        return true;
    }
    rest.remove_prefix(3);
    std::string file, line, message;
    // The loop ends when no whole text is left, at once for a bare "ran". A fatal failure in the
    // child comes back as a non-fatal one, so the caller carries on after it.
    while (take_text(rest, file) && take_text(rest, line) && take_text(rest, message))
        ADD_FAILURE_AT(file.c_str(), std::stoi(line)) << message;
    return true;
}

}  // namespace recomp::test
