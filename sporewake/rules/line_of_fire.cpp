// The line of fire: a straight walk between two cells that compares the line's height with the cell heights
// and the bodies of the entities it crosses, and the two- or four-fold walk that keeps the best outcome.
#include <climits>
#include <cstring>

#include "cpu/registration.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kProgressCountA = 0x43b700, kProgressCheckCFn = 0x43b1f0, kLineTrace = 0x46c720;
// The band of the height change per cell that a line may have (game data).
constexpr uint32_t kSlopeUpper = 0x4b15e8, kSlopeLower = 0x4b15f0;
constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kTypeRange = 124;
constexpr uint32_t kEntityX = 66, kEntityY = 67, kEntityType = 76;
constexpr uint32_t kClear = 0, kEntityInWay = 0xfe, kHeightInWay = 0xff;
constexpr uint32_t kStepLimit = 1000;
// The function's own sample offsets: the cell centre, and two points either side of it.
constexpr double kCentre = 0.5, kNearSample = 0.4, kFarSample = 0.6;

// A double truncated towards zero as the processor's conversion does it: out of range gives 0x80000000.
int32_t truncate(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

uint32_t low_word(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return static_cast<uint32_t>(bits);
}
uint32_t high_word(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return static_cast<uint32_t>(bits >> 32);
}

}  // namespace

// int __cdecl rules_line_trace(int x1, int y1, int z1, int x2, int y2, int z2, double offset, int* result)
GUEST_FUNCTION(0x46c720, rules_line_trace) {
    int32_t x1 = arg_i32(ctx, 0), y1 = arg_i32(ctx, 1), z1 = arg_i32(ctx, 2);
    int32_t x2 = arg_i32(ctx, 3), y2 = arg_i32(ctx, 4);
    double offset = arg_f64(ctx, 6);
    uint32_t result = arg(ctx, 8);
    write32(ctx, result, kClear);
    if (x1 == x2 && y1 == y2) return return_cdecl(ctx, 1);

    const uint32_t ends[6] = {arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3), arg(ctx, 4), arg(ctx, 5)};
    GuestLocals steps(ctx, 24);
    call_cdecl_at(ctx, kGeometryBetweenPoints, here,
                  {ends[0], ends[1], ends[2], ends[3], ends[4], ends[5], steps.at, steps.at + 8, steps.at + 16, 0});
    double dx = read_f64(ctx, steps.at), dy = read_f64(ctx, steps.at + 8), dz = read_f64(ctx, steps.at + 16);
    if (dz > read_f64(ctx, kSlopeUpper) || dz < read_f64(ctx, kSlopeLower)) {
        write32(ctx, result, kHeightInWay);
        return return_cdecl(ctx, 1);
    }
    double x = x1, y = y1, z = z1;
    for (uint32_t n = 0;; ++n) {
        x += dx;
        y += dy;
        z += dz;
        int32_t ix = truncate(x + offset), iy = truncate(y + offset);
        if (ix == x2 && iy == y2) return return_cdecl(ctx, 1);
        if (n == kStepLimit) {
            rules_report_line(ctx, here, 3052);
            return return_cdecl(ctx, 0);
        }
        uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {static_cast<uint32_t>(ix), static_cast<uint32_t>(iy)});
        if (c == 0) {
            rules_report_line(ctx, here, 3064);
            return return_cdecl(ctx, 0);
        }
        int32_t height = read_i32(ctx, c + cell::kHeight);
        if (static_cast<double>(height) > z) write32(ctx, result, kHeightInWay);
        uint16_t id = read16(ctx, c + cell::kEntityId);
        if (id == kNoEntityId) continue;
        uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
        if (e == 0) {
            rules_report_line(ctx, here, 3099);
            return return_cdecl(ctx, 0);
        }
        if (read8(ctx, e + kEntityX) != read8(ctx, c + cell::kX) || read8(ctx, e + kEntityY) != read8(ctx, c + cell::kY))
            continue;
        uint32_t type = kEntityTypes + kEntityTypeSize * read8(ctx, e + kEntityType);
        int32_t top = height + 160 * read8(ctx, type + kTypeRange);
        if (!(z > top) && read32(ctx, result) < kHeightInWay) write32(ctx, result, kEntityInWay);
    }
}

// int __cdecl rules_line_of_fire(int x1, int y1, int z1, int x2, int y2, int z2, int mode, int* result)
GUEST_FUNCTION(0x46c460, rules_line_of_fire) {
    uint32_t a[3] = {arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)}, b[3] = {arg(ctx, 3), arg(ctx, 4), arg(ctx, 5)};
    uint32_t mode = arg(ctx, 6), result = arg(ctx, 7);
    int32_t codes[4] = {0xff, 0xff, 0xff, 0xff};
    GuestLocals code(ctx, 4);
    struct Trace {
        bool forward;  // A to B
        double offset;
        uint32_t line;
    };
    auto run = [&](const Trace& t, int32_t& out) {
        const uint32_t* from = t.forward ? a : b;
        const uint32_t* to = t.forward ? b : a;
        uint32_t ok = call_cdecl_at(ctx, kLineTrace, here,
                                    {from[0], from[1], from[2], to[0], to[1], to[2], low_word(t.offset),
                                     high_word(t.offset), code.at});
        if (ok == 0) {
            rules_report_line(ctx, here, t.line);
            return false;
        }
        out = read_i32(ctx, code.at);
        return true;
    };
    if (mode == 0) {
        if (!run({false, kCentre, 2901}, codes[0])) return return_cdecl(ctx, 0);
    } else if (call_cdecl_at(ctx, kProgressCountA, here, {}) == 1 &&
               call_cdecl_at(ctx, kProgressCheckCFn, here, {}) == 0) {
        if (!run({true, kNearSample, 2884}, codes[0]) || !run({true, kFarSample, 2890}, codes[1]))
            return return_cdecl(ctx, 0);
    } else {
        const Trace traces[4] = {{true, kNearSample, 2856}, {true, kFarSample, 2862}, {false, kNearSample, 2868},
                                 {false, kFarSample, 2874}};
        for (int i = 0; i < 4; ++i)
            if (!run(traces[i], codes[i])) return return_cdecl(ctx, 0);
    }
    int32_t best = codes[0];
    for (int i = 1; i < 4; ++i)
        if (codes[i] < best) best = codes[i];
    write32(ctx, result, static_cast<uint32_t>(best));
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
