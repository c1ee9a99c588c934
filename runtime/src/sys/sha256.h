// SHA-256 of a whole buffer or of bytes given in pieces, and hexadecimal text of bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

struct evp_md_ctx_st;  // the digest library's running digest

namespace recomp {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest sha256(std::span<const uint8_t> bytes);
// Appends two lower-case hexadecimal digits per byte.
void append_hex(std::span<const uint8_t> bytes, std::string& text);
std::string sha256_hex(std::span<const uint8_t> bytes);

// The digest of bytes given in pieces, in fixed memory: the same as sha256 of all the pieces at once. A game file
// is digested as it is read, so that a file of any size costs one buffer.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;
    void add(std::span<const uint8_t> bytes);
    // The digest of everything added; the stream is done with.
    Sha256Digest finish();

private:
    ::evp_md_ctx_st* ctx_;
};

}  // namespace recomp
