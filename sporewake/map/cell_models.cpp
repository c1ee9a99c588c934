// The cell models: engine models of world table E placed on a cell at its object's position, noted in the
// cell's link A (states 1, 2, 3), link B (state 4) or object model slot (object kinds 80..89).
#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/map/map_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// Link A's model names by kind (state 1): the jump table for kinds 0..3 and its three blocks.
constexpr uint32_t kLinkAKindTable = 0x42fa5c, kLinkAKindEntries = 4;
constexpr struct {
    uint32_t block, name;
} kLinkANames[] = {{0x42f95f, 0x4c256c}, {0x42f981, 0x4c2cfc}, {0x42f9a3, 0x4c2cf0}};
constexpr uint32_t kLinkAHighKindName = 0x4c2cf0;
constexpr uint32_t kStateBName = 0x4c2d08, kStateCName = 0x4c2d14, kLinkBKind1Name = 0x4c2d20,
                   kLinkBKind2Name = 0x4c2d2c;
// The object models of kinds 80..89: the jump table and its ten blocks. The eighth block loads 0x752e04, an
// address past the game's data that nothing else uses; the name row's one unused entry, 0x4c2e04, stands in.
constexpr uint32_t kObjectModelTable = 0x432000, kObjectModelKinds = 10, kObjectKindFirst = 80;
constexpr uint32_t kEighthObjectModelName = 0x4c2e04;
constexpr struct {
    uint32_t block, name;
} kObjectModelNames[] = {{0x431eb5, 0x4c2e58}, {0x431ec0, 0x4c2e4c}, {0x431ecb, 0x4c2e40}, {0x431ed6, 0x4c2e34},
                         {0x431ee1, 0x4c2e28}, {0x431eec, 0x4c2e1c}, {0x431ef7, 0x4c2e10},
                         {0x431f02, kEighthObjectModelName}, {0x431f0d, 0x4c2df8}, {0x431f18, 0x4c2dec}};

constexpr uint32_t kNameCopySize = 100, kObjectNameCopySize = 52;
constexpr int32_t kScatterBase = -300, kScatterSpan = 600, kModelHeightReach = 1600;
constexpr uint8_t kSpawnedKind = 71;
constexpr uint8_t kStateA = 1, kStateB = 2, kStateC = 3, kStateLinkB = 4, kMarkerObjectModel = 5;
constexpr uint32_t kFailedSlot = 0xFFFFFFFFu;

// The name that entry `index` of a jump table selects: its target block's, from a list of (block, name).
template <typename Row, size_t N>
uint32_t block_name(const CpuContext& ctx, uint32_t table, uint32_t index, const Row (&rows)[N]) {
    uint32_t block = read32(ctx, table + 4 * index);
    for (const Row& r : rows)
        if (r.block == block) return r.name;
    fail("the cell models' name table at " + hex8(table) + " jumps to an unknown block");
}

// The model name copied into a local buffer of the caller's, as the game hands the engine a copy.
void copy_name(CpuContext& ctx, uint32_t to, uint32_t size, uint32_t from) {
    for (uint32_t i = 0; i + 1 < size; ++i) {
        uint8_t b = read8(ctx, from + i);
        write8(ctx, to + i, b);
        if (b == 0) return;
    }
    write8(ctx, to + size - 1, 0);
}

bool takes_models(uint8_t terrain) { return terrain == 0 || terrain == 1 || terrain == 6 || terrain == 8; }

// One scatter offset: random_int(-300, 600) truncated towards zero.
uint32_t scatter(CpuContext& ctx, uint32_t return_to) {
    call_cdecl_at(ctx, kRandomReal, return_to, {static_cast<uint32_t>(kScatterBase), kScatterSpan});
    return static_cast<uint32_t>(crt_ftol(ctx, return_to));
}

