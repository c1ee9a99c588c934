/*
 * Sets up the guest side of the world file tests: constant data, texts, C runtime imports, and
 * host functions registered at the addresses the guest code calls. Most of these doubles first
 * note their name and arguments in WorldLog, then answer from World2Log, where a test keeps files,
 * paths and wanted failures. Both logs live in the context's host state, so doubles and tests see
 * the same objects. The constructor installs the common doubles; use_table_doubles then replaces
 * two table routines for tests that want only their calls.
 */
#include "world2/world2_fixture.h"

#include <algorithm>

#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

World2Log& files_of(CpuContext& ctx) { return ctx.host_state().group<World2Log>(); }

// Arguments are kept as raw 32-bit words. A pointer is recorded as an address only, so a double
// that needs the text behind it must read it during the call.
void note(CpuContext& ctx, const char* what, unsigned args) {
    WorldLog::Call call{what, {}};
    for (unsigned i = 0; i < args; ++i) call.args.push_back(arg(ctx, i));
    ctx.host_state().group<WorldLog>().calls.push_back(call);
}
template <const char* What, unsigned Args>
void cdecl_one(CpuContext& ctx) {
    note(ctx, What, Args);
    return_cdecl(ctx, 1);
}
// The result is read through the member pointer at each call, so a test can change the answer
// between two calls without registering the function again.
template <const char* What, unsigned Args, uint32_t World2Log::*Result>
void cdecl_result(CpuContext& ctx) {
    note(ctx, What, Args);
    return_cdecl(ctx, files_of(ctx).*Result);
}

// Template arguments of type const char* cannot be string literals, so these names are arrays with
// static storage.
constexpr char kUpdateA[] = "map_cell_update_a", kUpdateB[] = "map_cell_update_b",
               kUpdateC[] = "map_cell_update_c", kUpdateD[] = "map_cell_update_d",
               kUpdateE[] = "map_cell_update_e", kTableAInit[] = "table_a_init",
               kTableEClear[] = "table_e_clear", kUpdateCellObject[] = "entity_update_cell_object",
               kResolve[] = "table_b_resolve_models", kClose[] = "close_file_handle", kSize[] = "file_size",
               kFree[] = "tracked_free";

// Failures are chosen by the size of the transfer, which works because the parts of the mission
// piece differ in size: 724, 9900 and 175000 bytes.
void file_read(CpuContext& ctx) {
    note(ctx, "file_read", 3);
    World2Log& log = files_of(ctx);
    uint32_t size = arg(ctx, 2);
    if (std::count(log.failing_reads.begin(), log.failing_reads.end(), size) != 0) return return_cdecl(ctx, 0);
    auto it = log.files.find(arg(ctx, 0));
    // A read is all or nothing: one that would pass the end fails, copies no byte and leaves the
    // position where it was.
    if (it == log.files.end() || it->second.position + size > it->second.bytes.size()) return return_cdecl(ctx, 0);
    World2Log::File& f = it->second;
    for (uint32_t i = 0; i < size; ++i) write8(ctx, arg(ctx, 1) + i, f.bytes[f.position + i]);
    f.position += size;
    return_cdecl(ctx, 1);
}
void file_write(CpuContext& ctx) {
    note(ctx, "file_write", 3);
    World2Log& log = files_of(ctx);
    uint32_t size = arg(ctx, 2);
    if (std::count(log.failing_writes.begin(), log.failing_writes.end(), size) != 0)
        return return_cdecl(ctx, 0);
    // Writing appends and creates the file if the handle is new. It does not move the read
    // position, so a test can write a piece and load it at once from its start.
    World2Log::File& f = log.files[arg(ctx, 0)];
    for (uint32_t i = 0; i < size; ++i) f.bytes.push_back(read8(ctx, arg(ctx, 1) + i));
    return_cdecl(ctx, 1);
}
// A path counts as existing even when its handle is 0. Opening then fails, which is how a test
// gets a file that is found but cannot be opened.
void data_file_exists(CpuContext& ctx) {
    note(ctx, "data_file_exists", 1);
    return_cdecl(ctx, files_of(ctx).paths.count(read_guest_bytes(ctx, arg(ctx, 0))) != 0 ? 1 : 0);
}
void data_file_open(CpuContext& ctx) {
    note(ctx, "data_file_open", 2);
    const auto& paths = files_of(ctx).paths;
    auto it = paths.find(read_guest_bytes(ctx, arg(ctx, 1)));
    if (it == paths.end() || it->second == 0) return return_cdecl(ctx, 0);
    write32(ctx, arg(ctx, 0), it->second);
    // Opening rewinds the file, so the same scenery can be loaded several times.
    files_of(ctx).files[it->second].position = 0;
    return_cdecl(ctx, 1);
}
void file_size(CpuContext& ctx) {
    note(ctx, kSize, 2);
    World2Log& log = files_of(ctx);
    // The size is stored before the result is given, so it is there even when size_result says
    // failure.
    write32(ctx, arg(ctx, 1), static_cast<uint32_t>(log.files[arg(ctx, 0)].bytes.size()));
    return_cdecl(ctx, log.size_result);
}
// "d<dir>\" followed by the name.
void data_path_fmt(CpuContext& ctx) {
    note(ctx, "data_path_fmt", 2);
    std::string path = "d" + std::to_string(arg(ctx, 0)) + "\\" + read_guest_bytes(ctx, arg(ctx, 1));
    // The one result buffer is overwritten by each call. Directory 10 and "s.sce" give
    // "d10\s.sce", the form put_scenery uses as its key.
    for (size_t i = 0; i < path.size(); ++i) write8(ctx, kDataPathResult + static_cast<uint32_t>(i), path[i]);
    write8(ctx, kDataPathResult + static_cast<uint32_t>(path.size()), 0);
    return_cdecl(ctx, kDataPathResult);
}
void table_c_add(CpuContext& ctx) {
    note(ctx, "table_c_add", 7);
    // The name is copied out now, since the caller may use its buffer again for the next entry.
    files_of(ctx).table_c_names.push_back(read_guest_bytes(ctx, arg(ctx, 0)));
    return_cdecl(ctx, 1);
}
// The engine's radius of model h, through its entry pointer: h + 1000.
constexpr uint32_t kModelRadiusDouble = 0x7E6F0000;
void model_radius(CpuContext& ctx) {
    note(ctx, "rend_model_radius", 1);
    return_cdecl(ctx, arg(ctx, 0) + 1000);
}
constexpr uint32_t kResourceSetText = 0x20900000, kSceneNameText = 0x20900020;
void resource_set(CpuContext& ctx) { return_cdecl(ctx, kResourceSetText); }
void scene_name(CpuContext& ctx) { return_cdecl(ctx, kSceneNameText); }

}  // namespace

