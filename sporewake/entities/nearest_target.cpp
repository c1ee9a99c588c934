// The direction in which the nearest target of the entity on a cell lies: marked cells (mode 0), seen
// entities of another side (mode 1) or any entity of another side (mode 2), over one scan of the whole map.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kMapCellAt = 0x42f730, kEntityById = 0x477ae0, kProgressCheckC = 0x43b1f0,
                   kIntDistance = 0x44ae10, kLogicFixedPoint = 0x46a760;
constexpr uint32_t kMapCellsPtr = 0x4feb6c, kMapCellTotal = 0x4feb70, kCellSize = 23;
constexpr uint32_t kCellMark = 0, kCellEntityId = 7, kCellX = 9, kCellY = 10;
constexpr uint32_t kTypeKind121 = 121;
constexpr uint8_t kFirstTargetMark = 30, kLastTargetMark = 34;
constexpr uint32_t kNoDirection = 255;
enum : uint8_t { kMarkedCells = 0, kSeenEnemies = 1, kAnyEnemies = 2 };

bool targetable_kind(const CpuContext& ctx, uint32_t e) {
    uint8_t kind = read8(ctx, entity_type_record(ctx, e) + kTypeKind121);
    return kind == 0 || kind == 1 || kind == 3;
}

}  // namespace

// u8 __cdecl entity_direction_to_nearest(u8 x, u8 y, u8 mode): a direction 0..7, 255 for no target, 0 for an
// unknown mode. A lower mark than the best is never taken; a cell is taken when it is also strictly nearer.
GUEST_FUNCTION(0x47a8e0, entity_direction_to_nearest) {
    uint32_t x = arg(ctx, 0) & 0xff, y = arg(ctx, 1) & 0xff, mode = arg(ctx, 2) & 0xff;
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (cell == 0) {
        entity_report(ctx, here, 5182);
        return return_cdecl(ctx, kNoDirection);
    }
    uint32_t self = call_cdecl_at(ctx, kEntityById, here, {read16(ctx, cell + kCellEntityId)});
    if (self == 0) {
        entity_report(ctx, here, 5190);
        return return_cdecl(ctx, kNoDirection);
    }
    uint8_t self_side = read8(ctx, self + entity::kSide);
    uint32_t cells = read32(ctx, kMapCellsPtr), total = read32(ctx, kMapCellTotal);
    uint8_t best_mark = 0;
    uint32_t best_distance = 0xFFFFFFFFu, best = 0;
    for (uint32_t i = 0; i < total; ++i) {
        uint32_t c = cells + kCellSize * i;
        uint8_t mark = read8(ctx, c + kCellMark);
        uint32_t id = read16(ctx, c + kCellEntityId);
        bool candidate = false;
        if (mode == kMarkedCells) {
            candidate = mark >= kFirstTargetMark && mark <= kLastTargetMark;
        } else if (mode == kSeenEnemies || mode == kAnyEnemies) {
            if (id != kNoEntity) {
                uint32_t other = call_cdecl_at(ctx, kEntityById, here, {id});
                if (other == 0) {
                    entity_report(ctx, here, mode == kSeenEnemies ? 5241 : 5292);
                    return return_cdecl(ctx, kNoDirection);
                }
                uint8_t side = read8(ctx, other + entity::kSide);
                bool allied = call_cdecl_at(ctx, kProgressCheckC, here, {}) != 0 && side <= 4 && self_side <= 4;
                candidate = side != self_side && !allied &&
                            (mode == kAnyEnemies || read8(ctx, other + entity::kVisibility) == 0);
            }
        } else {
            entity_report(ctx, here, 5320);
            return return_cdecl(ctx, 0);
        }
        if (!candidate) continue;
        if (id == kNoEntity) return return_cdecl(ctx, kNoDirection);  // a marked cell with nobody on it
        uint32_t target = call_cdecl_at(ctx, kEntityById, here, {id});
        if (target == 0) {
            entity_report(ctx, here, 5356);
            return return_cdecl(ctx, kNoDirection);
        }
        if (!targetable_kind(ctx, target)) continue;
        uint32_t d = call_cdecl_at(ctx, kIntDistance, here, {read8(ctx, c + kCellX), read8(ctx, c + kCellY), x, y});
        if (mark < best_mark) continue;
        if (d < best_distance) {
            best_mark = mark;
            best_distance = d;
            best = c;
        }
    }
    if (best == 0) return return_cdecl(ctx, kNoDirection);
    return_cdecl(ctx, call_cdecl_at(ctx, kLogicFixedPoint, here,
                                    {read8(ctx, self + entity::kX), read8(ctx, self + entity::kY),
                                     read8(ctx, best + kCellX), read8(ctx, best + kCellY)}));
}

}  // namespace sporewake
