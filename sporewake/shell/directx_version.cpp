// Which DirectX release the machine offers, from the Windows version and, on old Windows 95 builds, from what
// the DirectDraw and DirectInput libraries answer.
#include "cpu/registration.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {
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

}  // namespace

// void __cdecl detect_directx_version(u32* version, u32* platform)
GUEST_FUNCTION(0x482300, detect_directx_version) {
    uint32_t version = arg(ctx, 0), platform = arg(ctx, 1);
    {
        GuestLocals locals(ctx, kVersionInfoSize + kSurfaceDescSize + 4 * 4);
        uint32_t info = locals.at, desc = info + kVersionInfoSize, object_word = desc + kSurfaceDescSize,
                 object2_word = object_word + 4, surface_word = object_word + 8, surface3_word = object_word + 12;
        for (uint32_t w = object_word; w <= surface3_word; w += 4) write32(ctx, w, 0);
        auto set = [&](uint32_t v, uint32_t p) {
            write32(ctx, version, v);
            write32(ctx, platform, p);
        };
        auto free_library = [&](uint32_t library) { call_import(ctx, kFreeLibrarySlot, here, {library}); };

        // The probe as a chain of steps; each `return` ends it with the words as they stand.
        [&] {
            write32(ctx, info, kVersionInfoSize);
            if (call_import(ctx, kGetVersionExASlot, here, {info}) == 0) return set(0, 0);
            if (read32(ctx, info + kViPlatform) == kPlatformNt) {
                write32(ctx, platform, kPlatformNt);
                uint32_t major = read32(ctx, info + kViMajor);
                if (major < 4) return write32(ctx, platform, 0);
                if (major > 4) return write32(ctx, version, 0x501);
                write32(ctx, version, 0x200);
                uint32_t input = call_import(ctx, kLoadLibraryASlot, here, {kDirectInputName});
                if (input == 0) return;
                uint32_t create = call_import(ctx, kGetProcAddressSlot, here, {input, kDirectInputCreateName});
                free_library(input);
                if (create != 0) write32(ctx, version, 0x300);
                return;
            }
            write32(ctx, platform, kPlatformWindows);
            if ((read32(ctx, info + kViBuild) & 0xFFFF) > kLastOldBuild) return write32(ctx, version, 0x501);

            uint32_t draw = call_import(ctx, kLoadLibraryASlot, here, {kDirectDrawName});
            if (draw == 0) {
                set(0, 0);
                return free_library(0);
            }
            uint32_t create = call_import(ctx, kGetProcAddressSlot, here, {draw, kDirectDrawCreateName});
            if (create == 0) {
                set(0, 0);
                return free_library(draw);
            }
            if (static_cast<int32_t>(call_stdcall_at(ctx, create, here, {0, object_word, 0})) < 0) {
                set(0, 0);
                return free_library(draw);
            }
            uint32_t object = read32(ctx, object_word);
            auto release_all = [&] {
                call_com(ctx, object, kRelease, here);
                free_library(draw);
            };
            write32(ctx, version, 0x100);
            if (call_com(ctx, object, kQueryInterface, here, {kDirectDraw2Iid, object2_word}) != 0)
                return release_all();
            call_com(ctx, read32(ctx, object2_word), kRelease, here);
            write32(ctx, version, 0x200);
            uint32_t input = call_import(ctx, kLoadLibraryASlot, here, {kDirectInputName});
            if (input == 0) return release_all();
            uint32_t input_create = call_import(ctx, kGetProcAddressSlot, here, {input, kDirectInputCreateName});
            free_library(input);
            if (input_create == 0) {
                free_library(draw);
                call_com(ctx, object, kRelease, here);
                return;
            }
            fill_guest(ctx, desc, 0, kSurfaceDescSize);
            write32(ctx, version, 0x300);
            write32(ctx, desc, kSurfaceDescSize);
            write32(ctx, desc + kSdFlags, kDdsdCaps);
            write32(ctx, desc + kSdCaps, kDdscapsPrimarySurface);
            if (static_cast<int32_t>(call_com(ctx, object, kSetCooperativeLevel, here, {0, kDdsclNormal})) < 0) {
                release_all();
                return write32(ctx, version, 0);
            }
            if (call_com(ctx, object, kCreateSurface, here, {desc, surface_word, 0}) != 0) {
                release_all();
                return write32(ctx, version, 0);
            }
            uint32_t surface = read32(ctx, surface_word);
            if (call_com(ctx, surface, kQueryInterface, here, {kSurface3Iid, surface3_word}) == 0) {
                write32(ctx, version, 0x500);
                call_com(ctx, surface, kRelease, here);
            }
            release_all();
        }();
    }
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake
