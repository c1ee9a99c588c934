// Palettes of the 8-bit display mode.
#include "cpu/kit.h"
#include "host/ddraw/ddraw_methods.h"
#include "host/ddraw/ddraw_state.h"
#include "host/mod/com.h"

namespace recomp {

void store_palette_entries(CpuContext& ctx, uint32_t palette, uint32_t start, uint32_t count, uint32_t entries) {
    auto& palettes = ddraw_state(ctx).palettes;
    auto it = palettes.find(palette);
    // An unknown palette is ignored silently. The check on start also keeps 256 - start from
    // wrapping.
    if (it == palettes.end() || start >= 256) return;
    // Entries past the end are dropped: start 250 with count 10 stores 6.
    uint32_t n = std::min(count, 256 - start);
    for (uint32_t k = 0; k < n; ++k) {
        // Guest entries are four bytes apart; the fourth byte is not kept, and get_entries writes
        // it back as 0.
        uint32_t e = entries + 4 * k;
        it->second[start + k] = Rgb{read8(ctx, e), read8(ctx, e + 1), read8(ctx, e + 2)};
    }
}

std::vector<Rgb> palette_rgb(CpuContext& ctx) {
    DdrawState& dd = ddraw_state(ctx);
    auto it = dd.palettes.find(dd.active_palette);
    // Returns a copy, so later changes to the palette do not reach it.
    if (dd.active_palette != 0 && it != dd.palettes.end()) return it->second;
    std::vector<Rgb> grey(256);
    for (unsigned i = 0; i < 256; ++i) grey[i] = Rgb{uint8_t(i), uint8_t(i), uint8_t(i)};
    return grey;
}

namespace ddraw {

void create_palette(CpuContext& ctx) {
    uint32_t table = arg(ctx, 2), out = arg(ctx, 3);
    DdrawState& dd = ddraw_state(ctx);
    uint32_t object = make_com_object(ctx, dd.ddraw_vtables[kVtPalette], 8);
    // The 256 black entries must exist before the store below, which ignores palettes it cannot
    // find.
    dd.palettes[object] = std::vector<Rgb>(256);
    if (table != 0) store_palette_entries(ctx, object, 0, 256, table);
    write32(ctx, out, object);
    return_stdcall(ctx, 5, DD_OK);
}

void set_entries(CpuContext& ctx) {
    store_palette_entries(ctx, arg(ctx, 0), arg(ctx, 2), arg(ctx, 3), arg(ctx, 4));
    return_stdcall(ctx, 5, DD_OK);
}

void get_entries(CpuContext& ctx) {
    uint32_t base = arg(ctx, 2), count = arg(ctx, 3), out = arg(ctx, 4);
    auto& palettes = ddraw_state(ctx).palettes;
    auto it = palettes.find(arg(ctx, 0));
    if (it != palettes.end()) {
        const auto& entries = it->second;
        // k is 64-bit, so base + k cannot wrap round to a valid index. Entries past the end leave
        // the guest's buffer untouched.
        for (uint64_t k = 0; k < count && base + k < entries.size(); ++k) {
            const Rgb& c = entries[base + k];
            uint32_t e = out + 4 * static_cast<uint32_t>(k);
            write8(ctx, e, c.r);
            write8(ctx, e + 1, c.g);
            write8(ctx, e + 2, c.b);
            write8(ctx, e + 3, 0);
        }
    }
    return_stdcall(ctx, 5, DD_OK);
}

void set_palette(CpuContext& ctx) {
    // One palette is active for the whole display, whichever surface it is set on; a null palette
    // keeps the current one.
    if (uint32_t palette = arg(ctx, 1)) ddraw_state(ctx).active_palette = palette;
    return_stdcall(ctx, 2, DD_OK);
}

}  // namespace ddraw
}  // namespace recomp
