// The map section of the mission file: the cells as they lie in memory, written after the mission header and
// read back into a new cell block. The cells' table E slots mean nothing after a load and are cleared.
#include "cpu/registration.h"
#include "sporewake/map/map_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kFileRead = 0x438bd0, kFileWrite = 0x438bf0;

uint32_t section_bytes(const CpuContext& ctx) { return map_cell_total(ctx) * kMapCellSize; }

}  // namespace

// int __cdecl map_write(HANDLE file)
GUEST_FUNCTION(0x430fb0, map_write) {
    uint32_t file = arg(ctx, 0);
    if (call_cdecl_at(ctx, kFileWrite, here, {file, map_cells(ctx), section_bytes(ctx)}) == 0) {
        map_report(ctx, here, 3795);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl map_read(HANDLE file): a new map of the header's size, then its cells from the file. map_create
// refuses a size past the block, so the read stays inside it. A short read is not detected (as file_read
// reports the system's success).
GUEST_FUNCTION(0x431000, map_read) {
    uint32_t file = arg(ctx, 0);
    if (call_cdecl_at(ctx, kMapCreate, here, {}) == 0) {
        map_report(ctx, here, 3826);
        return return_cdecl(ctx, 0);
    }
    if (call_cdecl_at(ctx, kFileRead, here, {file, map_cells(ctx), section_bytes(ctx)}) == 0) {
        map_report(ctx, here, 3836);
        return return_cdecl(ctx, 0);
    }
    call_cdecl_at(ctx, kMapClearModelSlots, here, {});
    return_cdecl(ctx, 1);
}

// void __cdecl map_clear_model_slots(void)
GUEST_FUNCTION(0x4310b0, map_clear_model_slots) {
    for (int32_t i = 0; i < static_cast<int32_t>(map_cell_total(ctx)); ++i) {
        uint32_t c = map_cell(ctx, static_cast<uint32_t>(i));
        write8(ctx, c + cell::kModelASlot, kNoSlot);
        write8(ctx, c + cell::kModelBSlot, kNoSlot);
        write8(ctx, c + cell::kObjectModelSlot, kNoSlot);
    }
    return_cdecl_void(ctx);
}

}  // namespace sporewake
