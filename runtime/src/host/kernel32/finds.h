// File searches: one sorted snapshot of a host directory per search handle.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace recomp {

struct FoundEntry {
    std::string name;  // as text: bytes that are not UTF-8 become U+FFFD
    bool is_directory = false;
    uint64_t size = 0;
};

struct FileSearch {
    std::vector<FoundEntry> entries;
    uint32_t next = 0;
};

struct FindTable {
    std::map<uint32_t, FileSearch> finds;
};

// The Windows wildcard match of name against pattern, byte by byte, A to Z folded.
bool wildcard_match(std::string_view pattern, std::string_view name);

// The entries of the host directory whose names match pattern, sorted (name in byte order, then files before
// directories, then size). Empty when the directory cannot be listed.
std::vector<FoundEntry> find_files_matching(const std::string& directory, std::string_view pattern);

}  // namespace recomp
