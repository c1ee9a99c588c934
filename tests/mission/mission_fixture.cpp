/*
 * Backs the mission tests with doubles for the game functions that the code under test calls. The
 * doubles share one MissionWorld, which holds files in memory, open handles, the guest addresses
 * of the map, entity and table blocks, the results a test has chosen, and a log of calls. The
 * MissionTest constructor resets that state before registering the doubles by guest address and
 * allocating the tables. A test then fills guest memory through the helpers, calls a game
 * function, and reads the log back through calls_to, order_of, drawn and labels.
 */
#include "mission/mission_fixture.h"

#include <algorithm>

#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"

namespace recomp::test {

MissionWorld& mission_world() {
    // Registered doubles are plain functions that receive only the CPU context, so they reach
    // their state through this single instance. It lives as long as the process, and the
    // MissionTest constructor has to reset it for each test.
    static MissionWorld w;
    return w;
}

namespace {

constexpr uint32_t kCameraBlock = 0x4fa430, kEngineFlag = 0x4fa490;
constexpr uint32_t kMapCount = 0x4feb70, kMapCellsWord = 0x4feb6c, kMapHeightWord = 0x4feb74,
                   kMapWidthWord = 0x4feb78, kEntityTableWord = 0x5229c4, kWorldGlobals = 0x4fa528,
                   kHeaderWord = 0x4fa76c;
// kMapBlock holds the largest map, 42 * 42 cells of 23 bytes = 40572. kEntityBytes is 200 records
// of 91 bytes.
constexpr uint32_t kCellSize = 23, kMapBlock = 40572, kEntityBytes = 18200;
constexpr uint32_t kKindNames = 0x0e000000;  // below the guest heap;  // strtab_get's texts "kind<n>", 16 bytes apart

MissionWorld& w() { return mission_world(); }

// Logs as many argument words as MissionCall holds, whatever the function really takes, so only
// those that belong to its signature mean anything. Text is passed in already copied, because the
// guest buffer behind a pointer may be reused before the test looks at it.
void record(CpuContext& ctx, uint32_t address, std::string text = {}) {
    MissionCall c{address, {}, std::move(text)};
    for (unsigned i = 0; i < c.args.size(); ++i) c.args[i] = arg(ctx, i);
    w().calls.push_back(std::move(c));
}
// A function without an entry succeeds with 1. Tests add an entry only to make a call fail or to
// give a special value.
uint32_t result_of(uint32_t address) {
    auto it = w().results.find(address);
    return it == w().results.end() ? 1 : it->second;
}

// The address is a template argument because a registered function is not told which address it
// was called at. Each instantiation is a function of its own that knows what to log and whose
// result to answer.
template <uint32_t A>
void recorder(CpuContext& ctx) {
    record(ctx, A);
    return_cdecl(ctx, result_of(A));
}

// --- Files ---------------------------------------------------------------------------------------------------
MissionWorld::OpenFile* open_file(uint32_t handle) {
    // Null stands for a handle that is not open, whether it was closed or never given out. The
    // callers turn it into their own failure answer.
    auto it = w().open.find(handle);
    return it == w().open.end() ? nullptr : &it->second;
}
bool read_bytes(CpuContext& ctx, uint32_t handle, uint32_t buffer, uint32_t count) {
    MissionWorld::OpenFile* f = open_file(handle);
    if (f == nullptr) return false;
    const std::string& data = w().files[f->path];
    // The inner min keeps the subtraction from wrapping when a seek has moved past the end. A
    // short read still succeeds: 864 bytes asked of an 863-byte file copies 863 and answers true,
    // so code that needs all the bytes must check the size itself.
    uint32_t left = static_cast<uint32_t>(data.size()) - std::min<uint32_t>(f->position, data.size());
    uint32_t n = std::min(count, left);
    copy_to_guest(ctx, buffer, data.data() + f->position, n);
    f->position += n;
    return true;
}
bool write_bytes(CpuContext& ctx, uint32_t handle, uint32_t buffer, uint32_t count) {
    MissionWorld::OpenFile* f = open_file(handle);
    // The result for kFileWrite is checked here rather than in write_double, so setting it to 0
    // also fails the map, entity and world writers.
    if (f == nullptr || result_of(mission_at::kFileWrite) == 0) return false;
    std::string& data = w().files[f->path];
    // The file grows only when the write passes its end; writing inside it replaces bytes and
    // keeps the length.
    if (data.size() < f->position + count) data.resize(f->position + count);
    copy_from_guest(ctx, data.data() + f->position, buffer, count);
    f->position += count;
    return true;
}
void open_double(CpuContext& ctx) {
    std::string path = read_guest_cstr(ctx, arg(ctx, 1));
    record(ctx, mission_at::kOpen, path);
    // A missing path still returns the normal result, 1 by default, and only the handle 0xFFFFFFFF
    // tells of the failure. The caller therefore has to check both. Nothing is created for an
    // unknown path.
    uint32_t handle = 0xFFFFFFFFu;
    if (w().files.count(path) != 0) {
        handle = w().next_handle++;
        w().open[handle] = {path, 0};
    }
    write32(ctx, arg(ctx, 0), handle);
    return_cdecl(ctx, result_of(mission_at::kOpen));
}
void size_double(CpuContext& ctx) {
    // Size and seek calls leave no log entry.
    MissionWorld::OpenFile* f = open_file(arg(ctx, 0));
    if (f == nullptr) return return_cdecl(ctx, 0);
    write32(ctx, arg(ctx, 1), static_cast<uint32_t>(w().files[f->path].size()));
    return_cdecl(ctx, 1);
}
void seek_double(CpuContext& ctx) {
    MissionWorld::OpenFile* f = open_file(arg(ctx, 0));
    if (f == nullptr) return return_cdecl(ctx, 0xFFFFFFFFu);
    // The offset counts from the current position, so an offset of 0 simply answers where the file
    // stands.
    f->position += arg(ctx, 1);
    return_cdecl(ctx, f->position);
}
void read_double(CpuContext& ctx) {
    // Only direct calls are logged as kFileRead. The map, entity and world doubles use read_bytes
    // themselves, so their block reads do not add to this count.
    record(ctx, mission_at::kFileRead);
    return_cdecl(ctx, read_bytes(ctx, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)) ? 1 : 0);
}
void write_double(CpuContext& ctx) {
    record(ctx, mission_at::kFileWrite);
    return_cdecl(ctx, write_bytes(ctx, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)) ? 1 : 0);
}
void close_double(CpuContext& ctx) {
    record(ctx, mission_at::kClose);
    // Only the handle goes away; the contents stay in files and can be opened again, as the write
    // and read-back test does.
    w().open.erase(arg(ctx, 0));
    return_cdecl(ctx, 1);
}
// data_path_fmt(dir, name): "d<dir>\name".
void data_path_double(CpuContext& ctx) {
    std::string path = "d" + std::to_string(arg(ctx, 0)) + "\\" + read_guest_cstr(ctx, arg(ctx, 1));
    // Every call writes to the same guest buffer, so a path is good only until the next one is
    // built. Directory 9 with m1.msn gives d9\m1.msn.
    write_guest_cstr(ctx, kDataPathResult, path);
    return_cdecl(ctx, kDataPathResult);
}

