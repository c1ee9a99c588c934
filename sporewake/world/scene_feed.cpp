// The frame's objects handed to the engine: the full feed of the mission view (ambient animations, the scene's
// step, the header and fixed objects, tables A to E and the effects), the plain feed and the single model of
// the unit screen.
#include <bit>

#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/shell/shell_module.h"
#include "sporewake/world/world_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kAmbientAnimationStep = 0x4060b0, kResetDrawLists = 0x403c50, kDrawRecord = 0x403cc0,
                   kDrawAttached = 0x403d30, kDrawArray = 0x403da0, kGlueModelAttach = 0x42c770,
                   kRandomInt = 0x4638e0, kEffectsUpdateAll = 0x41e3d0, kTableAGet = 0x404bd0;
constexpr uint32_t kEngineBusy = 0x4fa490, kCameraZ = 0x4fa438, kPlayerName = 0x509d18, kFixedObject = 0x4fa7bc;
// The game's texts: the player name that makes the first ambient slot prefer its type, the model of activity 3,
// the fixed object's model, and the expressions of the failed checks.
constexpr uint32_t kPreferredPlayer = 0x4c0470, kActivity3Model = 0x4c0464, kFixedModel = 0x4c045c;
constexpr uint32_t kNoActivity3ModelText = 0x4c00b4, kEffectsText = 0x4c0448, kNoRecordText = 0x4c0198,
                   kNoNodeText = 0x4c0478;
// What the ambient step receives for every slot but 1, and for slot 1 too unless the player's name
// matches.
constexpr uint32_t kPreferredType = 61, kNoType = 0xFFFFFFFFu;
constexpr uint32_t kAmbientSlots[4] = {1, 2, 4, 5};
constexpr int32_t kFarHeight = 96000, kFixedHeight = -1600000;
constexpr unsigned kSceneStepSlot = 14, kSceneAdvanceSlot = 16;
// Guest arguments travel as 32-bit words, so the float goes over as its bit pattern, 0x3f800000.
constexpr uint32_t kOne = std::bit_cast<uint32_t>(1.0f);
constexpr uint32_t kDrawnA = 200, kDrawnE = 80, kActivityOwn = 1, kActivityMarker = 3, kMarkerTurn = 50;
constexpr uint32_t kNameLimit = 256;
namespace table_e {
constexpr uint32_t kTurn = 0x24, kRandomB = 0x2a, kRandomC = 0x30, kKind = 0x40, kSpeed = 0x41;
}

void report(CpuContext& ctx, uint32_t return_to, uint32_t format, uint32_t expression, uint32_t line) {
    call_cdecl_at(ctx, kWorldDebugReport, return_to, {format, expression, line, kWorldSource});
}
void draw(CpuContext& ctx, uint32_t record, uint32_t return_to) { call_cdecl_at(ctx, kDrawRecord, return_to, {record}); }
// base_at and count_at are the addresses of the globals, not their values; both are read at the
// moment of the call.
void draw_array(CpuContext& ctx, uint32_t base_at, uint32_t count_at, uint32_t stride, uint32_t return_to) {
    call_cdecl_at(ctx, kDrawArray, return_to, {read32(ctx, base_at), read32(ctx, count_at), stride});
}
// The engine object behind a scene instance, drawn when there is one.
void draw_attached(CpuContext& ctx, uint32_t node, uint32_t return_to) {
    uint32_t object = call_cdecl_at(ctx, kGlueModelAttach, return_to, {node});
    if (object != 0) call_cdecl_at(ctx, kDrawAttached, return_to, {object});
}
void step_scene(CpuContext& ctx, bool advance, uint32_t return_to) {
    uint32_t scene = read32(ctx, kWorldScene);
    // The advance has to come before the step, which runs either way; without animation the scene
    // is stepped with no time added.
    if (advance) call_virtual(ctx, scene, kSceneAdvanceSlot, return_to, {kOne, 0});
    call_virtual(ctx, scene, kSceneStepSlot, return_to, {});
}
// The sum wraps at 16 bits and the upper half of v is dropped: 65500 + 50 is stored as 14.
void add16(CpuContext& ctx, uint32_t at, uint32_t v) {
    write16(ctx, at, static_cast<uint16_t>(read16(ctx, at) + v));
}
uint32_t random_angle(CpuContext& ctx, uint32_t return_to) {
    // The result is not taken from the return value: crt_ftol converts the number this call leaves
    // on the floating-point stack, so no other floating-point work may come between the two.
    call_cdecl_at(ctx, kRandomInt, return_to, {0, 4096});
    return static_cast<uint32_t>(crt_ftol(ctx, return_to));
}
bool texts_equal(const CpuContext& ctx, uint32_t a, uint32_t b) {
    for (uint32_t i = 0; i < kNameLimit; ++i) {
        uint8_t x = read8(ctx, a + i);
        if (x != read8(ctx, b + i)) return false;
        if (x == 0) return true;
    }
    // Texts that agree for all 256 bytes without a terminator count as equal; the limit also
    // bounds how far either one is read.
    return true;
}

