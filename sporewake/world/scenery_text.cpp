// The scenery text file of a mission: read whole, cut into tokens, and every entry added to table C.
#include "cpu/registration.h"
#include "sporewake/world/world_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kDataFileExists = 0x438980, kDataFileOpen = 0x4389e0, kFileSize = 0x438b90,
                   kFileRead = 0x438bd0, kCloseFileHandle = 0x4041c0, kTableCClear = 0x404a90,
                   kTableCAdd = 0x404f80;
constexpr uint32_t kStrtokSlot = 0x525684, kStrncmpSlot = 0x5256d8, kAtoiSlot = 0x5256c4;
// The game's texts: the delimiters (four characters and the byte after them), the keywords and the block tag.
constexpr uint32_t kDelimiters = 0x4c0508, kDelimiterBytes = 5, kEndKeyword = 0x4c04fc, kEndKeywordLength = 8,
                   kRecordKeyword = 0x4c04f4, kRecordKeywordLength = 5, kBlockTag = 0x4c051c;

// The frame: the handle, the size, the block's handle, the delimiters and the model name.
constexpr uint32_t kNameSize = 128;
constexpr uint32_t kHandleLocal = 0, kSizeLocal = 4, kBlockLocal = 8, kDelimiterLocal = 12,
                   kNameLocal = kDelimiterLocal + 8, kLocalsSize = kNameLocal + kNameSize;

// One file unit is 16 world units, and 16 angle steps.
constexpr int32_t kUnit = 16;

struct Reader {
    CpuContext& ctx;
    uint32_t here, delimiters;

    uint32_t next(uint32_t text = 0) {
        return call_cdecl_at(ctx, import_target(ctx, kStrtokSlot), here, {text, delimiters});
    }
    bool is(uint32_t token, uint32_t keyword, uint32_t length) {
        return call_cdecl_at(ctx, import_target(ctx, kStrncmpSlot), here, {token, keyword, length}) == 0;
    }
    int32_t number(uint32_t token) {
        return static_cast<int32_t>(call_cdecl_at(ctx, import_target(ctx, kAtoiSlot), here, {token}));
    }
};

// The eleven tokens after the record keyword, added to table C. False when the text ends inside the entry.
bool read_entry(Reader& in, uint32_t name) {
    int32_t v[11] = {};
    for (uint32_t k = 0; k < 11; ++k) {
        uint32_t token = in.next();
        if (token == 0) return false;
        if (k == 0) {
            uint32_t n = 0;
            for (; n + 1 < kNameSize; ++n) {
                uint8_t ch = read8(in.ctx, token + n);
                if (ch == 0) break;
                write8(in.ctx, name + n, ch);
            }
            write8(in.ctx, name + n, 0);
        } else if ((k >= 4 && k <= 6) || k >= 8) {
            v[k] = in.number(token);
        }
    }
    int32_t a = v[4], b = v[5], c = v[6], d = v[8], e = v[9], f = v[10];
    auto u = [](int32_t value) { return static_cast<uint32_t>(value); };
    if (call_cdecl_at(in.ctx, kTableCAdd, in.here,
                      {name, u(kUnit * d), u(kUnit * f), u(-kUnit * e), u(kUnit * a), u(kUnit * b), u(kUnit * c)}) ==
        0)
        world_report(in.ctx, in.here, 4641);
    return true;
}

// The steps of load_text_table after the file is known to exist, in a frame of their own.
uint32_t load_existing(CpuContext& ctx, uint32_t here, uint32_t path) {
    GuestLocals frame(ctx, kLocalsSize);
    uint32_t handle = frame.at + kHandleLocal, size = frame.at + kSizeLocal, block = frame.at + kBlockLocal;
    write32(ctx, handle, 0);
    auto fail = [&](uint32_t line, bool close, bool free) {
        world_report(ctx, here, line);
        if (close) call_cdecl_at(ctx, kCloseFileHandle, here, {read32(ctx, handle)});
        if (free) call_cdecl_at(ctx, kWorldTrackedFree, here, {read32(ctx, block)});
        return 0u;
    };
    if (call_cdecl_at(ctx, kDataFileOpen, here, {handle, path}) == 0) return fail(4498, false, false);
    if (call_cdecl_at(ctx, kFileSize, here, {read32(ctx, handle), size}) == 0) return fail(4510, true, false);
    uint32_t bytes = read32(ctx, size);
    if (bytes == 0xFFFFFFFFu || call_cdecl_at(ctx, kWorldTrackedAlloc, here, {block, bytes + 1, kBlockTag}) == 0)
        return fail(4522, true, false);
    uint32_t text = read32(ctx, world_tracked_block(read32(ctx, block)));
    call_cdecl_at(ctx, kTableCClear, here, {});
    if (call_cdecl_at(ctx, kFileRead, here, {read32(ctx, handle), text, bytes}) == 0) return fail(4538, true, true);
    write8(ctx, text + bytes, 0);

    uint32_t delimiters = frame.at + kDelimiterLocal;
    for (uint32_t i = 0; i < kDelimiterBytes; ++i) write8(ctx, delimiters + i, read8(ctx, kDelimiters + i));
    Reader in{ctx, here, delimiters};
    in.next(text);
    for (bool end = false; !end;) {
        uint32_t token = in.next();
        if (token == 0) return fail(4576, true, true);
        end = in.is(token, kEndKeyword, kEndKeywordLength);
        if (in.is(token, kRecordKeyword, kRecordKeywordLength) && !read_entry(in, frame.at + kNameLocal))
            return fail(4576, true, true);
    }
    if (call_cdecl_at(ctx, kCloseFileHandle, here, {read32(ctx, handle)}) == 0) return fail(4651, false, true);
    if (call_cdecl_at(ctx, kWorldTrackedFree, here, {read32(ctx, block)}) == 0) return fail(4661, false, false);
    return 1;
}

}  // namespace

// int __cdecl load_text_table(const char* path): 1 when the file is absent or read to its end keyword. A failed
// step after the open still closes the file and frees the block. An entry cut short by the end of the text
// ends the load as a text without its end keyword does; a model name is cut to the name buffer.
GUEST_FUNCTION(0x407640, load_text_table) {
    uint32_t path = arg(ctx, 0);
    if (call_cdecl_at(ctx, kDataFileExists, here, {path}) == 0) return return_cdecl(ctx, 1);
    uint32_t result = load_existing(ctx, here, path);
    return_cdecl(ctx, result);
}

}  // namespace sporewake
