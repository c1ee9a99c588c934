// What the system's record in /proc says of one thread (a task) of a process: its state and the call it is in.
// Read without allocating, so that a death test's child, forked from a process with threads, may read it.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace recomp::test {

// Reads the file `name` of the task (process 0: this process) into `text`; answers the length, 0 when it cannot
// be read.
inline size_t read_task_file(pid_t process, pid_t task, const char* name, char* text, size_t size) {
    char path[96];
    if (process == 0)
        std::snprintf(path, sizeof path, "/proc/self/task/%d/%s", static_cast<int>(task), name);
    else
        std::snprintf(path, sizeof path, "/proc/%d/task/%d/%s", static_cast<int>(process), static_cast<int>(task), name);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const ssize_t n = ::read(fd, text, size);
    ::close(fd);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// The task's state letter (S: it sleeps, R: it runs), 0 when it cannot be read.
inline char task_state(pid_t process, pid_t task) {
    char stat[512];
    const std::string_view text(stat, read_task_file(process, task, "stat", stat, sizeof stat));
    const size_t name_end = text.rfind(')');
    return name_end != std::string_view::npos && name_end + 2 < text.size() ? text[name_end + 2] : 0;
}

inline bool task_sleeps(pid_t process, pid_t task) { return task_state(process, task) == 'S'; }

// Whether the task sleeps inside a write (write or writev) to the descriptor `fd`: the system's record of its call
// gives the call's number and first argument. A write to a pipe or terminal with room for it does not sleep.
inline bool task_sleeps_writing(pid_t process, pid_t task, int fd) {
    char call[256];
    const std::string_view text(call, read_task_file(process, task, "syscall", call, sizeof call));
    char write_call[32], writev_call[32];
    std::snprintf(write_call, sizeof write_call, "1 0x%x ", static_cast<unsigned>(fd));
    std::snprintf(writev_call, sizeof writev_call, "20 0x%x ", static_cast<unsigned>(fd));
    return (text.starts_with(write_call) || text.starts_with(writev_call)) && task_sleeps(process, task);
}

}  // namespace recomp::test
