/*
 * Checks SHA-256 three ways: against fixed digests, against the system's sha256sum on
 * pseudo-random bytes, and by feeding one buffer to a Sha256Stream in pieces and comparing with
 * sha256_hex of the whole. Each stream serves one message: its add calls come first, then one
 * finish, whose bytes append_hex turns into text. The generators have fixed seeds, so a failing
 * length or piece size can be repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "sys/sha256.h"

namespace recomp {
namespace {

std::string digest_of(std::string_view text) {
    return sha256_hex(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

TEST(Sha256, PublishedVectors) {
    EXPECT_EQ(digest_of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digest_of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: with the 0x80 byte and the 8-byte length the message needs 65, so the padding
    // spills into a second 64-byte block.
    EXPECT_EQ(digest_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(digest_of(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, AppendHexIsLowerCaseAndAppends) {
    std::string text = "x";
    const uint8_t bytes[] = {0x00, 0xAB, 0x0F, 0xF0};
    append_hex(bytes, text);
    EXPECT_EQ(text, "x00ab0ff0");
}

// Gives an empty string when the tool cannot be run or prints nothing; no digest equals that, so
// the comparison fails. The process id in the name keeps test processes running at once off each
// other's file.
std::string sha256sum_of(const std::vector<uint8_t>& bytes) {
    auto path = std::filesystem::temp_directory_path() / ("recomp-sha-" + std::to_string(getpid()));
    {
        // The inner scope closes the stream, and so flushes it, before sha256sum reads the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string command = "sha256sum '" + path.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char buf[128] = {};
    std::string line = pipe && std::fgets(buf, sizeof buf, pipe) ? buf : "";
    if (pipe) pclose(pipe);
    std::filesystem::remove(path);
    return line.substr(0, 64);
}

// Lengths around the block and padding boundaries, against the system's own tool.
TEST(Sha256, AgreesWithSha256sumAroundBlockBoundaries) {
    std::mt19937 rng(1234);
    // 55 + 1 + 8 = 64 just fills one block and 56 needs a second; 119 and 120 are the same edge
    // one block later.
    for (size_t length : {1u, 54u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u, 4096u, 100003u}) {
        std::vector<uint8_t> bytes(length);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        EXPECT_EQ(sha256_hex(bytes), sha256sum_of(bytes)) << length;
    }
}

// A digest given in pieces of any sizes, the empty piece too, is the digest of the whole: a game file is digested
// as it is read, in fixed memory, rather than read whole into memory first.
TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
    std::mt19937 rng(99);
    std::vector<uint8_t> bytes(100003);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    for (size_t piece : {1u, 55u, 63u, 64u, 65u, 4096u, 65536u, 100003u}) {
        Sha256Stream stream;
        stream.add({});
        for (size_t at = 0; at < bytes.size(); at += piece)
            stream.add(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
        std::string text;
        append_hex(stream.finish(), text);
        EXPECT_EQ(text, sha256_hex(bytes)) << piece;
    }
    Sha256Stream empty;
    std::string text;
    append_hex(empty.finish(), text);
    EXPECT_EQ(text, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace recomp
