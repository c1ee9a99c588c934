// The unit screen's model scene: reset, open (the object client and the engine's directories for the scene's
// kind), start (phase 0), the frame step that plays the entries of a phase one after another and loads the next
// phase past the last, and close.
#include <algorithm>
#include <cstring>

#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/model_scene/model_scene_layout.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake::model_scene {

using namespace recomp;

namespace {

// The projection factor D (a double) and the tick factor T (a float, per millisecond).
constexpr uint32_t kProjectionFactor = 0x4b1570, kTickFactor = 0x4b157c;
// Kind 0..15 to an index 0..7 into the target table, whose entries are the codes of the directory-format sets.
constexpr uint32_t kKindTable = 0x46588c, kTargetTable = 0x46586c, kKinds = 16;

// The directory-format sets by the address of their code: resource, texture and maths directory formats.
struct DirectorySet {
    uint32_t code;
    uint32_t resource, texture, maths;
};
constexpr DirectorySet kDirectorySets[] = {
    {0x4655ac, 0x4cb664, 0x4cb650, 0x4cb640}, {0x465601, 0x4cb628, 0x4cb610, 0x4cb5fc},
    {0x465656, 0x4cb5e4, 0x4cb5cc, 0x4cb5b8}, {0x4656ab, 0x4cb5a0, 0x4cb588, 0x4cb574},
    {0x465700, 0x4cb55c, 0x4cb544, 0x4cb530}, {0x465755, 0x4cb518, 0x4cb500, 0x4cb4ec},
    {0x4657a7, 0x4cb4d8, 0x4cb4c4, 0x4cb4b4},
};

constexpr uint32_t kOpenLimit = 0x7fffffff, kMainLimit = 0x400000;
constexpr uint32_t kDirectorySize = 260;
// What wsprintfA may write at most, its 1024 characters and the 0 byte; a result is then cut to its buffer.
constexpr uint32_t kFinished = 6;

void set_cull_box(CpuContext& ctx, uint32_t here, uint32_t limit) {
    uint32_t low = 0u - limit;
    engine_entry(ctx, kRendSetCullBox, here, {low, low, low, limit, limit, limit});
    engine_entry(ctx, kRendSetFarDistance, here, {kOpenLimit});
}

// wsprintfA(buffer, format, data_path(13)), the result cut to the buffer's size.
void format_directory(CpuContext& ctx, uint32_t here, uint32_t buffer, uint32_t format) {
    uint32_t dir = call_cdecl_at(ctx, kDataPath, here, {kSceneDataDir});
    sporewake::format_text_cut(ctx, here, buffer, kDirectorySize, format, {dir});
}

const DirectorySet* directory_set_of(CpuContext& ctx, uint32_t kind) {
    if (kind >= kKinds) return nullptr;
    uint32_t code = read32(ctx, kTargetTable + 4 * read8(ctx, kKindTable + kind));
    for (const DirectorySet& set : kDirectorySets)
        if (set.code == code) return &set;
    return nullptr;
}

// The time since the last drawn step, in the client's units: (now - last) x T as a float.
float step_time(CpuContext& ctx, uint32_t here) {
    uint32_t now = call_stdcall_at(ctx, import_target(ctx, kGetTickCountSlot), here);
    write32(ctx, kTickNow, now);
    uint32_t elapsed = now - read32(ctx, kTickLast);
    return static_cast<float>(static_cast<double>(static_cast<int64_t>(elapsed)) *
                              static_cast<double>(read_f32(ctx, kTickFactor)));
}

uint32_t float_bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

uint32_t draw(CpuContext& ctx, uint32_t here, uint32_t target, float dt) {
    return call_thiscall_at(ctx, kObjclientDrawFrame, read32(ctx, kClient), here, {target, float_bits(dt)});
}

}  // namespace

// int __cdecl model_scene_reset(void): no scene, no kind, no phase; the client is not deleted.
GUEST_FUNCTION(0x4653c0, model_scene_reset) {
    write32(ctx, kClient, 0);
    write32(ctx, kActive, 0);
    write32(ctx, kRunning, 0);
    write32(ctx, kPhase, 0xffffffffu);
    write32(ctx, kKind, 0xffffffffu);
    return_cdecl(ctx, 0xffffffffu);
}

// int __cdecl model_scene_is_active(void)
GUEST_FUNCTION(0x4658a0, model_scene_is_active) { return_cdecl(ctx, read32(ctx, kActive)); }

