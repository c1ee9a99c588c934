// The game's saved-game load over a slot file: the checks of the file's head, then every record's reader as the
// game runs them (the slot text, the progress record, the turn state, the entity store, the whole mission with
// its map, entity table and world, the mode, script and goals records) and the sides' visibility over what was
// read; then the mission's unload. The mission's script, the engine, the music and the entities' 3D objects are
// stand-ins. Whatever the
// file holds, nothing is written outside a guest block, no tracked block stays taken after the unload, and no
// file stays open. The seeds are saves of the game's own writer.
#include <cstdint>
#include <string>
#include <vector>

#include "cpu/guest_calls.h"
#include "host/kernel32/files.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "sporewake/engine_binding/engine_binding_layout.h"
#include "msvcrt/core/crt_exports.h"
#include "game_guest.h"
#include "game_tables.h"
#include "support.h"

namespace {

using namespace recomp;

constexpr uint32_t kSaveGame = 0x448ad0, kLoadGame = 0x448e60, kMissionUnload = 0x417d30, kMapCreate = 0x42eb70,
                   kTrackedAlloc = 0x44af30;
constexpr uint32_t kTrackedTable = 0x50de50, kRecordSize = 74;
constexpr uint32_t kVersionNumber = 0x522ed0, kPathBuffer = 0x513f3b, kMode = 0x50c76c;
constexpr uint32_t kPrefix = 0x4c5e58, kNameFormat = 0x4c5e24, kScriptPathFormat = 0x4c18e0, kMusicTable = 0x41980c,
                   kNoMusic = 0x41979a, kEmptyString = 0x4fa524;
constexpr uint32_t kMissionHeader = 0x4fced0, kMapHeight = kMissionHeader + 0x357, kMapWidth = kMissionHeader + 0x35b,
                   kScriptBlock = kMissionHeader + 0x353, kMissionLoaded = 0x4fd230;
constexpr uint32_t kProgress = 0x509d18, kGameKind = kProgress + 0x1d0, kVersionByte = kProgress + 0x1d2;
constexpr uint32_t kSceneryNameFormat = 0x4c058c, kSceneryDelimiters = 0x4c0508, kSceneryEnd = 0x4c04fc,
                   kSceneryRecord = 0x4c04f4;
constexpr uint32_t kSlot = 5;
// The world tables' handle and record words and their blocks' sizes.
struct WorldTable {
    uint32_t handle, records, size;
};
constexpr WorldTable kWorldTables[] = {{0x4fa800, 0x4fa804, 77 * 201},
                                       {0x4fa808, 0x4fa80c, 66 * 151},
                                       {0x4fa814, 0x4fa818, 64 * 151},
                                       {0x4fa81c, 0x4fa820, 70 * 2501},
                                       {0x4fa824, 0x4fa828, 66 * 81}};
constexpr uint32_t kWorldTableHandles = 5;  // tracked handles 0 to 4, held for the process

void answer_one(CpuContext& ctx) { return_cdecl(ctx, 1); }
// Every entry of the engine: an engine that holds nothing and draws nothing, answering 0.
void engine_entry(CpuContext& ctx) { return_cdecl(ctx, 0); }
constexpr uint32_t kEngineEntry = 0x7F800100;
// data_path_fmt: the name itself.
void data_path(CpuContext& ctx) {
    write_guest_cstr(ctx, kPathBuffer, read_guest_cstr(ctx, arg(ctx, 1)));
    return_cdecl(ctx, kPathBuffer);
}
// game_script_load of the mission's script: a small tracked block, as a loaded script holds one.
void script_load(CpuContext& ctx) {
    uint32_t handle_out = arg(ctx, 0);
    return_cdecl(ctx, call_cdecl_at(ctx, kTrackedAlloc, 0x43f540, {handle_out, 16, kEmptyString}));
}

void put_words(CpuContext& ctx, uint32_t at, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) write32(ctx, at, w), at += 4;
}

