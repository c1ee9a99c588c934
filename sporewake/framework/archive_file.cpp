// Stream, the framework's abstract byte stream, and ArchiveFile {vptr, data, size, position}: a read-only
// stream over a whole file that its constructor loads into a block of the guest heap.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kStreamVtable = 0x4b178c, kArchiveVtable = 0x4b17a4;
constexpr uint32_t kData = 0x04, kSize = 0x08, kPosition = 0x0c;
constexpr uint32_t kArchiveClose = 0x4831da;
constexpr uint32_t kStaticName = 0x524038, kStaticNameGuard = 0x524040, kStaticNameText = 0x4f6790,
                   kStaticNameConstruct = 0x482dc5, kStaticNameDestroy = 0x482de6;
// Texts of the three reports (game data).
constexpr uint32_t kOpenFailed = 0x4f6878, kErrnoLead = 0x4f6798, kReportEnd = 0x4c18b4, kNoMemory = 0x4f682c,
                   kNoMemoryEnd = 0x4f6818, kReadFailed = 0x4f67c8;
constexpr uint32_t kOpenFlags = 0x8020, kDenyWrite = 0x20;  // _O_BINARY | _O_SEQUENTIAL, read-only; _SH_DENYWR

// The constructor's frame: this at [ebp-0x10], the last append's result at [ebp-0x1c], locals down to ebp-0x60.
constexpr uint32_t kSavedThis = 0x10, kAppendResult = 0x1c, kLocals = 0x54;

uint32_t crt(CpuContext& ctx, uint32_t slot, uint32_t here, std::initializer_list<uint32_t> args) {
    return call_cdecl_at(ctx, import_target(ctx, slot), here, args);
}

// a += b, chained through [ebp-0x1c] as the first failure keeps it.
void append_chained(CpuContext& ctx, uint32_t a, uint32_t b, uint32_t here) {
    write32(ctx, ctx.ebp - kAppendResult, slot_call(ctx, kStringAppend, a, here, {b, 1}));
}
uint32_t chained(const CpuContext& ctx) { return read32(ctx, ctx.ebp - kAppendResult); }

// A local of the frame destroyed by its stub, the state word back to `state`.
void destroy_by(CpuContext& ctx, uint32_t stub, uint32_t state, uint32_t here) {
    set_eh_state(ctx, state);
    call(ctx, stub, here);
}

// The report: the exception in its local, then its stub; the message by its stub.
void report_and_destroy(CpuContext& ctx, uint32_t message, uint32_t exception, uint32_t exception_state,
                        uint32_t exception_stub, uint32_t message_state, uint32_t message_stub, uint32_t here) {
    slot_call(ctx, kExceptionConstruct, exception, here, {message, 0});
    set_eh_state(ctx, exception_state);
    push32(ctx, exception);
    call(ctx, import_target(ctx, kReporterInstance), here);
    ctx.ecx = ctx.eax;
    call(ctx, import_target(ctx, kReporterReport), here);
    destroy_by(ctx, exception_stub, message_state, here);
    destroy_by(ctx, message_stub, 0, here);
}

void open_failed(CpuContext& ctx, uint32_t path, uint32_t here) {
    uint32_t message = ctx.ebp - 0x38, copy = ctx.ebp - 0x58, lead = ctx.ebp - 0x50, number = ctx.ebp - 0x60,
             end = ctx.ebp - 0x18, exception = ctx.ebp - 0x30;
    make_text(ctx, message, kOpenFailed, here);
    set_eh_state(ctx, 1);
    make_text(ctx, copy, path, here);
    set_eh_state(ctx, 2);
    make_text(ctx, lead, kErrnoLead, here);
    set_eh_state(ctx, 3);
    append_chained(ctx, message, copy, here);
    uint32_t error = read32(ctx, crt(ctx, kSlotErrno, here, {}));
    append_chained(ctx, chained(ctx), lead, here);
    crt(ctx, kNumberText, here, {number, error});
    set_eh_state(ctx, 4);
    append_chained(ctx, chained(ctx), number, here);
    destroy_by(ctx, 0x482f8c, 3, here);
    make_text(ctx, end, kReportEnd, here);
    set_eh_state(ctx, 5);
    append_chained(ctx, chained(ctx), end, here);
    destroy_by(ctx, 0x482fa7, 3, here);
    destroy_by(ctx, 0x482f9e, 2, here);
    destroy_by(ctx, 0x482f95, 1, here);
    report_and_destroy(ctx, message, exception, 6, 0x482f83, 1, 0x482fb0, here);
}

