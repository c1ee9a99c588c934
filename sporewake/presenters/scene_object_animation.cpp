// The scene object animation: the camera glides beside a scene object of table B, one of its words is stepped for
// ten frames while a sound plays, and the camera glides back.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_frame.h"

namespace sporewake::presenters {

using namespace recomp;
using action::cell_id, action::kMapCellAt, action::kTableDGet, action::set_view_mode;
namespace cell = action::cell;
namespace table_d = action::table_d;

namespace {

constexpr uint32_t kSampleName = 0x4c1640, kLevel = 68;
constexpr uint32_t kFrames = 10;
constexpr int32_t kNear = 5000, kAbove = 3200, kStep = 80, kNoColumn = -1;

uint32_t animate(CpuContext& ctx, uint32_t here, uint32_t column, uint32_t row, uint32_t direction,
                 int32_t second_column, uint32_t second_row) {
    Camera saved = camera_read(ctx, here);
    uint32_t c = presenter_cell(ctx, here, column, row);
    if (c == 0) return 0;
    // The eye's x and y come from the second cell's placed object. Without one (no second cell, a cell off the
    // map or one with no object) the eye keeps the saved camera's x and y.
    uint32_t second = 0;
    if (second_column != kNoColumn) {
        uint32_t sc = call_cdecl_at(ctx, kMapCellAt, here, {static_cast<uint32_t>(second_column), second_row});
        if (sc != 0) second = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, sc, cell::kObject)});
    }
    uint32_t object = placed_object(ctx, here, c);
    if (object == 0) return 0;
    uint32_t record = table_b_near(ctx, here, object_at(ctx, object, table_d::kX), object_at(ctx, object, table_d::kY),
                                   object_at(ctx, object, table_d::kZ), kNear, kNear, kNear);
    if (record == 0) {
        camera_fly(ctx, here, saved);
        return 1;
    }
    int32_t bx = object_at(ctx, record, table_b::kX), by = object_at(ctx, record, table_b::kY),
            bz = object_at(ctx, record, table_b::kZ) + kAbove;
    int32_t ex = second != 0 ? object_at(ctx, second, table_d::kX) : saved[0],
            ey = second != 0 ? object_at(ctx, second, table_d::kY) : saved[1];
    camera_fly(ctx, here, {ex, ey, bz, bx, by, bz});
    PresenterSample sample(ctx, here);
    sample.load(kSampleName, kLevel);
    sample.play(kPlayOnce);
    set_view_mode(ctx, kPresenterView);
    int32_t step = direction == 0 ? -kStep : direction == 1 ? kStep : 0;
    for (uint32_t i = 0; i < kFrames; ++i) {
        write16(ctx, record + table_b::kWord38, static_cast<uint16_t>(read16(ctx, record + table_b::kWord38) + step));
        run_frame(ctx, here);
    }
    sample.release_with(1);
    camera_fly(ctx, here, saved);
    return 1;
}

}  // namespace

// int __cdecl present_event_tail_h(int column, int row, int direction, int second_column, int second_row)
GUEST_FUNCTION(0x416ad0, present_event_tail_h) {
    return_cdecl(ctx, animate(ctx, here, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg_i32(ctx, 3), arg(ctx, 4)));
}

}  // namespace sporewake::presenters
