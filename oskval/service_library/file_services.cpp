// The library's file services: open, read, seek, close, end of file and loading a whole file. Each is cdecl and
// answers in eax; the Windows calls go through the library's own import slots.
#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "oskval/service_library/oskval_layout.h"

namespace oskval {

using namespace recomp;

namespace {

constexpr uint32_t kGenericRead = 0x80000000, kFileShareRead = 1, kOpenExisting = 3;
constexpr uint32_t kFileInformationSize = 52, kFileSizeLow = 36;

constexpr uint32_t kSvcAlloc = 0x14001180, kSvcFree = 0x14001190, kSvcClose = 0x14001060, kSvcOpen = 0x14001160,
                   kSvcRead = 0x14001070;

}  // namespace

// int svc_close(HANDLE handle): CloseHandle's answer.
GUEST_FUNCTION(0x14001060, svc_close) {
    uint32_t handle = arg(ctx, 0);
    uint32_t closed = call_stdcall_at(ctx, import_target(ctx, kCloseHandleSlot), here, {handle});
    return_cdecl(ctx, closed);
}

// int svc_eof(HANDLE): whether the last read of any file transferred nothing; the handle is not read.
GUEST_FUNCTION(0x14001050, svc_eof) { return_cdecl(ctx, read32(ctx, kEndOfFileFlag)); }

// HANDLE svc_open(const char* path): an existing file, read only, shared for reading; -1 when it can't be opened.
GUEST_FUNCTION(0x14001160, svc_open) {
    uint32_t path = arg(ctx, 0);
    uint32_t handle = call_stdcall_at(ctx, import_target(ctx, kCreateFileSlot), here,
                                      {path, kGenericRead, kFileShareRead, 0, kOpenExisting, 0, 0});
    return_cdecl(ctx, handle);
}

// int svc_read(HANDLE handle, void* buffer, u32 count): ReadFile's answer; sets the end-of-file flag when
// nothing was transferred.
GUEST_FUNCTION(0x14001070, svc_read) {
    uint32_t handle = arg(ctx, 0), buffer = arg(ctx, 1), count = arg(ctx, 2);
    write32(ctx, kEndOfFileFlag, 0);
    push32(ctx, 0);  // the local byte count
    uint32_t transferred_at = ctx.esp;
    uint32_t ok =
        call_stdcall_at(ctx, import_target(ctx, kReadFileSlot), here, {handle, buffer, count, transferred_at, 0});
    uint32_t transferred = pop32(ctx);
    write32(ctx, kEndOfFileFlag, transferred == 0 ? 1 : 0);
    return_cdecl(ctx, ok);
}

// int svc_seek(HANDLE handle, i32 position): 1, or 0 when SetFilePointer fails.
GUEST_FUNCTION(0x14001030, svc_seek) {
    uint32_t handle = arg(ctx, 0), position = arg(ctx, 1);
    uint32_t moved = call_stdcall_at(ctx, import_target(ctx, kSetFilePointerSlot), here, {handle, position, 0, 0});
    return_cdecl(ctx, moved == 0xFFFFFFFFu ? 0 : 1);
}

// void* svc_load_file(const char* path, void* buffer): the whole file into buffer, or into a new block when
// buffer is 0; 0 on failure. The file is closed on every path, and a new block is given back when the file
// cannot be read into it (the caller, answered 0, never learns of it).
GUEST_FUNCTION(0x140010b0, svc_load_file) {
    uint32_t path = arg(ctx, 0), buffer = arg(ctx, 1);
    ctx.esp -= kFileInformationSize;
    uint32_t info = ctx.esp;
    fill_guest(ctx, info, 0, kFileInformationSize);
    uint32_t handle = call_cdecl_at(ctx, kSvcOpen, here, {path});
    uint32_t result = 0;
    if (call_stdcall_at(ctx, import_target(ctx, kGetFileInformationSlot), here, {handle, info}) != 0) {
        uint32_t size = read32(ctx, info + kFileSizeLow);
        const bool new_block = buffer == 0;
        if (new_block) buffer = call_cdecl_at(ctx, kSvcAlloc, here, {size});
        if (buffer != 0 && call_cdecl_at(ctx, kSvcRead, here, {handle, buffer, size}) != 0)
            result = buffer;
        else if (new_block && buffer != 0)
            call_cdecl_at(ctx, kSvcFree, here, {buffer});
    }
    call_cdecl_at(ctx, kSvcClose, here, {handle});
    ctx.esp += kFileInformationSize;
    return_cdecl(ctx, result);
}

}  // namespace oskval