void no_memory(CpuContext& ctx, uint32_t fd, uint32_t size, uint32_t here) {
    crt(ctx, kSlotClose, here, {fd});
    uint32_t message = ctx.ebp - 0x38, number = ctx.ebp - 0x50, end = ctx.ebp - 0x18, exception = ctx.ebp - 0x30;
    make_text(ctx, message, kNoMemory, here);
    set_eh_state(ctx, 7);
    crt(ctx, kUnsignedText, here, {number, size});
    set_eh_state(ctx, 8);
    slot_call(ctx, kStringAppend, message, here, {number, 1});
    destroy_by(ctx, 0x483082, 7, here);
    make_text(ctx, end, kNoMemoryEnd, here);
    set_eh_state(ctx, 9);
    slot_call(ctx, kStringAppend, message, here, {end, 1});
    destroy_by(ctx, 0x48308b, 7, here);
    report_and_destroy(ctx, message, exception, 10, 0x483079, 7, 0x483094, here);
}

void read_failed(CpuContext& ctx, uint32_t self, uint32_t fd, uint32_t path, uint32_t here) {
    game_delete(ctx, read32(ctx, self + kData), here);
    write32(ctx, self + kData, 0);
    crt(ctx, kSlotClose, here, {fd});
    uint32_t message = ctx.ebp - 0x20, copy = ctx.ebp - 0x18, end = ctx.ebp - 0x38, exception = ctx.ebp - 0x48;
    make_text(ctx, message, kReadFailed, here);
    set_eh_state(ctx, 11);
    make_text(ctx, copy, path, here);
    set_eh_state(ctx, 12);
    make_text(ctx, end, kReportEnd, here);
    set_eh_state(ctx, 13);
    slot_call(ctx, kStringAppend, message, here, {copy, 1});  // failure 3's message lies over [ebp-0x1c]
    slot_call(ctx, kStringAppend, message, here, {end, 1});
    destroy_by(ctx, 0x483171, 12, here);
    destroy_by(ctx, 0x483168, 11, here);
    report_and_destroy(ctx, message, exception, 14, 0x48315f, 11, 0x48317a, here);
}

}  // namespace

// ArchiveFile::ArchiveFile(const char* path): the whole file into a new block. A file that does not open, a
// block that cannot be had or a short read is reported and leaves an object from which nothing can be read.
GUEST_FUNCTION(0x482e28, objarchive_open) {
    uint32_t self = ctx.ecx, path = arg(ctx, 0);
    open_frame_eh_prolog(ctx, 0x4831aa, kLocals, here);
    write32(ctx, self, kStreamVtable);
    set_eh_state(ctx, 0);
    write32(ctx, ctx.ebp - kSavedThis, self);
    write32(ctx, self, kArchiveVtable);
    write32(ctx, self + kData, 0);
    write32(ctx, self + kSize, 0);
    write32(ctx, self + kPosition, 0);
    uint32_t fd = crt(ctx, kSlotSopen, here, {path, kOpenFlags, kDenyWrite});
    if (fd == 0xFFFFFFFFu) {
        open_failed(ctx, path, here);
    } else {
        uint32_t size = crt(ctx, kSlotFilelength, here, {fd});
        write32(ctx, self + kSize, size);
        uint32_t data = game_new(ctx, size, here);
        write32(ctx, self + kData, data);
        if (data == 0) {
            no_memory(ctx, fd, size, here);
        } else if (crt(ctx, kSlotRead, here, {fd, data, size}) != size) {
            read_failed(ctx, self, fd, path, here);
        } else {
            crt(ctx, kSlotClose, here, {fd});
        }
    }
    set_eh_state(ctx, 0xFFFFFFFFu);
    close_frame(ctx);
    return_stdcall(ctx, 1, self);
}