// --- Map -----------------------------------------------------------------------------------------------------
uint32_t map_count(const CpuContext& ctx) { return read32(ctx, kMapCount); }
// Takes the size from the mission header and publishes it in the map's own words, together with
// the cell count and the block address. The block is allocated once at its largest size, so a
// later map of another size reuses it. The size is not checked here: the header must already be
// known to describe at most 1764 cells.
void map_create_now(CpuContext& ctx) {
    uint32_t height = read32(ctx, 0x4fd227), width = read32(ctx, 0x4fd22b);
    write32(ctx, kMapHeightWord, height);
    write32(ctx, kMapWidthWord, width);
    write32(ctx, kMapCount, height * width);
    if (w().cells == 0) w().cells = guest_alloc(ctx, kMapBlock);
    write32(ctx, kMapCellsWord, w().cells);
}
void map_create_double(CpuContext& ctx) {
    record(ctx, mission_at::kMapCreate);
    map_create_now(ctx);
    // The whole block is cleared, not just the cells in use, so nothing of an earlier, larger map
    // remains.
    for (uint32_t i = 0; i < kMapBlock; ++i) write8(ctx, w().cells + i, 0);
    return_cdecl(ctx, result_of(mission_at::kMapCreate));
}
void map_read_double(CpuContext& ctx) {
    record(ctx, mission_at::kMapRead);
    map_create_now(ctx);
    uint32_t n = map_count(ctx);
    // The map has to be set up first, because the header's size decides how many bytes belong to
    // it: 5 x 3 cells take 345.
    if (!read_bytes(ctx, arg(ctx, 0), w().cells, kCellSize * n)) return return_cdecl(ctx, 0);
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t b : {15u, 17u, 20u}) write8(ctx, w().cells + kCellSize * i + b, 0xff);
    return_cdecl(ctx, result_of(mission_at::kMapRead));
}
void map_write_double(CpuContext& ctx) {
    record(ctx, mission_at::kMapWrite);
    // Only cells in use are written, 36800 bytes for 40 x 40, although the block in memory is
    // larger.
    return_cdecl(ctx, write_bytes(ctx, arg(ctx, 0), w().cells, kCellSize * map_count(ctx)) ? 1 : 0);
}
void marks_reset_double(CpuContext& ctx) {
    record(ctx, mission_at::kMarksReset);
    for (uint32_t i = 0; i < map_count(ctx); ++i) {
        uint32_t c = w().cells + kCellSize * i;
        write8(ctx, c + 0, 1);
        write8(ctx, c + 12, 0);
        write8(ctx, c + 16, 0xff);
        write8(ctx, c + 19, 0xff);
    }
    return_cdecl(ctx, 1);
}
void cell_at_double(CpuContext& ctx) {
    uint32_t column = low8(arg(ctx, 0)), row = low8(arg(ctx, 1));
    uint32_t width = read32(ctx, kMapWidthWord), height = read32(ctx, kMapHeightWord);
    // Both values are unsigned after low8, so one upper bound each is enough. A coordinate of 255
    // is outside every map that fits the block in both directions up to 42, and gets 0 instead of
    // an address.
    if (column >= width || row >= height) return return_cdecl(ctx, 0);
    // On a map 4 wide, (2, 1) is cell 1 * 4 + 2 = 6, at byte offset 138.
    return_cdecl(ctx, read32(ctx, kMapCellsWord) + kCellSize * (row * width + column));
}
// map_step_in_direction(d, column, row, out column, out row, check): direction d of (0, -1), (1, -1), (1, 0),
// (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1).
void step_double(CpuContext& ctx) {
    static constexpr int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    // The mask keeps the table index in range, so direction 8 is the same as 0.
    uint32_t d = arg(ctx, 0) & 7;
    int32_t c = arg_i32(ctx, 1) + dx[d], r = arg_i32(ctx, 2) + dy[d];
    // The target is written even when it lies off the map, and only the answer tells. Direction 0
    // from (0, 0) stores (0, -1) and answers 0.
    write32(ctx, arg(ctx, 3), static_cast<uint32_t>(c));
    write32(ctx, arg(ctx, 4), static_cast<uint32_t>(r));
    bool inside = c >= 0 && r >= 0 && c < read_i32(ctx, kMapWidthWord) && r < read_i32(ctx, kMapHeightWord);
    return_cdecl(ctx, inside ? 1 : 0);
}

