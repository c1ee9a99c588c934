// Pushing the entity in front of an actor along the actor's direction, one cell a step for at most four steps:
// each step moves its cells and coordinates and slides its 3D object in three frames; a cell with a set model
// sets off a blast there, a sinking terrain swallows the entity. The push is shown with a camera move and a
// sound, and ends when every effect has run out.
#include "cpu/registration.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kMapStep = 0x4308c0, kTableAApplyPosition = 0x4050a0, kCameraMoveTo = 0x40eee0,
                   kPresentEventTailD = 0x416470, kPresentEventTailG = 0x416a90, kRunFrame = 0x40b6f0,
                   kSpawnRuleEffectK10 = 0x42a6e0, kEntityRuleG = 0x47b250, kEntityMarkCells = 0x47a240,
                   kEntityRemoveAtCell = 0x4779c0, kRulesEntityInteraction = 0x4702c0;
// Globals: the frame state's view mode word and the effect table's cursor (0 when every effect has run out).
constexpr uint32_t kViewMode = 0x4fae80, kEffectCursor = 0x4fe640;
constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kTypeRange = 124, kTopPerRange = 160;
constexpr uint32_t kX = 66, kY = 67, kDirection = 70, kTableAId = 75, kType = 76;
constexpr uint32_t kPushView = 4, kMaxSteps = 4, kSlideFrames = 3, kSinkFrames = 50, kDiagonals = 1;
constexpr int32_t kAboveObject = 160, kSinkPerFrame = 320;
constexpr uint8_t kModelSet = 2, kNoModel = 0xff, kSinkingA = 3, kSinkingB = 4;

struct Point {
    int32_t x, y, z;
};
Point object_point(const CpuContext& ctx, uint32_t record) {
    return {read_i32(ctx, record + table_d::kX), read_i32(ctx, record + table_d::kY),
            read_i32(ctx, record + table_d::kZ)};
}
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

}  // namespace