FRAMEWORK_HANDLER(0x4831aa, objarchive_open_handler, 0x4b8608)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x482fb0, objarchive_open_unwind_message_a, 0x38, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x482f95, objarchive_open_unwind_path_a, 0x58, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x482f9e, objarchive_open_unwind_errno_lead, 0x50, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x482f8c, objarchive_open_unwind_errno_number, 0x60, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x482fa7, objarchive_open_unwind_end_a, 0x18, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x482f83, objarchive_open_unwind_exception_a, 0x30, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x483094, objarchive_open_unwind_message_b, 0x38, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x483082, objarchive_open_unwind_size_number, 0x50, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x48308b, objarchive_open_unwind_end_b, 0x18, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x483079, objarchive_open_unwind_exception_b, 0x30, kExceptionDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x48317a, objarchive_open_unwind_message_c, 0x20, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x483168, objarchive_open_unwind_path_c, 0x18, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x483171, objarchive_open_unwind_end_c, 0x38, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x48315f, objarchive_open_unwind_exception_c, 0x48, kExceptionDestruct)

// The Stream part: its vtable back into the saved this.
GUEST_FUNCTION(0x4831b4, objarchive_open_unwind_stream) {
    write32(ctx, read32(ctx, ctx.ebp - kSavedThis), kStreamVtable);
    return_cdecl_void(ctx);
}

// ArchiveFile::~ArchiveFile: the file's bytes go; data, size and position keep their values.
GUEST_FUNCTION(0x4831da, objarchive_close) {
    uint32_t self = ctx.ecx;
    open_frame_eh_prolog(ctx, 0x483220, 4, here);
    write32(ctx, self, kArchiveVtable);
    set_eh_state(ctx, 0);
    write32(ctx, ctx.ebp - kSavedThis, self);
    uint32_t data = read32(ctx, self + kData);
    if (data != 0) game_delete(ctx, data, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x48322a, here);
    close_frame(ctx);
    return_stdcall_void(ctx, 0);
}

FRAMEWORK_HANDLER(0x483220, objarchive_close_handler, 0x4b86a0)

GUEST_FUNCTION(0x48322a, objarchive_close_unwind_stream) {
    write32(ctx, read32(ctx, ctx.ebp - kSavedThis), kStreamVtable);
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(0x4831bc, archive_file_destroy) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    call_thiscall_at(ctx, kArchiveClose, self, here);
    if (flags & 1) game_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x482e09, stream_destroy) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    write32(ctx, self, kStreamVtable);
    if (flags & 1) game_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

// read(destination, count): all count bytes and 1, or nothing and 0. An object whose block was never had or
// was given back (data 0) holds no bytes, whatever its size says.
GUEST_FUNCTION(0x483244, archive_file_read) {
    uint32_t self = ctx.ecx, destination = arg(ctx, 0), count = arg(ctx, 1);
    uint32_t data = read32(ctx, self + kData), size = read32(ctx, self + kSize),
             position = read32(ctx, self + kPosition);
    uint32_t left = data != 0 && position <= size ? size - position : 0;
    if (count > left) {
        return_stdcall(ctx, 2, 0);
        return;
    }
    if (count != 0) call_cdecl_at(ctx, kMemcpyStub, here, {destination, data + position, count});
    write32(ctx, self + kPosition, position + count);
    return_stdcall(ctx, 2, 1);
}

GUEST_FUNCTION(0x483232, archive_file_is_open) {
    return_stdcall(ctx, 0, read32(ctx, ctx.ecx + kData) != 0 ? 1 : 0);
}

GUEST_FUNCTION(0x48323a, archive_file_at_end) {
    uint32_t self = ctx.ecx;
    return_stdcall(ctx, 0, read32(ctx, self + kPosition) >= read32(ctx, self + kSize) ? 1 : 0);
}

// --- The source file's static name ------------------------------------------------------------------------

GUEST_FUNCTION(0x482dbb, archive_static_name_init) {
    call(ctx, kStaticNameConstruct, here);
    call_cdecl_at(ctx, kAtexit, here, {kStaticNameDestroy});
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(0x482dc5, archive_static_name_construct) {
    make_text(ctx, kStaticName, kStaticNameText, here);
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(0x482de6, archive_static_name_destroy) {
    uint8_t guard = read8(ctx, kStaticNameGuard);
    if ((guard & 1) == 0) {
        write8(ctx, kStaticNameGuard, guard | 1);
        destroy_string(ctx, kStaticName, here);
    }
    return_cdecl_void(ctx);
}

}  // namespace sporewake
