/*
 * Builds a guest world in which the client's routines run against doubles of the objects around
 * it, from the scene and the view to the archives and the engine. The constructor resets the
 * shared g_world, registers each double at an address of its own and writes those addresses into
 * vtables and pointer words, so guest calls land here. Many doubles append a line to
 * g_world.calls, and several answer from g_world fields, which a test has to set before the call.
 * The helper methods build strings, clients, named objects and lists in guest memory and call the
 * client with the argument layout it expects.
 */
#include "framework3/client_fixture.h"

#include <cstdio>
#include <cstring>

#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

ClientWorld g_world;

constexpr uint32_t kObjectRegistryWord = 0x4f68f0;
constexpr uint32_t kClientVtable = 0x4b16ac, kObjectListVtable = 0x4b1174, kModelSceneListVtable = 0x4b1594;
constexpr uint32_t kFreeNode = 0x7E0F0100;  // the framework world's node disposal
constexpr uint32_t kNamedVtable = 0x7E308000, kNamedVbtable = 0x7E308100;
constexpr uint32_t kFunctions = 0x7E310000;  // the doubles' entries, 0x10 apart
// Types the client casts between.
constexpr uint32_t kViewNodeType = 0x4cd350, kControlType = 0x4c0228;

std::string hex(uint32_t v) { return ClientTest::hex_of(v); }
std::string text_of(CpuContext& ctx, uint32_t string) { return read_guest_cstr(ctx, read32(ctx, string + 4)); }
std::string float_text(float f) {
    char text[32];
    // Six significant digits and no trailing zeros, so 1.0f is logged as 1 and 0.5f as 0.5.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(f));
    return text;
}
void log(std::string line) { g_world.calls.push_back(std::move(line)); }

// A CountedRef handed in by value at argument n: noted, then released as its owner.
void take_ref_argument(CpuContext& ctx, unsigned n) {
    uint32_t slot = ctx.esp + 4 + 4 * n;
    // Noted before the release, which may drop the last reference and delete the object. Callers
    // run this before return_stdcall, while esp still points at the return address and argument 0
    // is at esp + 4.
    g_world.refs_taken.push_back(read32(ctx, slot));
    call_thiscall_at(ctx, 0x405cd0, slot, 0x7E3FFFF0);
}

