// Whole-map passes over the cells' marks and heights: scan marks of certain entities back to plain, area marks
// back to plain, the full reset after a load, the cell heights from their objects and the object highlight.
#include "cpu/registration.h"
#include "sporewake/map/map_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kEntityType = 76, kTypeKind121 = 121;
constexpr uint8_t kScanMarkFirst = 30, kScanMarkLast = 34, kAreaMarkFirst = 80, kAreaMarkLast = 94;

}  // namespace

// int __cdecl map_entities_scan(int flag): scan marks 30..34 of cells holding an entity whose type has kind
// 2 go back to 1. A non-zero flag changes nothing.
GUEST_FUNCTION(0x42fe90, map_entities_scan) {
    bool keep = (arg(ctx, 0) & 0xff) != 0;
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        uint8_t mark = read8(ctx, c + cell::kMark);
        if (mark < kScanMarkFirst || mark > kScanMarkLast || keep) continue;
        uint16_t id = read16(ctx, c + cell::kEntityId);
        if (id == kNoEntityId) continue;
        uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
        if (e == 0) {
            map_report(ctx, here, 2044);
            return return_cdecl(ctx, 0);
        }
        uint32_t type = kEntityTypes + kEntityTypeSize * read8(ctx, e + kEntityType);
        if (read8(ctx, type + kTypeKind121) == 2) write8(ctx, c + cell::kMark, kPlainMark);
    }
    return_cdecl(ctx, 1);
}

// void __cdecl map_reset_marked_cells(void): the area marks 80..94 back to 1.
GUEST_FUNCTION(0x431070, map_reset_marked_cells) {
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        uint8_t mark = read8(ctx, c + cell::kMark);
        if (mark >= kAreaMarkFirst && mark <= kAreaMarkLast) write8(ctx, c + cell::kMark, kPlainMark);
    }
    return_cdecl_void(ctx);
}

// void __cdecl map_model_states_clear(void): both cell-model states of every cell to none.
GUEST_FUNCTION(0x42ed30, map_model_states_clear) {
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        write8(ctx, c + cell::kModelAState, kNoState);
        write8(ctx, c + cell::kModelBState, kNoState);
    }
    return_cdecl_void(ctx);
}

// void __cdecl map_marks_reset_full(void): the marks reset, then (a jump in the game's code) the model states.
GUEST_FUNCTION(0x431300, map_marks_reset_full) {
    call_cdecl_at(ctx, kMapMarksReset, here, {});
    call_cdecl_at(ctx, kMapModelStatesClear, here, {});
    return_cdecl_void(ctx);
}

// void __cdecl map_cells_copy_object_height(void): every cell with a non-zero mark takes its object's z. A cell
// whose object does not resolve keeps its height.
GUEST_FUNCTION(0x431310, map_cells_copy_object_height) {
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        if (read8(ctx, c + cell::kMark) == 0) continue;
        uint32_t r = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, c + cell::kObjectId)});
        if (r != 0) write32(ctx, c + cell::kHeight, read32(ctx, object_z_word(r)));
    }
    return_cdecl_void(ctx);
}

// int __cdecl map_mark_object_cells(void): mark 3 on every cell that holds an object kind.
GUEST_FUNCTION(0x4313e0, map_mark_object_cells) {
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        if (read8(ctx, c + cell::kObjectKind) != 0) write8(ctx, c + cell::kMark, kHighlightMark);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
