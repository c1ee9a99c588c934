// A temporary game folder for tests that run translated code against the real kernel file services: files are
// made under it and reached from guest code as "C:\GAME\...".
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "cpu/context.h"
#include "host/mod/host_state.h"
#include "support/checked_files.h"

namespace recomp::test {

class TempGameFolder {
public:
    explicit TempGameFolder(CpuContext& ctx) {
        root_ = make_temp_folder((std::filesystem::temp_directory_path() / "game-test-XXXXXX").string());
        folder_ = (std::filesystem::path(root_) / "game").string();
        std::filesystem::create_directory(folder_);
        ctx.host->game_folder = folder_;
    }
    ~TempGameFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempGameFolder(const TempGameFolder&) = delete;
    TempGameFolder& operator=(const TempGameFolder&) = delete;

    // A file at a path relative to the game folder ('/' separated), with its bytes; throws naming it and the
    // system's error where it cannot be written whole (a full disk).
    void make_file(const std::string& relative, std::string_view bytes) const {
        std::filesystem::path path = std::filesystem::path(folder_) / relative;
        std::filesystem::create_directories(path.parent_path());
        write_whole_file(path, bytes.data(), bytes.size());
    }
    void remove_file(const std::string& relative) const {
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(folder_) / relative, ec);
    }

private:
    std::string root_, folder_;
};

}  // namespace recomp::test
