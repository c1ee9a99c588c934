// The software build's lookup tables: integers and reciprocals as floats for the span widths, and the three depth
// mapping tables that give the span buffer its depth tolerance.
#include <cstring>

#include "cpu/kit.h"
#include "cpu/registration.h"
#include "pyrvane/rasterizer/all_registers_kept.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"

namespace pyrvane {

using namespace recomp;

namespace {

uint32_t float_bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

}  // namespace

// IntFloatTable[n] = n and ReciprocalTable[n] = 1/n (rounded once, from double) for n up to 1023. Entry 0 of the
// reciprocals keeps what the image holds: it is only ever multiplied by 0.
GUEST_FUNCTION(at::build_reciprocal_tables, build_reciprocal_tables) {
    AllRegistersKept kept(ctx);
    for (uint32_t n = 0; n < at::span_table_entries; ++n) {
        write32(ctx, at::recip_counter, n);
        write_f32(ctx, at::int_float_table + 4 * n, static_cast<float>(static_cast<int32_t>(n)));
        if (n != 0) write_f32(ctx, at::reciprocal_table + 4 * n, static_cast<float>(1.0 / n));
    }
    write32(ctx, at::recip_counter, at::span_table_entries);
    return_cdecl_void(ctx);
}

// EAX = P, EDI = table: entry i maps the depth bucket whose lowest value c has the pattern i << 18 to the pattern
// of c / (1 + 4Pc), as a difference of patterns. EAX and EBX are the routine's to change.
GUEST_FUNCTION(at::build_depth_mapping_table, build_depth_mapping_table) {
    uint32_t table = ctx.edi;
    int32_t four_p = static_cast<int32_t>(ctx.eax * 4);
    write32(ctx, at::depth_table_scratch, static_cast<uint32_t>(four_p));
    float k = static_cast<float>(four_p);
    write_f32(ctx, at::depth_table_scratch, k);
    for (uint32_t i = 0; i < at::depth_mapping_entries; ++i) {
        uint32_t bucket = i << 18;
        write32(ctx, at::depth_table_scratch + 4, bucket);
        double c = read_f32(ctx, at::depth_table_scratch + 4);
        float mapped = static_cast<float>(1.0 / (1.0 / c + static_cast<double>(k)));  // c = 0 maps to 0
        write_f32(ctx, at::depth_table_scratch + 8, mapped);
        write32(ctx, table + 4 * i, float_bits(mapped) - bucket);
    }
    return_cdecl_void(ctx);
}

// The three tables from depth_mapping_params; the third becomes the current one.
GUEST_FUNCTION(at::build_depth_mapping_tables, build_depth_mapping_tables) {
    AllRegistersKept kept(ctx);
    for (uint32_t t = 0; t < 3; ++t) {
        ctx.eax = read32(ctx, at::depth_mapping_params + 4 * t);
        ctx.edi = at::depth_mapping_tables[t];
        call(ctx, at::build_depth_mapping_table, here);
    }
    write32(ctx, at::depth_table_current, at::depth_mapping_tables[2]);
    return_cdecl_void(ctx);
}

// EAX, EBX, ECX = P1, P2, P3: stored, then the tables rebuilt.
GUEST_FUNCTION(at::set_depth_mapping_params, set_depth_mapping_params) {
    AllRegistersKept kept(ctx);
    write32(ctx, at::depth_mapping_params, ctx.eax);
    write32(ctx, at::depth_mapping_params + 4, ctx.ebx);
    write32(ctx, at::depth_mapping_params + 8, ctx.ecx);
    call(ctx, at::build_depth_mapping_tables, here);
    return_cdecl_void(ctx);
}

}  // namespace pyrvane
