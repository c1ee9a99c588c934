// The map page's starting camera by mission code, and the flag with which the main menu asks for the opening
// scene.
#include <iterator>

#include "cpu/registration.h"
#include "sporewake/unit_screen/unit_screen.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

// The switch: codes 59 to 129 pick an entry of the case table through the exe's index bytes; other codes take
// the default case.
constexpr uint32_t kFirstCode = 59, kCodes = 71, kPresetIndex = 0x45d38c, kPresetCases = 0x45d354;

struct Preset {
    uint32_t block;
    int32_t x, y, z;
};
// The cases and the eye position each stores; the last is the default.
constexpr Preset kPresets[] = {
    {0x45d159, -19072, 98096, 19088}, {0x45d17d, 79968, 140032, 19088},  {0x45d1a1, 15248, -18944, 18848},
    {0x45d1c5, 101984, -16800, 19184}, {0x45d1e9, -15072, 104672, 19200}, {0x45d20d, 14320, 132016, 18592},
    {0x45d231, 56912, 143168, 3984},   {0x45d255, 73664, -27904, 19200},  {0x45d279, -21072, -21840, 19136},
    {0x45d29d, 143104, 53360, 19200},  {0x45d2c1, 121856, 0, 19200},      {0x45d2e5, 74176, -27792, 19200},
    {0x45d309, -3776, -4736, 14336},   {0x45d32d, -19072, 98096, 9088},
};
constexpr const Preset& kDefaultPreset = kPresets[std::size(kPresets) - 1];

const Preset* preset_at(uint32_t block) {
    for (const Preset& p : kPresets)
        if (p.block == block) return &p;
    return nullptr;
}

}  // namespace

// int __cdecl screen2_camera_preset(int code, int* x, int* y, int* z): the eye position of the code's case.
GUEST_FUNCTION(0x45d130, screen2_camera_preset) {
    uint32_t code = arg(ctx, 0), px = arg(ctx, 1), py = arg(ctx, 2), pz = arg(ctx, 3);
    write32(ctx, S::view_turn, 0);
    const Preset* preset = &kDefaultPreset;
    if (code - kFirstCode < kCodes) {
        uint32_t block = read32(ctx, kPresetCases + 4 * read8(ctx, kPresetIndex + code - kFirstCode));
        preset = preset_at(block);
        if (preset == nullptr) return call_indirect(ctx, block);  // a block of other code: it ends the call
    }
    write32(ctx, px, static_cast<uint32_t>(preset->x));
    write32(ctx, py, static_cast<uint32_t>(preset->y));
    write32(ctx, pz, static_cast<uint32_t>(preset->z));
    return_cdecl(ctx, 1);
}

// void __cdecl screen2_set_scene_flag(int value)
GUEST_FUNCTION(0x45d3e0, screen2_set_scene_flag) {
    write32(ctx, S::opening_scene, arg(ctx, 0));
    return_cdecl_void(ctx);
}

}  // namespace sporewake::unit