// int __cdecl model_scene_open(int x, int y, int width, int height, int kind): 1 when the scene is open with
// its engine set up; 0 for a scene open already, or after a failed engine set-up (the scene stays open).
//
// A kind without a directory set (above 15, or one the game's tables lead to no set) sets the engine up with
// empty directories.
GUEST_FUNCTION(0x4653e0, model_scene_open) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1), width = arg_i32(ctx, 2), height = arg_i32(ctx, 3);
    uint32_t kind = arg(ctx, 4);
    set_cull_box(ctx, here, kOpenLimit);
    if (read32(ctx, kActive) != 0) {
        scene_report(ctx, here);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, kActive, 1);
    write32(ctx, kRunning, 0);
    write32(ctx, kClockRestart, 0);

    uint32_t client = scene_new(ctx, kClientSize, here);
    fpu_push(ctx, static_cast<double>(width) * read_f64(ctx, kProjectionFactor));
    call(ctx, import_target(ctx, kFtolSlot), here);
    uint32_t projection = ctx.eax;
    uint32_t work = call_cdecl_at(ctx, kMemoryBlockPointer, here);
    bool half = call_cdecl_at(ctx, kOptionsValueFc, here) == 1;
    int32_t w = half ? width / 2 : width, h = half ? height / 2 : height;
    call_thiscall_at(ctx, kClientConstruct, client, here,
                     {uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h), work, projection, half ? 1u : 0u});
    write32(ctx, kClient, client);
    write32(ctx, client + kClientBytesPerRow, call_cdecl_at(ctx, kDisplayPitch, here));
    write32(ctx, kKind, kind);

    uint32_t ok = 0;
    {
        GuestLocals dirs(ctx, 3 * kDirectorySize);
        uint32_t resource = dirs.at, texture = dirs.at + kDirectorySize, maths = dirs.at + 2 * kDirectorySize;
        for (uint32_t at : {resource, texture, maths}) write8(ctx, at, 0);
        if (const DirectorySet* set = directory_set_of(ctx, kind)) {
            format_directory(ctx, here, resource, set->resource);
            format_directory(ctx, here, texture, set->texture);
            format_directory(ctx, here, maths, set->maths);
        }
        ok = call_cdecl_at(ctx, kEngineSetupB, here, {resource, texture, maths});
    }
    if (ok == 0) {
        scene_report(ctx, here);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl model_scene_start(void): phase 0 loaded and started.
GUEST_FUNCTION(0x465b70, model_scene_start) {
    if (read32(ctx, kActive) == 0 || read32(ctx, kRunning) != 0) {
        scene_report(ctx, here);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, kRunning, 1);
    write32(ctx, kPhase, 0);
    if (call_cdecl_at(ctx, kLoadPhase, here) == 0) {
        scene_report(ctx, here);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl model_scene_frame(void* target): one step of the scene drawn into target; 1 while it plays.
GUEST_FUNCTION(0x4658b0, model_scene_frame) {
    uint32_t target = arg(ctx, 0);
    if (read32(ctx, kActive) == 0) {
        scene_report(ctx, here);
        return return_cdecl(ctx, 0);
    }
    if (read32(ctx, kRunning) == 0) return return_cdecl(ctx, 0);
    if (read32(ctx, kClockRestart) != 0) {
        write32(ctx, kClockRestart, 0);
        write32(ctx, kTickNow, 0);
        write32(ctx, kTickLast, call_stdcall_at(ctx, import_target(ctx, kGetTickCountSlot), here));
    }
    if (draw(ctx, here, target, step_time(ctx, here)) != kFinished) {
        write32(ctx, kTickLast, read32(ctx, kTickNow));
        return return_cdecl(ctx, 1);
    }

    slot_call(ctx, kIterNext, kCursor, here);
    if (slot_call(ctx, kIterAtEnd, kCursor, here) != 0) {
        if (call_cdecl_at(ctx, kLoadPhase, here) == 0) {
            write32(ctx, kRunning, 0);
            return return_cdecl(ctx, 0);
        }
        return return_cdecl(ctx, 1);
    }

    // The next entry: its four strings copied, the client run with copies of the two object names.
    uint32_t entry = call_thiscall_at(ctx, kCursorEntry, kCursor, here);
    {
        GuestLocals strings(ctx, 4 * 8);
        for (uint32_t i = 0; i < 4; ++i) slot_call(ctx, kStringCopyConstruct, strings.at + 8 * i, here, {entry + 8 * i});
        {
            // The by-value arguments: first object, second object, 0 (the callee destroys the copies).
            ctx.esp -= 20;
            uint32_t args = ctx.esp;
            slot_call(ctx, kStringCopyConstruct, args, here, {strings.at + 8});
            slot_call(ctx, kStringCopyConstruct, args + 8, here, {strings.at + 24});
            write32(ctx, args + 16, 0);
            ctx.ecx = read32(ctx, kClient);
            call(ctx, kObjclientRun, here);
        }
        draw(ctx, here, target, step_time(ctx, here));
        write32(ctx, kTickLast, read32(ctx, kTickNow));
        for (uint32_t i = 4; i-- > 0;) destroy_string(ctx, strings.at + 8 * i, here);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl model_scene_close(void): the client deleted, the list emptied, the engine's resources freed and
// its main cull box back; 0 when no scene was open. The client word keeps the old address.
GUEST_FUNCTION(0x465c00, model_scene_close) {
    if (read32(ctx, kActive) == 0) {
        scene_report(ctx, here);
        return return_cdecl(ctx, 0);
    }
    call_cdecl_at(ctx, kMusicEnabledSet, here, {0});
    set_cull_box(ctx, here, kMainLimit);
    write32(ctx, kRunning, 0);
    write32(ctx, kActive, 0);
    if (uint32_t client = read32(ctx, kClient); client != 0) call_virtual(ctx, client, 0, here, {1});
    slot_call(ctx, kListClear, kList, here);
    call_cdecl_at(ctx, kEngineFreeResources, here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::model_scene