// Places the model of a state-2 or state-3 link A (map_cell_update_b and map_cell_update_c).
void place_link_a(CpuContext& ctx, uint32_t here, uint8_t state, uint32_t name, uint8_t first_kind,
                  uint32_t report_line) {
    uint32_t c = map_cell_inside(ctx, arg_i32(ctx, 0), arg_i32(ctx, 1));
    if (c == 0 || !takes_models(read8(ctx, c + cell::kTerrain))) return;
    write8(ctx, c + cell::kModelAKind, first_kind);
    uint32_t r = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, c + cell::kObjectId)});
    if (r == 0) {
        map_report(ctx, here, report_line);
        return;
    }
    if (state == kStateC && read8(ctx, c + cell::kModelAState) == kStateC) return;
    GuestLocals copy(ctx, kNameCopySize);
    copy_name(ctx, copy.at, kNameCopySize, name);
    uint32_t slot = table_e_place(ctx, here, copy.at, read32(ctx, r + table_d::kX), read32(ctx, r + table_d::kY),
                                  read32(ctx, r + table_d::kZ), state, read8(ctx, c + cell::kModelAKind));
    if (slot == kFailedSlot) {
        write8(ctx, c + cell::kModelAKind, 0);
        write8(ctx, c + cell::kModelAState, kNoState);
        return;
    }
    write8(ctx, c + cell::kModelASlot, static_cast<uint8_t>(slot));
    write8(ctx, c + cell::kModelAState, state);
}

}  // namespace

// void __cdecl map_cell_update_a(int x, int y, int kind, int reference_height): link A in state 1.
GUEST_FUNCTION(0x42f840, map_cell_update_a) {
    uint8_t kind = static_cast<uint8_t>(arg(ctx, 2));
    int32_t reference = arg_i32(ctx, 3);
    uint32_t c = map_cell_inside(ctx, arg_i32(ctx, 0), arg_i32(ctx, 1));
    if (c == 0) return return_cdecl_void(ctx);
    if (read8(ctx, c + cell::kObjectKind) != kSpawnedKind && !takes_models(read8(ctx, c + cell::kTerrain)))
        return return_cdecl_void(ctx);
    if (height_distance(read_i32(ctx, c + cell::kHeight), reference) >= kModelHeightReach)
        return return_cdecl_void(ctx);
    uint8_t state = read8(ctx, c + cell::kModelAState);
    if (state != kNoState) {
        if (state == kStateC) return return_cdecl_void(ctx);
        uint8_t old_slot = read8(ctx, c + cell::kModelASlot);
        if (old_slot != kNoSlot && call_cdecl_at(ctx, kTableEMark, here, {old_slot}) == 0)
            map_report(ctx, here, 1483);
    }
    uint32_t r = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, c + cell::kObjectId)});
    if (r == 0) {
        map_report(ctx, here, 1495);
        return return_cdecl_void(ctx);
    }
    uint32_t name = kind < kLinkAKindEntries ? block_name(ctx, kLinkAKindTable, kind, kLinkANames) : kLinkAHighKindName;
    GuestLocals copy(ctx, kNameCopySize);
    copy_name(ctx, copy.at, kNameCopySize, name);
    uint32_t dy = scatter(ctx, here);
    uint32_t dx = scatter(ctx, here);
    uint32_t slot = table_e_place(ctx, here, copy.at, read32(ctx, r + table_d::kX) + dx,
                                  read32(ctx, r + table_d::kY) + dy, read32(ctx, r + table_d::kZ), kStateA, kind);
    if (slot == kFailedSlot) {
        write8(ctx, c + cell::kModelAKind, 0);
        write8(ctx, c + cell::kModelAState, kNoState);
        return return_cdecl_void(ctx);
    }
    write8(ctx, c + cell::kModelASlot, static_cast<uint8_t>(slot));
    write8(ctx, c + cell::kModelAKind, kind);
    write8(ctx, c + cell::kModelAState, kStateA);
    return_cdecl_void(ctx);
}

// void __cdecl map_cell_update_b(int x, int y): link A in state 2, whatever state it had (nothing freed).
GUEST_FUNCTION(0x42fa70, map_cell_update_b) {
    place_link_a(ctx, here, kStateB, kStateBName, 0, 1627);
    return_cdecl_void(ctx);
}

