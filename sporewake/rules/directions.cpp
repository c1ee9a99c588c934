// The direction conversions: a direction code's world angle, the two paired direction codes, and the direction
// code and the step vector between two points.
#include <cmath>

#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/rules/rules_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kAngleExpression = 0x4cc5d8;
constexpr uint8_t kNoDirection = 0xff;
// The constant doubles of the point geometry: the zero reference Z, the steep and flat bounds S and F of the
// slope, and the unit U and its negative N.
constexpr uint32_t kZero = 0x4b15d0, kSteep = 0x4b15d8, kFlat = 0x4b15e0, kUnit = 0x4b15f8, kNegative = 0x4b1600;

}  // namespace

// int __cdecl logic_table_512(int direction)
GUEST_FUNCTION(0x46a6e0, logic_table_512) {
    uint32_t d = arg(ctx, 0);
    if (d > 7) {
        rules_report_line(ctx, here, 555, kAngleExpression);
        return return_cdecl(ctx, 0);
    }
    uint32_t angle = 0;
    switch (jump_block(ctx, kDirectionAngleTable, d)) {
        case DirectionAngleBlock::a1024: angle = 1024; break;
        case DirectionAngleBlock::a2048: angle = 2048; break;
        case DirectionAngleBlock::a3072: angle = 3072; break;
        case DirectionAngleBlock::a512: angle = 512; break;
        case DirectionAngleBlock::a1536: angle = 1536; break;
        case DirectionAngleBlock::a2560: angle = 2560; break;
        case DirectionAngleBlock::a3584: angle = 3584; break;
        case DirectionAngleBlock::a0: angle = 0; break;
        case DirectionAngleBlock::count: break;
    }
    return_cdecl(ctx, angle);
}

// u8 __cdecl logic_byte_switch_a(int direction)
GUEST_FUNCTION(0x46a930, logic_byte_switch_a) {
    uint32_t d = arg(ctx, 0);
    if (d > 7) return return_cdecl(ctx, kNoDirection);
    uint32_t code = 0;
    switch (jump_block(ctx, kDirectionSwitchATable, d)) {
        case DirectionSwitchABlock::to6: code = 6; break;
        case DirectionSwitchABlock::to3: code = 3; break;
        case DirectionSwitchABlock::to4: code = 4; break;
        case DirectionSwitchABlock::to2: code = 2; break;
        case DirectionSwitchABlock::to7: code = 7; break;
        case DirectionSwitchABlock::to1: code = 1; break;
        case DirectionSwitchABlock::to5: code = 5; break;
        case DirectionSwitchABlock::to0: code = 0; break;
        case DirectionSwitchABlock::count: break;
    }
    return_cdecl(ctx, code);
}

// u8 __cdecl logic_byte_switch_b(int direction)
GUEST_FUNCTION(0x46a9a0, logic_byte_switch_b) {
    uint32_t d = arg(ctx, 0);
    if (d > 7) return return_cdecl(ctx, kNoDirection);
    uint32_t code = 0;
    switch (jump_block(ctx, kDirectionSwitchBTable, d)) {
        case DirectionSwitchBBlock::to5: code = 5; break;
        case DirectionSwitchBBlock::to1: code = 1; break;
        case DirectionSwitchBBlock::to7: code = 7; break;
        case DirectionSwitchBBlock::to2: code = 2; break;
        case DirectionSwitchBBlock::to4: code = 4; break;
        case DirectionSwitchBBlock::to3: code = 3; break;
        case DirectionSwitchBBlock::to6: code = 6; break;
        case DirectionSwitchBBlock::to0: code = 0; break;
        case DirectionSwitchBBlock::count: break;
    }
    return_cdecl(ctx, code);
}

// u8 __cdecl direction_between_points(int x1, int y1, int x2, int y2): the direction of point 1 seen from
// point 2.
GUEST_FUNCTION(0x46a760, direction_between_points) {
    int32_t dxi = static_cast<int32_t>(arg(ctx, 0) - arg(ctx, 2)), dyi = static_cast<int32_t>(arg(ctx, 1) - arg(ctx, 3));
    double dx = dxi, dy = dyi;
    double z = read_f64(ctx, kZero), steep = read_f64(ctx, kSteep), flat = read_f64(ctx, kFlat);
    uint32_t code = kNoDirection;
    if (dx == z) {
        if (dy == z) code = kNoDirection;
        else code = dy > z ? 2 : 0;
    } else if (dy == z) {
        code = dx > z ? 1 : 3;
    } else {
        double r = std::fabs(dy) / std::fabs(dx);
        bool right = dx > z, down = dy > z;
        uint32_t vertical = down ? 2 : 0, horizontal = right ? 1 : 3;
        uint32_t diagonal = right ? (down ? 7 : 5) : (down ? 4 : 6);
        code = r > steep ? vertical : r < flat ? horizontal : diagonal;
    }
    return_cdecl(ctx, code);
}

// void __cdecl geometry_between_points(int x1, int y1, int z1, int x2, int y2, int z2, double* out_x,
// double* out_y, double* out_z, int shrink)
GUEST_FUNCTION(0x46d400, geometry_between_points) {
    int32_t x1 = arg_i32(ctx, 0), y1 = arg_i32(ctx, 1), z1 = arg_i32(ctx, 2);
    int32_t x2 = arg_i32(ctx, 3), y2 = arg_i32(ctx, 4), z2 = arg_i32(ctx, 5);
    uint32_t out_x = arg(ctx, 6), out_y = arg(ctx, 7), out_z = arg(ctx, 8);
    bool shrink = arg(ctx, 9) != 0;
    double z = read_f64(ctx, kZero), unit = read_f64(ctx, kUnit), negative = read_f64(ctx, kNegative);

    double s = unit;
    if (x1 != x2) {
        double rise = static_cast<int32_t>(static_cast<uint32_t>(y2) - static_cast<uint32_t>(y1));
        double run = static_cast<int32_t>(static_cast<uint32_t>(x2) - static_cast<uint32_t>(x1));
        s = std::fabs(rise / run);
    }
    if (y1 > y2) s *= negative;
    else if (y1 == y2) s = z;
    double t = x1 < x2 ? unit : x1 > x2 ? negative : z;
    double m = std::fabs(s) > std::fabs(t) ? std::fabs(s) : std::fabs(t);
    write_f64(ctx, out_x, t / m);
    write_f64(ctx, out_y, s / m);
    if (z1 == z2) {
        write32(ctx, out_z, 0);
        write32(ctx, out_z + 4, 0);
        return return_cdecl(ctx, ctx.eax);
    }
    if (shrink) {
        x1 >>= 3, y1 >>= 3, z1 >>= 3, x2 >>= 3, y2 >>= 3, z2 >>= 3;
    }
    double dz = static_cast<int32_t>(static_cast<uint32_t>(z2) - static_cast<uint32_t>(z1));
    int32_t d = static_cast<int32_t>(call_cdecl_at(
        ctx, kIntDistanceFn, here,
        {static_cast<uint32_t>(x1), static_cast<uint32_t>(y1), static_cast<uint32_t>(x2), static_cast<uint32_t>(y2)}));
    write_f64(ctx, out_z, dz / static_cast<double>(d));
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake
