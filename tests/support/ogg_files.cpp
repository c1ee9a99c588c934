#include "support/ogg_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/checked_files.h"

namespace recomp::test {
namespace {

// The length of an Ogg file's first three packets: the bytes up to the end of the page on which the third ends
// (a packet ends at a segment shorter than 255 bytes); the file's whole length when it holds fewer.
size_t header_bytes(const std::vector<uint8_t>& file) {
    size_t at = 0;
    int packets = 0;
    while (at + 27 <= file.size() && std::equal(file.begin() + long(at), file.begin() + long(at) + 4, "OggS")) {
        const size_t segments = file[at + 26];
        if (at + 27 + segments > file.size()) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) {
            body += file[at + 27 + i];
            packets += file[at + 27 + i] < 255;
        }
        at += 27 + segments + body;
        if (packets >= 3) return at;
    }
    ADD_FAILURE() << "no three header packets in the file";
    return file.size();
}

// The checksum of an Ogg page (its own checksum field taken as 0): the CRC of polynomial 0x04c11db7, most
// significant bit first, starting at 0.
uint32_t page_checksum(const std::vector<uint8_t>& page) {
    uint32_t crc = 0;
    for (uint8_t byte : page) {
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

bool have_sox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }
bool have_oggenc() { return std::system("command -v oggenc >/dev/null 2>&1") == 0; }

void cut_behind_headers(const std::string& path) {
    std::filesystem::resize_file(path, header_bytes(read_bytes(path)));
}

void set_sample_rate(const std::string& path, uint32_t rate) {
    std::vector<uint8_t> bytes = read_bytes(path);
    // The first page: its 27-byte header, its segment table, then the identification packet: type 1, "vorbis",
    // the version (4 bytes), the channels (1), the sample rate (4, little-endian).
    const size_t segments = bytes.size() > 26 ? bytes[26] : 0;
    const size_t packet = 27 + segments;
    const char kind[] = "\x01vorbis";
    if (bytes.size() < packet + 16 || !std::equal(bytes.begin(), bytes.begin() + 4, "OggS") ||
        !std::equal(kind, kind + 7, bytes.begin() + long(packet))) {
        ADD_FAILURE() << path << " does not begin with a Vorbis identification header";
        return;
    }
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += bytes[27 + i];
    if (packet + body > bytes.size()) {
        ADD_FAILURE() << path << " is cut in its first page";
        return;
    }
    for (size_t i = 0; i < 4; ++i) bytes[packet + 12 + i] = uint8_t(rate >> (8 * i));
    std::vector<uint8_t> page(bytes.begin(), bytes.begin() + long(packet + body));
    std::fill(page.begin() + 22, page.begin() + 26, 0);
    const uint32_t crc = page_checksum(page);
    for (size_t i = 0; i < 4; ++i) bytes[22 + i] = uint8_t(crc >> (8 * i));
    write_whole_file(path, bytes.data(), bytes.size());
}

void chain_copies(const std::string& path, uint32_t links) {
    const std::vector<uint8_t> stream = read_bytes(path);
    std::vector<uint8_t> bytes = stream;
    for (uint32_t link = 1; link < links; ++link) {
        for (size_t at = 0; at < stream.size();) {
            const size_t segments = at + 27 <= stream.size() ? stream[at + 26] : 0;
            size_t end = at + 27 + segments;
            if (end > stream.size() || !std::equal(stream.begin() + long(at), stream.begin() + long(at) + 4, "OggS")) {
                ADD_FAILURE() << path << " is not whole Ogg pages";
                return;
            }
            for (size_t i = 0; i < segments; ++i) end += stream[at + 27 + i];
            if (end > stream.size()) {
                ADD_FAILURE() << path << " is not whole Ogg pages";
                return;
            }
            std::vector<uint8_t> page(stream.begin() + long(at), stream.begin() + long(end));
            uint32_t serial = 0;
            for (size_t i = 0; i < 4; ++i) serial |= uint32_t(page[14 + i]) << (8 * i);
            serial += link;
            for (size_t i = 0; i < 4; ++i) page[14 + i] = uint8_t(serial >> (8 * i));
            std::fill(page.begin() + 22, page.begin() + 26, 0);
            const uint32_t crc = page_checksum(page);
            for (size_t i = 0; i < 4; ++i) page[22 + i] = uint8_t(crc >> (8 * i));
            bytes.insert(bytes.end(), page.begin(), page.end());
            at = end;
        }
    }
    write_whole_file(path, bytes.data(), bytes.size());
}

}  // namespace recomp::test
