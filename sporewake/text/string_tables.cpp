// The six string tables: each a buffer filled from one localised text file (run as a game script whose string
// command stores its texts here) and 400 slots pointing into it.
#include "cpu/registration.h"
#include "sporewake/text/text_module.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kTables = 0x51432c, kTableSize = 1620, kTableCount = 6, kTextCount = 400;
constexpr uint32_t kCurrent = 0x514328;
// A table's words.
constexpr uint32_t kLoaded = 0, kSize = 4, kBuffer = 8, kHandle = 12, kCursor = 16, kSlots = 20;

constexpr uint32_t kNameFormat = 0x4cc914, kBufferTag = 0x4cc8f8, kSourceFile = 0x4cc940;
constexpr uint32_t kLoadBadTable = 0x4cc8d8, kLoadLoaded = 0x4cc924, kOpenFailed = 0x4c0548,
                   kSizeFailed = 0x4c0538, kNoMemory = 0x4bf090, kScriptLoadFailed = 0x4c18d4,
                   kScriptRunFailed = 0x4c18cc, kScriptFreeFailed = 0x4cc8ec, kReleaseBadTable = 0x4cc978,
                   kNotLoaded = 0x4cc984, kFreeFailed = 0x4bfbe8, kSetBadIndex = 0x4cc9c4, kSetPastBuffer = 0x4cc9b0,
                   kSetReachesNext = 0x4cc99c, kGetBadIndex = 0x4cc9d8, kSelectBadTable = 0x4cc9ec;
constexpr uint32_t kNameRoom = 260;  // the local file-name buffer

uint32_t table_at(uint32_t table) { return kTables + kTableSize * table; }
uint32_t slot_at(uint32_t table, uint32_t index) { return table_at(table) + kSlots + 4 * index; }

void report_expression(CpuContext& ctx, uint32_t here, uint32_t expression, uint32_t line) {
    report(ctx, here, {kReportFormat, expression, line, kSourceFile});
}
void report_message(CpuContext& ctx, uint32_t here, uint32_t message, uint32_t line) {
    report(ctx, here, {message, line, kSourceFile});
}

// sprintf(name, format, language, file) and then the data-directory 5 path of it; answers the path.
uint32_t text_file_path(CpuContext& ctx, uint32_t here, uint32_t name_buffer, uint32_t file) {
    call_crt(ctx, kSprintfSlot, here, {name_buffer, kNameFormat, kStartupText, file});
    return call_cdecl_at(ctx, kDataPathFmt, here, {5, name_buffer});
}

}  // namespace

// int __cdecl strtab_load(int table, const char* name)
GUEST_FUNCTION(0x470b50, strtab_load) {
    uint32_t table = arg(ctx, 0), name = arg(ctx, 1);
    if (table >= kTableCount) {
        report_expression(ctx, here, kLoadBadTable, 62);
        return return_cdecl(ctx, 0);
    }
    uint32_t record = table_at(table);
    if (read32(ctx, record + kLoaded) != 0) {
        report_expression(ctx, here, kLoadLoaded, 68);
        return return_cdecl(ctx, 0);
    }
    call_cdecl_at(ctx, kStrtabSelect, here, {table});
    uint32_t result = 0;
    {
        GuestLocals locals(ctx, kNameRoom + 12);
        uint32_t name_buffer = locals.at, file_word = locals.at + kNameRoom, size_word = file_word + 4,
                 handle_word = file_word + 8;
        uint32_t path = text_file_path(ctx, here, name_buffer, name);
        if (call_cdecl_at(ctx, kDataFileOpen, here, {file_word, path}) == 0) {
            report_message(ctx, here, kOpenFailed, 92);
        } else if (call_cdecl_at(ctx, kFileSize, here, {read32(ctx, file_word), size_word}) == 0) {
            report_message(ctx, here, kSizeFailed, 102);
        } else if (call_cdecl_at(ctx, kCloseFileHandle, here, {read32(ctx, file_word)}),
                   call_cdecl_at(ctx, kTrackedAlloc, here, {handle_word, read32(ctx, size_word), kBufferTag}) == 0) {
            report_message(ctx, here, kNoMemory, 118);
        } else {
            uint32_t handle = read32(ctx, handle_word), buffer = tracked_block(ctx, handle);
            write32(ctx, record + kLoaded, 1);
            write32(ctx, record + kSize, read32(ctx, size_word));
            write32(ctx, record + kBuffer, buffer);
            write32(ctx, record + kHandle, handle);
            write32(ctx, record + kCursor, buffer);
            for (uint32_t i = 0; i < kTextCount; ++i) write32(ctx, slot_at(table, i), 0);

            uint32_t script_word = handle_word;  // the handle has been stored; its word takes the script
            path = text_file_path(ctx, here, name_buffer, name);
            if (call_cdecl_at(ctx, kGameScriptLoad, here, {script_word, path}) == 0) {
                report_message(ctx, here, kScriptLoadFailed, 151);
            } else if (call_cdecl_at(ctx, kGameScriptRun, here, {read32(ctx, script_word)}) == 0) {
                // The script goes back even so: a text file that fails to run would keep one tracked block for
                // good at every load.
                report_message(ctx, here, kScriptRunFailed, 159);
                call_cdecl_at(ctx, kScriptBlockFree, here, {read32(ctx, script_word)});
            } else if (call_cdecl_at(ctx, kScriptBlockFree, here, {read32(ctx, script_word)}) == 0) {
                report_message(ctx, here, kScriptFreeFailed, 167);
            } else {
                result = 1;
            }
        }
    }
    return_cdecl(ctx, result);
}

