#include "loader/crash_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "host/kernel32/folder_mutex.h"
#include "host/video/message_box.h"
#include "sys/regular_file.h"

namespace recomp {
namespace {

std::mutex& hook_mutex() {
    static std::mutex m;
    return m;
}

std::string& hook_title() {
    static std::string title;
    return title;
}

void report_uncaught() {
    std::exception_ptr current = std::current_exception();
    try {
        if (current) std::rethrow_exception(current);
        write_crash_log("the program stopped without a failure to report");
    } catch (const RuntimeFailure& failure) {
        write_crash_log(failure);
    } catch (const std::exception& e) {
        write_crash_log(std::string("unexpected error: ") + e.what());
    } catch (...) {
        write_crash_log("unexpected error");
    }
    std::_Exit(1);
}

void say_on_stderr(const std::string& text) {
    std::string line = text + "\n";
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
}

}  // namespace

void install_failure_hook(std::string title) {
    std::lock_guard lock(hook_mutex());
    hook_title() = std::move(title);
    std::set_terminate(report_uncaught);
}

const std::string& failure_hook_title() { return hook_title(); }

std::string crash_report(std::string_view title, std::string_view description) {
    std::string report(title);
    report += " stopped with an error:\n\n";
    report += description;
    return report;
}

void write_crash_log(const RuntimeFailure& failure) { write_crash_log(failure.description()); }

void write_crash_log(std::string_view description) {
    std::string title;
    {
        std::lock_guard lock(hook_mutex());
        title = hook_title();
    }
    std::string report = crash_report(title, description);
    // The current folder is most often the game folder, whose names may be anything: only a regular file (or none
    // yet) is written, at once. A named pipe there would hold the failing run without a word until something read
    // it, a device would take the report; such a name is said on standard error and the log skipped. So is a link
    // (the only name O_NOFOLLOW refuses with ELOOP): written through, it would overwrite the file it leads to, one
    // outside the folder as well, or create the file a dangling one names; it is said as what the name is.
    OpenedFile log = open_regular_file("recomp-crash.log", O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
    if (log.refusal.error == ELOOP) log.refusal = FileRefusal{0, S_IFLNK};
    const int fd = log.fd;
    if (fd < 0) {
        char cwd[4096];
        const char* where = ::getcwd(cwd, sizeof cwd) ? cwd : "the current directory";
        say_on_stderr(std::string("couldn't write recomp-crash.log in ") + where + ": " + log.refusal.text());
    } else {
        size_t done = 0;
        while (done < report.size()) {
            ssize_t n = write_regular(fd, report.data() + done, report.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        as_file_call([fd] { return ::close(fd); });  // it writes what the file system deferred, as the disk allows
    }
    // The run has ended, though its box stays until the player closes it: a copy started beside the box runs.
    give_up_folder_mutexes();
    // A failure while showing the box (an SDL3 without the message box, say) must not replace the failure being
    // reported: the log already holds it and the line on standard error has been printed.
    try {
        show_message_box(title, report);
    } catch (const RuntimeFailure& failure) {
        say_on_stderr("couldn't show the message box: " + failure.message());
    } catch (const std::exception& e) {
        say_on_stderr(std::string("couldn't show the message box: ") + e.what());
    } catch (...) {
        say_on_stderr("couldn't show the message box");
    }
}

}  // namespace recomp
