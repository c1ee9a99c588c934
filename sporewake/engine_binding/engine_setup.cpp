// Starting the bound engine: for a mission's scene (engine_setup_a, which builds the three directories from a
// short data name), for the unit screen's model scene (engine_setup_b, given the directories), and closing a
// start-up of the first kind again.
#include <string>
#include <vector>

#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/engine_binding/engine_binding_layout.h"
#include "sporewake/engine_binding/engine_guard.h"
#include "sporewake/engine_binding/engine_setup_words.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kSetupAScopeTable = 0x4b1030, kSetupBScopeTable = 0x4b1040, kInitGuardText = 0x4bfc18;
constexpr uint32_t kFolderFormat = 0x4bfc68, kTextureDirFormat = 0x4bfc58, kResourceDirFormat = 0x4bfc48,
                   kMathDirFormat = 0x4bfc3c;
constexpr uint32_t kPreloadedTextures[] = {0x4bfc10, 0x4bfc08, 0x4bfc00, 0x4bfbf8};
constexpr uint32_t kSpriteTextureName = 0x4bfc10;
constexpr uint32_t kEngineSetDepthMapping = 0x404060, kEngineGuardedCallI = 0x403f10, kEngineGuardedCallJ = 0x403f80,
                   kEngineCloseIfOpen = 0x403060;
constexpr uint32_t kTextureLoader = 0x4041d0;
constexpr uint32_t kMissionDataDir = 10;
constexpr uint32_t kInitOk = 100000;

// The guard frame's locals of engine_setup_a: the folder, then the three directories as built.
constexpr uint32_t kFolder = 0, kBuilt = kDirectorySize, kSetupALocals = 4 * kDirectorySize;

// Copies a text into a buffer of `size` bytes, cut to the buffer with its terminating zero.
void copy_text(CpuContext& ctx, uint32_t dest, uint32_t src, uint32_t size) {
    std::string text = read_guest_bytes(ctx, src);
    if (text.size() >= size) text.resize(size - 1);
    copy_to_guest(ctx, dest, text.c_str(), static_cast<uint32_t>(text.size()) + 1);
}

bool same_text(const CpuContext& ctx, uint32_t a, uint32_t b) {
    return read_guest_bytes(ctx, a) == read_guest_bytes(ctx, b);
}

// The pixel format of the display: RGB555 output for the format word 2, else RGB565.
void set_pixel_format(CpuContext& ctx, uint32_t return_to) {
    bool rgb555 = read32(ctx, kDisplayPixelFormat) == 2;
    write32(ctx, kConfigBitsPerPixel, rgb555 ? 15 : 16);
    call_entry(ctx, kRendVideoInit, return_to, {rgb555 ? 0x555u : 0x565u});
}

// The slots start at the first 0x20000 boundary above the block's start.
void set_texture_memory(CpuContext& ctx) {
    write32(ctx, kConfigTextureMemory, (read32(ctx, kTextureMemoryBlock) & ~(kTextureSlotSize - 1)) + kTextureSlotSize);
}

// engine_setup_a from its step 15 on, the normal path's and the guard handler's.
uint32_t finish_setup_a(CpuContext& ctx, uint32_t return_to) {
    call_cdecl_at(ctx, kEngineGuardedCallI, return_to);
    for (uint32_t name : kPreloadedTextures) call_cdecl_at(ctx, kEngineGuardedCallJ, return_to, {name});
    write32(ctx, kSpriteTextureNumber, call_entry(ctx, kRendFindTexture, return_to, {kSpriteTextureName}));
    write32(ctx, kEngineOpen, 1);
    write32(ctx, kTextureLoadCount, 0);
    return 1;
}

// engine_setup_b from its step 7 on.
uint32_t finish_setup_b(CpuContext& ctx, uint32_t return_to) {
    call_cdecl_at(ctx, kEngineGuardedCallI, return_to);
    write32(ctx, kSpriteTextureNumber, call_entry(ctx, kRendFindTexture, return_to, {kSpriteTextureName}));
    write32(ctx, kTextureLoadCount, 0);
    return 1;
}

