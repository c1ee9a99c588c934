// The game's TextureLoader, which fills an engine texture slot from the game's texture data file, and the small
// file-access layer it reads through.
#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/engine_binding/engine_binding_layout.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kTextureFileName = 0x4bfe6c, kLoadFailedText = 0x4bfe5c, kFileInfoFailedText = 0x4bfe78;
constexpr uint32_t kPathBufferSize = 264, kFileInformationSize = 52, kOfstructSize = 136;
constexpr uint32_t kRawTextureSize = 0x20000, kTexelsPerLine = 0x100;
constexpr uint32_t kFileBufferAlloc = 0x4041b0, kCloseFileHandle = 0x4041c0, kEngineFileRead = 0x404300,
                   kOpenFileRead = 0x4043d0, kReadFileAt = 0x4043f0;

}  // namespace

// u32 texture_load_count_get(void)
GUEST_FUNCTION(0x4041a0, texture_load_count_get) { return_cdecl(ctx, read32(ctx, kTextureLoadCount)); }

// void* file_buffer_alloc(u32 size): the C runtime's malloc.
GUEST_FUNCTION(0x4041b0, file_buffer_alloc) {
    uint32_t size = arg(ctx, 0);
    return_cdecl(ctx, call_cdecl_at(ctx, import_target(ctx, kMallocSlot), here, {size}));
}

// int close_file_handle(HANDLE handle): CloseHandle's answer.
GUEST_FUNCTION(0x4041c0, close_file_handle) {
    uint32_t handle = arg(ctx, 0);
    return_cdecl(ctx, call_stdcall_at(ctx, import_target(ctx, kCloseHandleSlot), here, {handle}));
}

// int engine_file_callback(u32 load_a, u32 load_b, void* slot): the TextureLoader. Reads load_b bytes from byte
// load_a of the texture data file: exactly 0x20000 bytes are raw texels read into the slot; any other length is a
// "VISN" frame read into the scratch block and decoded into the slot. A frame longer than the scratch block, or a
// directory too long for the path buffer, is refused and leaves the slot as it was. Every call is counted and
// answers 1.
GUEST_FUNCTION(0x4041d0, engine_file_callback) {
    uint32_t load_a = arg(ctx, 0), load_b = arg(ctx, 1), slot = arg(ctx, 2);
    ctx.esp -= kPathBufferSize;
    uint32_t path = ctx.esp;
    uint64_t length = uint64_t(guest_strlen(ctx, kConfigTextureDir)) + guest_strlen(ctx, kTextureFileName);
    if (length < kPathBufferSize) {
        std::string text = read_guest_bytes(ctx, kConfigTextureDir) + read_guest_bytes(ctx, kTextureFileName);
        copy_to_guest(ctx, path, text.c_str(), static_cast<uint32_t>(text.size()) + 1);
        if (load_b == kRawTextureSize) {
            if (call_cdecl_at(ctx, kEngineFileRead, here, {path, slot, load_a, kRawTextureSize}) == 0)
                debug_report(ctx, here, 2821, kLoadFailedText);
        } else if (load_b <= kTextureScratchSize) {
            uint32_t scratch = read32(ctx, tracked_block(read32(ctx, kTextureScratchHandle)));
            if (call_cdecl_at(ctx, kEngineFileRead, here, {path, scratch, load_a, load_b}) == 0)
                debug_report(ctx, here, 2802, kLoadFailedText);
            call_entry(ctx, kRendDecodeVideoFrameB, here, {scratch, slot, kTexelsPerLine});
        }
    }
    ctx.esp += kPathBufferSize;
    write32(ctx, kTextureLoadCount, read32(ctx, kTextureLoadCount) + 1);
    return_cdecl(ctx, 1);
}

// void* engine_file_read(const char* path, void* dest, u32 offset, u32 size): size bytes from byte offset of
// the file into dest, or into a new block when dest is 0; the buffer, or 0 on failure.
GUEST_FUNCTION(0x404300, engine_file_read) {
    uint32_t path = arg(ctx, 0), dest = arg(ctx, 1), offset = arg(ctx, 2), size = arg(ctx, 3);
    ctx.esp -= kFileInformationSize;
    uint32_t info = ctx.esp;
    fill_guest(ctx, info, 0, kFileInformationSize);
    uint32_t handle = call_cdecl_at(ctx, kOpenFileRead, here, {path});
    uint32_t result = 0;
    if (call_stdcall_at(ctx, import_target(ctx, kGetFileInformationSlot), here, {handle, info}) == 0) {
        call_cdecl_at(ctx, kCloseFileHandle, here, {handle});
        debug_report(ctx, here, 2739, kFileInfoFailedText);
    } else {
        uint32_t buffer = dest != 0 ? dest : call_cdecl_at(ctx, kFileBufferAlloc, here, {size});
        if (buffer != 0 && call_cdecl_at(ctx, kReadFileAt, here, {handle, buffer, size, offset}) != 0) result = buffer;
        call_cdecl_at(ctx, kCloseFileHandle, here, {handle});
    }
    ctx.esp += kFileInformationSize;
    return_cdecl(ctx, result);
}

// HANDLE open_file_read(const char* path): OpenFile for reading; -1 on failure.
GUEST_FUNCTION(0x4043d0, open_file_read) {
    uint32_t path = arg(ctx, 0);
    ctx.esp -= kOfstructSize;
    uint32_t info = ctx.esp;
    uint32_t handle = call_stdcall_at(ctx, import_target(ctx, kOpenFileSlot), here, {path, info, 0});
    ctx.esp += kOfstructSize;
    return_cdecl(ctx, handle);
}

// int read_file_at(HANDLE handle, void* buffer, u32 size, u32 offset): ReadFile's answer after moving to the
// unsigned position offset.
GUEST_FUNCTION(0x4043f0, read_file_at) {
    uint32_t handle = arg(ctx, 0), buffer = arg(ctx, 1), size = arg(ctx, 2), offset = arg(ctx, 3);
    push32(ctx, 0);  // the bytes read
    push32(ctx, 0);  // the high part of the position
    uint32_t high = ctx.esp, count = ctx.esp + 4;
    call_stdcall_at(ctx, import_target(ctx, kSetFilePointerSlot), here, {handle, offset, high, 0});
    uint32_t ok = call_stdcall_at(ctx, import_target(ctx, kReadFileSlot), here, {handle, buffer, size, count, 0});
    ctx.esp += 8;
    return_cdecl(ctx, ok);
}

}  // namespace sporewake
