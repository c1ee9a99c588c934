/*
 * Stands in for DirectDraw and two window functions, so that tests can see which calls the display
 * code makes and choose their results. The fixture's constructor writes objects and vtables into
 * guest memory, whose slots lead to instances of one template, method_double. Each instance takes
 * its result from the queue in the shared script, fills the out parameters and appends one line to
 * the record. Tests set the answers before the call under test and fetch the record with
 * take_calls afterwards.
 */
#include "game_platform/ddraw_doubles.h"

#include <cstdio>

namespace recomp::test {

// One script for the whole process, since the doubles receive nothing but the CPU context and have
// no other way to reach the test's state. It outlives a test, so the fixture replaces it at the
// start.
DirectDrawScript& dd_script() {
    static DirectDrawScript script;
    return script;
}

namespace {

// The values index kMethods, the template instances and the bound addresses, so a new method needs
// the same position in all three.
enum Method {
    kQueryInterface, kRelease, kCreatePalette, kCreateSurface, kFlipToGdi, kSetCooperativeLevel, kSetDisplayMode,
    kFlip, kGetAttached, kGetPixelFormat, kLock, kRestore, kSetClipper, kUnlock, kSetHWnd
};
// The count leaves out the object pointer. CreateSurface has 3, so its double returns with 4 stack
// words removed; a wrong count would unbalance the caller's stack.
struct MethodInfo {
    const char* name;
    unsigned args;  // after the object
};
// These names are also the keys of the answer queues: a script must say "GetAttachedSurface", not
// the shorter name of the enumerator.
constexpr MethodInfo kMethods[] = {{"QueryInterface", 2}, {"Release", 0},        {"CreatePalette", 4},
                                   {"CreateSurface", 3},  {"FlipToGDISurface", 0}, {"SetCooperativeLevel", 2},
                                   {"SetDisplayMode", 5}, {"Flip", 2},           {"GetAttachedSurface", 2},
                                   {"GetPixelFormat", 1}, {"Lock", 4},           {"Restore", 0},
                                   {"SetClipper", 1},     {"Unlock", 1},         {"SetHWnd", 2}};

// The surface test comes last because it has no upper bound. Address 0x21001200 gives (0x21001200
// - 0x21001000) / 0x100 = surface2. Null and the palette give "?".
std::string object_name(uint32_t object) {
    if (object == kDdObject) return "dd";
    if (object == kDd2Object) return "dd2";
    if (object == kClipperObject) return "clipper";
    if (object >= kFirstSurface) return "surface" + std::to_string((object - kFirstSurface) / kSurfaceStep);
    return "?";
}

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", v);
    return text;
}

// Answers are used up in order: after {0, X} the first call gets 0, the second X and later ones 0,
// which is success in DirectDraw.
uint32_t answer(const std::string& method) {
    auto& queue = dd_script().answers[method];
    if (queue.empty()) return 0;
    uint32_t a = queue.front();
    queue.pop_front();
    return a;
}

// A COM object starts with its vtable pointer, so this one word is enough for guest code to call
// the surface. A reset script hands out the same addresses again.
uint32_t new_surface(CpuContext& ctx, uint32_t surface_vtable) {
    uint32_t s = kFirstSurface + kSurfaceStep * dd_script().next_surface++;
    write32(ctx, s, surface_vtable);
    return s;
}

// Set by the fixture's constructor, and kept here because the doubles that create surfaces need
// it.
uint32_t g_surface_vtable = 0;

// The method is a template parameter because a guest function is given only the context and could
// not tell otherwise which slot it was called through.
template <int M>
void method_double(CpuContext& ctx) {
    const MethodInfo& info = kMethods[M];
    uint32_t self = arg(ctx, 0);
    std::string call = object_name(self) + " " + info.name;
    // Taken before the out parameters are written: where a method returns an object, a scripted
    // failure leaves the caller's word untouched.
    uint32_t result = answer(info.name);
    switch (M) {
        case kQueryInterface:
            if (result == 0) write32(ctx, arg(ctx, 2), kDd2Object);
            break;
        case kCreatePalette:
            // The first two entries are recorded as whole words, enough to show the byte order and
            // the step from one entry to the next.
            call += " " + hex(arg(ctx, 1)) + " " + hex(read32(ctx, arg(ctx, 2))) + " " +
                    hex(read32(ctx, arg(ctx, 2) + 4));
            if (result == 0) write32(ctx, arg(ctx, 3), kPaletteObject);
            break;
        case kCreateSurface: {
            uint32_t desc = arg(ctx, 1);
            // Offsets are those of DDSURFACEDESC: flags at 4, height at 8, width at 12,
            // back-buffer count at 20, caps at 104. Size and count are printed only when their
            // flag bits mark them as valid.
            call += " flags=" + hex(read32(ctx, desc + 4)) + " caps=" + hex(read32(ctx, desc + 104));
            if (read32(ctx, desc + 4) & 2) call += " " + std::to_string(read32(ctx, desc + 12)) + "x" +
                                                   std::to_string(read32(ctx, desc + 8));
            if (read32(ctx, desc + 4) & 0x20) call += " count=" + std::to_string(read32(ctx, desc + 20));
            if (result == 0) write32(ctx, arg(ctx, 2), new_surface(ctx, g_surface_vtable));
            break;
        }
        case kSetCooperativeLevel: call += " " + hex(arg(ctx, 1)) + " " + hex(arg(ctx, 2)); break;
        case kSetDisplayMode:
            // Width, height and depth are recorded; the last two arguments are taken off the stack
            // but not shown.
            call += " " + std::to_string(arg(ctx, 1)) + "x" + std::to_string(arg(ctx, 2)) + "x" +
                    std::to_string(arg(ctx, 3));
            break;
        case kGetAttached:
            call += " caps=" + hex(read32(ctx, arg(ctx, 1)));
            if (result == 0) write32(ctx, arg(ctx, 2), new_surface(ctx, g_surface_vtable));
            break;
        case kGetPixelFormat: {
            uint32_t format = arg(ctx, 1);
            // A missing size changes the recorded line, so a test that compares the line fails
            // without a check of its own.
            if (read32(ctx, format) != 32) call += " (size not set)";
            write32(ctx, format + 4, dd_script().format_flags);
            write32(ctx, format + 12, dd_script().format_bits);
            write32(ctx, format + 16, dd_script().format_red);
            break;
        }
        case kLock: {
            uint32_t desc = arg(ctx, 2);
            call += " " + hex(arg(ctx, 3));
            if (read32(ctx, desc) != 108) call += " (size not set)";
            if (result == 0) {
                // The pixel address carries the low half of the surface's own address, which tells
                // locks apart: surface1 at 0x21001100 gives 0x55001100. The pitch at offset 16 is
                // a fixed 1280.
                write32(ctx, desc + 36, 0x55000000u + (self & 0xFFFF));
                write32(ctx, desc + 16, 1280);
            }
            break;
        }
        case kSetClipper: call += " " + object_name(arg(ctx, 1)); break;
        case kSetHWnd: call += " " + hex(arg(ctx, 2)); break;
        default: break;
    }
    dd_script().calls.push_back(call);
    return_stdcall(ctx, 1 + info.args, result);
}

void direct_draw_create(CpuContext& ctx) {
    dd_script().calls.push_back("DirectDrawCreate");
    uint32_t result = answer("DirectDrawCreate");
    if (result == 0) write32(ctx, arg(ctx, 1), kDdObject);
    return_stdcall(ctx, 3, result);
}
void direct_draw_create_clipper(CpuContext& ctx) {
    dd_script().calls.push_back("DirectDrawCreateClipper");
    uint32_t result = answer("DirectDrawCreateClipper");
    if (result == 0) write32(ctx, arg(ctx, 1), kClipperObject);
    return_stdcall(ctx, 3, result);
}
// Stores a fixed point instead of moving the given one, and cannot be scripted to fail.
void client_to_screen(CpuContext& ctx) {
    dd_script().calls.push_back("ClientToScreen " + hex(arg(ctx, 0)));
    write32(ctx, arg(ctx, 1), 12);
    write32(ctx, arg(ctx, 1) + 4, 34);
    return_stdcall(ctx, 2, 1);
}
void destroy_window(CpuContext& ctx) {
    dd_script().calls.push_back("DestroyWindow " + hex(arg(ctx, 0)));
    return_stdcall(ctx, 1, 1);
}

}  // namespace