// --- Entities and world ----------------------------------------------------------------------------------------
void entity_open_double(CpuContext& ctx) {
    record(ctx, mission_at::kEntityOpen);
    // The block is allocated on first use and then kept, so opening again does not clear the
    // records in it.
    if (w().entities == 0) w().entities = guest_alloc(ctx, kEntityBytes);
    write32(ctx, kEntityTableWord, w().entities);
    return_cdecl(ctx, result_of(mission_at::kEntityOpen));
}
void entity_read_double(CpuContext& ctx) {
    record(ctx, mission_at::kEntityRead);
    if (w().entities == 0) w().entities = guest_alloc(ctx, kEntityBytes);
    write32(ctx, kEntityTableWord, w().entities);
    if (!read_bytes(ctx, arg(ctx, 0), w().entities, kEntityBytes)) return return_cdecl(ctx, 0);
    for (uint32_t i = 0; i < 200; ++i)
        if (read8(ctx, w().entities + 91 * i + 22) != 0) write8(ctx, w().entities + 91 * i + 86, 0);
    return_cdecl(ctx, result_of(mission_at::kEntityRead));
}
void entity_write_double(CpuContext& ctx) {
    record(ctx, mission_at::kEntityWrite);
    return_cdecl(ctx, write_bytes(ctx, arg(ctx, 0), w().entities, kEntityBytes) ? 1 : 0);
}
void entity_by_id_double(CpuContext& ctx) {
    // Just the low 16 bits count. The 0xffff that make_map stores for an empty cell is beyond the
    // 200 records, so it finds nothing.
    uint32_t id = arg(ctx, 0) & 0xffff;
    if (id >= 200 || w().entities == 0 || read8(ctx, w().entities + 91 * id + 22) == 0) return return_cdecl(ctx, 0);
    return_cdecl(ctx, w().entities + 91 * id);
}
void world_load_double(CpuContext& ctx) {
    record(ctx, mission_at::kWorldLoad);
    uint32_t file = arg(ctx, 0);
    // The order must match world_write_double, since the blocks follow each other in the file
    // without any marks between them. The tables hold 150 records of 66 bytes and 2500 of 70.
    if (!read_bytes(ctx, file, kWorldGlobals, 724) || !read_bytes(ctx, file, w().table_b, 9900) ||
        !read_bytes(ctx, file, w().table_d, 175000))
        return return_cdecl(ctx, 0);
    // The word lies inside the globals just read, at offset 0x244, so it must be cleared after the
    // read; the file's value would replace it otherwise.
    write32(ctx, kHeaderWord, 0);
    return_cdecl(ctx, result_of(mission_at::kWorldLoad));
}
void world_write_double(CpuContext& ctx) {
    record(ctx, mission_at::kWorldWrite);
    uint32_t file = arg(ctx, 0);
    // The first failed write ends the chain, and the later blocks are not attempted.
    bool ok = write_bytes(ctx, file, kWorldGlobals, 724) && write_bytes(ctx, file, w().table_b, 9900) &&
              write_bytes(ctx, file, w().table_d, 175000);
    return_cdecl(ctx, ok ? 1 : 0);
}
void table_b_get_double(CpuContext& ctx) { return_cdecl(ctx, w().table_b + 66 * (arg(ctx, 0) & 0xffff)); }
void table_d_get_double(CpuContext& ctx) {
    uint32_t id = arg(ctx, 0) & 0xffff;
    // Id 2500 is the last that gets an address. Tests use a larger one, such as 2600, to stand for
    // a missing object.
    return_cdecl(ctx, id > 2500 ? 0 : w().table_d + 70 * id);
}