// int __cdecl strtab_release(int table)
GUEST_FUNCTION(0x470da0, strtab_release) {
    uint32_t table = arg(ctx, 0);
    if (table >= kTableCount) {
        report_expression(ctx, here, kReleaseBadTable, 198);
        return return_cdecl(ctx, 0);
    }
    uint32_t record = table_at(table);
    if (read32(ctx, record + kLoaded) == 0) {
        report_expression(ctx, here, kNotLoaded, 204);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, record + kLoaded, 0);
    if (read32(ctx, kCurrent) == table) write32(ctx, kCurrent, 0xFFFFFFFFu);
    if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, record + kHandle)}) == 0)
        report_message(ctx, here, kFreeFailed, 226);
    return_cdecl(ctx, 1);
}

// int __cdecl strtab_set(int index, const char* text): a slot set for the first time takes its room at the
// cursor; a slot set again is overwritten in place and must not reach the text of the slot after it.
GUEST_FUNCTION(0x470e60, strtab_set) {
    uint32_t index = arg(ctx, 0), text = arg(ctx, 1);
    if (index >= kTextCount) {
        report_expression(ctx, here, kSetBadIndex, 262);
        return return_cdecl(ctx, 0);
    }
    uint32_t table = read32(ctx, kCurrent);
    if (table >= kTableCount) {  // no current table: nothing to store into
        report_expression(ctx, here, kNotLoaded, 262);
        return return_cdecl(ctx, 0);
    }
    uint32_t record = table_at(table), slot = slot_at(table, index);
    if (read32(ctx, slot) == 0) {
        uint32_t cursor = read32(ctx, record + kCursor);
        write32(ctx, slot, cursor);
        write32(ctx, record + kCursor, cursor + text_length(ctx, text) + 1);
    }
    uint32_t buffer = read32(ctx, record + kBuffer), size = read32(ctx, record + kSize);
    uint32_t next = index < kTextCount - 1 ? read32(ctx, slot + 4) : 0;
    uint32_t to = read32(ctx, slot);
    for (uint32_t i = 0;; ++i) {
        if (to + i - buffer >= size) {
            report_expression(ctx, here, kSetPastBuffer, 307);
            return return_cdecl(ctx, 0);
        }
        uint8_t byte = read8(ctx, text + i);
        write8(ctx, to + i, byte);
        if (next != 0 && to + i + 1 == next - 1) {
            report_expression(ctx, here, kSetReachesNext, 313);
            return return_cdecl(ctx, 0);
        }
        if (byte == 0) break;
    }
    return_cdecl(ctx, 1);
}

// const char* __cdecl strtab_get(int index)
GUEST_FUNCTION(0x470fe0, strtab_get) {
    uint32_t index = arg(ctx, 0);
    if (index >= kTextCount) {
        report_expression(ctx, here, kGetBadIndex, 341);
        return return_cdecl(ctx, 0);
    }
    uint32_t table = read32(ctx, kCurrent);
    if (table >= kTableCount) {
        report_expression(ctx, here, kNotLoaded, 347);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, read32(ctx, slot_at(table, index)));
}

// int __cdecl strtab_check_index(int index): never reports.
GUEST_FUNCTION(0x471050, strtab_check_index) {
    uint32_t index = arg(ctx, 0), table = read32(ctx, kCurrent);
    uint32_t defined = index < kTextCount && table < kTableCount && read32(ctx, slot_at(table, index)) != 0;
    return_cdecl(ctx, defined ? 1 : 0);
}

// int __cdecl strtab_select(int table): the table need not be loaded.
GUEST_FUNCTION(0x471090, strtab_select) {
    uint32_t table = arg(ctx, 0);
    if (table >= kTableCount) {
        report_expression(ctx, here, kSelectBadTable, 397);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, kCurrent, table);
    return_cdecl(ctx, 1);
}

// int __cdecl strtab_current(void)
GUEST_FUNCTION(0x4710d0, strtab_current) { return_cdecl(ctx, read32(ctx, kCurrent)); }

}  // namespace sporewake::text
