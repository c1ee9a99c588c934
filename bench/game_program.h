// The benchmarks that run themselves as the game's program: their child process, started with "--game-run FOLDER
// SWITCHES...", is the program as the whole-run tests' runner has it, with the benchmark's own hooks of the game's
// routines in place; the parent runs the benchmarks, which start the child.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "description.h"
#include "host/video/sdl_message_box.h"
#include "loader/game_files.h"
#include "loader/startup.h"
#include "sys/sha256.h"
#include "whole_run/synthetic_game.h"

namespace recomp::bench {

// True in the child: the hooks that the benchmark enters as the game's modules load act only there.
inline bool in_game_child = false;
// This program's own path, which the benchmarks start as the child.
inline std::string self_path;

// The program on the game folder argv[2], with the switches that follow it: the synthetic game's modules by their
// digests, the software build unless asked for another.
inline int run_game_program(int argc, char** argv) {
    const std::string folder = argv[2];
    recomp::GameDescription d = recomp::sporewake_description();
    std::vector<uint8_t> bytes;
    for (recomp::GameModule& m : d.modules) {
        auto path = recomp::find_game_file(folder, m.file);
        if (path && !recomp::read_module_file(*path, bytes)) m.sha256 = recomp::sha256_hex(bytes);
    }
    d.default_command_line = std::string(whole_run::kCommandLine);
    d.renderers = {{"-directx", "Software"}, {"-3dfx", "Glide"}};
    std::vector<std::string> args{folder, "--play"};
    for (int i = 3; i < argc; ++i) args.emplace_back(argv[i]);
    recomp::use_sdl_message_box();
    return recomp::run_program(d, args);
}

// The benchmark program's main: the game's program when asked (the child), else the benchmarks.
inline int self_run_main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--game-run") == 0) {
        in_game_child = true;
        return run_game_program(argc, argv);
    }
    self_path = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace recomp::bench
