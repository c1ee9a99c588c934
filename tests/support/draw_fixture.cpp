/*
 * Gives the drawing tests surface objects whose methods only record. A guest call goes from a
 * surface address to the shared vtable, from its slot to a made-up method address, and from there
 * to draw_double, which logs the name and arguments. Plans and calls sit in one process-wide
 * store, so the constructor empties it before filling in its own plans.
 */
#include "support/draw_fixture.h"

#include <cstdio>

namespace recomp::test {

DrawDoubles& draw_doubles() {
    static DrawDoubles d;
    return d;
}

namespace {

// The DirectDraw surface methods the display calls: Blt (5), BltFast (7), SetPalette (31), Unlock (32).
constexpr uint32_t kBlt = 0x7E300500, kBltFast = 0x7E300504, kSetPalette = 0x7E300508, kUnlock = 0x7E30050c;

}  // namespace

DrawTest::DrawTest() {
    // The store is a static that outlives each test, so this drops the previous test's plans and
    // calls.
    draw_doubles() = {};
    put_draw_data();
    // The count includes the surface pointer itself. As these are stdcall, it also sets how many
    // arguments the double removes from the guest stack.
    draw_doubles().plans[kBlt] = DrawPlan{"Blt", 6, true, 0, nullptr};
    draw_doubles().plans[kBltFast] = DrawPlan{"BltFast", 6, true, 0, nullptr};
    draw_doubles().plans[kSetPalette] = DrawPlan{"SetPalette", 2, true, 0, nullptr};
    draw_doubles().plans[kUnlock] = DrawPlan{"Unlock", 2, true, 0, nullptr};
    register_function(kBlt, draw_double<kBlt>);
    register_function(kBltFast, draw_double<kBltFast>);
    register_function(kSetPalette, draw_double<kSetPalette>);
    register_function(kUnlock, draw_double<kUnlock>);
    for (uint32_t surface : {kPrimarySurface, kBackSurface, kSlotSurface}) put32(surface, kSurfaceVtable);
    // Slots are four bytes wide, so method 5 sits at +0x14 and method 32 at +0x80.
    put32(kSurfaceVtable + 4 * 5, kBlt);
    put32(kSurfaceVtable + 4 * 7, kBltFast);
    put32(kSurfaceVtable + 4 * 31, kSetPalette);
    put32(kSurfaceVtable + 4 * 32, kUnlock);
}

std::vector<std::string> DrawTest::take_calls() {
    std::vector<std::string> out;
    for (const DrawCall& c : draw_doubles().calls) {
        std::string line = c.name;
        for (uint32_t a : c.args) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, " %x", a);
            line += buffer;
        }
        out.push_back(line);
    }
    draw_doubles().calls.clear();
    return out;
}

// Returns copies and leaves the log as it is, unlike take_calls, which empties it.
std::vector<DrawCall> DrawTest::calls_named(const std::string& name) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : draw_doubles().calls)
        if (c.name == name) out.push_back(c);
    return out;
}

void DrawTest::set_display(uint32_t bytes_per_pixel, uint32_t format, uint32_t path) {
    write8(ctx, 0x512a60, static_cast<uint8_t>(bytes_per_pixel));
    put32(0x512aa0, format);
    put32(0x512a78, path);
}

}  // namespace recomp::test