void registry_scene(CpuContext& ctx) {
    log("registry.scene " + text_of(ctx, arg(ctx, 0)));
    return_stdcall(ctx, 1, kClientScene);
}
void registry_release_scene(CpuContext& ctx) {
    log("registry.release_scene " + hex(arg(ctx, 0)));
    return_stdcall(ctx, 1, 1);
}
void scene_object_by_names(CpuContext& ctx) {
    log("scene.object_by_names " + text_of(ctx, arg(ctx, 0)) + " " + text_of(ctx, arg(ctx, 1)) + " " +
        std::to_string(arg(ctx, 2)));
    // The answer comes from the test's world, so a test makes the lookup miss by setting
    // view_object to 0 before the call.
    return_stdcall(ctx, 3, g_world.view_object);
}
void scene_create_instance(CpuContext& ctx) {
    log("scene.create_instance " + hex(read32(ctx, ctx.esp + 4)));
    take_ref_argument(ctx, 0);
    return_stdcall(ctx, 1, g_world.new_instance);
}
void scene_release_instance(CpuContext& ctx) {
    log("scene.release_instance " + hex(arg(ctx, 0)));
    return_stdcall(ctx, 1, 1);
}
void scene_update_frame(CpuContext& ctx) {
    log("scene.update_frame");
    return_stdcall(ctx, 0, 1);
}
void scene_advance_time(CpuContext& ctx) {
    log("scene.advance_time " + float_text(arg_f32(ctx, 0)) + " " + std::to_string(arg(ctx, 1)));
    return_stdcall(ctx, 2, 1);
}
void scene_set_view_node(CpuContext& ctx) {
    log("scene.set_view_node " + hex(arg(ctx, 0)));
    return_stdcall(ctx, 1, 1);
}
void scene_add_handler(CpuContext& ctx) {
    log("scene.add_handler " + std::to_string(arg(ctx, 0)) + " " + hex(arg(ctx, 1)) + " " + hex(arg(ctx, 2)));
    return_stdcall(ctx, 3, 1);
}
void scene_remove_handler(CpuContext& ctx) {
    log("scene.remove_handler " + std::to_string(arg(ctx, 0)) + " " + hex(arg(ctx, 1)) + " " + hex(arg(ctx, 2)));
    return_stdcall(ctx, 3, 1);
}
void view_bind(CpuContext& ctx) {
    log("view.bind " + hex(arg(ctx, 0)));
    return_stdcall(ctx, 1, 1);
}
void view_set_matrix(CpuContext& ctx) {
    log("view.set_matrix");
    // Cleared first, so after several calls just the last matrix is left, as 16 floats.
    g_world.view_matrix.clear();
    for (uint32_t i = 0; i < 16; ++i) g_world.view_matrix.push_back(read_f32(ctx, arg(ctx, 0) + 4 * i));
    return_stdcall(ctx, 1, 1);
}
void instance_add(CpuContext& ctx) {
    log("instance.add " + hex(read32(ctx, ctx.esp + 4)) + " " + std::to_string(arg(ctx, 1)) + " " +
        std::to_string(arg(ctx, 2)));
    take_ref_argument(ctx, 0);
    return_stdcall(ctx, 3, g_world.added_node);
}
void instance_remove(CpuContext& ctx) {
    log("instance.remove " + hex(arg(ctx, 0)));
    return_stdcall(ctx, 1, 1);
}
void instance_sub_object(CpuContext& ctx) {
    log("instance.sub_object " + text_of(ctx, arg(ctx, 0)));
    return_stdcall(ctx, 1, g_world.sub_object);
}
void sub_matrix(CpuContext& ctx) {
    log("sub.matrix");
    // Element i is 1.5 * i, so the 16 values differ and are exact: element 4 is 6 and element 15
    // is 22.5. A swapped or shifted copy shows up.
    for (uint32_t i = 0; i < 16; ++i) write_f32(ctx, arg(ctx, 0) + 4 * i, 1.5f * static_cast<float>(i));
    return_stdcall(ctx, 1, arg(ctx, 0));
}
void node_lookup(CpuContext& ctx) {
    log("node.lookup " + text_of(ctx, arg(ctx, 0)));
    return_stdcall(ctx, 1, g_world.control_found);
}
void control_done(CpuContext& ctx) {
    log("control.done");
    return_stdcall(ctx, 0, 0);
}
void control_ended(CpuContext& ctx) {
    log("control.ended");
    return_stdcall(ctx, 0, g_world.control_ended);
}
void control_speed(CpuContext& ctx) {
    log("control.speed " + float_text(arg_f32(ctx, 0)));
    return_stdcall(ctx, 1, 0);
}
void control_play(CpuContext& ctx) {
    log("control.play " + std::to_string(arg(ctx, 0)));
    return_stdcall(ctx, 1, 0);
}
void client_value_a(CpuContext& ctx) {
    log("client.value_a " + text_of(ctx, arg(ctx, 0)) + " " + std::to_string(arg_i32(ctx, 1)));
    return_stdcall(ctx, 2, 0);
}
void client_value_b(CpuContext& ctx) {
    log("client.value_b " + text_of(ctx, arg(ctx, 0)) + " " + std::to_string(arg_i32(ctx, 1)));
    return_stdcall(ctx, 2, 0);
}

// The engine's entries: one line each with their arguments.
struct EngineEntry {
    uint32_t pointer;
    const char* name;
    unsigned arg_count;
};
// Row N belongs to engine_entry<N> and to kEngineFns[N], and the constructor's loop runs to 8. A
// new row needs all three changed.
constexpr EngineEntry kEngine[] = {
    {0x4fa414, "engine.depth", 3},  {0x4f9f14, "engine.viewport", 8}, {0x4fa518, "engine.reset", 0},
    {0x4f9f30, "engine.begin", 0},  {0x4fa4c0, "engine.draw", 0},     {0x4fa46c, "engine.sort", 0},
    {0x4fa470, "engine.flush", 0},  {0x4f84f0, "engine.end", 0},
};
// A guest function is registered as a plain function with no data of its own, so the template
// index tells each entry which row to log.
template <unsigned N>
void engine_entry(CpuContext& ctx) {
    std::string line = kEngine[N].name;
    for (unsigned i = 0; i < kEngine[N].arg_count; ++i) line += " " + hex(arg(ctx, i));
    log(line);
    return_cdecl(ctx, 0);
}
constexpr GuestFn kEngineFns[] = {engine_entry<0>, engine_entry<1>, engine_entry<2>, engine_entry<3>,
                                  engine_entry<4>, engine_entry<5>, engine_entry<6>, engine_entry<7>};

