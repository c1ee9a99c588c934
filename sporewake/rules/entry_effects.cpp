// Small rules that the strike and the entity pass ask: whether an entity has a friend with flag 41 close by,
// what the kind of a striker's action entry does before, during and after a strike, and the state-5 stop.
#include "cpu/registration.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Answers small questions about entity records and changes them in place. The first function scans
// the entity table for a flagged friend, the second stops one entity, and the third branches on
// the phase of a strike and the kind of the striker's action entry. That last one mostly works by
// replacing the entry index in the record, so whatever reads the index next gets the alternate
// entry. A result of 0 from it means a reported failure, not that nothing applied.
constexpr uint32_t kEntityTablePtr = 0x5229c4, kEntityCount = 200, kEntitySize = 91;
constexpr uint32_t kEntityStoreAdd = 0x478c10, kMapStep = 0x4308c0;
constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kTypeSize = 123;
constexpr uint32_t kDef67Table = 0x51b2c0, kDef67Size = 67, kEntryKind = 59, kAlternate = 63;
constexpr uint32_t kPoints = 21, kStrength = 22, kFlag41 = 41, kFlag42 = 42, kDef67Index = 63, kState = 65,
                   kX = 66, kY = 67, kSide = 69, kType = 76, kStored77 = 77;
constexpr uint8_t kNoSide = 0xff, kLastSide = 4, kStoppedState = 5;
constexpr int32_t kFriendDistance = 4;
constexpr uint32_t kHeightStep = 160, kHeightSteps = 16;
// The report texts of the entry effects' checks.
constexpr uint32_t kNoStrikerText = 0x4c01c0, kNoCellText = 0x4c0430, kNeighbourText = 0x4c0b74,
                   kStoreText = 0x4caad8;
// The moments at which the strike asks for the effect, compared with the phase argument.
enum : uint32_t { kBefore = 0, kAfter = 1, kPerTarget = 2 };
enum : uint8_t { kNone = 0, kClose = 1, kBeside = 2, kAlways = 3, kTakeOver = 4, kTakeAway = 5 };
// These are entry indices, compared with the striker's index and not with the kind.
constexpr uint8_t kSwitchingEntries[3] = {30, 31, 32};

uint8_t type_size(const CpuContext& ctx, uint32_t e) {
    return read8(ctx, kEntityTypes + kEntityTypeSize * read8(ctx, e + kType) + kTypeSize);
}

}  // namespace

// int __cdecl rules_flag41_friend_near(EntityRecord* e): a friend (or e itself) with flag 41 within distance 3.
GUEST_FUNCTION(0x46fad0, rules_flag41_friend_near) {
    uint32_t e = arg(ctx, 0);
    uint32_t table = read32(ctx, kEntityTablePtr);
    // Without an entity table there is nobody to find, so the answer is no.
    if (table == 0) return return_cdecl(ctx, 0);
    uint8_t own = read8(ctx, e + kSide);
    for (uint32_t id = 0; id < kEntityCount; ++id) {
        uint32_t r = table + kEntitySize * id;
        // Asked for every record, before the strength test, so it is also called for empty ones.
        uint32_t sides_compete = call_cdecl_at(ctx, kProgressCheckC, here, {});
        if (read8(ctx, r + kStrength) == 0) continue;
        uint8_t side = read8(ctx, r + kSide);
        // With a nonzero answer any record of side 0 to 4 counts as a friend, unless the asker's
        // side is 0xff. Otherwise the sides must be equal. So an asker of side 1 accepts side 3
        // only in the first case.
        if (sides_compete != 0 ? (side > kLastSide || own == kNoSide) : side != own) continue;
        if (read8(ctx, r + kFlag41) == 0) continue;
        int32_t d = static_cast<int32_t>(call_cdecl_at(ctx, kIntDistanceFn, here,
                                                       {read8(ctx, e + kX), read8(ctx, e + kY), read8(ctx, r + kX),
                                                        read8(ctx, r + kY)}));
        if (d < kFriendDistance) return return_cdecl(ctx, 1);
    }
    return_cdecl(ctx, 0);
}