CpuContext& game() {
    static GuestMemory memory;
    static CpuContext ctx;
    static bool ready = false;
    if (!ready) {
        ready = true;
        fuzz::open_game_guest(ctx, memory,
                              {{0x5255d4, "kernel32.dll", "CreateFileA"}, {0x5255d0, "kernel32.dll", "ReadFile"},
                               {0x5255b4, "kernel32.dll", "WriteFile"}, {0x5255bc, "kernel32.dll", "GetFileSize"},
                               {0x5255b8, "kernel32.dll", "_llseek"}, {0x5255ec, "kernel32.dll", "CloseHandle"},
                               {0x5255c0, "kernel32.dll", "DeleteFileA"}, {0x52584c, "user32.dll", "wsprintfA"}});
        ctx.guest_functions.insert(0x4632b0, data_path);
        ctx.guest_functions.insert(kEngineEntry, engine_entry);
        for (uint32_t slot : sporewake::kEntrySlots) write32(ctx, slot, kEngineEntry);
        ctx.guest_functions.insert(0x43f540, script_load);
        // The engine's set-up and close, the mission script's run, the CD, and what reaches the scene and the
        // object framework (which this guest has not made): the clears of the world's tables and effects, and
        // the entities' objects rebuilt after the world's load. Done.
        for (uint32_t step : {0x402cb0u, 0x43f6e0u, 0x42be50u, 0x42bd70u, 0x404aa0u, 0x405060u, 0x404a80u, 0x404a90u,
                              0x405040u, 0x41dec0u, 0x407aa0u})
            ctx.guest_functions.insert(step, answer_one);
        write_guest_cstr(ctx, kPrefix, "save");
        write_guest_cstr(ctx, kNameFormat, "%s%d.sv");
        write_guest_cstr(ctx, kScriptPathFormat, "%s.scr");
        write_guest_cstr(ctx, kEmptyString, "");
        for (uint32_t mode = 0; mode < 4; ++mode) write32(ctx, kMusicTable + 4 * mode, kNoMusic);
        // The mission's scenery text: always the same small file, whatever the mission's names (its reader is
        // the game's, with this target's keywords "entry" and "the_end!" and blank delimiters).
        write_guest_cstr(ctx, kSceneryNameFormat, "scenery.txt");
        write_guest_cstr(ctx, kSceneryDelimiters, " \t\r\n");
        write_guest_cstr(ctx, kSceneryEnd, "the_end!");
        write_guest_cstr(ctx, kSceneryRecord, "entry");
        fuzz::write_file(fuzz::scratch_folder() / "scenery.txt",
                         "scenery\r\nentry rock 0 0 0 1 2 3 0 4 5 6\r\nthe_end!\r\n");
        fuzz::bind_crt(ctx, 0x525684, 0x7F800120, "strtok");
        fuzz::bind_crt(ctx, 0x5256d8, 0x7F800130, "strncmp");
        fuzz::bind_crt(ctx, 0x5256c4, 0x7F800140, "atoi");
        fuzz::bind_crt(ctx, 0x5256d0, 0x7F800150, "_ftol");
        fuzz::bind_crt(ctx, 0x525618, 0x7F800160, "_CIfmod");
        // The jump tables of the game's code that a load reaches, with this target's values: those picked by
        // rank, and the cell models' names by kind.
        fuzz::lay_game_jump_tables(ctx);
        put_words(ctx, 0x42fa5c, {0x42f95f, 0x42f981, 0x42f9a3, 0x42f9a3});
        put_words(ctx, 0x432000, {0x431eb5, 0x431ec0, 0x431ecb, 0x431ed6, 0x431ee1, 0x431eec, 0x431ef7, 0x431f02,
                                  0x431f0d, 0x431f18});
        write32(ctx, kVersionNumber, 150);
        write32(ctx, kMode, 0);
        // The world's five record tables, as the game makes them at start.
        for (auto [handle, records, size] : kWorldTables) {
            FUZZ_CHECK(call_guest_cdecl(ctx, kTrackedAlloc, {handle, size, kEmptyString}) == 1);
            write32(ctx, records, read32(ctx, kTrackedTable + kRecordSize * read32(ctx, handle) + 4));
        }
    }
    return ctx;
}

const std::filesystem::path kSlotFile = "save5.sv";

// A save by the game's own writer of a mission of this map size, the records filled with a pattern of this seed
// (the entity table's and the world's too, so that their readers find records in use).
void save_seed(const std::filesystem::path& folder, const char* name, int32_t height, int32_t width, uint8_t seed,
               uint8_t kind) {
    CpuContext& ctx = game();
    struct Region {
        uint32_t address, size;
    };
    for (Region r : {Region{kProgress, 720}, Region{0x5229d0, 1100}, Region{0x51f2a0, 5460}, Region{0x50b850, 109},
                     Region{0x512590, 28}})
        for (uint32_t i = 0; i < r.size; ++i) write8(ctx, r.address + i, static_cast<uint8_t>(seed + i * 7));
    fill_guest(ctx, kMissionHeader, 0, 0x360);
    write_guest_cstr(ctx, kMissionHeader + 0x105, "mission");
    write32(ctx, kMapHeight, static_cast<uint32_t>(height));
    write32(ctx, kMapWidth, static_cast<uint32_t>(width));
    write8(ctx, kGameKind, kind);
    write8(ctx, kVersionByte, 150);
    FUZZ_CHECK(call_guest_cdecl(ctx, kMapCreate, {}) == 1);
    write32(ctx, kMissionLoaded, 1);
    FUZZ_CHECK(call_guest_cdecl(ctx, kSaveGame, {kSlot}) == 1);
    call_guest_cdecl(ctx, kMissionUnload, {});
    std::filesystem::copy_file(fuzz::scratch_folder() / kSlotFile, folder / name,
                               std::filesystem::copy_options::overwrite_existing);
}

void make_seeds(const std::filesystem::path& folder) {
    save_seed(folder, "map_1x1", 1, 1, 0, 2);
    save_seed(folder, "map_40x40", 40, 40, 11, 2);
    save_seed(folder, "map_42x42_campaign", 42, 42, 200, 1);
    save_seed(folder, "map_3x7", 3, 7, 90, 0);
}
FUZZ_SEEDS(make_seeds);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CpuContext& ctx = game();
    const uint32_t top = fuzz::begin_input(ctx);
    fuzz::write_file(fuzz::scratch_folder() / kSlotFile, data, size);
    uint32_t esp = ctx.esp;
    uint32_t loaded = call_guest_cdecl(ctx, kLoadGame, {kSlot});
    FUZZ_CHECK(ctx.esp == esp);
    FUZZ_CHECK(loaded == 0 || loaded == 1);
    FUZZ_CHECK(ctx.host->group<FileTable>().files.empty());
    if (loaded == 1) {
        int32_t height = static_cast<int32_t>(read32(ctx, kMapHeight)), width = static_cast<int32_t>(read32(ctx, kMapWidth));
        FUZZ_CHECK(height > 0 && width > 0 && height * width <= 1764);
    }
    call_guest_cdecl(ctx, kMissionUnload, {});
    FUZZ_CHECK(ctx.esp == esp);
    for (uint32_t h = kWorldTableHandles; h <= 100; ++h)
        FUZZ_CHECK(read32(ctx, kTrackedTable + kRecordSize * h) == 0);
    fuzz::end_input(ctx, top);
    return 0;
}