// rend_init on EngineConfig inside the guard; false after the debug report of a failed start-up.
bool start_engine(CpuContext& ctx, SehGuard& guard, uint32_t report_line, uint32_t return_to) {
    guard.enter_try();
    uint32_t status = call_entry(ctx, kRendInit, return_to, {kEngineConfig});
    guard.leave_try();
    if (status != kInitOk) debug_report(ctx, return_to, report_line);
    return status == kInitOk;
}

// The directories of a mission's data name: the folder from the name, then texture, resource and maths
// directory each from its format, the data path of the folder and the folder. A text that would not fit its
// 260-byte buffer is refused.
bool build_directories(CpuContext& ctx, const SehGuard& guard, uint32_t data_name, uint32_t return_to) {
    uint32_t folder = guard.local(kFolder);
    if (guest_strlen(ctx, kFolderFormat) + uint64_t(guest_strlen(ctx, data_name)) >= kDirectorySize) return false;
    call_cdecl_at(ctx, import_target(ctx, kSprintfSlot), return_to, {folder, kFolderFormat, data_name});
    const uint32_t formats[] = {kTextureDirFormat, kResourceDirFormat, kMathDirFormat};
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t path = call_cdecl_at(ctx, kDataPath, return_to, {kMissionDataDir, folder});
        uint64_t length = uint64_t(guest_strlen(ctx, formats[i])) + guest_strlen(ctx, path) + guest_strlen(ctx, folder);
        if (length >= kDirectorySize) return false;
        call_cdecl_at(ctx, import_target(ctx, kWsprintfSlot), return_to,
                      {guard.local(kBuilt + i * kDirectorySize), formats[i], path, folder});
    }
    copy_text(ctx, kConfigMathDir, guard.local(kBuilt + 2 * kDirectorySize), kDirectorySize);
    copy_text(ctx, kConfigTextureDir, guard.local(kBuilt), kDirectorySize);
    copy_text(ctx, kConfigResourceDir, guard.local(kBuilt + kDirectorySize), kDirectorySize);
    return true;
}

uint32_t setup_a(CpuContext& ctx, SehGuard& guard, uint32_t data_name, uint32_t scene_name, uint32_t here) {
    bool open = read32(ctx, kEngineOpen) == 1;
    if (open && same_text(ctx, data_name, kEngineDataName) && same_text(ctx, scene_name, kEngineSceneName)) return 1;
    if (open && call_cdecl_at(ctx, kEngineCloseIfOpen, here) == 0) {
        debug_report(ctx, here, 589);
        return 0;
    }
    // The data name's global has room for three characters: a longer name is kept cut, and never equals the
    // name it came from.
    copy_text(ctx, kEngineDataName, data_name, kEngineDataNameSize);
    copy_text(ctx, kEngineSceneName, scene_name, kEngineSceneNameSize);
    if (!build_directories(ctx, guard, data_name, here)) {
        debug_report(ctx, here, 737);
        return 0;
    }
    write32(ctx, kConfigTextureLoader, kTextureLoader);
    set_pixel_format(ctx, here);
    call_cdecl_at(ctx, kEngineSetDepthMapping, here, {80, 80, 80});
    write32(ctx, kConfigTextureSlots, 25);
    set_texture_memory(ctx);
    call_entry(ctx, kRendSetCullBox, here, {0xffc00000, 0xffc00000, 0xffc00000, 0x400000, 0x400000, 0x400000});
    call_entry(ctx, kRendSetFarDistance, here, {0x7fffffff});
    if (!start_engine(ctx, guard, 737, here)) return 0;
    return finish_setup_a(ctx, here);
}

}  // namespace

namespace {
constexpr uint32_t kSetupWords = kSpriteTextureNumber,
                   kSetupWordsEnd = kEngineSceneName + kEngineSceneNameSize, kOpenInWords = kEngineOpen - kSetupWords,
                   kConfigEnd = kConfigTextureLoader + 4;

std::vector<uint8_t> bytes_at(const CpuContext& ctx, uint32_t from, uint32_t to) {
    std::vector<uint8_t> out(to - from);
    for (uint32_t i = 0; i < out.size(); ++i) out[i] = read8(ctx, from + i);
    return out;
}
void put_bytes(CpuContext& ctx, uint32_t at, const std::vector<uint8_t>& bytes) {
    for (uint32_t i = 0; i < bytes.size(); ++i) write8(ctx, at + i, bytes[i]);
}
}  // namespace

