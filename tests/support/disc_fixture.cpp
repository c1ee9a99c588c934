/*
 * Supplies disc images for tests, either real ones or ones built byte by byte. make_iso() runs an
 * installed tool over a folder, while CraftedIso fills a zeroed image with hand-made directory
 * records, which allows contents that a tool would not write. to_raw() then wraps the 2048-byte
 * sectors of an image in larger raw sectors. For a crafted image, directory() comes before root(),
 * which needs the length it returns.
 */
#include "support/disc_fixture.h"

#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/checked_files.h"

namespace disc_test {

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "disc-test-XXXXXX").string();
    path_ = recomp::test::make_temp_folder(pattern);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void write_text(const fs::path& path, const std::string& text) {
    // Makes missing parent folders, which write_bytes() does not do.
    fs::create_directories(path.parent_path());
    recomp::test::write_whole_file(path, text.data(), text.size());
}

std::string read_text(const fs::path& path) {
    // A file that cannot be opened reads as an empty string, with no error; read_bytes() inherits
    // this.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::string text = read_text(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    recomp::test::write_whole_file(path, bytes.data(), bytes.size());
}

namespace {

bool on_path(const char* tool) {
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string quoted(const fs::path& path) {
    std::string out = "'";
    for (char c : path.string()) {
        // A single quote cannot be escaped inside single quotes, so the string is closed, an
        // escaped quote added and the string reopened: it's becomes 'it'\''s'.
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

void put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void put_be32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[3 - i] = static_cast<uint8_t>(v >> (8 * i));
}

// One decimal digit per half byte, for 0 to 99: 59 becomes 0x59.
uint8_t bcd(uint32_t v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

}  // namespace

std::string iso_tool() {
    if (on_path("genisoimage")) return "genisoimage";
    if (on_path("xorriso")) return "xorriso -as mkisofs";
    return {};
}

bool make_iso(const fs::path& folder, const fs::path& image) {
    std::string tool = iso_tool();
    // False means only that no tool is installed, so a test can skip; a tool that fails throws
    // instead.
    if (tool.empty()) return false;
    std::string command = tool + " -quiet -o " + quoted(image) +
                          " -l -D -allow-lowercase -allow-multidot -relaxed-filenames -iso-level 3 " +
                          quoted(folder) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("couldn't make an image: " + command);
    return true;
}

std::vector<uint8_t> to_raw(const std::vector<uint8_t>& iso, uint32_t sector_size, uint32_t data_offset) {
    // An incomplete last sector is dropped: 5000 bytes give 2 sectors. The caller must keep
    // data_offset + 2048 within sector_size, or the copy below leaves the sector.
    size_t sectors = iso.size() / 2048;
    std::vector<uint8_t> raw(sectors * sector_size, 0);
    for (size_t s = 0; s < sectors; ++s) {
        uint8_t* sector = raw.data() + s * sector_size;
        // Stand-ins for EDC/ECC, different in every sector.
        for (uint32_t i = data_offset + 2048; i < sector_size; ++i) sector[i] = static_cast<uint8_t>(0xa5 ^ i ^ s);
        if (sector_size == 2352) {
            sector[0] = 0x00;
            std::memset(sector + 1, 0xff, 10);
            sector[11] = 0x00;
            // Disc addresses start 150 frames, or two seconds, before sector 0, at 75 frames a
            // second. Sector 0 is 00:02:00 and sector 4350 is frame 4500, 01:00:00.
            uint32_t frame = static_cast<uint32_t>(s) + 150;
            sector[12] = bcd(frame / 75 / 60);
            sector[13] = bcd(frame / 75 % 60);
            sector[14] = bcd(frame % 75);
            sector[15] = data_offset == 16 ? 1 : 2;
        }
        // The subheader sits in the 8 bytes just before the data, as the same four bytes twice. At
        // offset 24 it follows the 16-byte header; at offset 8 it opens the sector.
        if (data_offset == 24 || data_offset == 8) {
            uint8_t* sub = sector + data_offset - 8;
            const uint8_t subheader[8] = {0, 0, 0x08, 0, 0, 0, 0x08, 0};
            std::memcpy(sub, subheader, 8);
        }
        std::memcpy(sector + data_offset, iso.data() + s * 2048, 2048);
    }
    return raw;
}

std::vector<uint8_t> iso_record(const IsoRecord& record) {
    size_t length = 33 + record.name.size();
    // Records have an even length: a 6-byte name gives 39, padded to 40. The length is stored in
    // one byte, so a name can have at most 221 bytes.
    if (length % 2) ++length;
    std::vector<uint8_t> out(length, 0);
    out[0] = static_cast<uint8_t>(length);
    out[1] = record.extended_attributes;
    put_le32(&out[2], record.extent);
    put_be32(&out[6], record.extent);
    put_le32(&out[10], record.length);
    put_be32(&out[14], record.length);
    out[25] = record.directory ? 0x02 : 0x00;
    // The volume number 1 as a 16-bit value in both byte orders: low byte first at 28, high byte
    // first at 30.
    out[28] = 1;
    out[31] = 1;
    out[32] = static_cast<uint8_t>(record.name.size());
    std::memcpy(&out[33], record.name.data(), record.name.size());
    return out;
}

// Needs at least 18 sectors, because the volume descriptor goes to sector 16 and the terminator to
// sector 17 without a check.
CraftedIso::CraftedIso(uint32_t sectors) : bytes_(size_t{sectors} * 2048, 0) {
    uint8_t* pvd = &bytes_[16 * 2048];
    pvd[0] = 1;
    std::memcpy(pvd + 1, "CD001", 5);
    pvd[6] = 1;
    uint8_t* end = &bytes_[17 * 2048];
    end[0] = 255;
    std::memcpy(end + 1, "CD001", 5);
    end[6] = 1;
}

void CraftedIso::root(uint32_t extent, uint32_t length) {
    std::vector<uint8_t> record = iso_record({std::string(1, '\0'), extent, length, true});
    // The root's name is a single zero byte, so its record is exactly the 34 bytes that the
    // descriptor reserves.
    std::memcpy(&bytes_[16 * 2048 + 156], record.data(), 34);
}

uint32_t CraftedIso::directory(uint32_t extent, uint32_t parent, const std::vector<IsoRecord>& records) {
    std::vector<IsoRecord> all = {{std::string(1, '\0'), extent, 0, true}, {std::string(1, '\1'), parent, 0, true}};
    all.insert(all.end(), records.begin(), records.end());
    size_t offset = 0;
    size_t base = size_t{extent} * 2048;
    for (const IsoRecord& record : all) {
        std::vector<uint8_t> bytes = iso_record(record);
        // A record may not cross a sector boundary: a 40-byte one due at offset 2030 moves to
        // 2048, and the zeros left behind mark the end of that sector's records.
        if (offset % 2048 + bytes.size() > 2048) offset = (offset / 2048 + 1) * 2048;
        if (base + offset + bytes.size() > bytes_.size()) throw std::runtime_error("crafted image too small");
        std::memcpy(&bytes_[base + offset], bytes.data(), bytes.size());
        offset += bytes.size();
    }
    // Directories take whole sectors, so 120 bytes of records give a length of 2048.
    uint32_t length = static_cast<uint32_t>((offset + 2047) / 2048 * 2048);
    // The directory's own record holds its length.
    put_le32(&bytes_[base + 10], length);
    return length;
}

void CraftedIso::put(uint32_t sector, const std::string& data) {
    // Computed in size_t, so a large sector number cannot wrap round and pass. Data ending exactly
    // at the image's end is accepted.
    if (size_t{sector} * 2048 + data.size() > bytes_.size()) throw std::runtime_error("crafted image too small");
    std::memcpy(&bytes_[size_t{sector} * 2048], data.data(), data.size());
}

}  // namespace disc_test
