// Fitting cells and objects to the surfaces of placed structures (world table B): a vertical segment through a
// point is tested against an engine object, and the planes it hits give the surface's height.
#include <cstring>
#include <vector>

#include "cpu/registration.h"
#include "sporewake/map/map_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kSetCollisionSegment = 0x403e90, kCollideObject = 0x403ff0, kGetCollisionPlanes = 0x403e20,
                   kLinePlaneIntersection = 0x44ae40;
constexpr uint32_t kTableBRecordSize = 66;
// The probing segment runs from z = 100000 down to z = -100000.
constexpr int32_t kSegmentTop = 100000, kSegmentDrop = -200000, kSegmentBottom = -100000;
constexpr int32_t kNoSurface = -3000000, kLowestSurface = -300000, kProbeOffset = 200;
constexpr uint32_t kCollideMode = 2, kPlaneSize = 16, kMaxPlanes = 10;

void push_double(std::vector<uint32_t>& words, double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    words.push_back(static_cast<uint32_t>(bits));
    words.push_back(static_cast<uint32_t>(bits >> 32));
}

// Sets the vertical probing segment through (px, py).
void set_segment(CpuContext& ctx, uint32_t return_to, int32_t px, int32_t py) {
    GuestLocals points(ctx, 24);
    write32(ctx, points.at, static_cast<uint32_t>(px));
    write32(ctx, points.at + 4, static_cast<uint32_t>(py));
    write32(ctx, points.at + 8, static_cast<uint32_t>(kSegmentTop));
    write32(ctx, points.at + 12, 0);
    write32(ctx, points.at + 16, 0);
    write32(ctx, points.at + 20, static_cast<uint32_t>(kSegmentDrop));
    call_cdecl_at(ctx, kSetCollisionSegment, return_to, {points.at, points.at + 12, 0});
}

// The z where the vertical line through (px, py) meets a collision plane.
int32_t plane_height(CpuContext& ctx, uint32_t return_to, uint32_t plane, int32_t px, int32_t py) {
    GuestLocals out(ctx, 12);
    std::vector<uint32_t> words;
    for (double v : {double(px), double(py), double(kSegmentTop), double(px), double(py), double(kSegmentBottom)})
        push_double(words, v);
    for (uint32_t i = 0; i < 4; ++i) push_double(words, static_cast<double>(read_i32(ctx, plane + 4 * i)));
    words.push_back(out.at);
    words.push_back(out.at + 4);
    words.push_back(out.at + 8);
    for (auto it = words.rbegin(); it != words.rend(); ++it) push32(ctx, *it);
    call(ctx, kLinePlaneIntersection, return_to);
    ctx.esp += 4 * static_cast<uint32_t>(words.size());
    return read_i32(ctx, out.at + 8);
}

// The planes of the recorded hits, into a buffer of ten; their number, at most ten.
uint32_t collision_planes(CpuContext& ctx, uint32_t return_to, uint32_t buffer) {
    int32_t n = static_cast<int32_t>(call_cdecl_at(ctx, kGetCollisionPlanes, return_to, {buffer}));
    if (n < 0) return 0;
    return static_cast<uint32_t>(n) < kMaxPlanes ? static_cast<uint32_t>(n) : kMaxPlanes;
}

}  // namespace

// int __cdecl map_probe_object_height(TableBRecord* object, int px, int py, int* hit): the highest hit of the
// segment the caller has set, -3000000 for none.
GUEST_FUNCTION(0x42f300, map_probe_object_height) {
    uint32_t object = arg(ctx, 0), hit = arg(ctx, 3);
    int32_t px = arg_i32(ctx, 1), py = arg_i32(ctx, 2);
    int32_t best = kNoSurface;
    write32(ctx, hit, 0);
    if (call_cdecl_at(ctx, kCollideObject, here, {object, kCollideMode}) == 0)
        return return_cdecl(ctx, static_cast<uint32_t>(best));
    write32(ctx, hit, 1);
    GuestLocals planes(ctx, kPlaneSize * kMaxPlanes);
    uint32_t n = collision_planes(ctx, here, planes.at);
    for (uint32_t i = 0; i < n; ++i) {
        int32_t z = plane_height(ctx, here, planes.at + kPlaneSize * i, px, py);
        if (z > best) best = z;
    }
    return_cdecl(ctx, static_cast<uint32_t>(best));
}