World2Test::World2Test() {
    put_world2_data();
    put_text(kResourceSetText, "rs");
    put_text(kSceneNameText, "scene1");
    register_function(0x438bd0, file_read);
    register_function(0x438bf0, file_write);
    register_function(0x438980, data_file_exists);
    register_function(0x4389e0, data_file_open);
    register_function(0x438b90, file_size);
    register_function(0x4041c0, cdecl_result<kClose, 1, &World2Log::close_result>);
    register_function(0x4632b0, data_path_fmt);
    register_function(0x44b070, cdecl_result<kFree, 1, &World2Log::free_result>);
    register_function(0x419ad0, resource_set);
    register_function(0x419ae0, scene_name);
    register_function(0x42f840, cdecl_one<kUpdateA, 4>);
    register_function(0x42fa70, cdecl_one<kUpdateB, 2>);
    register_function(0x42fb90, cdecl_one<kUpdateC, 2>);
    register_function(0x431e30, cdecl_one<kUpdateD, 0>);
    register_function(0x42fcb0, cdecl_one<kUpdateE, 3>);
    register_function(0x405060, cdecl_one<kTableAInit, 0>);
    register_function(0x405040, cdecl_one<kTableEClear, 0>);
    register_function(0x479ae0, cdecl_result<kUpdateCellObject, 1, &World2Log::update_cell_object_result>);
    register_function(kModelRadiusDouble, model_radius);
    // The guest calls this one through a pointer variable, so the double gets an address of its
    // own and the variable is set to it.
    put32(0x4f9f38, kModelRadiusDouble);
    bind_crt_import(0x525684, "msvcrt.dll", "strtok");
    bind_crt_import(0x5256d8, "msvcrt.dll", "strncmp");
    bind_crt_import(0x5256c4, "msvcrt.dll", "atoi");
    bind_crt_import(0x5256a8, "msvcrt.dll", "_strupr");
    bind_host_import(0x52584c, "user32.dll", "wsprintfA");
}

// Must run before the guest code that is to meet the doubles. With it, adds to table C leave the
// table and its count alone.
void World2Test::use_table_doubles() {
    register_function(0x404f80, table_c_add);
    register_function(0x404d30, cdecl_result<kResolve, 0, &World2Log::resolve_result>);
}

World2Log& World2Test::files() { return files_of(ctx); }

void World2Test::put_scenery(const std::string& name, const std::string& text) {
    // The text is stored without a terminator, as a file would hold it, and the path must match
    // byte for byte.
    files().paths["d10\\" + name] = kSceneryFile;
    files().files[kSceneryFile].bytes.assign(text.begin(), text.end());
}

}  // namespace recomp::test