void feed_table_a(CpuContext& ctx, uint32_t marker_model, uint32_t return_to) {
    uint32_t base = read32(ctx, kTableARecords);
    for (uint32_t i = 0; i < kDrawnA; ++i) {
        uint32_t r = base + kTableASize * i;
        uint8_t activity = read8(ctx, r + table_a::kActive);
        if (activity == kActivityOwn) {
            uint32_t node = read32(ctx, r + table_a::kNode);
            // entity_object_create keeps a record claimed even when its scene instance could not
            // be made, and the node is 0 then. Such a record is still shown, through its plain
            // model.
            if (node != 0) {
                draw_attached(ctx, node, return_to);
            } else {
                // The marker branch below overwrites kModel, so the kept copy is put back before
                // each draw; otherwise a record that went from activity 3 to 1 would still show
                // the marker.
                write32(ctx, r + world_object::kModel, read32(ctx, r + table_a::kKeptModel));
                draw(ctx, r, return_to);
            }
        } else if (activity == kActivityMarker) {
            // Markers turn by 50 on each call, whether or not the feed animates, since animate is
            // not passed in here.
            add16(ctx, r + world_object::kAngleC, kMarkerTurn);
            write32(ctx, r + world_object::kModel, marker_model);
            draw(ctx, r, return_to);
        }
    }
}

void feed_table_e(CpuContext& ctx, bool animate, uint32_t return_to) {
    uint32_t base = read32(ctx, kTableERecords);
    for (uint32_t i = 0; i < kDrawnE; ++i) {
        uint32_t r = base + kTableESize * i;
        uint8_t kind = read8(ctx, r + table_e::kKind);
        // Keeps the table index within 0..4. Kind 0 would otherwise wrap to 0xFFFFFFFF in the
        // subtraction below.
        if (kind < 1 || kind > 5) continue;
        TableEBehaviourBlock behaviour = jump_block(ctx, kTableEBehaviourTable, kind - 1u);
        // Only the movement depends on animate; a record of kind 1 to 5 is drawn in either case.
        if (animate) {
            switch (behaviour) {
            case TableEBehaviourBlock::e1:
                add16(ctx, r + table_e::kTurn, 51);
                break;
            case TableEBehaviourBlock::e2:
                // Both angles are replaced, not added to, and B takes its random number before C,
                // so swapping the lines would change which gets which.
                write16(ctx, r + table_e::kRandomB, static_cast<uint16_t>(random_angle(ctx, return_to)));
                write16(ctx, r + table_e::kRandomC, static_cast<uint16_t>(random_angle(ctx, return_to)));
                break;
            case TableEBehaviourBlock::e3:
                // Here the random amount is added, so the turn wanders on from its last value.
                add16(ctx, r + table_e::kTurn, random_angle(ctx, return_to));
                break;
            case TableEBehaviourBlock::e4: {
                uint8_t speed = read8(ctx, r + table_e::kSpeed);
                // Any speed other than 1 or 2, 0 included, gives 102.
                add16(ctx, r + table_e::kTurn, speed == 1 ? 25 : speed == 2 ? 51 : 102);
                break;
            }
            default:
                break;
            }
        }
        draw(ctx, r, return_to);
    }
}

}  // namespace

