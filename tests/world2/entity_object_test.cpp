// An entity's 3D object: the table A record claimed and filled, the scene instance made, placed and turned, and
// the float parameter under it.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/mod/guest_string.h"
#include "world2/world2_fixture.h"

namespace recomp::test {
namespace {

// Calls the routine that gives an entity its 3D object and checks the table A record it claims,
// the scene instance it stores there and the reference count of the archive object it goes
// through. The doubles stand for the steps in between: building the mesh name, looking the object
// up by that name, making the instance and creating its float parameter. Their answers sit in
// ObjectLog and their calls go to the shared WorldLog. The constructor also builds small objects
// with function tables in guest memory, because the routine reaches some doubles through virtual
// calls.
constexpr uint32_t kCreate = 0x406500;
// This address holds a pointer to the records, not the records themselves, so record() reads it
// first.
constexpr uint32_t kARecords = 0x4fa804;
// The doubles' objects: the archive object found by name, the scene instance (its ObjectBase 0x10 in) and the
// float parameter.
constexpr uint32_t kArchiveObject = 0x20d00000, kInstance = 0x20d00100, kParameter = 0x20d00200;
constexpr uint32_t kObjectDoubles = 0x7E6E0000;

// With the defaults each step succeeds. last_string carries the text from string_make to find_b.
struct ObjectLog {
    uint32_t mesh_result = 1, instance = kInstance, parameter = kParameter, parameter_check = 1;
    bool archive_has_object = true;
    std::string last_string;
};
ObjectLog& objects(CpuContext& ctx) { return ctx.host_state().group<ObjectLog>(); }
void note(CpuContext& ctx, const char* what, std::vector<uint32_t> args) {
    ctx.host_state().group<WorldLog>().calls.push_back({what, std::move(args)});
}

void mesh_build(CpuContext& ctx) {
    note(ctx, "glue_mesh_build", {arg(ctx, 0), arg(ctx, 1)});
    const char* name = "unit_obj";
    // Runs to 8 inclusive so that the terminating zero of the eight-letter name is copied too.
    for (uint32_t i = 0; i <= 8; ++i) write8(ctx, arg(ctx, 1) + i, static_cast<uint8_t>(name[i]));
    return_cdecl(ctx, objects(ctx).mesh_result);
}
// Stands for a constructor: the object address arrives in ecx and is returned. The text is kept on
// the host side because the double fills in no string object for find_b to read.
void string_make(CpuContext& ctx) {
    objects(ctx).last_string = read_guest_bytes(ctx, arg(ctx, 0));
    note(ctx, "string", {ctx.ecx, arg(ctx, 0)});
    return_stdcall(ctx, 2, ctx.ecx);
}
// The result is a counted pointer written to the address in the first argument. A hit raises the
// count at +8 for the caller, who must release it.
void find_b(CpuContext& ctx) {
    note(ctx, "object_list_find_b", {ctx.ecx, arg(ctx, 0), arg(ctx, 1)});
    uint32_t found = objects(ctx).archive_has_object && objects(ctx).last_string == "unit_obj" ? kArchiveObject : 0;
    write32(ctx, arg(ctx, 0), found);
    if (found != 0) write32(ctx, found + 8, read32(ctx, found + 8) + 1);
    return_stdcall(ctx, 2, arg(ctx, 0));
}
void scene_instance(CpuContext& ctx) {
    uint32_t copy = read32(ctx, ctx.esp + 4);
    // The count is logged at the moment of the call, which is how a test can tell that the scene
    // received a reference of its own.
    note(ctx, "scene_instance", {ctx.ecx, copy, read32(ctx, kArchiveObject + 8)});
    // The copy is the scene's: an instance keeps it, and no instance gives it up.
    if (objects(ctx).instance == 0) write32(ctx, copy + 8, read32(ctx, copy + 8) - 1);
    return_stdcall(ctx, 1, objects(ctx).instance);
}
void instance_signal(CpuContext& ctx) {
    note(ctx, "instance_signal", {ctx.ecx, arg(ctx, 0), arg(ctx, 1)});
    return_stdcall(ctx, 2, 0);
}
void create_named(CpuContext& ctx) {
    note(ctx, "objfw_create_named_a", {arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3)});
    return_cdecl(ctx, objects(ctx).parameter);
}
void parameter_check(CpuContext& ctx) {
    note(ctx, "parameter_check", {ctx.ecx});
    return_stdcall(ctx, 0, objects(ctx).parameter_check);
}
// Puts the float's place 0x44 into the parameter, so its value can be read at kParameter + 0x44.
void embedded_part(CpuContext& ctx) { return_stdcall(ctx, 0, ctx.ecx + 0x44); }
// ecx points at the holder of the reference, not at the object. An empty holder is accepted and
// changes no count.
void ref_release(CpuContext& ctx) {
    note(ctx, "counted_ref_release", {ctx.ecx, read32(ctx, ctx.ecx)});
    uint32_t object = read32(ctx, ctx.ecx);
    if (object != 0) write32(ctx, object + 8, read32(ctx, object + 8) - 1);
    return_stdcall(ctx, 0, 0);
}

class EntityObject : public World2Test {
protected:
    EntityObject() {
        create_tables();
        open_table();
        // Type records are 126 bytes apart with the model name at +108. This is type 4, the type
        // of the entity created below.
        put_text(0x51c020 + 126 * 4 + 108, "tank");
        world_log().models = {{"tank", 33}};
        put_text(0x4c0384, "p1");
        put_text(0x4c038c, "p2");
        register_function(0x42d070, mesh_build);
        register_function(0x4837cd, find_b);
        register_function(0x495b5b, create_named);
        register_function(0x495904, embedded_part);
        register_function(0x405cd0, ref_release);
        bind_import(0x525714, string_make);
        register_function(kObjectDoubles + 0x00, scene_instance);
        register_function(kObjectDoubles + 0x10, instance_signal);
        register_function(kObjectDoubles + 0x20, parameter_check);
        // The scene makes instances through slot 10 of its function table, so the double is
        // patched in there.
        put32(read32(ctx, kSceneDouble) + 4 * 10, kObjectDoubles + 0x00);
        // The instance: its vbtable places the ObjectBase at +0x10, whose slot 4 signals.
        put32(kInstance + 4, kInstance + 0x40);
        // The table pointer sits at instance +4 and its second entry is 0x0c, so the base lies at
        // 4 + 0x0c = 0x10.
        put32(kInstance + 0x44, 0x0c);
        put32(kInstance + 0x10, kInstance + 0x80);
        put32(kInstance + 0x80 + 4 * 4, kObjectDoubles + 0x10);
        put32(kParameter, kParameter + 0x80);
        put32(kParameter + 0x80 + 4, kObjectDoubles + 0x20);
        // One reference exists before a test starts; the counts expected later are relative to it.
        put32(kArchiveObject + 8, 1);
        e = put_entity(7, 4, 0, 1, 1);
        world_log().calls.clear();
    }
    uint32_t record(uint32_t i) { return read32(ctx, kARecords) + 77 * i; }
    // The last four arguments are chosen for their width: 0x10010 loses its upper half when stored
    // as a word, and 0xFFFF is a negative word.
    uint32_t create(uint32_t x = 100, uint32_t y = 200, uint32_t z = 300) {
        return call_cdecl(kCreate, {e, x, y, z, 0x10010, 0xFFFF, 2, 1});
    }
    std::vector<uint32_t> args(const std::string& what) { return world_log().args_of(what); }
    bool called(const std::string& what) {
        std::vector<std::string> n = calls();
        return std::find(n.begin(), n.end(), what) != n.end();
    }
    uint32_t e = 0;
};

TEST_F(EntityObject, FillsTheFirstFreeRecordAndPlacesItsInstance) {
    // Record 0 is taken, so the search has to go on to record 1.
    write8(ctx, record(0) + 0x40, 1);
    set(e, 86, 5);
    set(e, 41, 0);
    EXPECT_EQ(create(), 1u);
    uint32_t r = record(1);
    EXPECT_EQ(read32(ctx, r + 0x08), 33u);
    // The model number is stored twice. The scene feed copies +0x41 back to +0x08 when it draws a
    // record without an instance.
    EXPECT_EQ(read32(ctx, r + 0x41), 33u);
    EXPECT_EQ(read32(ctx, r + 0x0c), 0u);
    EXPECT_EQ(read32(ctx, r + 0x10), 100u);
    EXPECT_EQ(read32(ctx, r + 0x14), 200u);
    EXPECT_EQ(read32(ctx, r + 0x18), 460u) << "z + 160";
    EXPECT_EQ(read16(ctx, r + 0x20), 0x10u);
    EXPECT_EQ(read16(ctx, r + 0x22), 0xFFFFu);
    EXPECT_EQ(read16(ctx, r + 0x24), 2u);
    EXPECT_EQ(read8(ctx, r + 0x40), 1u);
    EXPECT_EQ(read32(ctx, r + 0x45), kInstance);
    EXPECT_EQ(read32(ctx, r + 0x49), kParameter);
    EXPECT_EQ(get(e, 86), 0u) << "no animation runs on the new instance";
    EXPECT_EQ(args("glue_matrix_op_a"), (std::vector<uint32_t>{kInstance, 100, 200, 460}));
    // The angles are the stored words widened with their sign: 0x10010 became 0x10, and 0xFFFF
    // arrives as -1.
    EXPECT_EQ(args("glue_matrix_op_b"), (std::vector<uint32_t>{kInstance, 0x10, 0xFFFFFFFFu, 2}));
    EXPECT_EQ(args("instance_signal"), (std::vector<uint32_t>{kInstance + 0x10, 0x5242d0, 1}));
    EXPECT_EQ(args("object_list_find_b")[0], 0x4fae20u);
    // The 3 is the starting reference, the one from the lookup and the scene's copy. Releasing the
    // lookup's reference afterwards leaves 2.
    EXPECT_EQ(args("scene_instance"), (std::vector<uint32_t>{kSceneDouble, kArchiveObject, 3}))
        << "the scene gets a counted copy";
    EXPECT_EQ(args("objfw_create_named_a")[0], kInstance);
    EXPECT_EQ(args("objfw_create_named_a")[3], 101u);
    EXPECT_EQ(read32(ctx, kParameter + 0x44), 0xbf800000u) << "entity byte +41 = 0 gives -1.0";
    EXPECT_EQ(read32(ctx, kArchiveObject + 8), 2u) << "only the scene's copy is left counted";
    EXPECT_TRUE(log().report_lines.empty());

    set(e, 41, 1);
    // Record 1 stayed active after the first call, so this one gets record 2. Byte +41 is now 1,
    // which gives +1.0.
    EXPECT_EQ(create(), 2u);
    EXPECT_EQ(read32(ctx, kParameter + 0x44), 0x3f800000u);
}

TEST_F(EntityObject, NothingIsClaimedWhen200RecordsAreActiveOrTheModelIsMissing) {
    for (uint32_t i = 0; i < 200; ++i) write8(ctx, record(i) + 0x40, 1);
    write8(ctx, record(200) + 0x40, 0);
    // The search stops after 200 records even though record 200 is free, and it fails before any
    // model or scene call.
    EXPECT_EQ(create(), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, record(200) + 0x10), 0u) << "record 200 is never claimed";
    EXPECT_TRUE(calls().empty());