// void __cdecl map_cell_update_c(int x, int y): link A in state 3, unless it is in state 3 already.
GUEST_FUNCTION(0x42fb90, map_cell_update_c) {
    place_link_a(ctx, here, kStateC, kStateCName, 2, 1735);
    return_cdecl_void(ctx);
}

// void __cdecl map_cell_update_e(int x, int y, int kind): link B of kind 1 or 2, on any terrain. An earlier
// link B is not freed.
GUEST_FUNCTION(0x42fcb0, map_cell_update_e) {
    uint32_t kind = arg(ctx, 2);
    uint32_t c = map_cell_inside(ctx, arg_i32(ctx, 0), arg_i32(ctx, 1));
    if (c == 0) return return_cdecl_void(ctx);
    uint32_t r = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, c + cell::kObjectId)});
    if (r == 0) {
        map_report(ctx, here, 1845);
        return return_cdecl_void(ctx);
    }
    uint32_t name = 0;
    if (kind == 1) {
        name = kLinkBKind1Name;
    } else if (kind == 2) {
        name = kLinkBKind2Name;
    } else {
        map_report(ctx, here, 1859);
        return return_cdecl_void(ctx);
    }
    GuestLocals copy(ctx, kNameCopySize);
    copy_name(ctx, copy.at, kNameCopySize, name);
    uint32_t dy = scatter(ctx, here);
    uint32_t dx = scatter(ctx, here);
    uint32_t slot = table_e_place(ctx, here, copy.at, read32(ctx, r + table_d::kX) + dx,
                                  read32(ctx, r + table_d::kY) + dy, read32(ctx, r + table_d::kZ), kStateLinkB,
                                  static_cast<uint8_t>(kind));
    if (slot == kFailedSlot) return return_cdecl_void(ctx);
    write8(ctx, c + cell::kModelBSlot, static_cast<uint8_t>(slot));
    write8(ctx, c + cell::kModelBState, kStateLinkB);
    write8(ctx, c + cell::kModelBKind, static_cast<uint8_t>(kind));
    return_cdecl_void(ctx);
}

// void __cdecl map_cell_update_d(void): the object models of the cells of kinds 80..89; every other cell's
// object model slot cleared (nothing freed). A failure ends the pass.
GUEST_FUNCTION(0x431e30, map_cell_update_d) {
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        uint32_t kind = read8(ctx, c + cell::kObjectKind);
        if (kind < kObjectKindFirst || kind >= kObjectKindFirst + kObjectModelKinds) {
            write8(ctx, c + cell::kObjectModelSlot, kNoSlot);
            continue;
        }
        uint32_t r = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, c + cell::kObjectId)});
        if (r == 0) {
            map_report(ctx, here, 5072);
            break;
        }
        uint8_t old_slot = read8(ctx, c + cell::kObjectModelSlot);
        if (old_slot != kNoSlot && call_cdecl_at(ctx, kTableEMark, here, {old_slot}) == 0) {
            map_report(ctx, here, 5090);
            break;
        }
        uint32_t name = block_name(ctx, kObjectModelTable, kind - kObjectKindFirst, kObjectModelNames);
        GuestLocals copy(ctx, kObjectNameCopySize);
        copy_name(ctx, copy.at, kObjectNameCopySize, name);
        uint32_t slot = table_e_place(ctx, here, copy.at, read32(ctx, r + table_d::kX),
                                      read32(ctx, r + table_d::kY), read32(ctx, r + table_d::kZ),
                                      kMarkerObjectModel, read8(ctx, c + cell::kModelAKind));
        if (slot == kFailedSlot) {
            map_report(ctx, here, 5137);
            break;
        }
        write8(ctx, c + cell::kObjectModelSlot, static_cast<uint8_t>(slot));
    }
    return_cdecl_void(ctx);
}

}  // namespace sporewake
