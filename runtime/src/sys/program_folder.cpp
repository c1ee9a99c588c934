#include "sys/program_folder.h"

#include <cstdlib>
#include <filesystem>

namespace recomp {
namespace {
std::optional<std::string> parent_of(const std::filesystem::path& path) {
    if (!path.has_parent_path() || path.parent_path() == path) return std::nullopt;
    return path.parent_path().string();
}
}  // namespace

std::optional<std::string> program_file_folder() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self.empty()) return std::nullopt;
    return parent_of(self);
}

std::optional<std::string> program_folder() {
    if (const char* image = std::getenv("APPIMAGE"))
        if (auto folder = parent_of(std::filesystem::path(image))) return folder;
    return program_file_folder();
}

}  // namespace recomp
