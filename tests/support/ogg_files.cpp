#include "support/ogg_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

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

}  // namespace

bool have_sox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }
bool have_oggenc() { return std::system("command -v oggenc >/dev/null 2>&1") == 0; }

void cut_behind_headers(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::resize_file(path, header_bytes(bytes));
}

}  // namespace recomp::test