    write8(ctx, record(5) + 0x40, 0);
    world_log().models = {};
    // A missing model is found out before the record is claimed: record 5 must stay free, and the
    // report carries the name that was looked up.
    EXPECT_EQ(create(), 0xFFFFFFFFu);
    EXPECT_EQ(read8(ctx, record(5) + 0x40), 0u);
    ASSERT_EQ(log().reports.size(), 1u);
    EXPECT_EQ(log().reports[0][0], 0x4c03ecu);
    EXPECT_EQ(read_guest_bytes(ctx, log().reports[0][1]), "tank");
}

TEST_F(EntityObject, WithoutAnInstanceTheRecordIsStillClaimed) {
    struct Case {
        const char* what;
        uint32_t line;
    } cases[] = {{"mesh", 0}, {"archive", 2787}, {"scene", 2799}};
    for (const Case& c : cases) {
        // Frees the records again, because each case claims record 0 and leaves it active.
        for (uint32_t i = 0; i < 200; ++i) write8(ctx, record(i) + 0x40, 0);
        objects(ctx) = {};
        log().report_lines.clear();
        std::string what = c.what;
        if (what == "mesh") objects(ctx).mesh_result = 0;
        if (what == "archive") objects(ctx).archive_has_object = false;
        if (what == "scene") objects(ctx).instance = 0;
        // Removes the instance left from an earlier use, which would otherwise add a report and a
        // release to this case.
        put32(record(0) + 0x45, 0);
        EXPECT_EQ(create(), 0u) << c.what;
        EXPECT_EQ(read8(ctx, record(0) + 0x40), 1u);
        EXPECT_EQ(read32(ctx, record(0) + 0x45), 0u);
        EXPECT_EQ(log().report_lines, c.line == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{c.line});
    }
    // In the scene case the count goes 1, 2 after the lookup, 3 with the copy, 2 when the scene
    // gives it up, and 1 after the release.
    EXPECT_EQ(read32(ctx, kArchiveObject + 8), 1u) << "the reference is released";
}

TEST_F(EntityObject, LeftoversOfAnEarlierUseAreReportedAndReplaced) {
    // Both fields are still set although the record is free. The instance is handed back to the
    // scene and reported as 2770, the parameter is reported as 2845, and both are overwritten.
    put32(record(0) + 0x45, 0x20d00300);
    put32(record(0) + 0x49, 0x20d00400);
    // The parameter refuses the value, yet it is still stored in the record and creation succeeds.
    objects(ctx).parameter_check = 0;
    put32(kParameter + 0x44, 0x12345678);
    EXPECT_EQ(create(), 0u);
    EXPECT_EQ(args("scene_release"), (std::vector<uint32_t>{kSceneDouble, 0x20d00300}));
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{2770, 2845}));
    EXPECT_EQ(read32(ctx, record(0) + 0x45), kInstance);
    EXPECT_EQ(read32(ctx, record(0) + 0x49), kParameter);
    EXPECT_EQ(read32(ctx, kParameter + 0x44), 0x12345678u) << "a parameter that says no keeps its value";
}

}  // namespace
}  // namespace recomp::test
