// The VISN inverse transform: the Arai-Agui-Nakajima factorisation of the 8 x 8 inverse DCT in integer arithmetic
// with 8 fraction bits. The per-coefficient scale factors are folded into the dequantisation multipliers, so the
// transform has no rounding terms and no range limiting.
#include <array>

#include "engine/video/visn_addresses.h"
#include "cpu/kit.h"

namespace engine {

using namespace recomp;

namespace {

// The sample block of a coefficient block: the same slot of the samples, 0x600 bytes further on.
constexpr uint32_t kSamplesOffset = 0x600;

// (x * c) >> 8 on the low 32 bits of the product, shifted arithmetically.
constexpr int32_t mul8(int32_t x, int32_t c) {
    return static_cast<int32_t>(static_cast<uint32_t>(x) * static_cast<uint32_t>(c)) >> 8;
}
constexpr int32_t add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

using Line = std::array<int32_t, 8>;

// One column or row; `even` receives tmp0..tmp3.
Line butterfly(const Line& x, std::array<int32_t, 4>& even) {
    int32_t tmp10 = add(x[0], x[4]);
    int32_t tmp11 = sub(x[0], x[4]);
    int32_t tmp13 = add(x[2], x[6]);
    int32_t tmp12 = sub(mul8(sub(x[2], x[6]), 362), tmp13);
    int32_t tmp0 = add(tmp10, tmp13);
    int32_t tmp3 = sub(tmp10, tmp13);
    int32_t tmp1 = add(tmp11, tmp12);
    int32_t tmp2 = sub(tmp11, tmp12);
    even = {tmp0, tmp1, tmp2, tmp3};

    int32_t z13 = add(x[5], x[3]);
    int32_t z10 = sub(x[5], x[3]);
    int32_t z11 = add(x[1], x[7]);
    int32_t z12 = sub(x[1], x[7]);
    int32_t tmp7 = add(z11, z13);
    int32_t t11 = mul8(sub(z11, z13), 362);
    int32_t z5 = mul8(add(z10, z12), 473);
    int32_t t10 = sub(mul8(z12, 277), z5);
    int32_t t12 = add(mul8(z10, -669), z5);
    int32_t tmp6 = sub(t12, tmp7);
    int32_t tmp5 = sub(t11, tmp6);
    int32_t tmp4 = add(t10, tmp5);

    return {add(tmp0, tmp7), add(tmp1, tmp6), add(tmp2, tmp5), sub(tmp3, tmp4),
            add(tmp3, tmp4), sub(tmp2, tmp5), sub(tmp1, tmp6), sub(tmp0, tmp7)};
}

}  // namespace

// esi = a coefficient block -> its sample block written 0x600 bytes further on; the coefficients stay as they
// are. Columns first (a column without AC energy is copied from its DC), then the rows in place, each output
// shifted right by 3.
ENGINE_FUNCTION(idct_8x8_aan) {
    const uint32_t coefficients = ctx.esi;
    const uint32_t samples = coefficients + kSamplesOffset;
    std::array<int32_t, 4> even{};

    write32(ctx, at::idct_loop_end[build], coefficients + 32);
    for (uint32_t column = 0; column < 8; ++column) {
        Line x;
        bool ac = false;
        for (uint32_t r = 0; r < 8; ++r) {
            x[r] = read_i32(ctx, coefficients + 32 * r + 4 * column);
            if (r != 0 && x[r] != 0) ac = true;
        }
        Line y = ac ? butterfly(x, even) : Line{x[0], x[0], x[0], x[0], x[0], x[0], x[0], x[0]};
        for (uint32_t r = 0; r < 8; ++r) write32(ctx, samples + 32 * r + 4 * column, static_cast<uint32_t>(y[r]));
    }

    write32(ctx, at::idct_loop_end[build], samples + 256);
    for (uint32_t row = 0; row < 8; ++row) {
        Line x;
        for (uint32_t c = 0; c < 8; ++c) x[c] = read_i32(ctx, samples + 32 * row + 4 * c);
        Line y = butterfly(x, even);
        for (uint32_t c = 0; c < 8; ++c) write32(ctx, samples + 32 * row + 4 * c, static_cast<uint32_t>(y[c] >> 3));
    }
    for (uint32_t i = 0; i < 4; ++i) write32(ctx, at::idct_even_part[build] + 4 * i, static_cast<uint32_t>(even[i]));

    return_cdecl_void(ctx);
}

}  // namespace engine
