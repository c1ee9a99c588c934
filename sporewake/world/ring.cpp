// The direction-marker ring: eight markers around a centre in the map's eight directions, and the centre, kept
// with the world globals and shown while a unit order offers a direction.
#include "cpu/registration.h"
#include "sporewake/world/world_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kLogicTable512 = 0x46a6e0;
constexpr uint32_t kRingShown = 0x4fa528, kRingRecords = 0x4fa52c, kRingRecordSize = 64, kMarkers = 8;
constexpr uint32_t kMarkerModelName = 0x4c0424;
constexpr uint32_t kBelow = 500;
constexpr int32_t kAxis = 3550, kDiagonal = 2366;
// Where each record stands from the centre: directions 0..7, then the centre.
constexpr int32_t kOffsets[9][2] = {{0, kAxis},           {-kAxis, 0},         {0, -kAxis},
                                    {kAxis, 0},           {kDiagonal, -kDiagonal}, {-kDiagonal, kDiagonal},
                                    {kDiagonal, kDiagonal}, {-kDiagonal, -kDiagonal}, {0, 0}};

constexpr uint32_t ring_record(uint32_t i) { return kRingRecords + kRingRecordSize * i; }

}  // namespace

// int __cdecl fill_record64_table(int x, int y, int z): the markers 500 below the centre; the ring is not
// shown by this.
GUEST_FUNCTION(0x406aa0, fill_record64_table) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), z = arg(ctx, 2) - kBelow;
    for (uint32_t k = 0; k < kMarkers; ++k) {
        uint32_t r = ring_record(k);
        write16(ctx, r + world_object::kAngleA, 0);
        write16(ctx, r + world_object::kAngleB, 0);
        write16(ctx, r + world_object::kAngleC, static_cast<uint16_t>(call_cdecl_at(ctx, kLogicTable512, here, {k})));
        write32(ctx, r + world_object::kModel, call_cdecl_at(ctx, kEngineCallMarshalled, here, {kMarkerModelName}));
        write32(ctx, r + world_object::kZero, 0);
    }
    for (uint32_t i = 0; i < 9; ++i) {
        uint32_t r = ring_record(i);
        write32(ctx, r + world_object::kX, x + static_cast<uint32_t>(kOffsets[i][0]));
        write32(ctx, r + world_object::kY, y + static_cast<uint32_t>(kOffsets[i][1]));
        write32(ctx, r + world_object::kZ, z);
        write32(ctx, r + world_object::kZero, 0);
    }
    return_cdecl(ctx, x);
}

// RingRecord* __cdecl record64_get(int i)
GUEST_FUNCTION(0x406c00, record64_get) { return_cdecl(ctx, kRingRecords + kRingRecordSize * arg(ctx, 0)); }
// int __cdecl record64_table_count(void)
GUEST_FUNCTION(0x406c10, record64_table_count) { return_cdecl(ctx, read32(ctx, kRingShown)); }
// int __cdecl record64_table_set_count(int n)
GUEST_FUNCTION(0x406c20, record64_table_set_count) {
    write32(ctx, kRingShown, arg(ctx, 0));
    return_cdecl(ctx, arg(ctx, 0));
}

}  // namespace sporewake
