// The digest comes from OpenSSL's libcrypto, which picks the processor's SHA instructions when it has them.
#include "sys/sha256.h"

#include <openssl/evp.h>

#include "cpu/failure.h"

namespace recomp {

Sha256Digest sha256(std::span<const uint8_t> bytes) {
    Sha256Digest digest{};
    unsigned int length = 0;
    // The length check ensures that the digest fills the whole array, with no zero bytes left over
    // at its end.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
        fail("the SHA-256 digest could not be computed");
    return digest;
}

Sha256Stream::Sha256Stream() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1) fail("the SHA-256 digest could not be computed");
}

Sha256Stream::~Sha256Stream() { EVP_MD_CTX_free(ctx_); }

// May be called repeatedly before finish(): the digest is that of all the pieces joined in call
// order, wherever they were split.
void Sha256Stream::add(std::span<const uint8_t> bytes) {
    if (EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()) != 1) fail("the SHA-256 digest could not be computed");
}

// Ends the stream: the context is finalized and not initialized again here, so no add() or second
// finish() may follow.
Sha256Digest Sha256Stream::finish() {
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx_, digest.data(), &length) != 1 || length != digest.size())
        fail("the SHA-256 digest could not be computed");
    return digest;
}

// Appends two lower-case digits a byte and keeps what text already holds.
void append_hex(std::span<const uint8_t> bytes, std::string& text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    text.reserve(text.size() + 2 * bytes.size());
    for (uint8_t b : bytes) {
        // High half first: 0xa7 gives 'a' (10), then '7'.
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
}

std::string sha256_hex(std::span<const uint8_t> bytes) {
    std::string text;
    // The temporary digest lives until this call returns, so the span over it stays valid.
    append_hex(sha256(bytes), text);
    return text;
}

}  // namespace recomp
