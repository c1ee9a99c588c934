// The DirectX version probe against the Windows identity and DirectDraw objects of the test.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/mod/guest_string.h"
#include "support/shell_fixture.h"

namespace recomp::test {
namespace {

// Runs the guest's DirectX version probe on a simulated machine and checks the version and
// platform it writes. The Windows imports and the DirectDraw methods are doubles that read their
// behaviour from one global record and log their calls there, so tests can compare the order of
// calls as well as the result. The objects are laid out in guest memory as COM expects, with a
// pointer to a method table first. The record must be reset between cases, since the doubles keep
// no other state.
constexpr uint32_t kDetect = 0x482300;
constexpr uint32_t kVersion = 0x20001000, kPlatform = 0x20001004;
constexpr uint32_t kDrawObject = 0x20002000, kDrawVtable = 0x20002100, kDraw2 = 0x20002200,
                   kDraw2Vtable = 0x20002300, kSurface = 0x20002400, kSurfaceVtable = 0x20002500;
constexpr uint32_t kDrawLibrary = 0x7000, kInputLibrary = 0x7004, kDrawCreate = 0x08100000;

// The defaults describe a Windows 95 machine, build 950, on which every step succeeds. Each flag
// breaks one step.
struct Machine {
    uint32_t platform = 1, major = 4, build = 950;
    bool version_fails = false, no_draw = false, no_create = false, create_fails = false, no_input = false,
         no_draw2 = false, level_fails = false, no_surface = false, no_surface3 = false;
    std::vector<std::string> calls;
} g;

void get_version(CpuContext& ctx) {
    uint32_t info = arg(ctx, 0);
    g.calls.push_back("GetVersionExA");
    // GetVersionExA requires the caller to store the structure's size, 0x94 bytes, in the first
    // field.
    if (read32(ctx, info) != 0x94) ADD_FAILURE() << "size field not set";
    write32(ctx, info + 4, g.major);
    // On Windows 95 the high half of the build field repeats the major and minor version, so the
    // probe has to mask it off: 950 arrives as 0x040003B6.
    write32(ctx, info + 12, 0x04000000u | g.build);
    write32(ctx, info + 16, g.platform);
    return_stdcall(ctx, 1, g.version_fails ? 0 : 1);
}
void load_library(CpuContext& ctx) {
    std::string name = read_guest_cstr(ctx, arg(ctx, 0));
    g.calls.push_back("LoadLibraryA " + name);
    uint32_t library = 0;
    if (name == "DDRAW.DLL" && !g.no_draw) library = kDrawLibrary;
    // This library loads in all cases; a missing DirectInput is simulated by the entry lookup
    // instead.
    if (name == "DINPUT.DLL") library = kInputLibrary;
    return_stdcall(ctx, 1, library);
}
void get_proc_address(CpuContext& ctx) {
    std::string name = read_guest_cstr(ctx, arg(ctx, 1));
    g.calls.push_back("GetProcAddress " + name);
    uint32_t found = 0;
    if (name == "DirectDrawCreate" && !g.no_create) found = kDrawCreate;
    if (name == "DirectInputCreateA" && !g.no_input) found = 0x08100010;
    return_stdcall(ctx, 2, found);
}
void free_library(CpuContext& ctx) {
    // Logs the handle in decimal: 28672 is the DirectDraw library, 28676 the DirectInput one, 0 a
    // library that didn't load.
    g.calls.push_back("FreeLibrary " + std::to_string(arg(ctx, 0)));
    return_stdcall(ctx, 1, 1);
}
void draw_create(CpuContext& ctx) {
    g.calls.push_back("DirectDrawCreate");
    // The out pointer is written only on success. The failure code has its top bit set, which is
    // what marks an HRESULT as failed.
    if (!g.create_fails) write32(ctx, arg(ctx, 1), kDrawObject);
    return_stdcall(ctx, 3, g.create_fails ? 0x88760000u : 0);
}
void query_interface(CpuContext& ctx) {
    // Serves the DirectDraw object and the surface alike and tells them apart by the object
    // pointer. Only the first four bytes of the interface id are compared.
    uint32_t self = arg(ctx, 0), iid = read32(ctx, arg(ctx, 1)), out = arg(ctx, 2);
    g.calls.push_back(self == kDrawObject ? "object QueryInterface" : "surface QueryInterface");
    bool refused = self == kDrawObject ? (g.no_draw2 || iid != 0xDD200000u) : (g.no_surface3 || iid != 0x5F300000u);
    if (!refused) write32(ctx, out, self == kDrawObject ? kDraw2 : 0x20002600);
    // 0x80004002 is E_NOINTERFACE, the COM answer for an interface that isn't supported.
    return_stdcall(ctx, 3, refused ? 0x80004002u : 0);
}
void release(CpuContext& ctx) {
    uint32_t self = arg(ctx, 0);
    g.calls.push_back(self == kDrawObject ? "object Release" : self == kDraw2 ? "object2 Release" : "surface Release");
    return_stdcall(ctx, 1, 0);
}
void set_cooperative_level(CpuContext& ctx) {
    g.calls.push_back("SetCooperativeLevel " + std::to_string(arg(ctx, 2)));
    return_stdcall(ctx, 3, g.level_fails ? 0x88760000u : 0);
}
void create_surface(CpuContext& ctx) {
    uint32_t desc = arg(ctx, 1);
    g.calls.push_back("CreateSurface");
    // The description must give its size, 0x6C, mark only the capabilities field as valid and ask
    // there for the primary surface. The zero at offset 8 shows that the unused height was
    // cleared.
    if (read32(ctx, desc) != 0x6C || read32(ctx, desc + 4) != 1 || read32(ctx, desc + 0x68) != 0x200 ||
        read32(ctx, desc + 8) != 0)
        ADD_FAILURE() << "surface description";
    if (!g.no_surface) write32(ctx, arg(ctx, 2), kSurface);
    return_stdcall(ctx, 4, g.no_surface ? 0x88760000u : 0);
}

class DirectXVersion : public ShellTest {
protected:
    DirectXVersion() {
        g = {};
        bind_import(0x5255dc, get_version);
        bind_import(0x5255e8, load_library);
        bind_import(0x5255e4, get_proc_address);
        bind_import(0x5255c8, free_library);
        register_function(kDrawCreate, draw_create);
        uint32_t qi = bind_import(0x20003000, query_interface), rel = bind_import(0x20003004, release);
        uint32_t surface_fn = bind_import(0x20003008, create_surface);
        uint32_t level = bind_import(0x2000300c, set_cooperative_level);
        // The method order is fixed by the DirectDraw interface: QueryInterface is 0, Release 2,
        // CreateSurface 6 and SetCooperativeLevel 20, hence 21 slots. The others stay zero because
        // the probe has no need of them.
        std::vector<uint32_t> slots(21, 0);
        slots[0] = qi;
        slots[2] = rel;
        slots[6] = surface_fn;
        slots[20] = level;
        for (uint32_t i = 0; i < slots.size(); ++i) put32(kDrawVtable + 4 * i, slots[i]);
        put32(kDrawObject, kDrawVtable);
        put_object(kDraw2, kDraw2Vtable, {qi, 0, rel});
        put_object(kSurface, kSurfaceVtable, {qi, 0, rel});
    }
    std::pair<uint32_t, uint32_t> detect() {
        // Neither result can be 0xEEEE, so this value coming back means that the probe didn't
        // write the output.
        put32(kVersion, 0xEEEE);
        put32(kPlatform, 0xEEEE);
        call_cdecl(kDetect, {kVersion, kPlatform});
        return {read32(ctx, kVersion), read32(ctx, kPlatform)};
    }
};

TEST_F(DirectXVersion, TheSystemsWindows98IdentityNeedsNoLibrary) {
    // Replaces the version double with the fixture's own service, which is why even the version
    // query is missing from the log.
    bind_service(0x5255dc, "kernel32.dll", "GetVersionExA");
    EXPECT_EQ(detect(), std::make_pair(0x501u, 1u));
    EXPECT_TRUE(g.calls.empty());
}

// Major version 5 is answered at once. Version 4 takes three more calls, and the DirectInput entry
// decides between 0x300 and 0x200. For version 3 only the platform is written, as 0.
TEST_F(DirectXVersion, WindowsNtByMajorVersion) {
    g.platform = 2;
    struct Case {
        uint32_t major;
        bool no_input;
        std::pair<uint32_t, uint32_t> expected;
        size_t calls;
    } cases[] = {{5, false, {0x501, 2}, 1}, {4, false, {0x300, 2}, 4}, {4, true, {0x200, 2}, 4},
                 {3, false, {0xEEEE, 0}, 1}};
    for (const Case& c : cases) {
        g.calls.clear();
        g.major = c.major;
        g.no_input = c.no_input;
        EXPECT_EQ(detect(), c.expected) << c.major;
        EXPECT_EQ(g.calls.size(), c.calls) << c.major;
    }
}

TEST_F(DirectXVersion, OldWindows95BuildsAskDirectDraw) {
    // The complete climb to 0x500. The log is compared whole, so an extra, missing or moved call
    // fails the test, including the release of the second interface before DirectInput is tried.
    EXPECT_EQ(detect(), std::make_pair(0x500u, 1u));
    EXPECT_EQ(g.calls, (std::vector<std::string>{
                           "GetVersionExA", "LoadLibraryA DDRAW.DLL", "GetProcAddress DirectDrawCreate",
                           "DirectDrawCreate", "object QueryInterface", "object2 Release", "LoadLibraryA DINPUT.DLL",
                           "GetProcAddress DirectInputCreateA", "FreeLibrary 28676", "SetCooperativeLevel 8",
                           "CreateSurface", "surface QueryInterface", "surface Release", "object Release",
                           "FreeLibrary 28672"}));
}

// The version grows with the steps passed: 0x100 with DirectDraw, 0x200 with its second interface,
// 0x300 with DirectInput. A refused cooperative level or surface drops it back to 0, though the
// platform stays 1.
TEST_F(DirectXVersion, EachFailingStepEndsTheProbeWithItsVersion) {
    struct Case {
        const char* name;
        bool Machine::*flag;
        std::pair<uint32_t, uint32_t> expected;
        const char* last_call;
    } cases[] = {{"version", &Machine::version_fails, {0, 0}, "GetVersionExA"},
                 {"no DirectDraw", &Machine::no_draw, {0, 0}, "FreeLibrary 0"},
                 {"no creation entry", &Machine::no_create, {0, 0}, "FreeLibrary 28672"},
                 {"no DirectDraw object", &Machine::create_fails, {0, 0}, "FreeLibrary 28672"},
                 {"no second interface", &Machine::no_draw2, {0x100, 1}, "FreeLibrary 28672"},
                 {"no DirectInput", &Machine::no_input, {0x200, 1}, "object Release"},
                 {"cooperative level", &Machine::level_fails, {0, 1}, "FreeLibrary 28672"},
                 {"no surface", &Machine::no_surface, {0, 1}, "FreeLibrary 28672"},
                 {"no third surface interface", &Machine::no_surface3, {0x300, 1}, "FreeLibrary 28672"}};
    for (const Case& c : cases) {
        g = {};
        g.*(c.flag) = true;
        EXPECT_EQ(detect(), c.expected) << c.name;
        EXPECT_EQ(g.calls.back(), c.last_call) << c.name;
    }
    // Looks at the log of the last row only, since the record is reset on each pass. The row
    // without the third surface interface must therefore stay last.
    EXPECT_EQ(std::count(g.calls.begin(), g.calls.end(), "surface Release"), 0) << "kept, as the game keeps it";
}

// Pins the boundary: build 1354 yields 0x501 from its number, while 1353 still goes through the
// DirectDraw steps and ends at 0x500.
TEST_F(DirectXVersion, NewerWindows95BuildsNeedNoLibrary) {
    g.build = 1354;
    EXPECT_EQ(detect(), std::make_pair(0x501u, 1u));
    g.calls.clear();
    g.build = 1353;
    EXPECT_EQ(detect(), std::make_pair(0x500u, 1u));
}

}  // namespace
}  // namespace recomp::test
