// The unit screen's two 3D views in the view rectangle: the map page's orbiting view, and the dimmed backdrop of
// the list pages.
#include <cstdlib>

#include "cpu/registration.h"
#include "sporewake/unit_screen/unit_screen.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

// The eye's height limits of the orbiting view (inclusive).
constexpr int32_t kHighestEye = 19200, kLowestEye = -9600;
// The overview camera: the eye over the map's corner, the look-at point one cell in and one cell down.
constexpr uint32_t kCell = 3200;

// The turn step of this call: an input no larger than the last step lets the step die away by halves.
int32_t next_turn_step(int32_t input, int32_t last_step) {
    if (std::llabs(static_cast<int64_t>(input)) <= std::llabs(static_cast<int64_t>(last_step))) return last_step / 2;
    return input;
}

// The panel's own picture and its pitch.
struct Picture {
    uint32_t pixels, pitch;
};
Picture panel_picture(CpuContext& ctx, uint32_t here) {
    uint32_t pixels = call_game(ctx, kPanelTextBuffer, here);
    return {pixels, call_game(ctx, kPanelValueA60, here)};
}

void set_view_target(CpuContext& ctx, uint32_t here, uint32_t pixels, uint32_t pitch) {
    call_game(ctx, kEngineBufferOp, here, {pixels, pitch, kViewX, kViewY, kViewW, kViewH, 0});
}

}  // namespace

// void __cdecl screen2_scene_draw(void* target, int pitch, int turn, int height_step)
GUEST_FUNCTION(0x4558f0, screen2_scene_draw) {
    uint32_t target = arg(ctx, 0), pitch = arg(ctx, 1);
    int32_t turn = arg_i32(ctx, 2), height_step = arg_i32(ctx, 3);
    int32_t camera_a = read_i32(ctx, S::camera_a), camera_b = read_i32(ctx, S::camera_b);

    int32_t step = next_turn_step(turn, read_i32(ctx, S::view_turn_step));
    write32(ctx, S::view_turn_step, static_cast<uint32_t>(step));
    uint32_t view_turn = read32(ctx, S::view_turn) + static_cast<uint32_t>(step);
    write32(ctx, S::view_turn, view_turn);

    GuestLocals locals(ctx, 12 + 8 + 12);
    uint32_t offset = locals.at, angles = locals.at + 12, turned = locals.at + 20;
    write32(ctx, offset, read32(ctx, S::camera_x) - static_cast<uint32_t>(camera_a));
    write32(ctx, offset + 4, read32(ctx, S::camera_y) - static_cast<uint32_t>(camera_b));
    write32(ctx, offset + 8, 0);
    write16(ctx, angles, 0);
    write16(ctx, angles + 2, 0);
    write16(ctx, angles + 4, static_cast<uint16_t>(view_turn));
    call_game(ctx, kEngineMapPoint3s, here, {offset, angles, turned});

    int64_t height = static_cast<int64_t>(read_i32(ctx, S::camera_z)) + height_step;
    if (height > kHighestEye) height = kHighestEye;
    if (height < kLowestEye) height = kLowestEye;
    write32(ctx, S::camera_z, static_cast<uint32_t>(height));

    call_game(ctx, kCameraSet, here,
              {static_cast<uint32_t>(camera_a) + read32(ctx, turned), static_cast<uint32_t>(camera_b) + read32(ctx, turned + 4),
               static_cast<uint32_t>(height), static_cast<uint32_t>(camera_a), static_cast<uint32_t>(camera_b),
               read32(ctx, S::camera_c)});
    if (call_game(ctx, kOptionsValueF8, here) == 1) {
        Picture panel = panel_picture(ctx, here);
        target = panel.pixels;
        pitch = panel.pitch;
    }
    set_view_target(ctx, here, target, pitch);
    call_game(ctx, kSceneFromTablesB, here);
    call_game(ctx, kEngineDrawFrame, here, {0});
    return_cdecl(ctx, 1);
}

// int __cdecl screen2_view_render(int overview): the scene rendered into the panel picture's view rectangle and
// darkened twice; the camera is the backdrop camera for 0, the overview camera otherwise. Always 1.
GUEST_FUNCTION(0x455a40, screen2_view_render) {
    uint32_t overview = arg(ctx, 0);
    if (overview != 0) {
        uint32_t limit = call_game(ctx, kMissionHeader548, here);
        call_game(ctx, kCameraSet, here, {0, 0, limit, kCell, kCell, limit - kCell});
    } else {
        uint32_t c = S::backdrop_camera;
        call_game(ctx, kCameraSet, here,
                  {read32(ctx, c), read32(ctx, c + 4), read32(ctx, c + 8), read32(ctx, c + 12), read32(ctx, c + 16),
                   read32(ctx, c + 20)});
    }
    Picture panel = panel_picture(ctx, here);
    if (read32(ctx, kDisplayPath) == k3dfxPath) {
        uint32_t bytes_per_pixel = call_game(ctx, kDisplayValueByIndex, here, {kBytesPerPixelIndex});
        // Each lock sets the display pitch, so it is read after the lock whose memory it describes.
        uint32_t display = call_game(ctx, kDisplayBegin, here);
        set_view_target(ctx, here, display, read32(ctx, kDisplayPitch));
        call_game(ctx, kSceneFromTables, here, {0});
        call_game(ctx, kEngineDrawFrame, here, {0});
        call_game(ctx, kDisplayEnd, here);
        uint32_t rendered = call_game(ctx, kDisplayBeginAlt, here);
        uint32_t rendered_pitch = read32(ctx, kDisplayPitch);
        call_game(ctx, kCopyRectWords, here,
                  {rendered + kViewY * rendered_pitch + kViewX * bytes_per_pixel,
                   panel.pixels + kViewY * panel.pitch + kViewX * bytes_per_pixel, rendered_pitch, panel.pitch,
                   kViewW * bytes_per_pixel, kViewH});
        call_game(ctx, kDisplayEndAlt, here);
    } else {
        set_view_target(ctx, here, panel.pixels, panel.pitch);
        call_game(ctx, kSceneFromTables, here, {0});
        call_game(ctx, kEngineDrawFrame, here, {0});
    }
    for (int i = 0; i < 2; ++i)
        call_game(ctx, kImageDarkenRect, here, {panel.pixels, panel.pitch, kViewX, kViewY, kViewW, kViewH});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::unit
