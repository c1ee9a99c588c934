/*
 * Turns numbers into message text, using stack buffers that hold the widest value.
 */
#include "cpu/format.h"

#include <cstdio>

namespace recomp {

std::string hex(uint64_t v) {
    // 64 bits take at most 16 digits plus the terminator.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string hex0x(uint64_t v) { return "0x" + hex(v); }

std::string hex8(uint32_t v) {
    // The prefix, eight digits and terminator fill 11 bytes.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

std::string count_text(uint64_t n, std::string_view noun) {
    std::string text = std::to_string(n) + " ";
    text += noun;
    if (n != 1) text += 's';
    return text;
}

}  // namespace recomp
