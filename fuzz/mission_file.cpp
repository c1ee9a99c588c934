// The game's mission file reader over a mission file: the load and the peek through the game's own file
// wrappers. Whatever the file holds, the map is never asked to hold more cells than its block, a load succeeds
// only for a file that holds the whole mission its header announces, a peek only for a whole header, and no
// file stays open. The map, entity and world readers are stand-ins that read their blocks as the game does.
#include <cstdint>
#include <cstring>

#include "cpu/guest_calls.h"
#include "host/kernel32/files.h"
#include "host/mod/guest_string.h"
#include "game_guest.h"
#include "support.h"

namespace {

using namespace recomp;

constexpr uint32_t kFileLoad = 0x417bd0, kPeek = 0x419520, kFileRead = 0x438bd0;
constexpr uint32_t kMissionLoaded = 0x4fd230, kMapHeight = 0x4fd227, kMapWidth = 0x4fd22b,
                   kProgressMissionName = 0x509d18, kPathBuffer = 0x513f3b;
constexpr uint32_t kPath = 0x10000, kCells = 0x01000000, kEntities = 0x01100000, kWorld = 0x01200000;
constexpr uint32_t kMapBlock = 40572, kGuard = 64, kHeaderSize = 864, kAfterMap = 18200 + 724 + 9900 + 175000;

uint32_t g_map_reads = 0;

void answer_one(CpuContext& ctx) { return_cdecl(ctx, 1); }
// data_path_fmt: the name itself.
void data_path(CpuContext& ctx) {
    write_guest_cstr(ctx, kPathBuffer, read_guest_cstr(ctx, arg(ctx, 1)));
    return_cdecl(ctx, kPathBuffer);
}
uint32_t read_block(CpuContext& ctx, uint32_t file, uint32_t buffer, uint32_t count) {
    return call_cdecl_at(ctx, kFileRead, 0, {file, buffer, count});
}
// map_read: the cells the header announces into the map's fixed block.
void map_read(CpuContext& ctx) {
    uint64_t cells = static_cast<uint64_t>(read32(ctx, kMapHeight)) * read32(ctx, kMapWidth);
    FUZZ_CHECK(cells >= 1 && cells * 23 <= kMapBlock);
    ++g_map_reads;
    return_cdecl(ctx, read_block(ctx, arg(ctx, 0), kCells, static_cast<uint32_t>(cells) * 23));
}
void entity_read(CpuContext& ctx) { return_cdecl(ctx, read_block(ctx, arg(ctx, 0), kEntities, 18200)); }
void world_load(CpuContext& ctx) {
    uint32_t file = arg(ctx, 0);
    uint32_t ok = read_block(ctx, file, kWorld, 724) && read_block(ctx, file, kWorld + 724, 9900) &&
                  read_block(ctx, file, kWorld + 724 + 9900, 175000);
    return_cdecl(ctx, ok);
}
void script_load(CpuContext& ctx) {
    write32(ctx, arg(ctx, 0), 3);
    return_cdecl(ctx, 1);
}

CpuContext& game() {
    static GuestMemory memory;
    static CpuContext ctx;
    static bool ready = false;
    if (!ready) {
        ready = true;
        fuzz::open_game_guest(ctx, memory,
                              {{0x5255d4, "kernel32.dll", "CreateFileA"}, {0x5255d0, "kernel32.dll", "ReadFile"},
                               {0x5255bc, "kernel32.dll", "GetFileSize"}, {0x5255b8, "kernel32.dll", "_llseek"},
                               {0x5255ec, "kernel32.dll", "CloseHandle"}, {0x52584c, "user32.dll", "wsprintfA"}});
        ctx.guest_functions.insert(0x4632b0, data_path);
        ctx.guest_functions.insert(0x431000, map_read);
        ctx.guest_functions.insert(0x479150, entity_read);
        ctx.guest_functions.insert(0x407c70, world_load);
        ctx.guest_functions.insert(0x43f540, script_load);
        for (uint32_t step : {0x404aa0u, 0x405060u, 0x404a80u, 0x404a90u, 0x405040u, 0x41dec0u, 0x402cb0u, 0x43be30u,
                              0x43f6e0u, 0x4783d0u, 0x431300u})
            ctx.guest_functions.insert(step, answer_one);
        write_guest_cstr(ctx, 0x4c1808, "%s.msn");
        write_guest_cstr(ctx, 0x4c18e0, "%s.scr");
        write_guest_cstr(ctx, 0x4fa524, "");
        write_guest_cstr(ctx, kProgressMissionName, "m");
        write_guest_cstr(ctx, kPath, "m.msn");
    }
    return ctx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CpuContext& ctx = game();
    fuzz::write_file(fuzz::scratch_folder() / "m.msn", data, size);
    fill_guest(ctx, kCells + kMapBlock, 0xEE, kGuard);
    write32(ctx, kMissionLoaded, 0);
    g_map_reads = 0;

    uint32_t esp = ctx.esp;
    uint32_t loaded = call_guest_cdecl(ctx, kFileLoad, {0});  // mode 0: no music
    FUZZ_CHECK(ctx.esp == esp);
    FUZZ_CHECK(loaded == 0 || loaded == 1);
    FUZZ_CHECK(g_map_reads <= 1);
    for (uint32_t i = 0; i < kGuard; ++i) FUZZ_CHECK(read8(ctx, kCells + kMapBlock + i) == 0xEE);
    if (loaded == 1) {
        int32_t height = 0, width = 0;
        std::memcpy(&height, data + 0x357, 4);
        std::memcpy(&width, data + 0x35b, 4);
        uint64_t cells = static_cast<uint64_t>(height) * static_cast<uint64_t>(width);
        FUZZ_CHECK(height > 0 && width > 0 && cells <= 1764);
        FUZZ_CHECK(size >= kHeaderSize + 23 * cells + kAfterMap);
    }

    uint32_t peeked = call_guest_cdecl(ctx, kPeek, {kPath});
    FUZZ_CHECK(ctx.esp == esp);
    FUZZ_CHECK(peeked == (size >= kHeaderSize ? 1u : 0u));
    FUZZ_CHECK(ctx.host->group<FileTable>().files.empty());
    return 0;
}