// The archives: open and close by path, the read appends the path's planned objects.
void archive_open(CpuContext& ctx) {
    std::string path = read_guest_cstr(ctx, arg(ctx, 0));
    log("archive.open " + path);
    // The archive gets its own copy of the path with the terminating zero, stored at +4.
    // archive_close and object_list_read read it from there, so an archive has to be opened before
    // either runs.
    uint32_t copy = guest_alloc(ctx, static_cast<uint32_t>(path.size() + 1));
    write_guest_cstr(ctx, copy, path);
    write32(ctx, ctx.ecx + 4, copy);
    return_stdcall(ctx, 1, ctx.ecx);
}
void archive_close(CpuContext& ctx) {
    log("archive.close " + read_guest_cstr(ctx, read32(ctx, ctx.ecx + 4)));
    return_stdcall(ctx, 0, 0);
}
void object_list_read(CpuContext& ctx) {
    uint32_t list = ctx.ecx;
    std::string path = read_guest_cstr(ctx, read32(ctx, arg(ctx, 0) + 4));
    // A path with no planned objects adds no nodes, and the read still answers 1. Each node is 12
    // bytes: the links in the first 8, the object pointer at +8, where objects_of reads it.
    for (uint32_t object : g_world.archives[path]) {
        uint32_t node = guest_alloc(ctx, 12);
        call_thiscall_at(ctx, 0x110011d1, node, 0x7E3FFFF0);
        write32(ctx, node + 8, object);
        call_thiscall_at(ctx, 0x110011ae, list, 0x7E3FFFF0, {node});
    }
    return_stdcall(ctx, 1, 1);
}

void dynamic_cast_double(CpuContext& ctx) {
    // Arguments 0 and 3 are the object and the wanted type, as in __RTDynamicCast. A pair that
    // isn't in the table answers 0, like a failed pointer cast.
    auto it = g_world.casts.find({arg(ctx, 0), arg(ctx, 3)});
    return_cdecl(ctx, it == g_world.casts.end() ? 0 : it->second);
}

// NamedObjects: slot 0 notes its deletion, slot 1 its name (+0xc), slot 3 its kind (+0x14).
void named_delete(CpuContext& ctx) {
    log("named.delete " + text_of(ctx, ctx.ecx + 0xc));
    return_stdcall(ctx, 1, ctx.ecx);
}
void named_name(CpuContext& ctx) { return_stdcall(ctx, 0, ctx.ecx + 0xc); }
void named_kind(CpuContext& ctx) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + 0x14)); }

}  // namespace

// Gives tests the same world the doubles use. Values set through it hold until the next fixture
// object resets them.
ClientWorld& world() { return g_world; }