// void __cdecl map_drop_marked_objects(void): the objects of the marked cells onto the first surface hit on the
// first table B object (in table order) that reports a hit.
GUEST_FUNCTION(0x42f180, map_drop_marked_objects) {
    for (int32_t i = 0; i < static_cast<int32_t>(map_cell_total(ctx)); ++i) {
        uint32_t c = map_cell(ctx, static_cast<uint32_t>(i));
        if (read8(ctx, c + cell::kMark) != kSelectedMark) continue;
        uint32_t r = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, c + cell::kObjectId)});
        if (r == 0) continue;
        int32_t x = read_i32(ctx, r + table_d::kX), y = read_i32(ctx, r + table_d::kY);
        set_segment(ctx, here, x, y);
        uint32_t base = call_cdecl_at(ctx, kTableBGet, here, {0});
        for (int32_t j = 0; j < read_i32(ctx, kMapTableBCount); ++j) {
            uint32_t b = base + kTableBRecordSize * static_cast<uint32_t>(j);
            if (call_cdecl_at(ctx, kCollideObject, here, {b, kCollideMode}) == 0) continue;
            GuestLocals planes(ctx, kPlaneSize * kMaxPlanes);
            if (collision_planes(ctx, here, planes.at) == 0) continue;
            write32(ctx, object_z_word(r), static_cast<uint32_t>(plane_height(ctx, here, planes.at, x, y)));
        }
    }
    return_cdecl_void(ctx);
}

// void __cdecl map_cell_object_update(TableBRecord* object, int terrain, int use_height, int mark): every cell
// under the object (0: the last of table B) takes its terrain and its surface's height.
GUEST_FUNCTION(0x42f410, map_cell_object_update) {
    uint32_t object = arg(ctx, 0);
    uint8_t terrain = static_cast<uint8_t>(arg(ctx, 1));
    bool use_height = arg(ctx, 2) != 0, mark = arg(ctx, 3) != 0;
    if (object == 0) {
        object = call_cdecl_at(ctx, kTableBGet, here, {read32(ctx, kMapTableBCount) - 1});
        if (object == 0) return return_cdecl_void(ctx);
    }
    GuestLocals hit(ctx, 4);
    for (int32_t i = 0; i < static_cast<int32_t>(map_cell_total(ctx)); ++i) {
        uint32_t c = map_cell(ctx, static_cast<uint32_t>(i));
        uint32_t r = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, c + cell::kObjectId)});
        if (r == 0) continue;
        int32_t x = read_i32(ctx, r + table_d::kX), y = read_i32(ctx, r + table_d::kY);
        const int32_t probes[4][2] = {{x - kProbeOffset, y}, {x + kProbeOffset, y}, {x, y - kProbeOffset},
                                      {x, y + kProbeOffset}};
        bool found = false;
        int32_t z = kNoSurface;
        for (const auto& p : probes) {
            set_segment(ctx, here, p[0], p[1]);
            z = static_cast<int32_t>(call_cdecl_at(ctx, kMapProbeObjectHeight, here,
                                                   {object, static_cast<uint32_t>(p[0]),
                                                    static_cast<uint32_t>(p[1]), hit.at}));
            if (read32(ctx, hit.at) != 0) {
                found = true;
                break;
            }
        }
        if (!found) continue;
        int32_t h = z < kLowestSurface ? kLowestSurface : z;
        write32(ctx, object_z_word(r), use_height ? static_cast<uint32_t>(h) : 0);
        write8(ctx, c + cell::kTerrain, terrain);
        write32(ctx, c + cell::kHeight, read32(ctx, object_z_word(r)));
        if (mark) call_cdecl_at(ctx, kMapCellSetByte0, here, {c, kSelectedMark});
    }
    return_cdecl_void(ctx);
}

}  // namespace sporewake