// int __cdecl rules_push_entity_ahead(EntityRecord* actor): 1 after the push, 0 after a failed check.
GUEST_FUNCTION(0x46d530, rules_push_entity_ahead) {
    uint32_t actor = arg(ctx, 0);
    auto call = [&](uint32_t target, std::initializer_list<uint32_t> a) { return call_cdecl_at(ctx, target, here, a); };
    auto fail = [&](uint32_t line) {
        rules_report_line(ctx, here, line);
        return_cdecl(ctx, 0);
    };
    GuestLocals next(ctx, 8);
    uint32_t nx_at = next.at, ny_at = next.at + 4;
    uint32_t dir = read8(ctx, actor + kDirection);
    write32(ctx, nx_at, 0);
    write32(ctx, ny_at, 0);
    call(kMapStep, {dir, read8(ctx, actor + kX), read8(ctx, actor + kY), nx_at, ny_at, kDiagonals});

    uint32_t own = call(kMapCellAt, {read8(ctx, actor + kX), read8(ctx, actor + kY)});
    if (own == 0) return fail(4320);
    uint32_t d0 = call(kTableDGet, {read16(ctx, own + cell::kObjectId)});
    if (d0 == 0) return fail(4328);
    uint32_t ahead = call(kMapCellAt, {read32(ctx, nx_at), read32(ctx, ny_at)});
    if (ahead == 0) return fail(4338);
    uint32_t d1 = call(kTableDGet, {read16(ctx, ahead + cell::kObjectId)});
    if (d1 == 0) return fail(4346);
    int32_t lift = static_cast<int32_t>(
        kTopPerRange * read8(ctx, kEntityTypes + kEntityTypeSize * read8(ctx, actor + kType) + kTypeRange));
    Point from = object_point(ctx, d0), to = object_point(ctx, d1);
    call(kCameraMoveTo, {u(from.x), u(from.y), u(from.z + lift), u(to.x), u(to.y), u(to.z + lift)});
    call(kPresentEventTailD, {});
    bool sound_held = true;
    write32(ctx, kViewMode, kPushView);
    auto release_sound = [&] {
        if (!sound_held) return;
        sound_held = false;
        call(kPresentEventTailG, {});
    };

    for (uint32_t steps_left = kMaxSteps; steps_left > 0; --steps_left) {
        uint32_t nx = read32(ctx, nx_at), ny = read32(ctx, ny_at);
        if (call(kEntityRuleG, {nx, ny, dir}) == 0) break;
        uint32_t c = call(kMapCellAt, {nx, ny});
        if (c == 0) return fail(4407);
        uint32_t d = call(kTableDGet, {read16(ctx, c + cell::kObjectId)});
        if (d == 0) return fail(4419);
        uint32_t id = read16(ctx, c + cell::kEntityId);
        if (call(kEntityMarkCells, {id, kNoEntityId, 0}) == 0) return fail(4439);
        call(kMapStep, {dir, nx, ny, nx_at, ny_at, kDiagonals});
        nx = read32(ctx, nx_at);
        ny = read32(ctx, ny_at);
        uint32_t c2 = call(kMapCellAt, {nx, ny});
        if (c2 == 0) return fail(4459);
        if (call(kEntityMarkCells, {id, id, c2}) == 0) return fail(4469);
        uint32_t e = call(kEntityById, {id});
        if (e == 0) return fail(4481);
        write8(ctx, e + kX, static_cast<uint8_t>(nx));
        write8(ctx, e + kY, static_cast<uint8_t>(ny));
        uint32_t d2 = call(kTableDGet, {read16(ctx, c2 + cell::kObjectId)});
        if (d2 == 0) return fail(4496);

        Point p = object_point(ctx, d), target = object_point(ctx, d2);
        Point step{(target.x - p.x) / 3, (target.y - p.y) / 3, (target.z - p.z) / 3};
        uint32_t object = read8(ctx, e + kTableAId);
        for (uint32_t frame = 0; frame < kSlideFrames; ++frame) {
            if (call(kTableAApplyPosition, {object, u(p.x), u(p.y), u(p.z + kAboveObject)}) == 0) return fail(4522);
            p = {p.x + step.x, p.y + step.y, p.z + step.z};
            call(kRunFrame, {});
            call(kSpawnRuleEffectK10, {u(p.x), u(p.y), u(p.z)});
        }
        if (call(kTableAApplyPosition, {object, u(target.x), u(target.y), u(target.z + kAboveObject)}) == 0)
            return fail(4537);

        bool stop = false;
        if (read8(ctx, c2 + cell::kModelAState) == kModelSet) {
            if (call(kTableEMark, {read8(ctx, c2 + cell::kModelASlot)}) == 0) return fail(4559);
            write8(ctx, c2 + cell::kModelAState, kNoModel);
            write8(ctx, c2 + cell::kModelAKind, 0);
            sound_held = false;
            call(kPresentEventTailG, {});
            if (call(kRulesEntityInteraction, {read8(ctx, c2 + cell::kX), read8(ctx, c2 + cell::kY)}) == 0)
                return fail(4580);
            write32(ctx, kViewMode, kPushView);
            stop = true;
        }
        uint8_t terrain_class = read8(ctx, cell_terrain_record(ctx, c2) + terrain::kClass);
        if (terrain_class == kSinkingB || terrain_class == kSinkingA) {
            release_sound();
            int32_t z = target.z + kAboveObject;
            for (uint32_t frame = 0; frame < kSinkFrames; ++frame) {
                if (call(kTableAApplyPosition, {object, u(target.x), u(target.y), u(z)}) == 0) return fail(4623);
                call(kRunFrame, {});
                z -= kSinkPerFrame;
            }
            if (call(kEntityRemoveAtCell, {read8(ctx, e + kX), read8(ctx, e + kY)}) == 0) return fail(4637);
            stop = true;
        }
        if (stop) break;
    }

    release_sound();
    // The closing wait has no frame limit of its own, as in the game: it ends when the effects have run out.
    do {
        call(kRunFrame, {});
    } while (read32(ctx, kEffectCursor) != 0);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
