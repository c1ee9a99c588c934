// Guest paths: how a Windows path of the game becomes a host path under the game folder, with each component
// matched against the host directory without regard to ASCII case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cpu/context.h"

namespace recomp {

inline constexpr uint32_t ERROR_FILE_NOT_FOUND = 2, ERROR_PATH_NOT_FOUND = 3, ERROR_ACCESS_DENIED = 5,
                          ERROR_INVALID_HANDLE = 6, ERROR_WRITE_FAULT = 29, ERROR_READ_FAULT = 30,
                          ERROR_FILE_EXISTS = 80, ERROR_INVALID_PARAMETER = 87, ERROR_DISK_FULL = 112,
                          ERROR_INSUFFICIENT_BUFFER = 122, ERROR_ALREADY_EXISTS = 183;

// A guest path mapped to the host. A path that would lead out of its drive's folder (".." climbing above it,
// or a symbolic link pointing outside) is refused: refusal holds the Windows error to report (3 or 5).
struct HostPath {
    std::string path;
    uint32_t refusal = 0;
    bool ok() const { return refusal == 0; }
};

// base joined with the components of rest ('/' separators); each component takes the spelling of the one
// directory entry equal to it without regard to ASCII case, or stays as written. Never fails.
std::string resolve_path_case_insensitive(const std::string& base, std::string_view rest);

// The host path of a guest path (UTF-8 text), with the containment check.
HostPath map_guest_path(const CpuContext& ctx, std::string_view guest_path);

// The host path alone (what map_guest_path answers, refused or not).
std::string guest_path_to_host(const CpuContext& ctx, std::string_view guest_path);

// The leading part of a guest path, up to a separator, that names something other than a folder on the host (a
// file standing where a folder of the path should be), as the path writes it; empty when there is none.
std::string file_in_place_of_folder(const CpuContext& ctx, std::string_view guest_path);

// A symbolic link on a guest path for which the path was refused as leading out of its drive's folder: the leading
// part of the path that names the link, as the path writes it (the whole path where the name itself is the link),
// and what it is: "a link to nothing" where it leads to no file (or round a loop of links), "a link out of the game
// folder" where it leads outside. Both empty where no link refused the path.
struct RefusedLink {
    std::string name;
    std::string what;
};
RefusedLink refused_link(const CpuContext& ctx, std::string_view guest_path);

// True when path, with every symbolic link along it followed, stays inside root.
bool path_stays_inside(const std::string& root, const std::string& path);

}  // namespace recomp
