// The effects of an entity's type class on the occasions of the game: replacement of a weakened class-9 entity,
// growth and type change, the source test, refill and spawning by direction, and the clearing of two stats.
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Applies one effect per call: the kind, 0 to 5, picks a block through a jump table, and the block
// acts only if the entity's type class fits. A call with nothing to do returns 1; 0 means a failed
// check that was reported, except in the source test, where it is the answer. New entities come
// from create, whose result is checked only for the replacement, so spreading and spawning go on
// to the next cell whatever it returns. The replacement and the source test read the source
// record, so those kinds need one.
constexpr uint32_t kEntityRemoveAtCell = 0x4779c0, kEntityRuleC = 0x479cf0, kEntityRuleB = 0x4798c0,
                   kEntityTypeDescribe = 0x479ba0, kEntityMaxStrength = 0x475240;
constexpr uint32_t kInteractionEventFlag = 0x4fea4c, kCurrentSide = 0x509e32, kSharedEmptyString = 0x4fa524;
constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kTypeClass = 7, kTypeName = 8;
constexpr uint32_t kDef67Table = 0x51b2c0, kDef67Size = 67, kEntryClass = 55;
constexpr uint32_t kStrength = 22, kStat54 = 54, kStat55 = 55, kDef67Index = 63, kEntityX = 66, kEntityY = 67,
                   kSide = 69, kDirection = 70, kType = 76, kGroup = 78, kTravel = 80;
// The report texts of the checks.
constexpr uint32_t kNoEntityText = 0x4c01c0, kNoCellText = 0x4c0430, kRemoveText = 0x4c0bbc,
                   kCreateText = 0x4c5244, kNewEntityText = 0x4c0b74, kDescribeText = 0x4cc854;
constexpr uint8_t kReplacedClass = 9, kSpreadClass = 3, kUpClass = 7, kDownClass = 8, kRefillClass = 2,
                  kSpawnClass = 6, kStatClass = 1, kSourceTestClass = 4;
constexpr uint32_t kReplacementType = 54, kSpawnType = 52, kNoSide = 0xff;
// The first limit is inclusive, the second exclusive: strength 5 still allows the replacement,
// while a travel of 3 already fails the source test.
constexpr uint8_t kWeakStrength = 5, kTravelLimit = 3;

struct Offset {
    int32_t dx, dy;
};
// The class-6 spawn's cells by offset set, in block order.
constexpr Offset kSpawnOffsets[8][3] = {
    {{-1, -2}, {0, -2}, {1, -2}}, {{-2, 1}, {-2, 0}, {-2, -1}}, {{-1, 2}, {0, 2}, {1, 2}},
    {{2, 1}, {2, 0}, {2, -1}},    {{-2, 1}, {-1, 2}, {0, 2}},   {{2, -1}, {1, -2}, {0, -2}},
    {{-2, -1}, {-1, -2}, {0, -2}}, {{2, 1}, {1, 2}, {0, 2}}};

// Type records are 126 bytes apart: type 2 starts 252 bytes in, at 0x51c11c.
uint32_t type_record(uint32_t type) { return kEntityTypes + kEntityTypeSize * type; }

// entity_rule_c for a new entity of the type on the cell (x, y); answers its result.
uint32_t create(CpuContext& ctx, uint32_t return_to, uint32_t side, uint32_t type, uint32_t name, uint32_t x,
                uint32_t y, uint32_t exact, uint32_t id_out) {
    // The new id is expected in id_out. Only the replacement reads it back, and only the
    // replacement passes exact as 1.
    return call_cdecl_at(ctx, kEntityRuleC, return_to, {side, type, name, 0, 0, x, y, exact, id_out});
}

}  // namespace

