// Named objects under a node: the node's folder, creation through the scene, release, parameters and the
// framework's static names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "framework2/framework2_fixture.h"
#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

constexpr uint32_t kCreateByName = 0x495d38, kCreateNamedA = 0x495b5b, kCreateNamedB = 0x495c99,
                   kFindOrCreateFolder = 0x495fcb, kReleaseNamed = 0x4960f5;
// The static string that names the folder. The fixture's constructor builds it from "params",
// because these tests don't run its guest initialiser 0x495890 first; the static names test does
// run it.
constexpr uint32_t kFolderName = 0x5242a8;
// Keys into the cast table. scene_create_object enters its objects under kParameterType and
// kFloatType but not under kMatrixType, so a cast to the matrix type finds nothing.
constexpr uint32_t kParameterType = 0x4f7648, kFloatType = 0x4f7748, kMatrixType = 0x4f77b8;

// Addresses of this file's doubles and classes.
constexpr uint32_t kNodeVtable = 0x7E300000, kScenePartVtable = 0x7E300040, kSceneVtable = 0x7E300080,
                   kFolderVtable = 0x7E3000C0, kObjectVtable = 0x7E300100, kDeleteVtable = 0x7E300140,
                   kFn = 0x7E300400;

// What the doubles saw and hold.
struct World {
    std::vector<std::string> calls;
    std::map<uint32_t, std::vector<uint32_t>> children;  // node -> children added
    std::map<uint32_t, std::vector<uint32_t>> filed;     // folder -> objects
    // folder_find matches on this map and not on guest memory, so an object has to be entered here
    // when it is made.
    std::map<uint32_t, std::string> keys;                // object -> the key it was made under
    std::map<uint32_t, uint32_t> controller_of;          // object -> controller
    std::map<uint32_t, uint32_t> scene_of;               // node -> scene
    std::vector<uint32_t> deleted;
    bool scene_makes_nothing = false;
    bool bind_refuses = false;
} g;

std::string text_of(CpuContext& ctx, uint32_t string) { return read_guest_cstr(ctx, read32(ctx, string + 4)); }
void release_arg_ref(CpuContext& ctx, unsigned n) {
    // The callee's own release of a CountedRef passed by value.
    uint32_t slot = ctx.esp + 4 + 4 * n;
    call_thiscall_at(ctx, 0x405cd0, slot, 0x7E3FFFF0);
}
// An object whose virtual base of entry 1 deletes it (for counted_ref_release).
void give_delete_base(CpuContext& ctx, uint32_t object, uint32_t vbtable) {
    write32(ctx, vbtable + 4, 0x40);  // entry 1: object + 4 + 0x40
    write32(ctx, object + 4, vbtable);
    // delete_object gets this address, object + 0x44, in ecx and subtracts 0x44 to find the object
    // again, so the two offsets must change together. An object passed in here needs at least 0x48
    // bytes.
    write32(ctx, object + 0x44, kDeleteVtable);
}

