// The object slide: the scenery record at a placed object that a rule moved to the next cell slides one cell in
// five frames while a looping sound plays.
#include <string>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_frame.h"

namespace sporewake::presenters {

using namespace recomp;
using action::set_view_mode;
namespace table_d = action::table_d;

namespace {

constexpr uint32_t kSampleName = 0x4c1514, kLevel = 102;
constexpr uint32_t kDirectionTable = 0x414540, kDirections = 4, kFrames = 5;
constexpr int32_t kCameraLimit = 6400, kNear = 5000, kFrameStep = 640;

struct Step {
    int32_t dx, dy;
};
// The unit step of a direction through the game's table (blocks: row forward, row back, column back, column
// forward). A direction past the table stands still.
Step slide_step(CpuContext& ctx, uint32_t direction) {
    if (direction >= kDirections) return {0, 0};
    switch (uint32_t block = read32(ctx, kDirectionTable + 4 * direction)) {
        case 0x4144ca: return {0, 1};
        case 0x4144d1: return {0, -1};
        case 0x4144d6: return {-1, 0};
        case 0x4144db: return {1, 0};
        default: fail("the object slide's direction table names a block it doesn't have: " + std::to_string(block));
    }
}

uint32_t slide(CpuContext& ctx, uint32_t here, uint32_t source_cell, uint32_t direction) {
    PresenterSample sample(ctx, here);
    sample.load(kSampleName, kLevel);
    uint32_t object = placed_object(ctx, here, source_cell);
    if (object == 0) return sample.release_with(0);
    int32_t ox = object_at(ctx, object, table_d::kX), oy = object_at(ctx, object, table_d::kY),
            oz = object_at(ctx, object, table_d::kZ);
    Camera camera = camera_read(ctx, here);
    if (too_far(camera, ox, oy, kCameraLimit, Reach::both))
        camera_fly(ctx, here, {camera[0], camera[1], camera[2], ox, oy, oz});
    uint32_t record = table_b_near(ctx, here, ox, oy, oz, kNear, kNear, kNear);
    sample.play(kPlayLooping);
    if (record != 0) {
        set_view_mode(ctx, kPresenterView);
        Step step = slide_step(ctx, direction);
        for (uint32_t f = 0; f < kFrames; ++f) {
            write32(ctx, record + table_b::kX, static_cast<uint32_t>(wrap_add(object_at(ctx, record, table_b::kX), step.dx * kFrameStep)));
            write32(ctx, record + table_b::kY, static_cast<uint32_t>(wrap_add(object_at(ctx, record, table_b::kY), step.dy * kFrameStep)));
            run_frame(ctx, here);
        }
    }
    return sample.release_with(1);
}

}  // namespace

// int __cdecl present_event_focus(MapCell* source, u8 direction)
GUEST_FUNCTION(0x414360, present_event_focus) {
    return_cdecl(ctx, slide(ctx, here, arg(ctx, 0), arg(ctx, 1) & 0xFF));
}

}  // namespace sporewake::presenters
