// Which DirectX release the machine offers, from the Windows version and, on old Windows 95 builds, from what
// the DirectDraw and DirectInput libraries answer.
#include "cpu/registration.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kDirectDrawName = 0x4f6764, kDirectDrawCreateName = 0x4c2fd8, kDirectInputName = 0x4f6784,
                   kDirectInputCreateName = 0x4f6770;
constexpr uint32_t kDirectDraw2Iid = 0x4b3bd8, kSurface3Iid = 0x4b3bf8;

// OSVERSIONINFOA
constexpr uint32_t kVersionInfoSize = 0x94, kViMajor = 4, kViBuild = 12, kViPlatform = 16;
constexpr uint32_t kPlatformWindows = 1, kPlatformNt = 2, kLastOldBuild = 1353;
// DDSURFACEDESC
constexpr uint32_t kSurfaceDescSize = 0x6C, kSdFlags = 4, kSdCaps = 0x68, kDdsdCaps = 1,
                   kDdscapsPrimarySurface = 0x200;
// Method slots.
constexpr unsigned kQueryInterface = 0, kRelease = 2, kCreateSurface = 0x18 / 4, kSetCooperativeLevel = 0x50 / 4;
constexpr uint32_t kDdsclNormal = 8;

// The probe's words, its locals on the guest stack and its steps; each step ends the probe by returning with
// the words as they stand.
struct Probe {
    CpuContext& ctx;
    uint32_t here, version, platform;
    uint32_t info, desc, object_word, object2_word, surface_word, surface3_word;

    Probe(CpuContext& c, uint32_t h, uint32_t version_out, uint32_t platform_out, uint32_t locals)
        : ctx(c), here(h), version(version_out), platform(platform_out), info(locals),
          desc(locals + kVersionInfoSize), object_word(desc + kSurfaceDescSize), object2_word(object_word + 4),
          surface_word(object_word + 8), surface3_word(object_word + 12) {
        for (uint32_t w = object_word; w <= surface3_word; w += 4) write32(ctx, w, 0);
    }

    void set(uint32_t v, uint32_t p) {
        write32(ctx, version, v);
        write32(ctx, platform, p);
    }
    void free_library(uint32_t library) { call_import(ctx, kFreeLibrarySlot, here, {library}); }
    // The DirectInput creation entry's address, 0 without the library or the entry.
    uint32_t direct_input_entry(bool& loaded) {
        uint32_t input = call_import(ctx, kLoadLibraryASlot, here, {kDirectInputName});
        loaded = input != 0;
        if (!loaded) return 0;
        uint32_t entry = call_import(ctx, kGetProcAddressSlot, here, {input, kDirectInputCreateName});
        free_library(input);
        return entry;
    }

    void run() {
        write32(ctx, info, kVersionInfoSize);
        if (call_import(ctx, kGetVersionExASlot, here, {info}) == 0) return set(0, 0);
        if (read32(ctx, info + kViPlatform) == kPlatformNt) return windows_nt();
        write32(ctx, platform, kPlatformWindows);
        if ((read32(ctx, info + kViBuild) & 0xFFFF) > kLastOldBuild) return write32(ctx, version, 0x501);
        ask_direct_draw();
    }

    void windows_nt() {
        write32(ctx, platform, kPlatformNt);
        uint32_t major = read32(ctx, info + kViMajor);
        if (major < 4) return write32(ctx, platform, 0);
        if (major > 4) return write32(ctx, version, 0x501);
        write32(ctx, version, 0x200);
        bool loaded = false;
        if (direct_input_entry(loaded) != 0) write32(ctx, version, 0x300);
    }

    // An old Windows 95 build: what the DirectDraw objects answer.
    void ask_direct_draw() {
        uint32_t draw = call_import(ctx, kLoadLibraryASlot, here, {kDirectDrawName});
        uint32_t create = draw != 0 ? call_import(ctx, kGetProcAddressSlot, here, {draw, kDirectDrawCreateName}) : 0;
        if (create == 0 || static_cast<int32_t>(call_stdcall_at(ctx, create, here, {0, object_word, 0})) < 0) {
            set(0, 0);
            return free_library(draw);
        }
        uint32_t object = read32(ctx, object_word);
        auto release_all = [&] {
            call_com(ctx, object, kRelease, here);
            free_library(draw);
        };
        write32(ctx, version, 0x100);
        if (call_com(ctx, object, kQueryInterface, here, {kDirectDraw2Iid, object2_word}) != 0) return release_all();
        call_com(ctx, read32(ctx, object2_word), kRelease, here);
        write32(ctx, version, 0x200);
        bool loaded = false;
        uint32_t input_entry = direct_input_entry(loaded);
        if (!loaded) return release_all();
        if (input_entry == 0) {  // the library freed first here
            free_library(draw);
            call_com(ctx, object, kRelease, here);
            return;
        }
        fill_guest(ctx, desc, 0, kSurfaceDescSize);
        write32(ctx, version, 0x300);
        write32(ctx, desc, kSurfaceDescSize);
        write32(ctx, desc + kSdFlags, kDdsdCaps);
        write32(ctx, desc + kSdCaps, kDdscapsPrimarySurface);
        if (static_cast<int32_t>(call_com(ctx, object, kSetCooperativeLevel, here, {0, kDdsclNormal})) < 0 ||
            call_com(ctx, object, kCreateSurface, here, {desc, surface_word, 0}) != 0) {
            release_all();
            return write32(ctx, version, 0);
        }
        // The third surface interface is kept, and the surface too when it has none: as the game does.
        uint32_t surface = read32(ctx, surface_word);
        if (call_com(ctx, surface, kQueryInterface, here, {kSurface3Iid, surface3_word}) == 0) {
            write32(ctx, version, 0x500);
            call_com(ctx, surface, kRelease, here);
        }
        release_all();
    }
};

}  // namespace

// void __cdecl detect_directx_version(u32* version, u32* platform)
GUEST_FUNCTION(0x482300, detect_directx_version) {
    uint32_t version = arg(ctx, 0), platform = arg(ctx, 1);
    {
        GuestLocals locals(ctx, kVersionInfoSize + kSurfaceDescSize + 4 * 4);
        Probe(ctx, here, version, platform, locals.at).run();
    }
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake
