// The whole-run benchmarks' game: the whole-run tests' synthetic game written once into a folder of its own
// (with an "out" folder beside it for the automation's pictures), removed when the folder object goes.
#pragma once

#include <sched.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "whole_run/synthetic_game.h"

namespace recomp::bench {

struct SyntheticGameFolder {
    // `name` makes the folder's name under the temporary folder: bench-<name>-XXXXXX.
    explicit SyntheticGameFolder(const std::string& name) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("bench-" + name + "-XXXXXX")).string();
        root = mkdtemp(pattern.data());
        whole_run::make_synthetic_game().write(root + "/game");
        std::filesystem::create_directories(root + "/out");
    }
    ~SyntheticGameFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    SyntheticGameFolder(const SyntheticGameFolder&) = delete;
    SyntheticGameFolder& operator=(const SyntheticGameFolder&) = delete;
    std::string root;
};

// Runs `program` with `args` in `folder`, its standard output and error captured, and returns them with the exit
// status (-1 when it did not exit). Its environment is `env_text` with this process's own added, less its
// RECOMP_ words and SDL_AUDIO_DRIVER, which the run sets itself; `core` >= 0 pins it to that core. When
// `peak_resident_kb` is given, it receives the most memory the program had resident, in kilobytes, as the
// system gave it (VmHWM) at the program's last output: the rusage of a forked child also counts the pages of this
// process that it had mapped before its exec. When `line_seconds` is given, it receives for each line of the output
// the wall-clock time at which its end came through the pipe, in seconds from the start of the program (for a
// program that flushes its lines as it writes them, the time it wrote each). When `on_line` is given, it is called
// with the program's process id and each line of the output (without its line feed) as the line comes through,
// while the program runs.
inline std::string run_captured(const std::string& program, const std::vector<std::string>& args,
                                std::vector<std::string> env_text, const std::string& folder, int core, int& status,
                                long* peak_resident_kb = nullptr, std::vector<double>* line_seconds = nullptr,
                                const std::function<void(pid_t, const std::string&)>& on_line = {}) {
    for (char** e = ::environ; *e; ++e) {
        std::string entry = *e;
        if (!entry.starts_with("RECOMP_") && !entry.starts_with("SDL_AUDIO_DRIVER=")) env_text.push_back(entry);
    }
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    status = -1;
    const auto started = std::chrono::steady_clock::now();
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        if (core >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(core, &one);
            sched_setaffinity(0, sizeof one, &one);
        }
        if (chdir(folder.c_str()) != 0) _exit(126);
        dup2(pipe_ends[1], 1);
        dup2(pipe_ends[1], 2);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        execve(program.c_str(), argv.data(), env.data());
        _exit(127);
    }
    close(pipe_ends[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    const std::string status_file = "/proc/" + std::to_string(pid) + "/status";
    size_t line_start = 0;
    while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<size_t>(n));
        if (on_line) {
            for (size_t end = output.find('\n', line_start); end != std::string::npos;
                 end = output.find('\n', line_start)) {
                on_line(pid, output.substr(line_start, end - line_start));
                line_start = end + 1;
            }
        }
        if (line_seconds) {
            const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            line_seconds->insert(line_seconds->end(), size_t(std::count(buffer, buffer + n, '\n')), at);
        }
        if (!peak_resident_kb) continue;
        std::ifstream in(status_file);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("VmHWM:")) *peak_resident_kb = std::max(*peak_resident_kb, std::stol(line.substr(6)));
    }
    close(pipe_ends[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

}  // namespace recomp::bench