DirectDrawDoubles::DirectDrawDoubles() {
    // Drops answers, calls and surface numbers left by an earlier test.
    dd_script() = {};
    put32(0x523038, kGameWindow);
    bind_import(0x5254e0, direct_draw_create);
    bind_import(0x5254dc, direct_draw_create_clipper);
    bind_import(0x525804, client_to_screen);
    bind_import(0x525800, destroy_window);
    bind_crt_import(0x5256c0, "msvcrt.dll", "sprintf");

    // The methods at made-up addresses, and one vtable of 33 slots per kind of object.
    std::vector<uint32_t> at(std::size(kMethods));
    GuestFn fns[] = {method_double<0>,  method_double<1>,  method_double<2>,  method_double<3>, method_double<4>,
                     method_double<5>,  method_double<6>,  method_double<7>,  method_double<8>, method_double<9>,
                     method_double<10>, method_double<11>, method_double<12>, method_double<13>, method_double<14>};
    for (size_t i = 0; i < at.size(); ++i) at[i] = bind_import(0x21100000 + 4 * static_cast<uint32_t>(i), fns[i]);
    // Slots without a double are set to 0. The tables lie 0x100 apart and 33 slots take 132 bytes,
    // so they do not overlap. Slot numbers follow the COM interfaces' method order.
    auto vtable = [&](uint32_t address, std::initializer_list<std::pair<unsigned, Method>> slots) {
        for (unsigned i = 0; i < 33; ++i) put32(address + 4 * i, 0);
        for (const auto& [slot, method] : slots) put32(address + 4 * slot, at[method]);
        return address;
    };
    // Both DirectDraw objects share this table; the record tells them apart by address.
    // SetDisplayMode removes the five arguments of IDirectDraw2, so it fits calls made through
    // that interface.
    uint32_t dd_vtable = vtable(0x21200000, {{0, kQueryInterface}, {2, kRelease}, {5, kCreatePalette},
                                             {6, kCreateSurface}, {10, kFlipToGdi}, {20, kSetCooperativeLevel},
                                             {21, kSetDisplayMode}});
    g_surface_vtable = vtable(0x21200100, {{2, kRelease}, {11, kFlip}, {12, kGetAttached}, {21, kGetPixelFormat},
                                           {25, kLock}, {27, kRestore}, {28, kSetClipper}, {32, kUnlock}});
    uint32_t clipper_vtable = vtable(0x21200200, {{2, kRelease}, {8, kSetHWnd}});
    // The palette gets no vtable here, and surfaces get theirs in new_surface. A test that uses
    // either without creating it through a double has to write the word itself.
    put32(kDdObject, dd_vtable);
    put32(kDd2Object, dd_vtable);
    put32(kClipperObject, clipper_vtable);
}

std::vector<std::string> DirectDrawDoubles::take_calls() {
    std::vector<std::string> calls = std::move(dd_script().calls);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly. The scripted
    // answers stay.
    dd_script().calls.clear();
    return calls;
}

}  // namespace recomp::test
