// The launcher's look: a decoration kind and ten colours, read from the game description's style text
// ("style=leather;background=17161a;..."). Keys the text leaves out keep their defaults.
#pragma once

#include <cstdint>
#include <string_view>

namespace recomp {

struct LauncherColour {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const LauncherColour&) const = default;
};

enum class LauncherDecoration : uint8_t { plain = 0, metal = 1, leather = 2 };

struct LauncherStyle {
    LauncherDecoration kind = LauncherDecoration::plain;
    LauncherColour background{0x0e, 0x12, 0x10};
    LauncherColour panel{0x1a, 0x22, 0x1e};
    LauncherColour selected{0x2e, 0x5c, 0x40};
    LauncherColour border{0x5a, 0x96, 0x6e};
    LauncherColour text{0xe1, 0xe6, 0xdc};
    LauncherColour value{0xeb, 0xcd, 0x6e};
    LauncherColour good{0x6e, 0xe1, 0x78};
    LauncherColour bad{0xf5, 0x69, 0x5a};
    LauncherColour dim{0x78, 0x82, 0x7d};
    LauncherColour warning{0xf0, 0xc8, 0x46};
};

LauncherStyle parse_launcher_style(std::string_view text);

// The style of this process: parsed from the text on first use and kept; the defaults until then.
const LauncherStyle& launcher_style();
void use_launcher_style(std::string_view text);

// Each channel raised by n (lowered for a negative n), kept within 0..255.
LauncherColour shade(LauncherColour c, int n);
// Each channel limited to most, then raised by n.
LauncherColour capped_shade(LauncherColour c, int most, int n);

}  // namespace recomp