// --- Script, sprites, scene ------------------------------------------------------------------------------------
void script_load_double(CpuContext& ctx) {
    record(ctx, mission_at::kScriptLoad, read_guest_cstr(ctx, arg(ctx, 1)));
    uint32_t ok = result_of(mission_at::kScriptLoad);
    // On failure the caller's handle variable keeps what it held.
    if (ok != 0) write32(ctx, arg(ctx, 0), w().script_handle);
    return_cdecl(ctx, ok);
}
void resource_double(CpuContext& ctx) {
    std::string path = read_guest_cstr(ctx, arg(ctx, 0));
    record(ctx, mission_at::kLoadResource, path);
    // One chosen path can be made to fail while the others still load. The attempt is logged
    // either way, and the output stays untouched.
    if (path == w().failing_path) return return_cdecl(ctx, 0);
    // The log has already grown by this call, so the first load into an empty log gets 41, and
    // further loads get different numbers as long as the log is not cleared.
    write32(ctx, arg(ctx, 1), 40 + static_cast<uint32_t>(w().calls.size()));
    return_cdecl(ctx, 1);
}
void palette_double(CpuContext& ctx) {
    std::string path = read_guest_cstr(ctx, arg(ctx, 0));
    record(ctx, mission_at::kBmpPalette, path);
    if (path == w().failing_path) return return_cdecl(ctx, 0);
    write32(ctx, arg(ctx, 1), 0x01000300);
    return_cdecl(ctx, 1);
}
void colour_table_double(CpuContext& ctx) {
    record(ctx, mission_at::kColourTable);
    // Numbered by log length like the resources, but counted from 60.
    write32(ctx, arg(ctx, 1), 60 + static_cast<uint32_t>(w().calls.size()));
    return_cdecl(ctx, 1);
}
void sample_load_double(CpuContext& ctx) {
    record(ctx, mission_at::kSampleLoad, read_guest_cstr(ctx, arg(ctx, 1)));
    if (result_of(mission_at::kSampleLoad) != 0) write32(ctx, arg(ctx, 0), 3);
    return_cdecl(ctx, result_of(mission_at::kSampleLoad));
}
void scene_double(CpuContext& ctx) {
    record(ctx, mission_at::kSceneFromTables);
    // The flag stays 1 until draw_frame_double clears it, so its value shows which of the two ran
    // last.
    write32(ctx, kEngineFlag, 1);
    return_cdecl(ctx, 1);
}
void draw_frame_double(CpuContext& ctx) {
    record(ctx, mission_at::kDrawFrame);
    write32(ctx, kEngineFlag, 0);
    return_cdecl(ctx, 1);
}
// engine_transform_point: view x = world x / 10, view y = world y / 10; visible when world x is not negative.
void transform_double(CpuContext& ctx) {
    record(ctx, mission_at::kTransform);
    uint32_t point = arg(ctx, 0), out = arg(ctx, 1);
    int32_t x = read_i32(ctx, point), y = read_i32(ctx, point + 4);
    // The division truncates towards zero while visibility looks at the undivided value. World x =
    // -5 gives view x 0 and still counts as not visible.
    write32(ctx, out, static_cast<uint32_t>(x / 10));
    write32(ctx, out + 4, static_cast<uint32_t>(y / 10));
    // Both answers have their upper 16 bits set, so the caller must look at the low half alone.
    // Tested as a full word, the answer for an invisible point would count as true as well.
    return_cdecl(ctx, x >= 0 ? 0xffff0001u : 0xffff0000u);
}
void text_double(CpuContext& ctx) {
    record(ctx, mission_at::kDrawText, read_guest_cstr(ctx, arg(ctx, 1)));
    return_cdecl(ctx, 1);
}
// Font 0 becomes 7, the value that the map view test finds in the font target and text calls.
void font_get_double(CpuContext& ctx) { return_cdecl(ctx, 7 + arg(ctx, 0)); }
void strtab_get_double(CpuContext& ctx) {
    uint32_t n = arg(ctx, 0) & 0xff;
    // Each low byte has its own slot, so an earlier text stays valid while others are fetched.
    // Number 60 puts kind60 at offset 960. The longest text, four letters and ten digits with its
    // terminator, still fits into 16 bytes.
    write_guest_cstr(ctx, kKindNames + 16 * n, "kind" + std::to_string(arg(ctx, 0)));
    return_cdecl(ctx, kKindNames + 16 * n);
}
void nearest_double(CpuContext& ctx) {
    record(ctx, 0x406ca0);
    // Both outputs come from what the test set in the world; no search takes place, and the answer
    // is always 0.
    write32(ctx, arg(ctx, 4), w().nearest_index);
    write32(ctx, arg(ctx, 5), w().nearest_distance);
    return_cdecl(ctx, 0);
}
void rule_c_double(CpuContext& ctx) {
    record(ctx, mission_at::kEntityRuleC, read_guest_cstr(ctx, arg(ctx, 2)));
    // An id of 0xffff in the world asks for a refusal: the call answers 0 and the output is not
    // written. The attempt is in the log either way.
    if (w().created_id == 0xffff) return return_cdecl(ctx, 0);
    write32(ctx, arg(ctx, 8), w().created_id);
    return_cdecl(ctx, 1);
}
void terrain_store_double(CpuContext& ctx) {
    std::string bytes(23, '\0');
    // The cell's 23 bytes are copied into the log text at once, so later changes to the cell in
    // guest memory do not alter what was stored. The string keeps zero bytes, so it has to be
    // compared by its full length.
    copy_from_guest(ctx, bytes.data(), arg(ctx, 1), 23);
    record(ctx, mission_at::kTerrainStore, bytes);
    return_cdecl(ctx, 1);
}
void camera_get_double(CpuContext& ctx) {
    // Six separate output pointers receive six consecutive words of the camera block.
    for (uint32_t i = 0; i < 6; ++i) write32(ctx, arg(ctx, i), read32(ctx, kCameraBlock + 4 * i));
    return_cdecl(ctx, 1);
}
// The value is fixed by the test, which makes code that depends on chance repeatable.
void rand_double(CpuContext& ctx) { return_cdecl(ctx, w().rand_value); }

}  // namespace

