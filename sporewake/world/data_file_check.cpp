// The data-file check at start: the game's object data files of data directory 12 read one after the other and
// their objects added to the global object list. A file that yields no object is reported and start-up goes on.
#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"
#include "sporewake/world/data_files.h"
#include "sporewake/world/world_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kDataPathFmt = 0x4632b0, kObjarchiveOpen = 0x482e28, kObjarchiveClose = 0x4831da,
                   kObjectListRead = 0x483b39, kObjectListIsEmpty = 0x4837ae, kObjectListAppendList = 0x483b14,
                   kObjectListDestroy = 0x4098b0, kCheckDataFile = 0x409390, kCheckDataFileB = 0x409500;
constexpr uint32_t kWsprintfASlot = 0x52584c;
constexpr uint32_t kObjectListVtable = 0x4b1174, kGlobalObjectList = 0x4fae20;
constexpr uint32_t kObjectDataDirectory = 12, kEmptyFileText = 0x4c0abc;

// What sets the two per-file routines apart.
struct FileKind {
    uint32_t handler, directory_part, name_format, line;
};
constexpr FileKind kKindA{0x4afabe, 0x4c0adc, 0x4c0ad0, 5636};
constexpr FileKind kKindB{0x4afafe, 0x4c0af0, 0x4c0ae4, 5686};

// The frame: the path buffer of 260 bytes, the archive (16 bytes) and the list (16 bytes). wsprintfA writes at
// most 1024 characters, so the name is formatted into room of that size and refused when it does not fit the
// path buffer.
constexpr uint32_t kPathSize = 260, kFormatRoom = 1028;
constexpr uint32_t kArchiveLocal = 0x20, kListLocal = 0x30, kPathLocal = 0x30 + kPathSize,
                   kFormatLocal = kPathLocal + kFormatRoom, kLocals = kFormatLocal - 0xc;

uint32_t text_length(const CpuContext& ctx, uint32_t text, uint32_t limit) {
    uint32_t n = 0;
    while (n < limit && read8(ctx, text + n) != 0) ++n;
    return n;
}

// check_data_file and check_data_file_b (name): 1 when the file yielded at least one object.
void check_file(CpuContext& ctx, const FileKind& kind, uint32_t here) {
    uint32_t name = arg(ctx, 0);
    open_frame(ctx, kind.handler, kLocals);
    uint32_t archive = ctx.ebp - kArchiveLocal, list = ctx.ebp - kListLocal, path = ctx.ebp - kPathLocal,
             formatted = ctx.ebp - kFormatLocal;
    uint32_t directory = call_cdecl_at(ctx, kDataPathFmt, here, {kObjectDataDirectory, kind.directory_part});
    call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), here, {formatted, kind.name_format, directory, name});
    uint32_t length = text_length(ctx, formatted, kFormatRoom);
    if (length >= kPathSize) {
        // A path that does not fit the buffer names no file of the game folder: the file fails like an empty one.
        call_cdecl_at(ctx, kWorldDebugReport, here, {kWorldReportFormat, kEmptyFileText, kind.line, kWorldSource});
        close_frame(ctx);
        return return_cdecl(ctx, 0);
    }
    for (uint32_t i = 0; i <= length; ++i) write8(ctx, path + i, read8(ctx, formatted + i));
    call_thiscall_at(ctx, kObjarchiveOpen, archive, here, {path});
    set_eh_state(ctx, 0);
    slot_call(ctx, kListConstruct, list, here);
    write32(ctx, list, kObjectListVtable);
    set_eh_state(ctx, 1);
    call_thiscall_at(ctx, kObjectListRead, list, here, {archive});
    uint32_t result = 1;
    if (call_thiscall_at(ctx, kObjectListIsEmpty, list, here, {}) != 0) {
        call_cdecl_at(ctx, kWorldDebugReport, here, {kWorldReportFormat, kEmptyFileText, kind.line, kWorldSource});
        result = 0;
    } else {
        call_thiscall_at(ctx, kObjectListAppendList, kGlobalObjectList, here, {list});
    }
    set_eh_state(ctx, 0);
    call_thiscall_at(ctx, kObjectListDestroy, list, here, {});
    set_eh_state(ctx, 0xFFFFFFFFu);
    call_thiscall_at(ctx, kObjarchiveClose, archive, here, {});
    close_frame(ctx);
    return_cdecl(ctx, result);
}

}  // namespace

// int __cdecl check_data_files(void): every file in its order; a failed file is reported and the rest go on.
GUEST_FUNCTION(0x407e90, check_data_files) {
    for (const DataFileEntry& entry : kDataFiles) {
        bool b = entry.kind == DataFileKind::b;
        if (call_cdecl_at(ctx, b ? kCheckDataFileB : kCheckDataFile, here, {entry.name}) == 0) {
            uint32_t expression = b ? 0x4c02ec : 0x4c0a98;
            call_cdecl_at(ctx, kWorldDebugReport, here, {expression, entry.line, kWorldSource});
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl check_data_file(const char* name)
GUEST_FUNCTION(0x409390, check_data_file) { check_file(ctx, kKindA, here); }

// int __cdecl check_data_file_b(const char* name)
GUEST_FUNCTION(0x409500, check_data_file_b) { check_file(ctx, kKindB, here); }

}  // namespace sporewake
