// The map overlay's four sprite sets with their palettes and colour tables and its sound sample, loaded once at
// start-up and released at shutdown; and the scene frame step that renders the mission's 3D view into a rectangle.
#include "cpu/registration.h"
#include "sporewake/mission/mission_module.h"

namespace sporewake::mission {

using namespace recomp;

namespace {

constexpr uint32_t kSpriteDirectory = 4, kPaletteDirectory = 0, kSampleDirectory = 8;
// Each record's sprite-set and palette file names (game data).
constexpr uint32_t kSpriteNames[kHudRecordCount] = {0x4c17d4, 0x4c1764, 0x4c1754, 0x4c1744};
constexpr uint32_t kPaletteNames[kHudRecordCount] = {0x4c1780, 0x4c175c, 0x4c174c, 0x4c173c};
constexpr uint32_t kSampleName = 0x4c1730;
constexpr uint32_t kFirstEntry = 0, kLastEntry = 255;
constexpr uint32_t kSampleTag = 2, kVolumeUnchanged = 0xFFFFFFFFu;

}  // namespace

// int __cdecl hud_bitmaps_load(void): 0 at the first failure, leaving loaded what was.
GUEST_FUNCTION(0x417790, hud_bitmaps_load) {
    write32(ctx, kMissionLoaded, 0);
    for (uint32_t r = 0; r < kHudRecordCount; ++r) {
        uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {kSpriteDirectory, kSpriteNames[r]});
        if (call_cdecl_at(ctx, kLoadResourceFile, here, {path, hud_sprite_handle(r)}) == 0) {
            mission_report(ctx, here, r);
            return return_cdecl(ctx, 0);
        }
        path = call_cdecl_at(ctx, kDataPathFmt, here, {kPaletteDirectory, kPaletteNames[r]});
        if (call_cdecl_at(ctx, kBmpLoadPalette, here, {path, hud_palette(r), kFirstEntry, kLastEntry}) == 0) {
            mission_report(ctx, here, r);
            return return_cdecl(ctx, 0);
        }
        call_cdecl_at(ctx, kColourTableBuild, here, {hud_palette(r), hud_colour_handle(r), read32(ctx, kPixelFormat)});
    }
    for (uint32_t b = 0; b < 3; ++b) write8(ctx, kHudFrameCounter + b, 0);
    uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {kSampleDirectory, kSampleName});
    if (call_cdecl_at(ctx, kSoundSampleLoad, here,
                      {kHudSoundSlot, path, kSampleTag, read32(ctx, kSampleVolume), kVolumeUnchanged}) == 0) {
        mission_report(ctx, here);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl hud_bitmaps_free(void): every release is tried; the handles stay as they were.
GUEST_FUNCTION(0x417a50, hud_bitmaps_free) {
    for (uint32_t r = 0; r < kHudRecordCount; ++r)
        if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, hud_sprite_handle(r))}) == 0) mission_report(ctx, here, r);
    for (uint32_t r = 0; r < kHudRecordCount; ++r)
        if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, hud_colour_handle(r))}) == 0) mission_report(ctx, here, r);
    if (call_cdecl_at(ctx, kSoundSampleFree, here, {read32(ctx, kHudSoundSlot)}) == 0) mission_report(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl scene_frame_step(pixels, pitch, x, y, width, height, int draw, int advance)
GUEST_FUNCTION(0x417e10, scene_frame_step) {
    uint32_t pixels = arg(ctx, 0), pitch = arg(ctx, 1), x = arg(ctx, 2), y = arg(ctx, 3), width = arg(ctx, 4),
             height = arg(ctx, 5), draw = arg(ctx, 6), advance = arg(ctx, 7);
    if (draw != 0) call_cdecl_at(ctx, kEngineBufferOp, here, {pixels, pitch, x, y, width, height, 0});
    call_cdecl_at(ctx, kSceneFromTables, here, {advance});
    if (draw != 0)
        call_cdecl_at(ctx, kEngineDrawFrame, here, {0});
    else
        write32(ctx, kEngineFlag, 0);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::mission