MissionTest::MissionTest() {
    // The reset comes first because it also zeroes the block addresses. The doubles then allocate
    // on first use instead of working with an address left by an earlier test.
    w() = MissionWorld{};
    put_mission_data();
    bind_host_import(0x52584c, "user32.dll", "wsprintfA");
    bind_crt_import(0x5256c0, "msvcrt.dll", "sprintf");
    bind_crt_import(0x5256c4, "msvcrt.dll", "atoi");
    bind_import(0x5255fc, rand_double);

    register_function(mission_at::kOpen, open_double);
    register_function(0x438b90, size_double);
    register_function(0x438bb0, seek_double);
    register_function(mission_at::kFileRead, read_double);
    register_function(mission_at::kFileWrite, write_double);
    register_function(mission_at::kClose, close_double);
    register_function(0x4632b0, data_path_double);

    register_function(mission_at::kMapCreate, map_create_double);
    register_function(mission_at::kMapRead, map_read_double);
    register_function(mission_at::kMapWrite, map_write_double);
    register_function(mission_at::kMarksReset, marks_reset_double);
    register_function(0x42f730, cell_at_double);
    register_function(0x4308c0, step_double);
    register_function(mission_at::kEntityOpen, entity_open_double);
    register_function(mission_at::kEntityRead, entity_read_double);
    register_function(mission_at::kEntityWrite, entity_write_double);
    register_function(0x477ae0, entity_by_id_double);
    register_function(mission_at::kWorldLoad, world_load_double);
    register_function(mission_at::kWorldWrite, world_write_double);
    register_function(0x404c70, table_b_get_double);
    register_function(0x404c40, table_d_get_double);

    register_function(mission_at::kScriptLoad, script_load_double);
    register_function(mission_at::kLoadResource, resource_double);
    register_function(mission_at::kBmpPalette, palette_double);
    register_function(mission_at::kColourTable, colour_table_double);
    register_function(mission_at::kSampleLoad, sample_load_double);
    register_function(mission_at::kSceneFromTables, scene_double);
    register_function(mission_at::kDrawFrame, draw_frame_double);
    register_function(mission_at::kTransform, transform_double);
    register_function(mission_at::kDrawText, text_double);
    register_function(mission_at::kFontGet, font_get_double);
    register_function(mission_at::kStrtabGet, strtab_get_double);
    register_function(0x406ca0, nearest_double);
    register_function(mission_at::kEntityRuleC, rule_c_double);
    register_function(mission_at::kTerrainStore, terrain_store_double);
    register_function(mission_at::kCameraGet, camera_get_double);

    // Plain recorders: they answer world().results[address], 1 by default.
    register_function(mission_at::kMapFree, recorder<mission_at::kMapFree>);
    register_function(mission_at::kEntityClose, recorder<mission_at::kEntityClose>);
    register_function(mission_at::kSideStatusCheck, recorder<mission_at::kSideStatusCheck>);
    register_function(mission_at::kWorldListOp, recorder<mission_at::kWorldListOp>);
    register_function(0x404aa0, recorder<0x404aa0>);
    register_function(0x405060, recorder<0x405060>);
    register_function(0x404a80, recorder<0x404a80>);
    register_function(0x404a90, recorder<0x404a90>);
    register_function(0x405040, recorder<0x405040>);
    register_function(0x41dec0, recorder<0x41dec0>);
    register_function(0x41e140, recorder<0x41e140>);
    register_function(mission_at::kSetVariable, recorder<mission_at::kSetVariable>);
    register_function(mission_at::kScriptRun, recorder<mission_at::kScriptRun>);
    register_function(mission_at::kMessageClear, recorder<mission_at::kMessageClear>);
    register_function(mission_at::kTrackedFree, recorder<mission_at::kTrackedFree>);
    register_function(mission_at::kEngineSetup, recorder<mission_at::kEngineSetup>);
    register_function(mission_at::kEngineClose, recorder<mission_at::kEngineClose>);
    register_function(mission_at::kCdState, recorder<mission_at::kCdState>);
    register_function(mission_at::kCdStop, recorder<mission_at::kCdStop>);
    register_function(mission_at::kCdOpen, recorder<mission_at::kCdOpen>);
    register_function(mission_at::kCdPlay, recorder<mission_at::kCdPlay>);
    register_function(mission_at::kMusicCall, recorder<mission_at::kMusicCall>);
    register_function(mission_at::kSampleFree, recorder<mission_at::kSampleFree>);
    register_function(mission_at::kBufferOp, recorder<mission_at::kBufferOp>);
    register_function(mission_at::kClip, recorder<mission_at::kClip>);
    register_function(mission_at::kSetColours, recorder<mission_at::kSetColours>);
    register_function(mission_at::kSprite, recorder<mission_at::kSprite>);
    register_function(mission_at::kFontTarget, recorder<mission_at::kFontTarget>);
    register_function(mission_at::kStrtabSelect, recorder<mission_at::kStrtabSelect>);
    register_function(mission_at::kStrtabCheck, recorder<mission_at::kStrtabCheck>);
    register_function(mission_at::kEntityRuleB, recorder<mission_at::kEntityRuleB>);
    register_function(mission_at::kOptionsF0, recorder<mission_at::kOptionsF0>);
    register_function(mission_at::kCameraMoveTo, recorder<mission_at::kCameraMoveTo>);
    register_function(mission_at::kScreenValue, recorder<mission_at::kScreenValue>);
    register_function(mission_at::kScanUpdate, recorder<mission_at::kScanUpdate>);
    register_function(mission_at::kRefreshIfOption, recorder<mission_at::kRefreshIfOption>);
    register_function(0x47a850, recorder<0x47a850>);
    register_function(0x463870, recorder<0x463870>);
    register_function(0x42fcb0, recorder<0x42fcb0>);
    register_function(0x471e00, recorder<0x471e00>);
    register_function(0x4533d0, recorder<0x4533d0>);
    register_function(0x450f60, recorder<0x450f60>);
    register_function(0x437500, recorder<0x437500>);
    register_function(0x4604b0, recorder<0x4604b0>);

    // Each table has one record more than a mission file carries, 151 against 150 and 2501 against
    // 2500, so the highest id that table_d_get_double accepts still points into the block. This
    // has to come after the reset above, which clears both addresses.
    w().table_b = guest_alloc(ctx, 66 * 151);
    w().table_d = guest_alloc(ctx, 70 * 2501);
}

