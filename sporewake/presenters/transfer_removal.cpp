// The entity transfer and the entity removal: a shot carries an entity's 3D object from one cell to another, or
// effects burst at the cell of an entity about to go; both count their steps in frames.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_frame.h"
#include "sporewake/presenters/sample_set.h"

namespace sporewake::presenters {

using namespace recomp;
using action::cell_id, action::kEffectsCurrentIndexFn, action::kEntityById, action::kRunningEffects,
      action::kTableASetActive, action::read_inlined, action::set_view_mode;
namespace cell = action::cell;
namespace table_d = action::table_d;

namespace {

constexpr uint32_t kShotSample = 0x4c1630, kShotLevel = 97, kLandSample = 0x4c1620, kLandLevel = 98,
                   kBurstSample = 0x4c1124, kBurstLevel = 50;
constexpr uint32_t kSpawnShotK65 = 0x42a120, kSpawnEventEffectK66 = 0x42a2f0, kSpawnEffectB = 0x4216d0,
                   kSpawnEffectG = 0x4297f0, kSettingsSelectorFn = 0x4604a0, kSettingsSelector = 0x512a00;
// kObjectId is an offset in the entity record, whose byte there is the id given to the table A
// calls. The other two are values for set_active.
constexpr uint32_t kObjectId = 75, kFading = 5, kShown = 1;
// Both loops count down, so a larger mark comes earlier. Of the transfer's 70 steps, 40 is reached
// on pass 30 and 10 on pass 60.
constexpr int32_t kTransferSteps = 70, kFadeAt = 40, kLandAt = 10, kRemovalSteps = 10;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// A failure is reported and the event goes on, so a failed change of state doesn't alter the
// caller's answer.
void set_active(CpuContext& ctx, uint32_t here, uint32_t object_id, uint32_t value) {
    if (call_cdecl_at(ctx, kTableASetActive, here, {object_id, value}) == 0) report_failure(ctx, here);
}

// Both cells are checked before the samples are loaded, so those exits have nothing to release;
// each later exit goes through release_all. entity is the guest address of the record, not an id.
uint32_t transfer(CpuContext& ctx, uint32_t here, uint32_t sc, uint32_t sr, uint32_t dc, uint32_t dr,
                  uint32_t entity) {
    if (presenter_cell(ctx, here, sc, sr) == 0) return 0;
    uint32_t destination = presenter_cell(ctx, here, dc, dr);
    if (destination == 0) return 0;
    SampleSet<2> samples(ctx, here);
    samples.load(0, kShotSample, kShotLevel);
    samples.load(1, kLandSample, kLandLevel);
    uint32_t object = placed_object(ctx, here, destination);
    if (object == 0) {
        samples.release_all();
        return 0;
    }
    Camera camera = camera_read(ctx, here);
    // Starts as the point the camera already looks at, and is updated while the camera follows the
    // shot.
    int32_t target[3] = {camera[3], camera[4], camera[5]};
    call_cdecl_at(ctx, kSpawnShotK65, here, {sc, sr, dc, dr});
    samples.play(0, kPlayOnce);
    set_view_mode(ctx, kPresenterView);
    uint32_t id = read8(ctx, entity + kObjectId);
    int32_t n = kTransferSteps;
    // The running effects end the loop, not n. If they outlast 70 frames, n goes below 0 and no
    // step repeats; if they end before pass 60, the landing step isn't reached.
    do {
        --n;
        if (n == kFadeAt) set_active(ctx, here, id, kFading);
        // Holds for n from 39 down to 11, so the camera follows for 29 passes between the fade and
        // the landing.
        if (n > kLandAt && n < kFadeAt) {
            first_effect_position(ctx, here, target);
            camera_put(ctx, here, {camera[0], camera[1], camera[2], target[0], target[1], target[2]});
        }
        if (n == kLandAt) {
            samples.play(1, kPlayOnce);
            // The object takes the destination's position before it is set to kShown, so it
            // doesn't reappear at its old place. A failed move ends the event with the object
            // still in the kFading state.
            if (call_cdecl_at(ctx, kTableAApplyPosition, here,
                              {id, u(object_at(ctx, object, table_d::kX)), u(object_at(ctx, object, table_d::kY)),
                               u(object_at(ctx, object, table_d::kZ))}) == 0) {
                report_failure(ctx, here);
                samples.release_all();
                return 0;
            }
            set_active(ctx, here, id, kShown);
        }
        run_frame(ctx, here);
    } while (read_inlined(ctx, kEffectsCurrentIndexFn, kRunningEffects) != 0);
    // The answer is 1 only if the samples were released without a failure.
    return samples.release_all() ? 1 : 0;
}

// Plays the effects and sets the 3D object to kFading, but makes no call of its own to take the
// entity off the map.
uint32_t removal(CpuContext& ctx, uint32_t here, uint32_t column, uint32_t row) {
    uint32_t c = presenter_cell(ctx, here, column, row);
    if (c == 0) return 0;
    // The cell's id goes straight to the lookup, with no separate test for an empty cell; an
    // answer of 0 is the failure.
    uint32_t entity = call_cdecl_at(ctx, kEntityById, here, {cell_id(ctx, c, cell::kEntity)});
    if (entity == 0) {
        report_failure(ctx, here);
        return 0;
    }
    call_cdecl_at(ctx, kSpawnEventEffectK66, here, {column, row});
    SampleSet<2> samples(ctx, here);
    samples.load(0, kShotSample, kShotLevel);
    samples.load(1, kBurstSample, kBurstLevel);
    samples.play(0, kPlayOnce);
    set_view_mode(ctx, kPresenterView);
    uint32_t id = read8(ctx, entity + kObjectId);
    int32_t n = kRemovalSteps;
    do {
        --n;
        // n falls from 10 to 0 on the tenth pass and then goes negative, so the burst happens at
        // most once. It needs the effects spawned above to be still running after nine frames.
        if (n == 0) {
            samples.play(1, kPlayOnce);
            set_active(ctx, here, id, kFading);
            // Selector 1 or 2 spawns one effect and ignores its answer, 3 spawns the other and
            // reports a failure, and other values add none. The sample and the fade don't depend
            // on the selector.
            switch (read_inlined(ctx, kSettingsSelectorFn, kSettingsSelector)) {
            case 1:
            case 2: call_cdecl_at(ctx, kSpawnEffectG, here, {column, row}); break;
            case 3:
                if (call_cdecl_at(ctx, kSpawnEffectB, here, {column, row}) == 0) report_failure(ctx, here);
                break;
            default: break;
            }
        }
        // Effects spawned by the burst are included in the test below, so the samples are held
        // until those have ended too.
        run_frame(ctx, here);
    } while (read_inlined(ctx, kEffectsCurrentIndexFn, kRunningEffects) != 0);
    return samples.release_all() ? 1 : 0;
}

}  // namespace

// int __cdecl present_event_tail_e(int src_column, int src_row, int dst_column, int dst_row, EntityRecord* entity)
GUEST_FUNCTION(0x4164f0, present_event_tail_e) {
    return_cdecl(ctx, transfer(ctx, here, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3), arg(ctx, 4)));
}

// int __cdecl present_event_tail_f(int column, int row)
GUEST_FUNCTION(0x416840, present_event_tail_f) { return_cdecl(ctx, removal(ctx, here, arg(ctx, 0), arg(ctx, 1))); }

}  // namespace sporewake::presenters