EngineSetupWords engine_setup_words(const CpuContext& ctx) {
    return {bytes_at(ctx, kSetupWords, kSetupWordsEnd), bytes_at(ctx, kEngineConfig, kConfigEnd)};
}

bool put_back_engine_setup_words(CpuContext& ctx, const EngineSetupWords& words) {
    if (words.names.size() != kSetupWordsEnd - kSetupWords || words.config.size() != kConfigEnd - kEngineConfig)
        return false;
    bool was_open = (words.names[kOpenInWords] | words.names[kOpenInWords + 1] | words.names[kOpenInWords + 2] |
                     words.names[kOpenInWords + 3]) != 0;
    if (was_open || read32(ctx, kEngineOpen) != 0) return false;
    put_bytes(ctx, kSetupWords, words.names);
    put_bytes(ctx, kEngineConfig, words.config);
    return true;
}

// int engine_setup_a(const char* data_name, const char* scene_name): 1 when the engine is (or already was)
// started for these names, 0 on failure.
GUEST_FUNCTION(0x402cb0, engine_setup_a) {
    uint32_t data_name = arg(ctx, 0), scene_name = arg(ctx, 1);
    SehGuard guard(ctx, kSetupAScopeTable, kSetupALocals);
    uint32_t result = setup_a(ctx, guard, data_name, scene_name, here);
    guard.close();
    return_cdecl(ctx, result);
}

GUEST_FUNCTION(0x402fc8, engine_setup_a_filter) { guard_filter(ctx, kInitGuardText, here); }
GUEST_FUNCTION(0x402fdb, engine_setup_a_handler) {
    resume_after_guard(ctx);
    uint32_t result = finish_setup_a(ctx, here);
    close_guard_frame(ctx);
    return_cdecl(ctx, result);
}

// int engine_close_if_open(void): gives back the resources of a start-up by engine_setup_a; always 1.
GUEST_FUNCTION(0x403060, engine_close_if_open) {
    if (read32(ctx, kEngineOpen) != 0) {
        call_entry(ctx, kRendFreeResources, here);
        write32(ctx, kEngineOpen, 0);
        copy_text(ctx, kEngineDataName, kEmptyString, kEngineDataNameSize);
        copy_text(ctx, kEngineSceneName, kEmptyString, kEngineSceneNameSize);
    }
    return_cdecl(ctx, 1);
}

// int engine_setup_b(const char* resource_dir, const char* texture_dir, const char* math_dir): 1 or 0. Keeps
// texture_slots, engine_open and the names of engine_setup_a.
GUEST_FUNCTION(0x4030e0, engine_setup_b) {
    uint32_t resource_dir = arg(ctx, 0), texture_dir = arg(ctx, 1), math_dir = arg(ctx, 2);
    SehGuard guard(ctx, kSetupBScopeTable, 0);
    uint32_t result = 0;
    if (read32(ctx, kEngineOpen) == 1 && call_cdecl_at(ctx, kEngineCloseIfOpen, here) == 0) {
        debug_report(ctx, here, 854);
    } else {
        copy_text(ctx, kConfigMathDir, math_dir, kDirectorySize);
        copy_text(ctx, kConfigTextureDir, texture_dir, kDirectorySize);
        copy_text(ctx, kConfigResourceDir, resource_dir, kDirectorySize);
        write32(ctx, kConfigTextureLoader, kTextureLoader);
        set_pixel_format(ctx, here);
        set_texture_memory(ctx);
        if (start_engine(ctx, guard, 913, here)) result = finish_setup_b(ctx, here);
    }
    guard.close();
    return_cdecl(ctx, result);
}

GUEST_FUNCTION(0x40324e, engine_setup_b_filter) { guard_filter(ctx, kInitGuardText, here); }
GUEST_FUNCTION(0x403261, engine_setup_b_handler) {
    resume_after_guard(ctx);
    uint32_t result = finish_setup_b(ctx, here);
    close_guard_frame(ctx);
    return_cdecl(ctx, result);
}

}  // namespace sporewake