// Answers copies, so the result stays usable after the test clears the log or makes further calls.
// It is empty when the function was never called, in which case at(0) in a test throws.
std::vector<MissionCall> MissionTest::calls_to(uint32_t address) const {
    std::vector<MissionCall> out;
    for (const MissionCall& c : mission_world().calls)
        if (c.address == address) out.push_back(c);
    return out;
}

// Repeated calls are kept, so comparing the result with a list checks both the order and that each
// function ran exactly as often as listed.
std::vector<uint32_t> MissionTest::order_of(std::initializer_list<uint32_t> addresses) const {
    std::vector<uint32_t> out;
    for (const MissionCall& c : mission_world().calls)
        if (std::find(addresses.begin(), addresses.end(), c.address) != addresses.end()) out.push_back(c.address);
    return out;
}

void MissionTest::make_map(uint32_t width, uint32_t height) {
    // The header size must be written before map_create_now, which reads it from there.
    put32(kMapHeight, height);
    put32(kMapWidth, width);
    map_create_now(ctx);
    for (uint32_t i = 0; i < kMapBlock; ++i) write8(ctx, w().cells + i, 0);
    for (uint32_t r = 0; r < height; ++r)
        for (uint32_t c = 0; c < width; ++c) {
            uint32_t at = cell(c, r);
            write8(ctx, at + 9, static_cast<uint8_t>(c));
            write8(ctx, at + 10, static_cast<uint8_t>(r));
            // 0 is a valid id, so the zeroed cells need 0xffff at offsets 5 and 7 to say that they
            // hold no object and no unit.
            write16(ctx, at + 5, 0xffff);
            write16(ctx, at + 7, 0xffff);
        }
    if (w().entities == 0) w().entities = guest_alloc(ctx, kEntityBytes);
    // Storing the table address here lets entity lookups work without a call to the entity open
    // function.
    write32(ctx, kEntityTableWord, w().entities);
}

