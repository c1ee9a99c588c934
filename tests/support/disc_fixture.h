// Fixtures for the CD-image tests: a scratch folder, images made with the system's ISO tools, their conversion
// into raw sector layouts, and hand-made ISO 9660 images for damaged directory trees.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace disc_test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it at the end of the test.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

void write_text(const fs::path& path, const std::string& text);
std::string read_text(const fs::path& path);
std::vector<uint8_t> read_bytes(const fs::path& path);
void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes);

// Makes an ISO 9660 image (2048-byte sectors, names kept as given, deep folders allowed) of the folder's contents
// with genisoimage or xorriso. False when neither tool is there.
bool make_iso(const fs::path& folder, const fs::path& image);
// The tool to make images with, or empty.
std::string iso_tool();

// Converts 2048-byte sectors into sectors of sector_size bytes with data_offset bytes before the data: 2352/16
// (sync, header of mode 1), 2352/24 (sync, header of mode 2, subheader), 2336/8 (subheader). The bytes after the
// data stand for error-correction codes and are filled with a pattern.
std::vector<uint8_t> to_raw(const std::vector<uint8_t>& iso, uint32_t sector_size, uint32_t data_offset);

// A hand-made ISO 9660 image: sector 16 holds the primary volume descriptor, sector 17 the terminator.
struct IsoRecord {
    std::string name;  // raw bytes of the name
    uint32_t extent = 0;
    uint32_t length = 0;
    bool directory = false;
    uint8_t extended_attributes = 0;
};
std::vector<uint8_t> iso_record(const IsoRecord& record);

class CraftedIso {
public:
    explicit CraftedIso(uint32_t sectors);
    // Sets the root directory record of the volume descriptor.
    void root(uint32_t extent, uint32_t length);
    // Writes a directory at the sector: "." and ".." records, then the given records, padded so that no record
    // crosses a sector boundary. Returns the directory's length in bytes.
    uint32_t directory(uint32_t extent, uint32_t parent, const std::vector<IsoRecord>& records);
    void put(uint32_t sector, const std::string& data);
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace disc_test
