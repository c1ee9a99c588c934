// The head-up display's radar: the units around the selected one, turned with the camera's heading, the four
// compass markers, and the two indicators of foreign and marked units.
#include "cpu/processor.h"
#include "cpu/registration.h"
#include "sporewake/mission_view/mission_view_state.h"

namespace sporewake::mission_view {

using namespace recomp;

namespace {

constexpr uint32_t kClipSetXywh = 0x447b20, kSpriteDrawClipped = 0x4475d0, kSpriteFrameAnchorX = 0x446200,
                   kSpriteFrameAnchorY = 0x446220, kEngineMapSpan = 0x403aa0, kHudRadarCellPoint = 0x451e00;
constexpr uint32_t kEntityTableWord = 0x5229c4, kEntityCount = 200, kEntitySize = 91;
constexpr uint32_t kTrackedTable = 0x50de50, kTrackedRecordSize = 74;
namespace record {
inline constexpr uint32_t kStrength = 0x16, kX = 0x42, kY = 0x43, kSide = 0x45, kMarker = 0x4f;
}
constexpr uint8_t kHiddenSide = 0xfc, kMarkedUnit = 1, kMarkedCell = 1;
constexpr int32_t kLeft = 501, kTop = 389, kWidth = 90, kHeight = 66, kCentreX = 546, kCentreY = 422,
                  kBottom = 455, kIndicatorX = 616, kIndicatorY = 453;
enum : uint32_t { kFrameForeignOnMark = 2, kFrameForeign = 3, kFrameMarked = 5, kFrameCompass = 6,
                  kIndicatorMarked = 10, kIndicatorForeign = 11 };
constexpr uint32_t kNoUnit = 0xffff;

uint32_t block_address(CpuContext& ctx, uint32_t handle) {
    return read32(ctx, kTrackedTable + kTrackedRecordSize * handle + 4);
}

struct Radar {
    CpuContext& ctx;
    uint32_t here, set, target, pitch;
    int16_t heading;

