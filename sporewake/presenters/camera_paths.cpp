// The camera paths that mission scripts lay out: five records of a look-at point and up to nine points, defined
// one point per script command and read back point by point by the camera flight.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::presenters {

using namespace recomp;

namespace {

constexpr uint32_t kPaths = 0x4fcbe8, kPathSize = 140, kSlots = 5, kMaxPoints = 9;
constexpr uint32_t kCount = 0, kReadIndex = 4, kPoints = 8, kPointSize = 12, kLookAt = 128;

uint32_t path(int32_t slot) { return kPaths + kPathSize * static_cast<uint32_t>(slot); }
bool valid_slot(int32_t slot) { return slot >= 0 && slot < static_cast<int32_t>(kSlots); }
// A script number in world units: times 16, wrapping as the game's shift does.
uint32_t world(uint32_t v) { return v << 4; }

void put_point(CpuContext& ctx, uint32_t at, uint32_t x, uint32_t y, uint32_t z) {
    write32(ctx, at, world(x));
    write32(ctx, at + 4, world(y));
    write32(ctx, at + 8, world(z));
}
void copy_point(CpuContext& ctx, uint32_t at, uint32_t x, uint32_t y, uint32_t z) {
    write32(ctx, x, read32(ctx, at));
    write32(ctx, y, read32(ctx, at + 4));
    write32(ctx, z, read32(ctx, at + 8));
}

uint32_t refuse(CpuContext& ctx, uint32_t here) {
    report_failure(ctx, here);
    return 0;
}

uint32_t define(CpuContext& ctx, uint32_t here, int32_t slot, int32_t mode, uint32_t x, uint32_t y, uint32_t z) {
    if (!valid_slot(slot)) return refuse(ctx, here);
    uint32_t p = path(slot);
    if (mode == 0) {
        write32(ctx, p + kCount, 0);
        put_point(ctx, p + kLookAt, x, y, z);
        return 1;
    }
    if (mode != 1) return refuse(ctx, here);
    uint32_t count = read32(ctx, p + kCount);
    if (count >= kMaxPoints) return refuse(ctx, here);
    put_point(ctx, p + kPoints + kPointSize * count, x, y, z);
    write32(ctx, p + kCount, count + 1);
    return 1;
}

uint32_t read_path(CpuContext& ctx, uint32_t here, int32_t slot, int32_t mode, uint32_t x, uint32_t y, uint32_t z,
                   uint32_t last) {
    if (!valid_slot(slot)) return refuse(ctx, here);
    uint32_t p = path(slot);
    if (mode == 0) {
        write32(ctx, p + kReadIndex, 0);
        copy_point(ctx, p + kLookAt, x, y, z);
        return 1;
    }
    if (mode != 1) return refuse(ctx, here);
    int32_t index = read_i32(ctx, p + kReadIndex), count = read_i32(ctx, p + kCount);
    // A count or index past the nine points (a record written by anything else) reads no further.
    if (index >= count || index < 0 || index >= static_cast<int32_t>(kMaxPoints)) return 0;
    copy_point(ctx, p + kPoints + kPointSize * static_cast<uint32_t>(index), x, y, z);
    write32(ctx, p + kReadIndex, static_cast<uint32_t>(index + 1));
    write32(ctx, last, index + 1 == count ? 1 : 0);
    return 1;
}

}  // namespace

// int __cdecl camera_path_define(int slot, int mode, int x, int y, int z)
GUEST_FUNCTION(0x416ed0, camera_path_define) {
    return_cdecl(ctx, define(ctx, here, arg_i32(ctx, 0), arg_i32(ctx, 1), arg(ctx, 2), arg(ctx, 3), arg(ctx, 4)));
}

// int __cdecl camera_path_read(int slot, int mode, int* x, int* y, int* z, int* last)
GUEST_FUNCTION(0x4173e0, camera_path_read) {
    return_cdecl(ctx, read_path(ctx, here, arg_i32(ctx, 0), arg_i32(ctx, 1), arg(ctx, 2), arg(ctx, 3), arg(ctx, 4),
                                arg(ctx, 5)));
}

}  // namespace sporewake::presenters
