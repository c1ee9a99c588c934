#include "description.h"

#include <cmath>

#include "host/launcher/english_check.h"

namespace recomp {
namespace {

// ---------------------------------------------------------------------------------------------------------
// SHA-256 digests of the release's seven modules, 64 lower-case hexadecimal digits each. They are set when
// the program is configured (cmake -DRECOMP_DIGEST_SPOREWAKE=... and so on, see program/CMakeLists.txt). A
// build without them cannot tell the release's files from others, so it refuses to start with them.
#ifndef RECOMP_DIGEST_SPOREWAKE
#define RECOMP_DIGEST_SPOREWAKE ""
#endif
#ifndef RECOMP_DIGEST_WENDLOCK
#define RECOMP_DIGEST_WENDLOCK ""
#endif
#ifndef RECOMP_DIGEST_MSVCRT
#define RECOMP_DIGEST_MSVCRT ""
#endif
#ifndef RECOMP_DIGEST_MSVCIRT
#define RECOMP_DIGEST_MSVCIRT ""
#endif
#ifndef RECOMP_DIGEST_OSKVAL
#define RECOMP_DIGEST_OSKVAL ""
#endif
#ifndef RECOMP_DIGEST_HOLMRIK
#define RECOMP_DIGEST_HOLMRIK ""
#endif
#ifndef RECOMP_DIGEST_PYRVANE
#define RECOMP_DIGEST_PYRVANE ""
#endif
// ---------------------------------------------------------------------------------------------------------

// The window's and the launcher's icon, 64 x 64 RGBA: a round spore with a lighter centre on a clear ground.
std::vector<uint8_t> draw_icon() {
    std::vector<uint8_t> pixels(64 * 64 * 4, 0);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            double dx = x + 0.5 - 32, dy = y + 0.5 - 32;
            double r = std::sqrt(dx * dx + dy * dy);
            if (r > 29) continue;
            double light = 1.0 - r / 29;
            uint8_t* p = &pixels[(y * 64 + x) * 4];
            p[0] = static_cast<uint8_t>(70 + 110 * light);
            p[1] = static_cast<uint8_t>(120 + 120 * light);
            p[2] = static_cast<uint8_t>(60 + 60 * light);
            p[3] = r > 27 ? 160 : 255;
        }
    }
    return pixels;
}

GameDescription build() {
    GameDescription d;
    d.title = "Sporewake";
    d.version = "0.6-beta";
    d.release = "the Tallowmere release of Marrowgate: Sporewake, version 1.52e";
    d.default_command_line = "Sporewake.exe -english -3dfx";
    d.add_ons = {{"--addon", 0x400FF0, "Brackenrun"}};
    d.renderers = {{"-3dfx", "Glide"}, {"-directx", "Software"}};
    d.languages = {{"-english", "English"}, {"-german", "German"}};
    d.settings = {
        {"frame_limiter", "Frame rate", {"Original", "30", "60"}, 1, 0},
        {"give_up", "Ask before giving up", {"Off", "On"}, 1, 0},
    };
    d.checks = {check_english_texts};
    d.modules = {
        {"Sporewake.exe", RECOMP_DIGEST_SPOREWAKE, "Tallowmere release 1.52e", 0x400000},
        {"Wendlock.dll", RECOMP_DIGEST_WENDLOCK, "", 0x11000000},
        {"MSVCRT.DLL", RECOMP_DIGEST_MSVCRT, "", 0x12000000},
        {"msvcirt.dll", RECOMP_DIGEST_MSVCIRT, "", 0x13000000},
        {"OSKVAL.DLL", RECOMP_DIGEST_OSKVAL, "", 0x14000000},
        {"HOLMRIK.DLL", RECOMP_DIGEST_HOLMRIK, "", 0x15000000},
        {"Pyrvane.dll", RECOMP_DIGEST_PYRVANE, "", 0x16000000},
    };
    d.functions = registered_guest_functions();
    d.icon = draw_icon();
    d.music = {{"music/Track", 0x514274, 1}, {"music/Arack", 0, 0}};
    d.launcher_style =
        "style=leather;background=17161a;panel=1e1d21;selected=2e2c31;border=8e8882;text=cecace;value=f2ece4;"
        "good=46c85a;bad=e2503c;dim=7e7872";
    d.start_dlls = {"msvcrt.dll", "msvcirt.dll", "Wendlock.dll"};
    return d;
}

}  // namespace

const GameDescription& sporewake_description() {
    static const GameDescription description = build();
    return description;
}

}  // namespace recomp
