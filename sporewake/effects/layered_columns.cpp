// Columns of kind-50 sprites over a cell's placed object, layer on layer 960 units apart, growing toward the top.
#include <utility>

#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

constexpr int32_t kLayerHeight = 960;

struct Anchor {
    int32_t x = 0, y = 0, z = 0;
};
bool anchor(CpuContext& ctx, uint32_t here, Anchor& a) {
    uint32_t cell = 0;
    uint32_t object = cell_object(ctx, here, arg(ctx, 0), arg(ctx, 1), cell);
    if (object == 0) return false;
    a = Anchor{read_i32(ctx, object + kObjectX), read_i32(ctx, object + kObjectY), read_i32(ctx, object + kObjectZ)};
    return true;
}

// trunc(random_int (5, 15) + j): the layer's size, j added before the conversion.
int32_t layer_size(CpuContext& ctx, uint32_t here, int32_t j) {
    draw_raw(ctx, here, 5, 15);
    st(ctx, 0) += static_cast<double>(j);
    return crt_ftol(ctx, here);
}

// n layers of three kind-50 sprites; `picture` gives angles a and b of layer value j.
template <typename Picture>
void layered_column(CpuContext& ctx, uint32_t here, const Anchor& o, int32_t layers, Picture picture) {
    for (int32_t k = 0; k < layers; ++k) {
        int32_t j = 2 * k, h = wrap_add(o.z, kLayerHeight * k);
        for (int i = 0; i < 3; ++i) {
            int32_t dx = draw(ctx, here, -1600, 3200);
            int32_t dy = draw(ctx, here, -1600, 3200);
            int32_t dz = draw(ctx, here, 0, 1600);
            auto [a, b] = picture(j);
            int32_t size = layer_size(ctx, here, j);
            alloc_effect(ctx, here, {static_cast<int32_t>(kEmptyName), 2, wrap_add(o.x, dx), wrap_add(o.y, dy),
                                     wrap_add(h, dz), a, b, 0, 50, 8, 0, 0, 0, size, k});
        }
    }
}

}  // namespace

// int __cdecl spawn_effect_h(int cell_x, int cell_y): nine layers, picture 0 below j 10 and 2 above.
GUEST_FUNCTION(0x429a80, spawn_effect_h) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    layered_column(ctx, here, o, 9, [](int32_t j) { return std::pair<int32_t, int32_t>{j < 10 ? 0 : 2, 0}; });
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_cell_effect_k50(int cell_x, int cell_y, int unused, u8 selector): nine layers for selector
// 0, three for 1, none for any other; picture row 3, column 4 from j 10 on.
GUEST_FUNCTION(0x429f40, spawn_cell_effect_k50) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    uint8_t selector = static_cast<uint8_t>(arg(ctx, 3));
    int32_t layers = selector == 0 ? 9 : selector == 1 ? 3 : 0;
    layered_column(ctx, here, o, layers, [](int32_t j) { return std::pair<int32_t, int32_t>{3, j >= 10 ? 4 : 0}; });
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_event_effect_k10_k50(int cell_x, int cell_y, int unused): three layers of one kind-50
// sprite, each followed by a ring of eight rising kind-10 sprites near the foot of the column.
GUEST_FUNCTION(0x429d40, spawn_event_effect_k10_k50) {
    Anchor o;
    if (!anchor(ctx, here, o)) {
        return_cdecl(ctx, 0);
        return;
    }
    for (int32_t k = 0; k < 3; ++k) {
        int32_t j = 2 * k;
        int32_t dx = draw(ctx, here, -1600, 3200);
        int32_t dy = draw(ctx, here, -1600, 3200);
        int32_t dz = draw(ctx, here, 0, 1600);
        int32_t size = layer_size(ctx, here, j);
        alloc_effect(ctx, here, {static_cast<int32_t>(kEmptyName), 2, wrap_add(o.x, dx), wrap_add(o.y, dy),
                                 wrap_add(wrap_add(o.z, kLayerHeight * k), dz), j < 4 ? 0 : 2, 0, 0, 50, 8, 0, 0, 0, size,
                                 0});
        for (int32_t m = 0; m < 8; ++m) {
            int32_t ex = draw(ctx, here, -800, 1600);
            int32_t ey = draw(ctx, here, -800, 1600);
            int32_t ez = draw(ctx, here, 0, 800);
            alloc_effect(ctx, here, {static_cast<int32_t>(kEmptyName), 2, wrap_add(o.x, ex), wrap_add(o.y, ey),
                                     wrap_add(wrap_add(o.z, 320), ez), 4, 0, 0, 10, 12, 0, 0, 800, 10, m + 2});
        }
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