// int __cdecl logic_entity_turn(EntityRecord* e, EntityRecord* source, int kind)
GUEST_FUNCTION(0x46f210, logic_entity_turn) {
    uint32_t e = arg(ctx, 0), source = arg(ctx, 1), kind = arg(ctx, 2);
    if (e == 0) {
        rules_report_line(ctx, here, 6798, kNoEntityText);
        return return_cdecl(ctx, 0);
    }
    uint8_t type = read8(ctx, e + kType);
    uint8_t type_class = read8(ctx, type_record(type) + kTypeClass);
    // The kind is unsigned here, so a negative one also exceeds 5 and ends with 1 before the jump
    // table is consulted.
    if (type_class == 0 || kind > 5) return return_cdecl(ctx, 1);
    uint8_t x = read8(ctx, e + kEntityX), y = read8(ctx, e + kEntityY);

    GuestLocals id(ctx, 4);
    switch (jump_block(ctx, kEntityTurnTable, kind)) {
        case EntityTurnBlock::replace: {
            if (type_class != kReplacedClass || read8(ctx, e + kStrength) > kWeakStrength) break;
            // The source's byte 63 picks a 67-byte entry: for index 2 the class lies 2 * 67 + 55 =
            // 189 bytes into the table. Only classes 1, 2 and 4 bring on the replacement.
            uint8_t entry_class = read8(ctx, kDef67Table + kDef67Size * read8(ctx, source + kDef67Index) + kEntryClass);
            if (entry_class != 1 && entry_class != 2 && entry_class != 4) break;
            if (call_cdecl_at(ctx, kMapCellAt, here, {x, y}) == 0) {
                rules_report_line(ctx, here, 6871, kNoCellText);
                return return_cdecl(ctx, 0);
            }
            // Taken before the removal, because the new entity inherits the group and the old
            // record cannot be relied on afterwards. Once the removal has succeeded, a later
            // failure returns 0 without putting the old entity back.
            uint8_t group = read8(ctx, e + kGroup);
            if (call_cdecl_at(ctx, kEntityRemoveAtCell, here, {x, y}) == 0) {
                rules_report_line(ctx, here, 6887, kRemoveText);
                return return_cdecl(ctx, 0);
            }
            write32(ctx, id.at, 0);
            if (create(ctx, here, kNoSide, kReplacementType, kSharedEmptyString, x, y, 1, id.at) == 0) {
                rules_report_line(ctx, here, 6910, kCreateText);
                return return_cdecl(ctx, 0);
            }
            uint32_t n = call_cdecl_at(ctx, kEntityById, here, {read32(ctx, id.at)});
            if (n == 0) {
                rules_report_line(ctx, here, 6922, kNewEntityText);
                return return_cdecl(ctx, 0);
            }
            write8(ctx, n + kGroup, group);
            call_cdecl_at(ctx, kEntityRuleB, here, {read8(ctx, kCurrentSide)});
            write32(ctx, kInteractionEventFlag, 1);
            break;
        }
        case EntityTurnBlock::grow: {
            if (type_class == kSpreadClass) {
                // The spreading entity keeps its own type; the new neighbours get the next one,
                // cut to a byte, so 255 wraps to 0.
                uint32_t grown = static_cast<uint8_t>(type + 1);
                const Offset cells[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                const uint32_t lines[4] = {6976, 6984, 6992, 7000};
                for (int i = 0; i < 4; ++i) {
                    // Each of the four sides has its own draw, and only a result of 0 creates an
                    // entity. The target cell is not looked at here, so whether it can take one is
                    // left to create.
                    if (call_cdecl_at(ctx, kRandomIntB, here, {0, 2, lines[i], kRulesSourceText}) != 0) continue;
                    create(ctx, here, read8(ctx, e + kSide), grown, type_record(grown) + kTypeName,
                           static_cast<uint8_t>(x + cells[i].dx), static_cast<uint8_t>(y + cells[i].dy), 0, id.at);
                }
            } else if (type_class == kUpClass) {
                if (call_cdecl_at(ctx, kEntityTypeDescribe, here, {e, static_cast<uint32_t>(type) + 1}) == 0)
                    rules_report_line(ctx, here, 7021, kDescribeText);
            } else if (type_class == kDownClass) {
                if (call_cdecl_at(ctx, kEntityTypeDescribe, here, {e, static_cast<uint8_t>(type - 1)}) == 0)
                    rules_report_line(ctx, here, 7036, kDescribeText);
            }
            break;
        }
        case EntityTurnBlock::source_test:
            if (type_class == kSourceTestClass)
                return return_cdecl(ctx, read8(ctx, source + kTravel) < kTravelLimit ? 1 : 0);
            break;
        case EntityTurnBlock::refill_spawn: {
            if (type_class == kRefillClass) {
                write8(ctx, e + kStrength, static_cast<uint8_t>(call_cdecl_at(ctx, kEntityMaxStrength, here, {e})));
                break;
            }
            if (type_class != kSpawnClass) break;
            // A direction past 7 has no offset set: nothing is spawned.
            uint8_t direction = read8(ctx, e + kDirection);
            if (direction > 7) break;
            uint32_t set = static_cast<uint32_t>(jump_block(ctx, kSpawnOffsetTable, direction));
            // Every offset has a 2 on one axis, which keeps the target cells outside the ring next
            // to the entity. Set 0 around (10, 10) gives (9, 8), (10, 8) and (11, 8). The sums are
            // cut to a byte, so x 0 with dx -1 becomes 255.
            for (const Offset& o : kSpawnOffsets[set])
                create(ctx, here, read8(ctx, e + kSide), kSpawnType, type_record(kSpawnType) + kTypeName,
                       static_cast<uint8_t>(x + o.dx), static_cast<uint8_t>(y + o.dy), 0, id.at);
            break;
        }
        case EntityTurnBlock::clear_stats:
            if (type_class == kStatClass) {
                // rules_entity_take_damage reads these two bytes as its protection values. At 0 it
                // draws no reduction, whichever direction the attack has.
                write8(ctx, e + kStat54, 0);
                write8(ctx, e + kStat55, 0);
            }
            break;
        case EntityTurnBlock::none:
        case EntityTurnBlock::count: break;
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
