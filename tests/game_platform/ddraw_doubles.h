// Recording doubles of the DirectDraw objects and of the window services the display set-up calls: each COM
// method records "<object> <method>" (and what matters of its arguments) and answers from a script.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "game_platform/platform_fixture.h"

namespace recomp::test {

struct DirectDrawScript {
    std::vector<std::string> calls;
    std::map<std::string, std::deque<uint32_t>> answers;  // by method name; 0 when none is left
    // What GetPixelFormat reports: flags, bits, red mask.
    uint32_t format_flags = 0x40, format_bits = 16, format_red = 0xF800;
    uint32_t next_surface = 0;
};
DirectDrawScript& dd_script();

// The objects' addresses.
inline constexpr uint32_t kDdObject = 0x21000000, kDd2Object = 0x21000100, kClipperObject = 0x21000800,
                          kPaletteObject = 0x21000900, kFirstSurface = 0x21001000, kSurfaceStep = 0x100;
inline constexpr uint32_t kGameWindow = 0x7777;

class DirectDrawDoubles : public PlatformTest {
protected:
    DirectDrawDoubles();
    // The calls made since the last look, and the record cleared.
    std::vector<std::string> take_calls();
};

}  // namespace recomp::test