    void draw(uint32_t frame, int32_t x, int32_t y) {
        call_cdecl_at(ctx, kSpriteDrawClipped, here, {set, frame, target, pitch, u32(x), u32(y)});
    }
    struct Point {
        int32_t x, y;
    };
    // An offset from the radar's centre, turned with the camera.
    Point turned(int32_t dx, int32_t dy) {
        GuestLocals locals(ctx, 32);
        uint32_t in = locals.at, angles = locals.at + 12, out = locals.at + 20;
        write_vec3(ctx, in, {dx, dy, 0});
        write16(ctx, angles, 0);
        write16(ctx, angles + 2, 0);
        write16(ctx, angles + 4, static_cast<uint16_t>(heading));
        call_cdecl_at(ctx, kEngineMapPoint3s, here, {in, angles, out});
        return {read_i32(ctx, out), read_i32(ctx, out + 4)};
    }
    // A picture at a turned offset, its frame's anchor on the point. The frame accessors take the frame first
    // and the set second, as they read them and as the unit and turn screens pass them; the radar's own
    // description writes them the other way round, (set, frame), which would read the words of an unrelated
    // address (the frame number taken as a set) in place of the frame's anchor.
    void draw_at(uint32_t frame, Point r) {
        int32_t ax = static_cast<int32_t>(call_cdecl_at(ctx, kSpriteFrameAnchorX, here, {frame, set}));
        int32_t ay = static_cast<int32_t>(call_cdecl_at(ctx, kSpriteFrameAnchorY, here, {frame, set}));
        draw(frame, r.x + kCentreX - ax, r.y + kCentreY - ay);
    }
    Point cell_point(uint32_t x, uint32_t y) {
        GuestLocals out(ctx, 8);
        call_cdecl_at(ctx, kHudRadarCellPoint, here, {x, y, out.at, out.at + 4, read32(ctx, kRadarScale)});
        return {read_i32(ctx, out.at), read_i32(ctx, out.at + 4)};
    }
};

// A signed division as the guest's idiv makes it (a divisor of 0 stops the run with its message).
int32_t divide(CpuContext& ctx, int32_t value, int32_t divisor) {
    uint32_t eax = ctx.eax, edx = ctx.edx;
    ctx.eax = u32(value);
    ctx.edx = value < 0 ? 0xffffffffu : 0;
    idiv_i32(ctx, u32(divisor));
    int32_t quotient = static_cast<int32_t>(ctx.eax);
    ctx.eax = eax;
    ctx.edx = edx;
    return quotient;
}

}  // namespace

// void __cdecl hud_radar_cell_point(char x, char y, int* out_x, int* out_y, int scale): a map cell's place on the
// radar at the given zoom (scale cells across).
GUEST_FUNCTION(0x451e00, hud_radar_cell_point) {
    int32_t x = static_cast<uint8_t>(arg(ctx, 0)), y = static_cast<uint8_t>(arg(ctx, 1));
    int32_t scale = arg_i32(ctx, 4);
    write32(ctx, arg(ctx, 2), u32(kLeft + divide(ctx, x * kWidth, scale)));
    write32(ctx, arg(ctx, 3), u32(kBottom - divide(ctx, y * kHeight, scale)));
    return_cdecl(ctx, 0);
}

// int __cdecl hud_radar_draw(void* target, int pitch): 1 when drawn, 0 when the selected unit or its cell is
// missing (the clip rectangle then stays on the radar).
GUEST_FUNCTION(0x451e50, hud_radar_draw) {
    Radar radar{ctx, here, block_address(ctx, read32(ctx, kRadarSprites)), arg(ctx, 0), arg(ctx, 1), 0};
    enter_in_place(ctx, 0x447bb0);  // blit_set_colour_table, performed in place
    write32(ctx, kBlitColourTable, block_address(ctx, read32(ctx, kRadarColours)));
    call_cdecl_at(ctx, kClipSetXywh, here, {u32(kLeft), u32(kTop), u32(kWidth), u32(kHeight)});
    {
        GuestLocals camera(ctx, 32);
        uint32_t c = camera.at;
        call_cdecl_at(ctx, kCameraGet, here, {c, c + 4, c + 8, c + 12, c + 16, c + 20});
        call_cdecl_at(ctx, kEngineMapSpan, here,
                      {read32(ctx, c), read32(ctx, c + 4), read32(ctx, c + 8), read32(ctx, c + 12),
                       read32(ctx, c + 16), read32(ctx, c + 20), 0, c + 24, c + 28});
        radar.heading = static_cast<int16_t>(read32(ctx, c + 28));
    }
    for (uint32_t i = 0; i < 4; ++i)
        radar.draw_at(kFrameCompass + i, radar.turned(read_i32(ctx, kCompassPoints + 8 * i) - kCentreX,
                                                      read_i32(ctx, kCompassPoints + 8 * i + 4) - kCentreY));

    Selection s = selection(ctx);
    if (s.unit == kNoUnit) return return_cdecl(ctx, 1);
    uint32_t selected = call_cdecl_at(ctx, kEntityById, here, {s.unit});
    if (selected == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {read8(ctx, selected + record::kX), read8(ctx, selected + record::kY)});
    if (c == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    Radar::Point centre = radar.cell_point(read8(ctx, c + cell::kX), read8(ctx, c + cell::kY));

    enter_in_place(ctx, 0x477ad0);  // entity_table_base, performed in place
    uint32_t table = read32(ctx, kEntityTableWord);
    enter_in_place(ctx, 0x43b2c0);  // progress_u8_282, performed in place
    uint8_t acting = read8(ctx, kActingSide);
    uint32_t foreign = 0, marked = 0;
    for (uint32_t i = 0; i < kEntityCount; ++i) {
        uint32_t e = table + kEntitySize * i;
        if (read8(ctx, e + record::kStrength) == 0) continue;
        uint32_t x = read8(ctx, e + record::kX), y = read8(ctx, e + record::kY);
        Radar::Point p = radar.cell_point(x, y);
        Radar::Point r = radar.turned(p.x - centre.x, p.y - centre.y);
        uint8_t marker = read8(ctx, e + record::kMarker);
        if (marker != 0) {
            if (marker == kMarkedUnit) {
                radar.draw_at(kFrameMarked, r);
                ++marked;
            }
            continue;
        }
        uint8_t side = read8(ctx, e + record::kSide);
        if (side == acting || side == kHiddenSide) continue;
        // A unit whose place lies outside the map stands on no marked cell.
        uint32_t at = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
        bool on_mark = at != 0 && read8(ctx, at + cell::kMark) == kMarkedCell;
        radar.draw_at(on_mark ? kFrameForeignOnMark : kFrameForeign, r);
        ++foreign;
    }
    call_cdecl_at(ctx, kClipSetXywh, here, {0, 0, 640, 480});
    if (foreign != 0) radar.draw(kIndicatorForeign, kIndicatorX, kIndicatorY);
    else if (marked != 0) radar.draw(kIndicatorMarked, kIndicatorX, kIndicatorY);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::mission_view
