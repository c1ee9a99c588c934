// The language test and the text helpers shared by the text, font, button and page code.
#include "sporewake/text/text_module.h"

namespace sporewake::text {

using namespace recomp;

bool double_byte_language(CpuContext& ctx) {
    for (uint32_t i = 0;; ++i) {
        uint8_t a = read8(ctx, kStartupText + i), b = read8(ctx, kDoubleByteLanguage + i);
        if (a != b) return false;
        if (a == 0) return true;
    }
}

bool texts_equal(CpuContext& ctx, uint32_t a, uint32_t b) {
    for (uint32_t i = 0;; ++i) {
        uint8_t x = read8(ctx, a + i);
        if (x != read8(ctx, b + i)) return false;
        if (x == 0) return true;
    }
}

uint32_t text_length(CpuContext& ctx, uint32_t text) {
    uint32_t n = 0;
    while (read8(ctx, text + n) != 0) ++n;
    return n;
}

}  // namespace sporewake::text
