// A temporary game folder for tests that run translated code against the real kernel file services: files are
// made under it and reached from guest code as "C:\GAME\...".
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "cpu/context.h"
#include "host/mod/host_state.h"

namespace recomp::test {

class TempGameFolder {
public:
    explicit TempGameFolder(CpuContext& ctx) {
        std::string pattern = (std::filesystem::temp_directory_path() / "game-test-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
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

    // A file at a path relative to the game folder ('/' separated), with its bytes.
    void make_file(const std::string& relative, std::string_view bytes) const {
        std::filesystem::path path = std::filesystem::path(folder_) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    void remove_file(const std::string& relative) const {
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(folder_) / relative, ec);
    }

private:
    std::string root_, folder_;
};

}  // namespace recomp::test
