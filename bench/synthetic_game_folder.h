// The whole-run benchmarks' game: the whole-run tests' synthetic game written once into a folder of its own
// (with an "out" folder beside it for the automation's pictures), removed when the folder object goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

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

}  // namespace recomp::bench