// The child's name is read at +0x14 on each lookup, so a folder is found under the name it was
// given after construction. No match answers 0; with several matches the child added last wins.
void node_find(CpuContext& ctx) {
    uint32_t node = ctx.ecx;
    std::string name = text_of(ctx, arg(ctx, 0));
    uint32_t found = 0;
    for (uint32_t child : g.children[node])
        if (text_of(ctx, child + 0x14) == name) found = child;
    g.calls.push_back("node.find " + name);
    return_stdcall(ctx, 1, found);
}
// Nothing is released here: the node becomes the owner of the reference passed by value. That is
// the one reference the first test still finds on the folder at +8.
void node_add_child_ref(CpuContext& ctx) {
    uint32_t child = read32(ctx, ctx.esp + 4);  // the reference is kept
    g.children[ctx.ecx].push_back(child);
    g.calls.push_back("node.add_child_ref " + std::to_string(arg(ctx, 1)) + " " + std::to_string(arg(ctx, 2)));
    return_stdcall(ctx, 3, child);  // the node answers the child it added
}
void node_remove_child(CpuContext& ctx) {
    auto& list = g.children[ctx.ecx];
    list.erase(std::remove(list.begin(), list.end(), arg(ctx, 0)), list.end());
    g.calls.push_back("node.remove_child");
    return_stdcall_void(ctx, 1);
}
void part_scene(CpuContext& ctx) {
    g.calls.push_back("scene_of");
    return_stdcall(ctx, 0, read32(ctx, ctx.ecx + 0x10));  // the part keeps its scene at +0x10
}
void folder_construct(CpuContext& ctx) {
    uint32_t f = ctx.ecx;
    write32(ctx, f, kFolderVtable);
    // The count starts at 0 because the code under test takes the first reference itself; the
    // first test expects 1 once the node holds the folder.
    write32(ctx, f + 8, 0);
    call_thiscall_at(ctx, 0x1100132f, f + 0x14, 0x7E3FFFF0);  // empty name
    give_delete_base(ctx, f, f + 0x20);
    g.calls.push_back("folder_construct " + std::to_string(arg(ctx, 0)));
    return_stdcall(ctx, 1, f);
}
void folder_find(CpuContext& ctx) {
    std::string key = text_of(ctx, arg(ctx, 0));
    uint32_t found = 0;
    for (uint32_t o : g.filed[ctx.ecx])
        if (g.keys[o] == key) found = o;
    g.calls.push_back("folder.find " + key);
    return_stdcall(ctx, 1, found);
}
void folder_add(CpuContext& ctx) {
    g.filed[ctx.ecx].push_back(arg(ctx, 0));
    g.calls.push_back("folder.add");
    return_stdcall_void(ctx, 1);
}
void folder_remove(CpuContext& ctx) {
    auto& list = g.filed[ctx.ecx];
    list.erase(std::remove(list.begin(), list.end(), arg(ctx, 0)), list.end());
    g.calls.push_back("folder.remove");
    return_stdcall_void(ctx, 1);
}
// Not logged, so the exact call lists in the release test don't show a count query.
void folder_count(CpuContext& ctx) {
    return_stdcall(ctx, 0, static_cast<uint32_t>(g.filed[ctx.ecx].size()));
}
void controller_construct(CpuContext& ctx) {
    uint32_t c = ctx.ecx;
    // Four empty strings, so the fields hold valid string objects before anything is assigned to
    // them. The last one fills +0x3c to +0x43 and the delete base starts right behind it at +0x44,
    // so the vbtable lives in an allocation of its own.
    for (uint32_t at : {0x0cu, 0x14u, 0x34u, 0x3cu}) call_thiscall_at(ctx, 0x1100132f, c + at, 0x7E3FFFF0);
    write32(ctx, c + 8, 0);
    give_delete_base(ctx, c, guest_alloc(ctx, 8));
    g.calls.push_back("controller_construct " + std::to_string(arg(ctx, 0)));
    return_stdcall(ctx, 1, c);
}
void delete_object(CpuContext& ctx) {
    g.deleted.push_back(ctx.ecx - 0x44);
    return_stdcall(ctx, 1, ctx.ecx);
}
void scene_create_object(CpuContext& ctx) {
    uint32_t c = read32(ctx, ctx.esp + 4);
    g.calls.push_back("scene.create_object " + text_of(ctx, c + 0x0c) + " " + std::to_string(arg(ctx, 1)));
    uint32_t o = 0;
    if (!g.scene_makes_nothing) {
        o = guest_alloc(ctx, 0x48);
        write32(ctx, o, kObjectVtable);
        g.keys[o] = text_of(ctx, c + 0x14);
        g.controller_of[o] = c;
        // Both casts lead to the object itself. Without the kFloatType entry the typed float
        // creation would answer 0, as the matrix one does.
        journal().casts[{o, kParameterType}] = o;
        journal().casts[{o, kFloatType}] = o;
    }
    // The by-value controller reference is released whether or not an object was made. With an
    // object, the copy kept by object_bind leaves the count at 1; with none, the count falls to 0
    // in the end and delete_object notes the controller.
    release_arg_ref(ctx, 0);
    return_stdcall(ctx, 2, o);
}
void object_bind(CpuContext& ctx) {
    g.calls.push_back("bind");
    // Keeps the reference, as bind_source_ref does.
    return_stdcall(ctx, 2, g.bind_refuses ? 0 : 1);
}