// int __cdecl entity_set_state5_clear_points(EntityRecord* e)
GUEST_FUNCTION(0x46cc80, entity_set_state5_clear_points) {
    uint32_t e = arg(ctx, 0);
    // Strength is left alone, so the entity still counts as living, but the entity pass skips it
    // because its state is no longer ready.
    write8(ctx, e + kState, kStoppedState);
    write8(ctx, e + kPoints, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl rules_action_entry_effect(EntityRecord* e, EntityRecord* other, int value, int phase): the striker's
// entry kind before the strike (0), after it (1) and for each target (2).
GUEST_FUNCTION(0x46f7e0, rules_action_entry_effect) {
    uint32_t e = arg(ctx, 0), other = arg(ctx, 1), phase = arg(ctx, 3);
    if (e == 0) {
        rules_report_line(ctx, here, 7297, kNoStrikerText);
        return return_cdecl(ctx, 0);
    }
    uint8_t index = read8(ctx, e + kDef67Index);
    // Entries are 67 bytes apart, so index 30 lies 2010 bytes into the table.
    uint32_t entry = kDef67Table + kDef67Size * index;
    uint8_t kind = read8(ctx, entry + kEntryKind);
    if (kind == kNone) return return_cdecl(ctx, 1);
    // The entry address was fixed from the index at the start of the call. Switching twice in one
    // call therefore writes the same alternate again and does not toggle back.
    auto switch_to_alternate = [&] { write8(ctx, e + kDef67Index, read8(ctx, entry + kAlternate)); };

    if (phase == kBefore && kind == kClose) {
        if (other == 0) return return_cdecl(ctx, 1);
        int32_t d = static_cast<int32_t>(call_cdecl_at(ctx, kIntDistanceFn, here,
                                                       {read8(ctx, e + kX), read8(ctx, e + kY), read8(ctx, other + kX),
                                                        read8(ctx, other + kY)}));
        // Each entity whose size byte is 1 takes one off the distance. Two of them at distance 3
        // count as 1 and go on; two ordinary ones at distance 2 are not close, and nothing
        // changes.
        if (type_size(ctx, e) == 1) --d;
        if (type_size(ctx, other) == 1) --d;
        if (d != 1) return return_cdecl(ctx, 1);
        uint32_t c1 = call_cdecl_at(ctx, kMapCellAt, here, {read8(ctx, e + kX), read8(ctx, e + kY)});
        if (c1 == 0) {
            rules_report_line(ctx, here, 7454, kNoCellText);
            return return_cdecl(ctx, 0);
        }
        uint32_t c2 = call_cdecl_at(ctx, kMapCellAt, here, {read8(ctx, other + kX), read8(ctx, other + kY)});
        if (c2 == 0) {
            rules_report_line(ctx, here, 7462, kNoCellText);
            return return_cdecl(ctx, 0);
        }
        int32_t rise = height_distance(read_i32(ctx, c1 + cell::kHeight), read_i32(ctx, c2 + cell::kHeight));
        // The division drops the remainder: a rise of 2559 gives 15 steps and switches, 2560 gives
        // 16 and does not.
        if (rise / static_cast<int32_t>(kHeightStep) < static_cast<int32_t>(kHeightSteps)) switch_to_alternate();
        return return_cdecl(ctx, 1);
    }
    if (phase == kBefore && kind == kBeside) {
        GuestLocals out(ctx, 8);
        for (uint32_t d = 0; d < 8; ++d) {
            // A direction without a valid step is passed over.
            if (call_cdecl_at(ctx, kMapStep, here, {d, read8(ctx, e + kX), read8(ctx, e + kY), out.at, out.at + 4, 1}) ==
                0)
                continue;
            uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {read32(ctx, out.at), read32(ctx, out.at + 4)});
            uint32_t id = read16(ctx, c + cell::kEntityId);
            if (id == kNoEntityId) continue;
            uint32_t o = call_cdecl_at(ctx, kEntityById, here, {id});
            if (o == 0) {
                rules_report_line(ctx, here, 7521, kNeighbourText);
                return return_cdecl(ctx, 0);
            }
            // A neighbour of the same side with flag 42 equal to 1 triggers the switch. The loop
            // still visits the remaining directions, so a later failed lookup can return 0 with
            // the switch already made.
            if (read8(ctx, o + kSide) == read8(ctx, e + kSide) && read8(ctx, o + kFlag42) == 1) switch_to_alternate();
        }
        return return_cdecl(ctx, 1);
    }
    if (phase == kAfter) {
        // The kind was read through the current index, so a striker that switched before the
        // strike is judged here by its alternate entry. If two entries name each other as
        // alternates, this switch leads back to the first.
        bool switching = kind == kAlways;
        if (kind == kClose)
            for (uint8_t k : kSwitchingEntries) switching = switching || index == k;
        if (switching) switch_to_alternate();
        return return_cdecl(ctx, 1);
    }
    if (phase == kPerTarget && kind == kTakeOver) {
        // The target joins the striker's side and loses its points, while its strength stays as it
        // is.
        write8(ctx, other + kSide, read8(ctx, e + kSide));
        write8(ctx, other + kPoints, 0);
    } else if (phase == kPerTarget && kind == kTakeAway) {
        if (read8(ctx, other + kStored77) != 0) {
            // The store call must see a strength of 1, so the value is set before the call and
            // cleared only after it. If storing fails, that is reported, but the target still ends
            // at strength 0 and the result is still 1.
            write8(ctx, other + kStrength, 1);
            if (call_cdecl_at(ctx, kEntityStoreAdd, here, {read8(ctx, other + kSide), other}) == 0)
                rules_report_line(ctx, here, 7374, kStoreText);
        }
        write8(ctx, other + kStrength, 0);
    }
    // Also reached by pairs of phase and kind that have no effect, such as kAlways before a
    // strike.
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
