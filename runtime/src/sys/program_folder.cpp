#include "sys/program_folder.h"

#include <sys/auxv.h>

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
    if (error || self.empty()) {
        // Without /proc (a container, a chroot): the path the program was started by, its links followed. The
        // program never changes its current folder, so a relative one still leads from where it was started.
        const char* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
        if (!started || !*started) return std::nullopt;
        self = std::filesystem::canonical(started, error);
        if (error) return std::nullopt;
    }
    return parent_of(self);
}

std::optional<std::string> program_folder() {
    if (const char* image = std::getenv("APPIMAGE"))
        if (auto folder = parent_of(std::filesystem::path(image))) return folder;
    return program_file_folder();
}

}  // namespace recomp
