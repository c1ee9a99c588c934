// The cell blast: effects burst at every entity on a cell and its eight neighbours and at the cell itself, the
// camera shows the place, and when the effects have died the entities leave the game.
#include <array>

#include "cpu/registration.h"
#include "sporewake/presenters/presenter_frame.h"

namespace sporewake::presenters {

using namespace recomp;
using action::cell_id, action::kEntityById, action::kMissionViewFocusUnit, action::kNoId, action::kTableASetActive,
      action::set_view_mode;
namespace cell = action::cell;
namespace entity = action::entity;
namespace table_d = action::table_d;

namespace {

constexpr uint32_t kSampleName = 0x4c1578, kLevel = 84;
constexpr uint32_t kSpawnEffectB = 0x4216d0, kSpawnEventEffectK31 = 0x423c20, kMissionViewAdjustPosition = 0x453510;
constexpr uint32_t kDirections = 8, kShelter = 3, kBlasted = 5;
constexpr int32_t kLowestEye = 12800;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// All entities are gathered before the first effect is spawned, so a failed lookup ends the blast
// with none of them touched. Each way out passes its answer through release_with, because the
// sample is held from the start.
uint32_t blast(CpuContext& ctx, uint32_t here, uint32_t column, uint32_t row, uint32_t first) {
    set_view_mode(ctx, kPresenterView);
    PresenterSample sample(ctx, here);
    sample.load(kSampleName, kLevel);
    uint32_t c = presenter_cell(ctx, here, column, row);
    if (c == 0) return sample.release_with(0);
    uint32_t object = placed_object(ctx, here, c);
    if (object == 0) return sample.release_with(0);
    int32_t ox = object_at(ctx, object, table_d::kX), oy = object_at(ctx, object, table_d::kY),
            oz = object_at(ctx, object, table_d::kZ);
    Camera view = camera_read(ctx, here);
    // The first three numbers of the view are the eye and the last three the point looked at. An
    // eye at height 9000 is lifted to 12800, while one at 15000 stays.
    if (view[2] < kLowestEye) view[2] = kLowestEye;
    view[3] = ox;
    view[4] = oy;
    view[5] = oz;
    if (first != 0) {
        // The eye goes in as three guest addresses and is read back after the call, while the
        // object's position is passed by value and stays the look-at point.
        GuestLocals eye(ctx, 12);
        for (uint32_t i = 0; i < 3; ++i) write32(ctx, eye.at + 4 * i, u(view[i]));
        call_cdecl_at(ctx, kMissionViewAdjustPosition, here, {eye.at, eye.at + 4, eye.at + 8, u(ox), u(oy), u(oz)});
        for (uint32_t i = 0; i < 3; ++i) view[i] = read_i32(ctx, eye.at + 4 * i);
    }

    // The neighbours in directions 0 to 7, then the cell itself; at most nine entities.
    std::array<uint32_t, kDirections + 1> entities{};
    uint32_t found = 0;
    // The ninth pass, with d equal to 8, takes no step and handles the cell itself. That order
    // matters later, because the camera may focus on the first entity found, which is a
    // neighbour's if there is one.
    for (uint32_t d = 0; d <= kDirections; ++d) {
        uint32_t x = column, y = row;
        if (d < kDirections) {
            GuestLocals step(ctx, 8);
            // A step that answers 0 gives no neighbour in that direction and is skipped. Once a
            // step has given coordinates, a missing cell there counts as a failure.
            if (call_cdecl_at(ctx, kMapStepInDirection, here, {d, column, row, step.at, step.at + 4, 1}) == 0) continue;
            x = read32(ctx, step.at);
            y = read32(ctx, step.at + 4);
        }
        uint32_t m = presenter_cell(ctx, here, x, y);
        if (m == 0) return sample.release_with(0);
        uint32_t id = cell_id(ctx, m, cell::kEntity);
        // A cell without an entity is passed over, and so is one whose marker is 3, which spares
        // the entity on it.
        if (id == kNoId || read8(ctx, m + cell::kMarker) == kShelter) continue;
        uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
        if (e == 0) {
            report_failure(ctx, here);
            return sample.release_with(0);
        }
        entities[found++] = e;
    }
    // A failure in this loop is reported and the rest goes on. The event effect after it is
    // stricter and ends the blast with 0.
    for (uint32_t i = 0; i < found; ++i) {
        uint32_t ex = read8(ctx, entities[i] + entity::kX), ey = read8(ctx, entities[i] + entity::kY);
        if (call_cdecl_at(ctx, kTableASetActive, here, {read8(ctx, entities[i] + entity::kTableA), kBlasted}) == 0)
            report_failure(ctx, here);
        if (call_cdecl_at(ctx, kSpawnEffectA, here, {ex, ey, ex, ey, 1}) == 0) report_failure(ctx, here);
        if (call_cdecl_at(ctx, kSpawnEffectB, here, {ex, ey}) == 0) report_failure(ctx, here);
    }
    if (call_cdecl_at(ctx, kSpawnEventEffectK31, here, {read8(ctx, c + cell::kX), read8(ctx, c + cell::kY)}) == 0) {
        report_failure(ctx, here);
        return sample.release_with(0);
    }
    sample.play(kPlayOnce);
    // The focus call needs an entity, so a later blast that found none flies to the prepared view
    // like a first one.
    if (first == 0 && found > 0)
        call_cdecl_at(ctx, kMissionViewFocusUnit, here,
                      {read8(ctx, entities[0] + entity::kX), read8(ctx, entities[0] + entity::kY), 9, 7, 1, 1});
    else
        camera_fly(ctx, here, view);
    // The entities stay in the game until the effects have died. Each one's cell is then read from
    // its record just before its removal.
    frames_until_effects_die(ctx, here);
    for (uint32_t i = 0; i < found; ++i) {
        if (call_cdecl_at(ctx, kEntityRemoveAtCell, here,
                          {read8(ctx, entities[i] + entity::kX), read8(ctx, entities[i] + entity::kY)}) == 0) {
            report_failure(ctx, here);
            return sample.release_with(0);
        }
    }
    return sample.release_with(1);
}

}  // namespace

// int __cdecl present_event_ae(int column, int row, int first)
GUEST_FUNCTION(0x4157b0, present_event_ae) {
    return_cdecl(ctx, blast(ctx, here, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)));
}

}  // namespace sporewake::presenters