class NamedObjects : public Framework2Test {
protected:
    NamedObjects() {
        g = World{};
        put_text(0x4f78bc, "/");
        put_text(0x4f7870, "FloatParameter");
        put_text(0x4f78a0, "MatrixParameter");
        put_text(0x4f7864, "params");
        call_thiscall(0x11001118, kFolderName, {0x4f7864, 1});
        struct Fn {
            uint32_t at;
            GuestFn fn;
        };
        // Entry addresses are 0x10 apart from kFn, and the vtables below repeat the same offsets.
        // Changing an offset here means changing it there too, or a virtual call reaches the wrong
        // double.
        const Fn fns[] = {{kFn + 0x00, node_find},       {kFn + 0x10, node_add_child_ref},
                          {kFn + 0x20, node_remove_child}, {kFn + 0x30, part_scene},
                          {kFn + 0x40, folder_find},     {kFn + 0x50, folder_add},
                          {kFn + 0x60, folder_remove},   {kFn + 0x70, folder_count},
                          {kFn + 0x80, delete_object},   {kFn + 0x90, scene_create_object},
                          {kFn + 0xA0, object_bind}};
        for (const Fn& f : fns) register_function(f.at, f.fn);
        register_function(0x49c92b, folder_construct);
        register_function(0x49b35e, controller_construct);
        // The position in the list is the slot: node_find is slot 6, byte offset 0x18. A 0 marks a
        // slot with no double behind it.
        put_words(kNodeVtable, {0, kFn + 0x10, kFn + 0x20, 0, 0, 0, kFn + 0x00});
        put_words(kScenePartVtable, {0, 0, 0, 0, 0, 0, 0, kFn + 0x30});
        put_words(kSceneVtable, {0, 0, 0, 0, 0, 0, 0, kFn + 0x90});
        put_words(kFolderVtable, {0, 0, kFn + 0x70, 0, kFn + 0x50, kFn + 0x60, kFn + 0x40});
        put_words(kObjectVtable, {kFn + 0xA0});
        put_words(kDeleteVtable, {kFn + 0x80});
        scene = guest_alloc(ctx, 4);
        put32(scene, kSceneVtable);
    }
    uint32_t scene = 0;
    // A node whose part of vbtable entry 2 answers `scene`.
    uint32_t make_node() {
        uint32_t node = guest_alloc(ctx, 0x40);
        put32(node, kNodeVtable);
        uint32_t part = with_virtual_base(node, 2, 0x20);
        put32(part, kScenePartVtable);
        put32(part + 0x10, scene);
        return node;
    }
    // Each call makes new guest strings, so a second call with the same names can find the object
    // only by comparing text. The number ends up in the controller at +0x30.
    uint32_t create(uint32_t node, const std::string& a, const std::string& b, uint32_t number = 101) {
        return call_cdecl(kCreateByName, {node, make_string(a), make_string(b), number, make_string("FloatParameter")});
    }
    size_t count(const std::string& prefix) {
        size_t n = 0;
        // rfind with position 0 tests just the start of the line, so "folder_construct" counts the
        // calls whatever their argument, while "folder_construct 1" asks for the argument too.
        for (const std::string& c : g.calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(NamedObjects, TheFirstCreationMakesTheFolderAndFilesTheObject) {
    uint32_t node = make_node();
    uint32_t o = create(node, "tank", "turret", 101);
    ASSERT_NE(o, 0u);
    ASSERT_EQ(g.children[node].size(), 1u);
    uint32_t folder = g.children[node][0];
    EXPECT_EQ(text_of(ctx, folder + 0x14), "params");
    EXPECT_EQ(g.filed[folder], (std::vector<uint32_t>{o}));
    EXPECT_EQ(g.keys[o], "tank/turret");
    EXPECT_EQ(count("folder_construct 1"), 1u);
    EXPECT_EQ(count("node.add_child_ref 1 0"), 1u);
    EXPECT_EQ(count("scene.create_object FloatParameter 0"), 1u);

    // The controller: its fields, and the references left (bind's copy only); the folder's: the node's.
    uint32_t c = g.controller_of[o];
    EXPECT_EQ(text_of(ctx, c + 0x14), "tank/turret");
    EXPECT_EQ(text_of(ctx, c + 0x0c), "FloatParameter");
    EXPECT_EQ(text_of(ctx, c + 0x34), "tank");
    EXPECT_EQ(text_of(ctx, c + 0x3c), "turret");
    EXPECT_EQ(read32(ctx, c + 0x30), 101u);
    // How the count gets to 1: the constructor leaves 0, the creation takes its own reference and
    // passes copies to the scene and to bind, the scene releases its copy and the creation drops
    // its own. What bind kept is left.
    EXPECT_EQ(read32(ctx, c + 8), 1u);
    EXPECT_EQ(read32(ctx, folder + 8), 1u);
    EXPECT_TRUE(g.deleted.empty());

    // A second object under the same node uses the same folder.
    uint32_t p = create(node, "tank", "hull");
    EXPECT_NE(p, o);
    EXPECT_EQ(count("folder_construct"), 1u);
    EXPECT_EQ(g.filed[folder].size(), 2u);
}

TEST_F(NamedObjects, AFolderHitCreatesNothing) {
    uint32_t node = make_node();
    uint32_t o = create(node, "a", "b");
    g.calls.clear();
    size_t allocations = framework_log().allocated.size();
    EXPECT_EQ(create(node, "a", "b"), o);
    // The whole list must match: two lookups and nothing else. The key is already in the folder,
    // so no controller is built and neither the scene nor bind is asked.
    EXPECT_EQ(g.calls, (std::vector<std::string>{"node.find params", "folder.find a/b"}));
    EXPECT_EQ(framework_log().allocated.size(), allocations);
    EXPECT_EQ(read32(ctx, g.controller_of[o] + 8), 1u);
}

TEST_F(NamedObjects, TheSameNamesUnderTwoNodesUseTwoFolders) {
    uint32_t n1 = make_node(), n2 = make_node();
    uint32_t o1 = create(n1, "x", "y"), o2 = create(n2, "x", "y");
    EXPECT_NE(o1, o2);
    ASSERT_EQ(g.children[n1].size(), 1u);
    ASSERT_EQ(g.children[n2].size(), 1u);
    EXPECT_NE(g.children[n1][0], g.children[n2][0]);
    EXPECT_EQ(g.filed[g.children[n1][0]], (std::vector<uint32_t>{o1}));
    EXPECT_EQ(g.filed[g.children[n2][0]], (std::vector<uint32_t>{o2}));
}

TEST_F(NamedObjects, ReleasingTheLastObjectRemovesTheFolder) {
    uint32_t node = make_node();
    // 0x1234 is no object. It can be passed because the release stops when the node has no folder,
    // before it uses the second argument.
    call_cdecl(kReleaseNamed, {node, 0x1234});  // no folder: only the lookup
    EXPECT_EQ(g.calls, (std::vector<std::string>{"node.find params"}));

    uint32_t o = create(node, "a", "b"), p = create(node, "a", "c");
    uint32_t folder = g.children[node][0];
    g.calls.clear();
    call_cdecl(kReleaseNamed, {node, o});
    // p is still filed, so the folder stays and node.remove_child is missing from the list.
    EXPECT_EQ(g.calls, (std::vector<std::string>{"node.find params", "folder.remove"}));
    call_cdecl(kReleaseNamed, {node, p});
    EXPECT_EQ(count("node.remove_child"), 1u);
    EXPECT_TRUE(g.children[node].empty());
    EXPECT_TRUE(g.filed[folder].empty());
    // The next creation makes a new folder (the calls were cleared after the first).
    create(node, "a", "b");
    EXPECT_EQ(count("folder_construct"), 1u);
    EXPECT_EQ(g.children[node].size(), 1u);
}

TEST_F(NamedObjects, NothingOfTheWantedTypeGivesZeroAndDropsTheController) {
    uint32_t node = make_node();
    g.scene_makes_nothing = true;
    EXPECT_EQ(create(node, "a", "b"), 0u);
    EXPECT_EQ(g.deleted.size(), 1u);  // the controller, with its last reference
    EXPECT_EQ(count("bind"), 0u);

    // A refused bind returns the object but leaves it out of the folder.
    g = World{};
    g.bind_refuses = true;
    uint32_t n2 = make_node();
    uint32_t o = create(n2, "a", "b");
    EXPECT_NE(o, 0u);
    EXPECT_TRUE(g.filed[g.children[n2][0]].empty());
}

TEST_F(NamedObjects, TheTypedCreationsCastToTheirClass) {
    uint32_t node = make_node();
    uint32_t a = call_cdecl(kCreateNamedA, {node, make_string("u"), make_string("v"), 101});
    ASSERT_NE(a, 0u);
    EXPECT_EQ(journal().cast_calls.back(), (std::pair<uint32_t, uint32_t>{a, kFloatType}));
    EXPECT_EQ(count("scene.create_object FloatParameter"), 1u);
    // The matrix creation asks for a MatrixParameter; the double's object is not one.
    EXPECT_EQ(call_cdecl(kCreateNamedB, {node, make_string("u"), make_string("w"), 101}), 0u);
    // The second name is w and not v: u/v is already filed, and a folder hit would not ask the
    // scene.
    EXPECT_EQ(count("scene.create_object MatrixParameter"), 1u);
    EXPECT_EQ(journal().cast_calls.back().second, kMatrixType);
}

// --- Parameters ------------------------------------------------------------------------------------------------------

TEST_F(NamedObjects, ParameterValuesAndGetters) {
    uint32_t p = guest_alloc(ctx, 0xa0);
    // Each value word gets its own number, so a wrong offset or order shows up: word 0 at +0x44 is
    // 0x100 and word 15 at +0x80 is 0x10F.
    for (uint32_t i = 0; i < 16; ++i) put32(p + 0x44 + 4 * i, 0x100 + i);
    EXPECT_EQ(call_thiscall(0x495904, p, {}), p + 0x44);
    EXPECT_EQ(call_thiscall(0x495a53, p, {}), p + 0x44);
    struct Case {
        uint32_t routine, words;
    };
    for (Case c : {Case{0x4959e3, 1}, Case{0x495a22, 3}, Case{0x495b33, 16}}) {
        uint32_t out = guest_alloc(ctx, 80);
        // Twenty words of filler against at most 16 copied words leave at least four that must
        // survive. For the three-word getter, words 0 to 2 become 0x100 to 0x102 and word 3 stays
        // 0xEEEE.
        for (uint32_t i = 0; i < 20; ++i) put32(out + 4 * i, 0xEEEE);
        call_thiscall(c.routine, p, {out, 0xBAD1, 0xBAD2});
        for (uint32_t i = 0; i < 20; ++i)
            EXPECT_EQ(read32(ctx, out + 4 * i), i < c.words ? 0x100 + i : 0xEEEEu) << std::hex << c.routine << " " << i;
    }
}

// bind_source_ref as the scene code does it: one more reference on the source, the old one released, source at
// +0x34 and context at +0x38; its own by-value argument released; answers 1.
void bind_source_ref(CpuContext& ctx) {
    uint32_t self = ctx.ecx, source = read32(ctx, ctx.esp + 4);
    // The count in the first bind below: the caller holds 1, its by-value copy makes 2, this makes
    // 3, and releasing the argument at the end leaves 2.
    if (source != 0) write32(ctx, source + 8, read32(ctx, source + 8) + 1);
    call_thiscall_at(ctx, 0x405cd0, self + 0x34, 0x7E3FFFF0);
    write32(ctx, self + 0x34, source);
    write32(ctx, self + 0x38, arg(ctx, 1));
    release_arg_ref(ctx, 0);
    return_stdcall(ctx, 2, 1);
}

TEST_F(NamedObjects, BindsResetTheValueAndKeepOneReference) {
    register_function(0x49ae07, bind_source_ref);
    uint32_t first = guest_alloc(ctx, 0x48), second = guest_alloc(ctx, 0x48);
    give_delete_base(ctx, first, guest_alloc(ctx, 8));
    give_delete_base(ctx, second, guest_alloc(ctx, 8));
    put32(first + 8, 1);
    put32(second + 8, 1);
    uint32_t ref1 = guest_alloc(ctx, 4), ref2 = guest_alloc(ctx, 4);
    put32(ref1, first);
    put32(ref2, second);

    for (bool matrix : {false, true}) {
        g.deleted.clear();
        put32(first + 8, 1);
        put32(second + 8, 1);
        uint32_t p = guest_alloc(ctx, 0xa0);
        // The filler shows how far each reset reaches: one word for the float parameter, sixteen
        // for the matrix.
        for (uint32_t i = 0; i < 16; ++i) put32(p + 0x44 + 4 * i, 0x7777);
        put32(p + 0x34, 0);
        uint32_t routine = matrix ? 0x495a6f : 0x495920;
        // The caller's by-value copy, as a caller builds it.
        auto bind = [&](uint32_t ref, uint32_t context) {
            uint32_t object = read32(ctx, ref);
            // The callee releases its by-value argument, so the copy has to be counted before the
            // call.
            write32(ctx, object + 8, read32(ctx, object + 8) + 1);
            return call_thiscall(routine, p, {object, context});
        };
        EXPECT_EQ(bind(ref1, 5), 1u);
        EXPECT_EQ(read32(ctx, p + 0x34), first);
        EXPECT_EQ(read32(ctx, p + 0x38), 5u);
        EXPECT_EQ(read32(ctx, first + 8), 2u);  // the caller's and the parameter's
        if (matrix) {
            // Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, so the expected value
            // is the identity.
            for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(read_f32(ctx, p + 0x44 + 4 * i), i % 5 == 0 ? 1.0f : 0.0f);
        } else {
            EXPECT_EQ(read32(ctx, p + 0x44), 0u);
            EXPECT_EQ(read32(ctx, p + 0x48), 0x7777u);
        }
        // A second bind replaces the source and releases the first.
        put32(first + 8, 1);  // the caller lets go of its own
        EXPECT_EQ(bind(ref2, 6), 1u);
        EXPECT_EQ(read32(ctx, p + 0x34), second);
        EXPECT_EQ(g.deleted, (std::vector<uint32_t>{first}));
        put32(p + 0x34, 0);
    }
}

// --- Static names ----------------------------------------------------------------------------------------------------

TEST_F(NamedObjects, StaticNamesAreBuiltAndRegisteredForExit) {
    struct Case {
        uint32_t init, name, text, destroy;
    };
    const Case cases[] = {{0x495890, 0x5242a8, 0x4f7864, 0x4958e9},
                          {0x496160, 0x5242b0, 0x4f78c8, 0x4961b9},
                          {0x49620c, 0x5242b8, 0x4f78dc, 0x496265},
                          {0x483280, 0x524080, 0x4f68f4, 0x4832d9}};
    for (const Case& c : cases) {
        // The text contains its own address, so a name built from the wrong literal would not
        // match.
        put_text(c.text, "name@" + hex_of(c.text));
        framework_log().exit_routines.clear();
        call_cdecl(c.init, {});
        EXPECT_EQ(text_of(ctx, c.name), "name@" + hex_of(c.text));
        EXPECT_EQ(framework_log().exit_routines, (std::vector<uint32_t>{c.destroy}));
    }
    EXPECT_EQ(call_thiscall(0x4961f1, 0, {}), 0x5242b0u);
    EXPECT_EQ(call_thiscall(0x49629d, 0, {}), 0x5242b8u);
}

TEST_F(NamedObjects, TheGuardedNamesAreDestroyedOnce) {
    std::vector<uint32_t> destroyed;
    static std::vector<uint32_t>* seen;
    seen = &destroyed;
    bind_import(0x52571c, [](CpuContext& c) {
        seen->push_back(c.ecx);
        return_stdcall_void(c, 0);
    });
    for (auto [destroy, guard, name] : {std::tuple{0x4961b9u, 0x5242c0u, 0x5242b0u}, {0x496265u, 0x5242c4u, 0x5242b8u}}) {
        destroyed.clear();
        // Bit 0 is the guard. From 0xF0 the first call destroys the name and leaves 0xF1; the
        // second sees the bit and does nothing. The high bits must come through unchanged.
        write8(ctx, guard, 0xF0);
        call_cdecl(destroy, {});
        call_cdecl(destroy, {});
        EXPECT_EQ(destroyed, (std::vector<uint32_t>{name}));
        EXPECT_EQ(read8(ctx, guard), 0xF1);
    }
    // destroyed still holds the one name from the last loop pass, so two more calls make 3, and
    // the name from the last call is at the back.
    call_cdecl(0x4958e9, {});
    call_cdecl(0x4832d9, {});
    EXPECT_EQ(destroyed.size(), 3u);
    EXPECT_EQ(destroyed.back(), 0x524080u);
}

struct VectorCall {
    uint32_t at, size, count, ctor, dtor;
};
std::vector<VectorCall> g_vector_calls;
void vector_construct(CpuContext& ctx) {
    g_vector_calls.push_back({arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3), arg(ctx, 4)});
    // The constructor really runs on each element, because the test reads both strings afterwards
    // as empty text. Element i lies at the first argument plus size times i: 0x524070 and 0x524078
    // in the test below.
    for (uint32_t i = 0; i < arg(ctx, 2); ++i) call_thiscall_at(ctx, arg(ctx, 3), arg(ctx, 0) + arg(ctx, 1) * i, 0x7E3FFFF0);
    return_stdcall_void(ctx, 5);
}
void vector_destruct(CpuContext& ctx) {
    g_vector_calls.push_back({arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), 0, arg(ctx, 3)});
    return_stdcall_void(ctx, 4);
}

TEST_F(NamedObjects, TheNameTableHoldsFiveNamesAndTwoEmptyOnes) {
    g_vector_calls.clear();
    register_function(0x4aea70, vector_construct);
    register_function(0x4aeb10, vector_destruct);
    const uint32_t texts[] = {0x4f68fc, 0x4f6904, 0x4f690c, 0x4f6918, 0x4f6924};
    for (uint32_t t : texts) put_text(t, "n" + hex_of(t));
    framework_log().exit_routines.clear();
    call_cdecl(0x4832f4, {});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(text_of(ctx, 0x524048 + 8 * i), "n" + hex_of(texts[i]));
    for (int i = 5; i < 7; ++i) EXPECT_EQ(text_of(ctx, 0x524048 + 8 * i), "");
    ASSERT_EQ(g_vector_calls.size(), 1u);
    EXPECT_EQ(g_vector_calls[0].at, 0x524070u);
    EXPECT_EQ(g_vector_calls[0].size, 8u);
    EXPECT_EQ(g_vector_calls[0].count, 2u);
    EXPECT_EQ(g_vector_calls[0].ctor, read32(ctx, 0x5256ec));
    EXPECT_EQ(g_vector_calls[0].dtor, read32(ctx, 0x52571c));
    EXPECT_EQ(framework_log().exit_routines, (std::vector<uint32_t>{0x4833da}));
    call_cdecl(0x4833da, {});
    ASSERT_EQ(g_vector_calls.size(), 2u);
    // Teardown treats the table as one array of seven from its first entry, although the
    // construction call covered just the last two.
    EXPECT_EQ(g_vector_calls[1].at, 0x524048u);
    EXPECT_EQ(g_vector_calls[1].count, 7u);
    EXPECT_EQ(g_vector_calls[1].dtor, read32(ctx, 0x52571c));
}

TEST_F(NamedObjects, SmallAccessors) {
    uint32_t d = guest_alloc(ctx, 0x14);
    put_words(d, {0, 0x11, 0x22});
    EXPECT_EQ(call_thiscall(0x496544, d, {}), 0x11u);
    EXPECT_EQ(call_thiscall(0x496560, d, {}), 0x22u);
    EXPECT_EQ(call_thiscall(0x49657c, d, {}), d + 0xc);
    uint32_t slot1 = recorder("slot1", 2, 0xFEED);
    uint32_t o = put_object(guest_alloc(ctx, 4), guest_alloc(ctx, 8), {0, slot1});
    // The call must go through vtable slot 1 with both arguments in order and hand back that
    // slot's answer.
    EXPECT_EQ(call_thiscall(0x496338, o, {3, 4}), 0xFEEDu);
    EXPECT_EQ(journal().last_args, (std::vector<uint32_t>{3, 4}));
}

}  // namespace
}  // namespace recomp::test