// int __cdecl engine_scene_from_tables(int animate): the mission view's feed. Far above the map only the
// header and fixed objects and tables B and C are drawn.
GUEST_FUNCTION(0x406fc0, engine_scene_from_tables) {
    bool animate = arg(ctx, 0) != 0;
    write32(ctx, kEngineBusy, 1);
    uint32_t first_type = texts_equal(ctx, kPlayerName, kPreferredPlayer) ? kPreferredType : kNoType;
    // These steps run whatever animate says, and before the model check, so they have happened
    // even when the feed returns 0.
    for (uint32_t slot : kAmbientSlots)
        call_cdecl_at(ctx, kAmbientAnimationStep, here, {slot, slot == 1 ? first_type : kNoType});
    int32_t camera_z = read_i32(ctx, kCameraZ);
    uint32_t marker_model = call_cdecl_at(ctx, kEngineCallMarshalled, here, {kActivity3Model});
    // Tested before the draw lists are reset, so a missing model leaves the lists of the previous
    // feed as they were.
    if (marker_model == kNoModel) {
        report(ctx, here, kWorldReportFormat, kNoActivity3ModelText, 3838);
        return return_cdecl(ctx, 0);
    }
    call_cdecl_at(ctx, kResetDrawLists, here, {});
    if (read32(ctx, kHeaderObjectPresent) != 0) draw(ctx, kHeaderObject, here);
    // The whole placement is written again on every feed, so nothing depends on what the record
    // held before.
    write32(ctx, kFixedObject + world_object::kModel, call_cdecl_at(ctx, kEngineCallMarshalled, here, {kFixedModel}));
    write32(ctx, kFixedObject + world_object::kX, 0);
    write32(ctx, kFixedObject + world_object::kY, 0);
    write32(ctx, kFixedObject + world_object::kZ, static_cast<uint32_t>(kFixedHeight));
    write16(ctx, kFixedObject + world_object::kAngleA, 0);
    write16(ctx, kFixedObject + world_object::kAngleB, 0);
    write16(ctx, kFixedObject + world_object::kAngleC, 0);
    draw(ctx, kFixedObject, here);
    // A signed test: at 95999 the scene is still fed, at 96000 it is not. While far, the scene is
    // not stepped and the markers and table E stand still.
    if (camera_z < kFarHeight) {
        step_scene(ctx, animate, here);
        feed_table_a(ctx, marker_model, here);
        feed_table_e(ctx, animate, here);
    }
    draw_array(ctx, kTableBRecords, kTableBCount, kTableBSize, here);
    if (read32(ctx, kSceneryHidden) == 0) draw_array(ctx, kTableCRecords, kTableCCount, kTableCSize, here);
    // Without animate the effects are not updated at all. A failed update is reported, but the
    // result is still 1.
    if (animate && call_cdecl_at(ctx, kEffectsUpdateAll, here, {}) == 0) report(ctx, here, 0, kEffectsText, 4087);
    return_cdecl(ctx, 1);
}

// int __cdecl engine_scene_from_tables_b(void): every table A record in use as a plain record, without
// animation.
GUEST_FUNCTION(0x4072e0, engine_scene_from_tables_b) {
    write32(ctx, kEngineBusy, 1);
    call_cdecl_at(ctx, kResetDrawLists, here, {});
    // Drawn here without asking kSceneryHidden, unlike in the mission view.
    draw_array(ctx, kTableCRecords, kTableCCount, kTableCSize, here);
    uint32_t base = read32(ctx, kTableARecords);
    for (uint32_t i = 0; i < kDrawnA; ++i) {
        uint32_t r = base + kTableASize * i;
        // Any nonzero activity counts, and the record is drawn with whatever kModel holds; its
        // scene node is not looked at.
        if (read8(ctx, r + table_a::kActive) != 0) draw(ctx, r, here);
    }
    draw_array(ctx, kTableBRecords, kTableBCount, kTableBSize, here);
    if (call_cdecl_at(ctx, kEffectsUpdateAll, here, {}) == 0) report(ctx, here, kWorldReportFormat, kEffectsText, 4151);
    return_cdecl(ctx, 1);
}

// int __cdecl engine_scene_from_tables_c(int id): one entity's model.
GUEST_FUNCTION(0x407370, engine_scene_from_tables_c) {
    uint32_t id = arg(ctx, 0);
    call_cdecl_at(ctx, kResetDrawLists, here, {});
    // The scene moves on by 1.0 with each call, even when the id turns out to have no record.
    step_scene(ctx, true, here);
    uint32_t r = call_cdecl_at(ctx, kTableAGet, here, {id});
    if (r == 0) {
        report(ctx, here, kWorldReportFormat, kNoRecordText, 4198);
        return return_cdecl(ctx, 0);
    }
    uint32_t node = read32(ctx, r + table_a::kNode);
    // There is no fallback to the plain model here as there is in feed_table_a: without a node the
    // call reports and returns 0.
    if (node == 0) {
        report(ctx, here, kWorldReportFormat, kNoNodeText, 4204);
        return return_cdecl(ctx, 0);
    }
    // The result is 1 even if the node has no engine object and nothing is drawn.
    draw_attached(ctx, node, here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