std::string ClientTest::hex_of(uint32_t v) {
    char text[16];
    // Lower case without prefix or padding: 0x1f gives "1f". Expected call lines have to use the
    // same form.
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

ClientTest::ClientTest() {
    // Must come before the cast entries made further down, which a later reset would wipe out.
    g_world = ClientWorld{};
    put_framework_world();
    put_glue_data();
    put_client_data();
    bind_import(0x5256d4, dynamic_cast_double);
    bind_crt_import(0x5256d0, "msvcrt.dll", "_ftol");
    bind_crt_import(0x525610, "msvcrt.dll", "_itoa");
    bind_crt_import(0x525684, "msvcrt.dll", "strtok");
    bind_crt_import(0x5256d8, "msvcrt.dll", "strncmp");
    bind_crt_import(0x5256c4, "msvcrt.dll", "atoi");
    put_words(kObjectListVtable, {0, 0, kFreeNode});
    put_words(kModelSceneListVtable, {0, 0, kFreeNode});

    // The doubles' entries.
    const GuestFn fns[] = {registry_scene,      registry_release_scene, scene_object_by_names, scene_create_instance,
                           scene_release_instance, scene_update_frame,  scene_advance_time,    scene_set_view_node,
                           scene_add_handler,   scene_remove_handler,   view_bind,             view_set_matrix,
                           instance_add,        instance_remove,        instance_sub_object,   sub_matrix,
                           node_lookup,         control_done,           control_ended,         control_speed,
                           control_play,        client_value_a,         client_value_b,        archive_open,
                           archive_close,       object_list_read,       named_delete,          named_name,
                           named_kind};
    uint32_t next = kFunctions;
    for (GuestFn fn : fns) {
        register_function(next, fn);
        next += 0x10;
    }
    auto at = [&](GuestFn fn) {
        uint32_t i = 0;
        while (fns[i] != fn) ++i;
        return kFunctions + 0x10 * i;
    };
    for (unsigned i = 0; i < 8; ++i) {
        register_function(next, kEngineFns[i]);
        // next has moved past the 29 doubles, so the first engine entry is at kFunctions + 0x1D0.
        // The address goes into the pointer word through which the engine function is called.
        put32(kEngine[i].pointer, next);
        next += 0x10;
    }
    register_function(0x482e28, archive_open);
    register_function(0x4831da, archive_close);
    register_function(0x483b39, object_list_read);

    put32(kObjectRegistryWord, kClientRegistry);
    put_object(kClientRegistry, kClientRegistry + 0x100,
               {0, 0, 0, 0, 0, 0, 0, at(registry_scene), at(registry_release_scene)});
    std::vector<uint32_t> scene_slots(22, 0);
    scene_slots[6] = at(scene_object_by_names);
    scene_slots[10] = at(scene_create_instance);
    scene_slots[11] = at(scene_release_instance);
    scene_slots[14] = at(scene_update_frame);
    scene_slots[16] = at(scene_advance_time);
    scene_slots[19] = at(scene_set_view_node);
    scene_slots[20] = at(scene_add_handler);
    scene_slots[21] = at(scene_remove_handler);
    for (uint32_t i = 0; i < scene_slots.size(); ++i) put32(kClientScene + 0x100 + 4 * i, scene_slots[i]);
    put32(kClientScene, kClientScene + 0x100);

    // The view object casts to the view node, itself; its transform interface is virtual base 4.
    g_world.casts[{kViewObject, kViewNodeType}] = kViewObject;
    put_object(kViewObject, kViewObject + 0x200, {at(view_bind)});
    put32(kViewObject + 4, kViewObject + 0x300);
    // A vbtable entry is a distance from the vbtable pointer, which is at kViewObject + 4, hence
    // the subtraction. Entry 4 is the fifth word.
    put_words(kViewObject + 0x300, {0, 0, 0, 0, kViewTransform - (kViewObject + 4)});
    put_object(kViewTransform, kViewTransform + 0x80, {0, at(view_set_matrix)});

    put_object(kInstance, kInstance + 0x100,
               {0, at(instance_add), at(instance_remove), 0, 0, 0, 0, at(instance_sub_object)});
    std::vector<uint32_t> sub_slots(15, 0);
    sub_slots[14] = at(sub_matrix);
    for (uint32_t i = 0; i < sub_slots.size(); ++i) put32(kSubObject + 0x100 + 4 * i, sub_slots[i]);
    put32(kSubObject, kSubObject + 0x100);

    // The played node: entry 1 the lookup part, entry 2 the handler part.
    put32(kPlayedNode + 4, kPlayedNode + 0x300);
    put_words(kPlayedNode + 0x300, {0, kNodeLookupPart - (kPlayedNode + 4), kNodeHandlerPart - (kPlayedNode + 4)});
    put_object(kNodeLookupPart, kNodeLookupPart + 0x80, {0, at(node_lookup)});
    g_world.casts[{kControlFound, kControlType}] = kControl;
    std::vector<uint32_t> control_slots(18, 0);
    control_slots[2] = at(control_done);
    control_slots[8] = at(control_ended);
    control_slots[11] = at(control_speed);
    control_slots[17] = at(control_play);
    for (uint32_t i = 0; i < control_slots.size(); ++i) put32(kControl + 0x100 + 4 * i, control_slots[i]);
    put32(kControl, kControl + 0x100);

    // The client's vtable: the deleting destructor, then the derived client's value slots.
    put_words(kClientVtable, {0x47f590, at(client_value_a), at(client_value_b)});

    // NamedObjects: their ObjectBase part is the object itself (vbtable entry 1 = -4).
    put_words(kNamedVtable, {at(named_delete), at(named_name), 0, at(named_kind)});
    put_words(kNamedVbtable, {0, 0xFFFFFFFCu});
}

uint32_t ClientTest::make_string(const std::string& text) {
    uint32_t raw = guest_alloc(ctx, static_cast<uint32_t>(text.size() + 1));
    put_cstr(raw, text);
    uint32_t s = guest_alloc(ctx, 8);
    call_thiscall(0x11001118, s, {raw, 1});
    return s;
}

uint32_t ClientTest::make_client(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t aux,
                                 uint32_t projection, uint32_t half) {
    uint32_t client = guest_alloc(ctx, 0x64);
    EXPECT_EQ(call_thiscall(0x47f3c0, client, {x, y, width, height, aux, projection, half}), client);
    return client;
}

uint32_t ClientTest::make_named(const std::string& name, uint32_t kind) {
    uint32_t object = guest_alloc(ctx, 0x20);
    put32(object, kNamedVtable);
    put32(object + 4, kNamedVbtable);
    // One reference, which belongs to whoever called make_named. When the object is deleted
    // through slot 0, named_delete logs its name.
    put32(object + 8, 1);
    uint32_t raw = guest_alloc(ctx, static_cast<uint32_t>(name.size() + 1));
    put_cstr(raw, name);
    call_thiscall(0x11001118, object + 0xc, {raw, 1});
    put32(object + 0x14, kind);
    return object;
}

void ClientTest::make_scene_list(uint32_t list, const std::vector<std::vector<std::string>>& entries) {
    call_thiscall(0x110014d3, list, {});
    put32(list, kModelSceneListVtable);
    for (const auto& entry : entries) {
        // 8 bytes of links and four strings of 8 bytes each, the last at node + 0x20. Missing
        // texts become empty strings, and texts past the fourth are ignored.
        uint32_t node = guest_alloc(ctx, 0x28);
        call_thiscall(0x110011d1, node, {});
        for (uint32_t i = 0; i < 4; ++i) {
            std::string text = i < entry.size() ? entry[i] : "";
            uint32_t raw = guest_alloc(ctx, static_cast<uint32_t>(text.size() + 1));
            put_cstr(raw, text);
            call_thiscall(0x11001118, node + 8 + 8 * i, {raw, 1});
        }
        call_thiscall(0x110011ae, list, {node});
    }
}

std::vector<uint32_t> ClientTest::objects_of(uint32_t list) {
    std::vector<uint32_t> objects;
    // The list is a ring through its end marker at list + 4, whose next pointer is at list + 8. In
    // an empty list that word is list + 4 itself, and the result is empty.
    for (uint32_t node = read32(ctx, list + 8); node != list + 4; node = read32(ctx, node + 4))
        objects.push_back(read32(ctx, node + 8));
    return objects;
}

std::pair<uint32_t, uint32_t> ClientTest::by_value(const std::string& text) {
    uint32_t s = make_string(text);
    // These two words are the string as the callee gets it. s is not destroyed here, so its
    // reference goes along with the words, and the callee can destroy its copy.
    return {read32(ctx, s), read32(ctx, s + 4)};
}

uint32_t ClientTest::run(uint32_t client, const std::string& a, const std::string& b, uint32_t flag) {
    auto [a0, a1] = by_value(a);
    auto [b0, b1] = by_value(b);
    return call_thiscall(0x47fd00, client, {a0, a1, b0, b1, flag});
}

uint32_t ClientTest::load(uint32_t client, const std::vector<std::vector<std::string>>& entries) {
    // The list is passed by value, so its 16 bytes are built in place on the guest stack. The
    // space has to be taken first, because make_scene_list makes guest calls that use the stack
    // below it.
    ctx.esp -= 16;
    uint32_t argument = ctx.esp;
    make_scene_list(argument, entries);
    // Marker values in the registers a callee must preserve; the checks after the call find one
    // that was not restored.
    ctx.ebx = 0xB0B0B0B0;
    ctx.esi = 0x51515151;
    ctx.edi = 0xD1D1D1D1;
    ctx.ebp = 0xEBEBEBEB;
    // The pushed word sits where the return address goes, so the list begins at esp + 4 on entry.
    // The callee removes 4 + 16 bytes, which brings esp to argument + 16.
    push32(ctx, 0);
    ctx.ecx = client;
    call_indirect(ctx, 0x47f8a0);
    EXPECT_EQ(ctx.esp, argument + 16) << "the list argument is the callee's to remove";
    EXPECT_EQ(ctx.ebx, 0xB0B0B0B0u);
    EXPECT_EQ(ctx.esi, 0x51515151u);
    EXPECT_EQ(ctx.edi, 0xD1D1D1D1u);
    EXPECT_EQ(ctx.ebp, 0xEBEBEBEBu);
    // Sets the stack right even when a check above failed, so later calls in the same test start
    // from the right place.
    ctx.esp = argument + 16;
    return ctx.eax;
}

uint32_t ClientTest::draw(uint32_t client, uint32_t surface, float step) {
    uint32_t bits;
    std::memcpy(&bits, &step, 4);
    return call_thiscall(0x47f6a0, client, {surface, bits});
}

}  // namespace recomp::test
