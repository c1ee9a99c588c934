#include <cstdio>

#include "support/game_fixture.h"
#include "support/game_fixture_platform.h"

namespace recomp::test {
namespace platform_data {

std::string text_at(uint32_t address) {
    if (address == 0x4c3068) return "ok";  // four bytes before the unknown-result format
    char text[16];
    std::snprintf(text, sizeof text, "@%x", address);
    return text;
}

}  // namespace platform_data

namespace {

constexpr uint32_t kTexts[] = {
    // DirectDraw set-up and surfaces: report format, messages, source file (the creation's message is the
    // shell's "DirectDrawCreate")
    0x4c2f70, 0x4c2f1c, 0x4c2fc4, 0x4c2fb4, 0x4c2f60, 0x4c2f50, 0x4c2f3c, 0x4c2f2c, 0x4c329c, 0x4c3294,
    0x4c3288, 0x4c2fec, 0x4c3008, 0x4c3018, 0x4c3034, 0x4c302c,
    // DirectDraw result texts
    0x4c327c, 0x4c3274, 0x4c3264, 0x4c3254, 0x4c3240, 0x4c321c, 0x4c3204, 0x4c31f4, 0x4c31e4, 0x4c31d4, 0x4c31bc,
    0x4c31a8, 0x4c318c, 0x4c3178, 0x4c3164, 0x4c3140, 0x4c3128, 0x4c3114, 0x4c3104, 0x4c30f0, 0x4c30d4, 0x4c30bc,
    0x4c30ac, 0x4c308c, 0x4c307c, 0x4c304c, 0x4c3054, 0x4c3068,
    // GDI slots
    0x4c3514, 0x4c3500, 0x4c34f0,
    // sound: the block tag and the result texts
    0x4c3c7c, 0x4c3d04, 0x4c3d30, 0x4c3d44, 0x4c3d1c, 0x4c3d0c, 0x4c3cf4, 0x4c363c,
    // the BMP reader's block tag
    0x4c266c};

}  // namespace

void GameTest::put_platform_data() {
    for (uint32_t address : kTexts) put_text(address, platform_data::text_at(address));

    // Files and the CD root.
    put_text(0x4c40a0, platform_data::kCdPathFormat);
    put_text(0x4c40b0, "%s%s");
    put_text(0x4c40b8, "A:\\");
    put_text(0x5055a8, "D:\\");

    // DirectDraw: the mode table as the game's display set-ups need it, mode 1 (the 8-bit DirectDraw path) the
    // 640 x 480 x 8 block and mode 5 (the 16-bit path) the 640 x 480 x 16 one; the modes that no caller asks for
    // take the other blocks in their order. The second interface's identifier, the result switch (the four text
    // blocks at ascending addresses in the order of the results) and the unknown format.
    const uint32_t mode_blocks[8] = {0x432cfb, 0x432d0c, 0x432d18, 0x432d29, 0x432cef, 0x432d35, 0x432d46, 0x432d57};
    for (uint32_t i = 0; i < 8; ++i) put32(0x4332ac + 4 * i, mode_blocks[i]);
    for (uint32_t i = 0; i < 4; ++i) put32(0x4b3bd8 + 4 * i, 0xDD200000u + i);
    for (uint32_t i = 0; i < 4; ++i) put32(0x4338f0 + 4 * i, 0x4337a0 + 0x10 * i);
    put_text(0x4c306c, platform_data::kUnknownDirectDrawFormat);

    // CD audio: device type, alias and element formats, and the playlist's 10-byte delimiter text.
    put_text(0x4c2754, "cdaudio");
    put_text(0x4c275c, "cd%lu");
    put_text(0x4c2764, "%c:");
    put_bytes(0x4c2768, {' ', ',', 0, 0, 0, 0, 0, 0, 0, 0});
}

}  // namespace recomp::test
