// Orbiting entity announcements: an effect on the entity's cell, a sample, a flight to a close view above and
// behind the entity, a message line and nearly one turn around it before the camera flies back.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::presenters {

using namespace recomp;
using action::cell_id, action::format_into, action::kEntityById, action::kGameKind, action::kGameKindFn,
      action::kLineSize, action::kMapCellAt, action::kMessageLine, action::kNoSample, action::kStrtabGet,
      action::kTableDGet, action::read_inlined8, action::set_view_mode;
namespace cell = action::cell;
namespace entity = action::entity;
namespace table_d = action::table_d;

namespace {

constexpr uint32_t kOrbitFrames = 40;
constexpr int32_t kOrbitAngle = 100, kBehind = 3200, kAbove = 3200;
constexpr uint32_t kScenarioGame = 1;

// The common steps after the lookups: answers 0 after a failed lookup, else 1.
uint32_t announce(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y, uint32_t entity, bool look_up_entity,
                  uint32_t sample, uint32_t number, uint32_t format, uint32_t message_string, bool with_count,
                  uint32_t count) {
    uint32_t table = select_table3(ctx, here);
    Camera saved = camera_read(ctx, here);
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (c == 0) {
        report_failure(ctx, here);
        return 0;
    }
    uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, c, cell::kObject)});
    if (object == 0) {
        report_failure(ctx, here);
        return 0;
    }
    if (look_up_entity) {
        entity = call_cdecl_at(ctx, kEntityById, here, {cell_id(ctx, c, cell::kEntity)});
        if (entity == 0) {
            report_failure(ctx, here);
            return 0;
        }
    }
    int32_t lift = static_cast<int32_t>(call_cdecl_at(ctx, kEntityTypeValue160, here, {entity}));
    int32_t ox = object_at(ctx, object, table_d::kX), oy = object_at(ctx, object, table_d::kY),
            oz = object_at(ctx, object, table_d::kZ) + lift;
    Camera view{ox, oy + kBehind, oz + kAbove, ox, oy, oz};
    call_cdecl_at(ctx, kSpawnEffectD, here, {x, y});
    GuestLocals slot(ctx, 4);
    sample_load(ctx, here, slot.at, sample, number);
    if (read32(ctx, slot.at) != kNoSample) sample_play(ctx, here, slot.at, 0);
    camera_fly(ctx, here, view);
    message_colours(ctx, 0xFFFF, 0x632C);
    uint32_t text = call_cdecl_at(ctx, kStrtabGet, here, {message_string});
    if (with_count) format_into(ctx, here, kMessageLine, kLineSize, format, {text, count});
    else format_into(ctx, here, kMessageLine, kLineSize, format, {text});
    set_view_mode(ctx, 3);
    orbit(ctx, here, view, view[2] - view[5], kOrbitAngle, kOrbitFrames);
    if (read32(ctx, slot.at) != kNoSample) sample_free(ctx, here, slot.at);
    restore_table(ctx, here, table);
    camera_fly(ctx, here, saved);
    return 1;
}

}  // namespace

// int __cdecl present_event_i(int x, int y, int count): in a scenario game, the entity on the cell with a count.
GUEST_FUNCTION(0x410190, present_event_i) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), count = arg(ctx, 2) & 0xFF;
    if (read_inlined8(ctx, kGameKindFn, kGameKind) != kScenarioGame) return return_cdecl(ctx, 1);
    return_cdecl(ctx, announce(ctx, here, x, y, 0, true, 0x4c12e8, 73, 0x4c12f4, 3, true, count));
}

// int __cdecl present_event_j(EntityRecord* e): the entity, with string 7 or 6 by its byte +61.
GUEST_FUNCTION(0x4104a0, present_event_j) {
    uint32_t e = arg(ctx, 0);
    uint32_t string = read8(ctx, e + 61) == 0 ? 7 : 6;
    return_cdecl(ctx, announce(ctx, here, read8(ctx, e + entity::kX), read8(ctx, e + entity::kY), e, false, 0x4c1288,
                               64, 0x4c12b4, string, false, 0));
}

}  // namespace sporewake::presenters