// Needs a map, and does not check the range: a column beyond the width silently lands in a later
// row.
uint32_t MissionTest::cell(uint32_t column, uint32_t row) const {
    return w().cells + kCellSize * (row * read32(ctx, kMapWidthWord) + column);
}

// The cell holds only the mark and the id, while the position lives in the object's record.
// Placing the same id in two cells therefore moves it for both, and the last call wins.
void MissionTest::place(uint32_t column, uint32_t row, uint32_t id, int32_t x, int32_t y, int32_t z, uint8_t mark) {
    uint32_t c = cell(column, row);
    write8(ctx, c, mark);
    write16(ctx, c + 5, static_cast<uint16_t>(id));
    put32(object(id) + 16, static_cast<uint32_t>(x));
    put32(object(id) + 20, static_cast<uint32_t>(y));
    put32(object(id) + 24, static_cast<uint32_t>(z));
}

uint32_t MissionTest::put_unit(uint32_t id, uint32_t column, uint32_t row, uint8_t side, uint8_t strength) {
    uint32_t e = unit(id);
    for (uint32_t i = 0; i < 91; ++i) write8(ctx, e + i, 0);
    // Strength doubles as the in-use byte, so a unit placed with strength 0 is not found by
    // entity_by_id_double. The record is cleared first and keeps nothing of an earlier unit with
    // this id.
    write8(ctx, e + 22, strength);
    write8(ctx, e + 66, static_cast<uint8_t>(column));
    write8(ctx, e + 67, static_cast<uint8_t>(row));
    write8(ctx, e + 69, side);
    // Unit and cell point at each other: the record holds column and row, the cell holds the id.
    // An earlier cell of the same unit is not cleared.
    write16(ctx, cell(column, row) + 7, static_cast<uint16_t>(id));
    return e;
}

