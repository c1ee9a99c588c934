// Shared pieces of the event presenters: the neighbours they call beyond those of action control, the camera
// as six values, and the reports of the failures whose line the code does not keep.
#pragma once

#include <array>
#include <cstdint>

#include "sporewake/action/action_module.h"

namespace sporewake::presenters {

// World tables, entities, map.
inline constexpr uint32_t kTableEMark = 0x406960, kTableBFindNear = 0x406f20, kTableAApplyB = 0x405100,
                          kTableAApplyPosition = 0x4050a0, kTableAApplyD = 0x4051e0, kTableEGet = 0x404c00,
                          kTableBAdd = 0x404e30;
inline constexpr uint32_t kEntityTypeValue160 = 0x47ad70, kEntityTypeValue80 = 0x47ad30,
                          kEntityMoveToCell = 0x47ad90, kEntityRemoveAtCell = 0x4779c0,
                          kEntityRuleI = 0x479370, kEntityTurnToDirection = 0x4792a0;
inline constexpr uint32_t kSpawnEffectA = 0x420d80, kSpawnEffectC = 0x4227c0, kSpawnEffectD = 0x422d40,
                          kSpawnEffectH = 0x429a80, kSpawnEventEffectK0 = 0x422460,
                          kSpawnEventEffectK37a = 0x423030, kSpawnEventEffectK37b = 0x4232e0,
                          kSpawnEffectF = 0x428bf0, kSpawnEventEffectK1K0 = 0x428990;
inline constexpr uint32_t kLogicFixedPoint = 0x46a760, kSpawnEventEffectK10a = 0x4234c0, kSpawnEffectE = 0x423ad0,
                          kSpawnEventEffectK67 = 0x422f00, kUnitSelectionGet = 0x471f70,
                          kUnitSelectionSet = 0x471fa0, kSpawnEffectJ = 0x42b1d0,
                          kSpawnEffectI = 0x42a9d0, kSpawnEventEffectK34 = 0x42ab40;
inline constexpr uint32_t kProgressCheckC = 0x43b1f0, kSpawnEventEffectK10b = 0x423670,
                          kSpawnEventEffectK29 = 0x422610;
inline constexpr uint32_t kMapStepInDirection = 0x4308c0, kEngineMapPoint3s = 0x4039a0, kEngineMapSpan = 0x403aa0;
inline constexpr uint32_t kProgressOpJ = 0x43b8d0;

// The entity table: 200 records of 91 bytes from the pointer at 0x5229c4.
inline constexpr uint32_t kEntityTable = 0x5229c4, kEntityCount = 200, kEntitySize = 91;
inline uint32_t entity_record(recomp::CpuContext& ctx, uint32_t index) {
    return read32(ctx, kEntityTable) + kEntitySize * index;
}

// Table B record words that presenters turn.
namespace table_b {
inline constexpr uint32_t kX = 16, kY = 20, kZ = 24, kWord38 = 38, kWord42 = 42, kWord44 = 44, kWord48 = 48;
}

// A debug report of a failed lookup whose line and expression text this build does not carry.
inline constexpr uint32_t kUnlistedLine = 0;
inline void report_failure(recomp::CpuContext& ctx, uint32_t return_to) {
    action::report_check(ctx, return_to, 0, kUnlistedLine);
}

using Camera = std::array<int32_t, 6>;
inline Camera camera_read(recomp::CpuContext& ctx, uint32_t return_to) {
    recomp::GuestLocals values(ctx, 24);
    call_cdecl_at(ctx, action::kCameraGet, return_to,
                  {values.at, values.at + 4, values.at + 8, values.at + 12, values.at + 16, values.at + 20});
    Camera c{};
    for (uint32_t i = 0; i < 6; ++i) c[i] = read_i32(ctx, values.at + 4 * i);
    return c;
}
inline void camera_call(recomp::CpuContext& ctx, uint32_t target, uint32_t return_to, const Camera& c) {
    call_cdecl_at(ctx, target, return_to,
                  {static_cast<uint32_t>(c[0]), static_cast<uint32_t>(c[1]), static_cast<uint32_t>(c[2]),
                   static_cast<uint32_t>(c[3]), static_cast<uint32_t>(c[4]), static_cast<uint32_t>(c[5])});
}
inline void camera_put(recomp::CpuContext& ctx, uint32_t return_to, const Camera& c) {
    camera_call(ctx, action::kCameraSet, return_to, c);
}
inline void camera_fly(recomp::CpuContext& ctx, uint32_t return_to, const Camera& c) {
    camera_call(ctx, action::kCameraMoveTo, return_to, c);
}

inline void run_frame(recomp::CpuContext& ctx, uint32_t return_to) { call_cdecl_at(ctx, action::kRunFrame, return_to); }

// The orbit step: `frames` frames, each turning the eye about the look-at point t by `angle` steps with the
// eye's height kept. The eye `eye` is left where the last frame showed it.
void orbit(recomp::CpuContext& ctx, uint32_t return_to, Camera& camera, int32_t dz, int32_t angle, uint32_t frames);

// Frames while effects are running.
inline void wait_for_effects(recomp::CpuContext& ctx, uint32_t return_to) {
    while (action::read_inlined(ctx, action::kEffectsCurrentIndexFn, action::kRunningEffects) != 0)
        call_cdecl_at(ctx, action::kRunFrame, return_to);
}

// String table 3 selected; answers the table that was current.
inline uint32_t select_table3(recomp::CpuContext& ctx, uint32_t return_to) {
    uint32_t saved = action::read_inlined(ctx, action::kStrtabCurrentFn, action::kStrtabCurrent);
    call_cdecl_at(ctx, action::kStrtabSelect, return_to, {3});
    return saved;
}
inline void restore_table(recomp::CpuContext& ctx, uint32_t return_to, uint32_t table) {
    call_cdecl_at(ctx, action::kStrtabSelect, return_to, {table});
}
// The message line's two colour words.
inline void message_colours(recomp::CpuContext& ctx, uint16_t a, uint16_t b) {
    write16(ctx, action::kMessageColourA, a);
    write16(ctx, action::kMessageColourB, b);
}
// message_line := string n of the current table, cut to the line.
void message_from_string(recomp::CpuContext& ctx, uint32_t return_to, uint32_t n);

// A looked-up object's position word.
inline int32_t object_at(recomp::CpuContext& ctx, uint32_t object, uint32_t field) {
    return read_i32(ctx, object + field);
}

// A presenter's own sound sample: loaded into `slot` (a guest word preset to none) from a name text of the
// game with its sound number. Answers false after the report of a failed load.
bool sample_load_reported(recomp::CpuContext& ctx, uint32_t return_to, uint32_t slot, uint32_t name, uint32_t number,
                          uint32_t expression, uint32_t line);
bool sample_load(recomp::CpuContext& ctx, uint32_t return_to, uint32_t slot, uint32_t name, uint32_t number);
// Play (looping when `loop`) and free; each answers false after its report.
bool sample_play(recomp::CpuContext& ctx, uint32_t return_to, uint32_t slot, uint32_t loop);
bool sample_free(recomp::CpuContext& ctx, uint32_t return_to, uint32_t slot);

}  // namespace sporewake::presenters
