// The engine's resource database and texture cache in either build, over the files the engine reads at start-up:
// the model index (with a fixed model file), the texture directory and the game's texture data file. The
// database is loaded and its first names looked up; the cache gets a few slots in a guarded block of texture
// memory, the directory is loaded and its first textures are used as the build's texture use does, each filled
// by the game's own TextureLoader (raw texels, or a VISN frame decoded at full size). Whatever the files hold,
// nothing is written outside a guest block (a texture outside its slot's memory included), every name block goes
// back with free_resources, and no file stays open.
//
// Input: a byte of choices (bit 0 the build, bits 1 and 2 the slots less one), then the index and the directory,
// each behind a 16-bit length, then the texture data file.
#include <cstdint>
#include <string>
#include <vector>

#include "cpu/dispatch.h"
#include "cpu/guest_calls.h"
#include "engine/engine_addresses.h"
#include "engine_binding/startup_files.h"
#include "host/kernel32/files.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "host/mod/service_registry.h"
#include "oskval/service_library/oskval_layout.h"
#include "sporewake/engine_binding/engine_binding_layout.h"
#include "visn/visn_data.h"
#include "game_guest.h"
#include "support.h"
#include "visn_frames.h"

namespace {

using namespace recomp;
namespace at = ::engine::at;

constexpr uint32_t kServices[] = {0x14001180, 0x14001190, 0x14001060, 0x14001050, 0x14001000, 0x14001160, 0x14001070,
                                  0x140010b0, 0x14001030, 0x14001290, 0x140011b0, 0x14001250, 0x140011f0, 0x14001220};
constexpr uint32_t kTextureLoader = 0x4041d0, kTrackedAlloc = 0x44af30, kEmptyString = 0x4fa524,
                   kTextureFileName = 0x4bfe6c;
constexpr uint32_t kTrackedTable = 0x50de50, kRecordSize = 74;
constexpr uint32_t kConfig = 0x10000, kName = 0x10400;
constexpr uint32_t kSlotBytes = 0x20000, kMostSlots = 4;
constexpr uint32_t kNamesLookedUp = 32, kTexturesUsed = 12;
constexpr uint32_t kFormat565 = 0x565;

void report_shown(CpuContext& ctx) { return_stdcall(ctx, 3, 0); }
void report_second(CpuContext& ctx) { return_stdcall(ctx, 1, 0); }

// A routine of the engine's register convention: a plain call with these registers.
void call_registers(CpuContext& ctx, uint32_t routine, uint32_t eax, uint32_t ebx = 0) {
    ctx.eax = eax;
    ctx.ebx = ebx;
    uint32_t esp = ctx.esp;
    push32(ctx, 0x7F8FFFF0u);
    call_indirect(ctx, routine);
    FUZZ_CHECK(ctx.esp == esp);
}

struct Guest {
    CpuContext& ctx;
    uint32_t texture_memory;
};

Guest& game() {
    static GuestMemory memory;
    static CpuContext ctx;
    static Guest* guest = nullptr;
    if (guest == nullptr) {
        fuzz::open_game_guest(ctx, memory,
                              {{0x5255e0, "kernel32.dll", "OpenFile"}, {0x5255d0, "kernel32.dll", "ReadFile"},
                               {0x5255cc, "kernel32.dll", "SetFilePointer"}, {0x5255ec, "kernel32.dll", "CloseHandle"},
                               {0x5255f0, "kernel32.dll", "GetFileInformationByHandle"}});
        // The service library's own imports and report routines.
        const std::pair<uint32_t, const char*> kernel[] = {{oskval::kCloseHandleSlot, "CloseHandle"},
                                                           {oskval::kReadFileSlot, "ReadFile"},
                                                           {oskval::kGetFileInformationSlot, "GetFileInformationByHandle"},
                                                           {oskval::kCreateFileSlot, "CreateFileA"},
                                                           {oskval::kSetFilePointerSlot, "SetFilePointer"}};
        for (const auto& [slot, name] : kernel)
            write32(ctx, slot, add_host_service(ctx, name, resolve_host_import("kernel32.dll", name)));
        ctx.guest_functions.insert(0x7F800200, report_shown);
        ctx.guest_functions.insert(0x7F800210, report_second);
        write32(ctx, oskval::kFirstReportSlot, 0x7F800200);
        write32(ctx, oskval::kSecondReportSlot, 0x7F800210);
        for (EngineBuild b : kEngineBuilds) {
            for (uint32_t n = 0; n < 14; ++n) write32(ctx, at::service_slots[b] + 4 * n, kServices[n]);
            write_guest_cstr(ctx, at::path_part_text[b], "");
            write_guest_cstr(ctx, at::file_failure_suffix[b], "");
            write_guest_cstr(ctx, at::model_file_name[b], "models.bin");
            write_guest_cstr(ctx, at::index_file_name[b], "models.idx");
            write_guest_cstr(ctx, at::texture_directory_name[b], "tex.dir");
            write16(ctx, at::error_reports_shown[b], 1);
            write32(ctx, at::texture_slot_size[b], kSlotBytes);
            write32(ctx, at::texture_loader_address[b], kTextureLoader);
            // The decoder's data with the tests' values, and its tables for 5-6-5 pixels.
            test::put_dll_data(ctx, b);
            call_registers(ctx, at::video_init_tables[b], kFormat565);
        }
        // The game's side of the TextureLoader: its texture data file, its scratch block, the decode entry.
        write_guest_cstr(ctx, sporewake::kConfigTextureDir, "");
        write_guest_cstr(ctx, kTextureFileName, "textures.dat");
        write_guest_cstr(ctx, kEmptyString, "");
        FUZZ_CHECK(call_guest_cdecl(ctx, kTrackedAlloc, {sporewake::kTextureScratchHandle, 0x20000, kEmptyString}) == 1);
        fuzz::write_file(fuzz::scratch_folder() / "models.bin", std::string(0x400, 'm'));
        // The EngineConfig: directories that are the game folder itself.
        fill_guest(ctx, kConfig, 0, 0x324);
        write32(ctx, kConfig + 0x320, kTextureLoader);
        guest = new Guest{ctx, guest_alloc(ctx, kMostSlots * kSlotBytes)};
    }
    return *guest;
}

void append16(std::string& out, size_t v) {
    out += static_cast<char>(v);
    out += static_cast<char>(v >> 8);
}

void make_seeds(const std::filesystem::path& folder) {
    using test::DirectoryEntry;
    using test::IndexRecord;
    std::string textures(0x20000, '\x11');  // one raw texture
    std::vector<uint8_t> small = fuzz::visn_frame(32, 16, 60, 2, 2048, {3, -5}),
                         whole = fuzz::visn_frame(256, 256, 60, 2, 1500, {7});
    const uint32_t small_at = static_cast<uint32_t>(textures.size());
    textures.append(small.begin(), small.end());
    const uint32_t whole_at = static_cast<uint32_t>(textures.size());
    textures.append(whole.begin(), whole.end());
    const std::string index = test::index_file({{"ship", 0}, {"rock", 0x10}, {"tower", 0x20}, {"rock", 0x30}});
    struct Seed {
        const char* name;
        uint8_t choice;
        std::vector<DirectoryEntry> entries;
        int32_t count;
        std::string index;
    };
    const Seed seeds[] = {
        {"raw_and_frames_software", 0x04, {{0, "raw", 0, 0x20000}, {1, "small", small_at, static_cast<uint32_t>(small.size())},
                                           {2, "whole", whole_at, static_cast<uint32_t>(whole.size())}}, 3, index},
        {"evictions_glide", 0x01, {{0, "a", small_at, static_cast<uint32_t>(small.size())}, {1, "b", 0, 0x20000},
                                   {2, "c", whole_at, static_cast<uint32_t>(whole.size())}, {3, "d", 0, 0x20000}}, 4, index},
        {"short_directory", 0x06, {{5, "five", 0, 0x20000}}, 2, test::index_file({{"one", 0}})},
        {"no_magic", 0x00, {{0, "x", 0, 0x20000}}, 1, ""},
    };
    for (const Seed& s : seeds) {
        std::string input(1, static_cast<char>(s.choice));
        std::string directory = s.name == std::string("no_magic") ? test::directory_file(s.entries, s.count, "NONE")
                                                                  : test::directory_file(s.entries, s.count);
        append16(input, s.index.size());
        input += s.index;
        append16(input, directory.size());
        input += directory;
        input += textures;
        fuzz::write_file(folder / s.name, input);
    }
}
FUZZ_SEEDS(make_seeds);

// The next part of the input behind its 16-bit length (cut to what is there).
std::string_view take_part(const uint8_t*& data, size_t& size) {
    if (size < 2) {
        size = 0;
        return {};
    }
    size_t length = data[0] | size_t{data[1]} << 8;
    data += 2;
    size -= 2;
    if (length > size) length = size;
    std::string_view part(reinterpret_cast<const char*>(data), length);
    data += length;
    size -= length;
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Guest& guest = game();
    CpuContext& ctx = guest.ctx;
    const uint32_t top = fuzz::begin_input(ctx);
    const EngineBuild build = (data[0] & 1) != 0 ? EngineBuild::glide : EngineBuild::software;
    const uint32_t slots = 1 + ((data[0] >> 1) & 3);
    ++data;
    --size;
    std::string_view index = take_part(data, size), directory = take_part(data, size);
    fuzz::write_file(fuzz::scratch_folder() / "models.idx", index);
    fuzz::write_file(fuzz::scratch_folder() / "tex.dir", directory);
    fuzz::write_file(fuzz::scratch_folder() / "textures.dat", data, size);
    const size_t held = guest_heap_held_blocks(ctx);
    const uint32_t esp = ctx.esp;

    // The database: each of the first names is found, at its own index or an earlier one of the same name.
    call_registers(ctx, at::load_resource_database[build], kConfig);
    if (low16(ctx.eax) != 0) {
        uint32_t count = read32(ctx, at::resource_count[build]);
        FUZZ_CHECK(count < 2500);
        uint32_t table = read32(ctx, at::resource_table[build]);
        for (uint32_t i = 0; i < count && i < kNamesLookedUp; ++i) {
            uint32_t name = read32(ctx, table + 6 * i + 2);
            FUZZ_CHECK(guest_strlen(ctx, name) <= read16(ctx, table + 6 * i));  // a name may hold a 0 byte
            uint32_t found = call_guest_cdecl(ctx, at::rend_find_resource[build], {name});
            FUZZ_CHECK(found <= i);
        }
    }

    // The cache over texture memory of `slots` slots, then the directory and the first textures' uses.
    write32(ctx, kConfig + 4, slots);
    write32(ctx, sporewake::entry_slot(sporewake::kRendDecodeVideoFrameB), at::rend_decode_video_frame_b[build]);
    write32(ctx, at::texture_memory_base[build], guest.texture_memory);
    call_registers(ctx, at::init_texture_cache[build], kConfig);
    FUZZ_CHECK(low16(ctx.eax) == 1);
    call_registers(ctx, at::load_texture_directory[build], kConfig);
    FUZZ_CHECK(ctx.host->group<FileTable>().files.empty());
    if (low16(ctx.eax) != 0) {
        int32_t count = static_cast<int32_t>(read32(ctx, at::texture_count[build]));
        FUZZ_CHECK(count <= 300);
        for (uint32_t use = 0; static_cast<int32_t>(use) < count && use < kTexturesUsed; ++use) {
            // The build's texture use: a stamp from the counter, then the load when the texture has no texels.
            uint32_t t = use % 5 == 4 ? use / 2 : use;
            uint32_t record = at::texture_records[build] + 32 * t;
            uint32_t stamp = read32(ctx, at::texture_use_counter[build]) + 1;
            write32(ctx, at::texture_use_counter[build], stamp);
            write32(ctx, record + 0x0c, stamp);
            if (read32(ctx, record) != 0) continue;
            call_registers(ctx, at::texture_cache_load[build], 0, t);
            uint32_t texels = ctx.ebx;
            FUZZ_CHECK(texels == 0 || (texels >= guest.texture_memory &&
                                       texels - guest.texture_memory <= (slots - 1) * kSlotBytes &&
                                       (texels - guest.texture_memory) % kSlotBytes == 0));
            FUZZ_CHECK(ctx.host->group<FileTable>().files.empty());
        }
    }
    FUZZ_CHECK(ctx.esp == esp);

    // Everything back: the names, the table, the slot array and the model file; the records forgotten.
    call_guest_cdecl(ctx, at::free_resources[build], {});
    fill_guest(ctx, at::texture_records[build], 0, 300 * 32);
    write32(ctx, at::texture_count[build], 0);
    write32(ctx, at::resource_count[build], 0);
    fill_guest(ctx, at::handle_table[build], 0, 4 * 2500);
    for (uint32_t h = 1; h <= 100; ++h) FUZZ_CHECK(read32(ctx, kTrackedTable + kRecordSize * h) == 0);
    FUZZ_CHECK(guest_heap_held_blocks(ctx) == held);
    fuzz::end_input(ctx, top);
    return 0;
}