void MissionTest::put_sprite_sets() {
    for (uint32_t r = 0; r < 4; ++r) {
        // A set is a 32-byte head followed by 64 frames of 36 bytes. The word at offset 12 says
        // where the frames begin.
        uint32_t set = guest_alloc(ctx, 32 + 36 * 64);
        put32(set + 12, 32);
        for (uint32_t f = 0; f < 64; ++f) {
            // The two offsets depend on the frame number and differ by 100, so a drawn position
            // shows both a wrong frame and swapped axes. Frame 7 has 7 and 107.
            put32(set + 32 + 36 * f + 0x1c, f);
            put32(set + 32 + 36 * f + 0x20, 100 + f);
        }
        w().sprite_sets[r] = set;
        w().colour_tables[r] = guest_alloc(ctx, 512);
        // The records do not hold addresses but numbers of entries in the table at 0x50de50, whose
        // entries are 74 bytes apart and hold the address at offset 4. Record 2 uses entry 12 for
        // its sprite set and entry 22 for its colours.
        put32(0x4fd234 + 0x40c * r, 10 + r);
        put32(0x4fd234 + 0x40c * r + 0x408, 20 + r);
        put32(0x50de50 + 74 * (10 + r) + 4, set);
        put32(0x50de50 + 74 * (20 + r) + 4, w().colour_tables[r]);
    }
}

int MissionTest::record_of(uint32_t set) const {
    for (int r = 0; r < 4; ++r)
        if (w().sprite_sets[r] == set) return r;
    // -1 marks a set that put_sprite_sets did not make, so a comparison with expected draws fails
    // instead of naming a wrong record.
    return -1;
}

std::vector<MissionTest::Drawn> MissionTest::drawn() const {
    std::vector<Drawn> out;
    for (const MissionCall& c : calls_to(mission_at::kSprite))
        out.push_back({record_of(c.args[0]), c.args[1], static_cast<int32_t>(c.args[4]), static_cast<int32_t>(c.args[5])});
    return out;
}

std::vector<MissionTest::Label> MissionTest::labels() const {
    std::vector<Label> out;
    for (const MissionCall& c : calls_to(mission_at::kDrawText))
        out.push_back({c.text, static_cast<int32_t>(c.args[2]), static_cast<int32_t>(c.args[3]), c.args[5], c.args[6],
                       c.args[9]});
    return out;
}

}  // namespace recomp::test
