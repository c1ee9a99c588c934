// Synthetic engine data files for the start-up tests: maths tables, the resource index and the texture
// directory, built byte by byte in their file formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace recomp::test {

inline void append32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

struct IndexRecord {
    std::string name;
    uint32_t offset;
    uint8_t spare = 0;
};

inline std::string index_file(const std::vector<IndexRecord>& records) {
    std::string out;
    for (const IndexRecord& r : records) {
        append32(out, static_cast<uint32_t>(r.name.size()));
        out += r.name;
        out += static_cast<char>(r.spare);
        append32(out, r.offset);
    }
    return out;
}

struct DirectoryEntry {
    uint32_t number;
    std::string name;  // up to 12 characters
    uint32_t load_a, load_b;
};

inline std::string directory_file(const std::vector<DirectoryEntry>& entries, int32_t count,
                                  const char* magic = "DBIN") {
    std::string out(magic, 4);
    append32(out, static_cast<uint32_t>(count));
    for (const DirectoryEntry& e : entries) {
        append32(out, e.number);
        std::string name = e.name;
        name.resize(13, '\0');
        out += name;
        append32(out, e.load_a);
        append32(out, e.load_b);
    }
    return out;
}

// A sine table file: entry k is k + 1 (a recognisable pattern), `entries` 16-bit values.
inline std::string table_file(uint32_t entries) {
    std::string out;
    for (uint32_t k = 0; k < entries; ++k) {
        out += static_cast<char>((k + 1) & 0xff);
        out += static_cast<char>((k + 1) >> 8);
    }
    return out;
}

}  // namespace recomp::test
