// The model node's engine record: the model found by name at the bind, the record's integers from the matrix
// (root and other nodes), the child records linked and unlinked, show and hide over the subtree, the release,
// the query and the accessors.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <utility>

#include "support/game_fixture_anim.h"
#include "support/game_fixture_scene.h"

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
namespace recomp::test {
namespace {

constexpr uint32_t kFindModel = 0x4a5e23, kAttach = 0x4a6114, kDetach = 0x4a6180, kFlag = 0x4a61ec,
                   kSetMatrix = 0x4a625c, kReleaseEntry = 0x4948a0, kQueryEntry = 0x494880, kQueryName = 0x4a5e08,
                   kRecordOf = 0x4a6fba, kNoop = 0x4a6fa4;
constexpr uint32_t kRootName = 0x524080, kModelQueryName = 0x5242c8;
// The test's own tables in guest memory. The vtables from kInterfaceVtable to kOwnerVtable are
// 0x40 bytes apart, room for 16 slots; kTreeVtable fills 14 of them.
constexpr uint32_t kVbtable = 0x7E460000, kTreeVbtable = 0x7E460020, kInterfaceVtable = 0x7E460080,
                   kTreeVtable = 0x7E4600C0, kChannelVtable = 0x7E460100, kContainerVtable = 0x7E460140,
                   kOwnerVtable = 0x7E460180, kSourceVbtable = 0x7E4601C0, kSourceVtable = 0x7E4601E0,
                   kDoubles = 0x7E460200;
// Offsets of the node's parts from its start. The engine record's 0x74 bytes run from +0xd0 to
// +0x144, ending at the word just before the object part.
constexpr uint32_t kTree = 0x160, kInterface = 0x150, kChannel = 0x158, kObject = 0x148, kRecord = 0xd0;
// These are written into guest memory by the fixture, so the expected integers follow from values
// chosen here.
constexpr float kMatrixScale = 4096.0f, kPositionScale = 16.0f;

// Answers for the doubles and a log of what they were asked. It is a global because the doubles
// receive only the CPU context, and the fixture replaces it with a fresh one for each test.
struct EngineWorld {
    std::map<std::string, uint32_t> resources;
    std::vector<std::string> looked_up;
    std::vector<std::tuple<char, uint32_t, uint32_t>> engine;  // 'p' push, 'r' remove, 'h' hide, 's' show
    std::vector<uint32_t> cleared;                             // ChannelInterface::clear's argument
    std::vector<std::pair<uint32_t, uint32_t>> queries;
    uint32_t container = 0, owner = 0;
} g_world;

void find_resource(CpuContext& ctx) {
    std::string name = read_guest_cstr(ctx, arg(ctx, 0));
    g_world.looked_up.push_back(name);
    // find is used because operator[] would add an unknown name with value 0, which would then
    // pass for a model. An unknown name answers 0xFFFFFFFF.
    auto found = g_world.resources.find(name);
    return_cdecl(ctx, found != g_world.resources.end() ? found->second : 0xFFFFFFFFu);
}
// The template letter tells the log which engine function was called, so one body serves both push
// and remove.
template <char kind>
void engine_pair(CpuContext& ctx) {
    g_world.engine.emplace_back(kind, arg(ctx, 0), arg(ctx, 1));
    return_cdecl_void(ctx);
}
// The second number is filled with 0 so that calls with one argument fit in the same ordered log
// as those with two.
template <char kind>
void engine_one(CpuContext& ctx) {
    g_world.engine.emplace_back(kind, arg(ctx, 0), 0);
    return_cdecl_void(ctx);
}
void clear_channel(CpuContext& ctx) {
    g_world.cleared.push_back(arg(ctx, 0));
    return_stdcall_void(ctx, 1);
}
// The small doubles here and below exist so that calls through the test's vtables return properly.
// Each must remove exactly the number of arguments its caller pushed.
void interface_container(CpuContext& ctx) { return_stdcall(ctx, 0, g_world.container); }
void give_up(CpuContext& ctx) { return_stdcall_void(ctx, 2); }
void owner_changed(CpuContext& ctx) { return_stdcall_void(ctx, 0); }
void source_destroy(CpuContext& ctx) { return_stdcall(ctx, 1, ctx.ecx); }
// Records the object and the name it was asked for, then answers 0, meaning not found.
void node_query(CpuContext& ctx) {
    g_world.queries.emplace_back(ctx.ecx, arg(ctx, 0));
    return_stdcall(ctx, 1, 0);
}

class ModelNodeEngine : public AnimGameTest {
protected:
    ModelNodeEngine() {
        put_anim_data();
        g_world = EngineWorld{};
        // The position in this array is the index that d() takes below. A new double belongs at
        // the end, since one put in the middle would shift the meaning of the later d(n).
        GuestFn doubles[] = {find_resource,     engine_pair<'p'>,    engine_pair<'r'>, engine_one<'h'>,
                             engine_one<'s'>,   clear_channel,       interface_container, give_up,
                             owner_changed,     source_destroy,      node_query};
        for (uint32_t i = 0; i < std::size(doubles); ++i) register_function(kDoubles + 0x10 * i, doubles[i]);
        auto d = [](uint32_t i) { return kDoubles + 0x10 * i; };
        // These five words are function pointers through which the guest code reaches the engine:
        // find, push, remove, hide and show.
        put32(0x4fa488, d(0));
        put32(0x4fa504, d(1));
        put32(0x4f8528, d(2));
        put32(0x4fa4cc, d(3));
        put32(0x4fa4a8, d(4));
        // The node's own query is reached by its fixed address and not through a table, so the
        // double is registered at that address.
        register_function(0x49a40c, node_query);
        // The node's table pointer is at +4, and displacements count from it: 0x160 - 4 = 0x15c
        // leads to the tree part. The first word, -4, leads back to the node's start.
        put_words(kVbtable, {0xFFFFFFFCu, kObject - 4, kInterface - 4, kChannel - 4, kTree - 4});
        // The same parts as seen from the tree part, whose table pointer is at 0x164: 0x148 -
        // 0x160 - 4 = -0x1c, and 0x164 - 0x1c = 0x148.
        put_words(kTreeVbtable, {0xFFFFFFFCu, kObject - kTree - 4, kInterface - kTree - 4});
        put_words(kInterfaceVtable, {0, 0, 0, 0, 0, 0, 0, d(6)});
        // SceneTreeInterface: slot 1 is_root through its adjustor, 10 apply_visibility, 13 set_matrix.
        put_words(kTreeVtable, {kFindModel, 0x494940, 0, 0, 0, 0, kAttach, kDetach, 0, 0, kFlag, 0, 0, kSetMatrix});
        put_words(kChannelVtable, {0, 0, d(5)});
        put_words(kContainerVtable, {0, 0, 0, 0, 0, 0, 0, 0, d(7)});
        put_words(kOwnerVtable, {0, 0, 0, 0, 0, 0, 0, 0, d(8)});
        // Counted from the pointer at +4, 0x3c reaches +0x40, where source() puts the vtable whose
        // slot 0 destroys it.
        put_words(kSourceVbtable, {0, 0x3c});
        put_words(kSourceVtable, {d(9)});
        // The cast double is keyed by the object's vtable. A tree part with kTreeVtable is thus
        // recognised as a model node starting 0x160 bytes earlier, while one with another vtable
        // is not.
        anim_log().casts[{kTreeVtable, 0x4f74c8}] = kTree;
        g_world.container = guest_alloc(ctx, 4);
        put32(g_world.container, kContainerVtable);
        g_world.owner = guest_alloc(ctx, 4);
        put32(g_world.owner, kOwnerVtable);
        // Being the root is a matter of name: a node whose name equals this string is the root,
        // which is why the tests call theirs \"root\".
        name(kRootName, "root");
        name(kModelQueryName, "model");
        write_f32(ctx, 0x4b38e8, kMatrixScale);
        write_f32(ctx, 0x4b38ec, kPositionScale);
        put_text(0x4f7d74, "no parent");
        put_words(0x4b2e4c, {0, 0, 0x7E0F0100});  // its slot 2 frees a node
    }
    void name(uint32_t string, const std::string& text) {
        uint32_t raw = guest_alloc(ctx, static_cast<uint32_t>(text.size() + 1));
        put_text(raw, text);
        call_thiscall(0x11001118, string, {raw, 1});
    }
    uint32_t model_node(const std::string& node_name) {
        uint32_t mn = guest_alloc(ctx, 0x168);
        // The node is filled with a pattern so that a test can tell a field the code cleared from
        // one it did not touch. The parts the code relies on are then set up over it.
        for (uint32_t i = 0; i < 0x168; i += 4) put32(mn + i, 0xCDCDCDCD);
        put32(mn + 4, kVbtable);
        name(mn + 8, node_name);
        call_thiscall(0x110014d3, mn + 0x18, {});  // the Node part's named children
        call_thiscall(0x110014d3, mn + 0xb0, {});
        // Written after the construction call, so that this vtable is the one that remains.
        put32(mn + 0xb0, 0x4b2e4c);  // the children list's vtable
        put32(mn + kInterface, kInterfaceVtable);
        put32(mn + kChannel, kChannelVtable);
        put32(mn + kTree, kTreeVtable);
        put32(mn + kTree + 4, kTreeVbtable);
        return mn + kTree;
    }
    uint32_t start(uint32_t tree) { return tree - kTree; }
    // A counted source naming the model (its ToolString at +0x30).
    uint32_t source(const std::string& model) {
        uint32_t s = guest_alloc(ctx, 0x48);
        put32(s + 4, kSourceVbtable);
        put32(s + 8, 1);
        name(s + 0x30, model);
        put32(s + 0x40, kSourceVtable);
        return s;
    }
    uint32_t bind(uint32_t tree, const std::string& model, uint32_t parent) {
        return call_thiscall(kFindModel, tree, {source(model), parent, g_world.owner, 0});
    }
    // The record holds signed integers, so the words are converted before being compared with
    // negative values.
    int32_t record_word(uint32_t tree, uint32_t offset) {
        return static_cast<int32_t>(read32(ctx, start(tree) + kRecord + offset));
    }
};

TEST_F(ModelNodeEngine, TheBindFindsTheModelByNameAndNoModelIsTheHiddenHandle) {
    g_world.resources = {{"ship", 7}};
    uint32_t root = model_node("root");
    EXPECT_EQ(bind(root, "ship", 0), 1u);
    EXPECT_EQ(record_word(root, 0x08), 7);
    EXPECT_EQ(read32(ctx, start(root) + 0xcc), 1u);
    // The three channels start out empty. They held the fill pattern before, so the zeros come
    // from the bind.
    for (uint32_t c = 0; c < 12; c += 4) EXPECT_EQ(read32(ctx, start(root) + 0xc0 + c), 0u);
    // A node without a model still binds. The lookup's 0xFFFFFFFF for \"boat\" does not go into
    // the record as it is: the handle becomes 0x8fffffff, the same as for an empty name.
    for (const char* missing : {"", "boat"}) {
        uint32_t other = model_node("root");
        EXPECT_EQ(bind(other, missing, 0), 1u);
        EXPECT_EQ(read32(ctx, start(other) + kRecord + 8), 0x8fffffffu) << missing;
    }
    EXPECT_EQ(g_world.looked_up, (std::vector<std::string>{"ship", "boat"}));  // the empty name never asks
}

std::vector<uint32_t> g_freed;
// Takes the place of the guest's delete and just notes the address, so the memory stays readable
// afterwards.
void record_delete(CpuContext& ctx) {
    g_freed.push_back(arg(ctx, 0));
    return_cdecl_void(ctx);
}

TEST_F(ModelNodeEngine, TheBindLeavesTheNamesCharactersToTheirString) {
    g_world.resources = {{"ship", 7}};
    g_freed.clear();
    register_function(0x4ae7a0, record_delete);
    uint32_t src = source("ship");
    // The address of the characters is taken before the bind, to be looked for among the freed
    // ones afterwards.
    uint32_t text = call_thiscall(0x110010f5, src + 0x30, {});
    uint32_t root = model_node("root");
    EXPECT_EQ(call_thiscall(kFindModel, root, {src, 0, g_world.owner, 0}), 1u);
    EXPECT_EQ(record_word(root, 0x08), 7);
    // The name still belongs to the source's string. If the bind freed these characters, the
    // string would be left pointing at released memory.
    EXPECT_EQ(std::count(g_freed.begin(), g_freed.end(), text), 0);
    EXPECT_EQ(read_guest_cstr(ctx, call_thiscall(0x110010f5, src + 0x30, {})), "ship");
}

TEST_F(ModelNodeEngine, ARefusedBindClearsTheRecordAndLeavesTheChannels) {
    uint32_t node = model_node("arm");
    // \"arm\" is not the root's name and has no parent, so the bind is refused. The refusal comes
    // after the record is cleared and the flag set, but before the channels are emptied and the
    // model is looked up.
    EXPECT_EQ(bind(node, "ship", 0), 0u);
    EXPECT_EQ(read32(ctx, start(node) + 0xcc), 1u);
    for (uint32_t i = 0; i < 0x74; i += 4) EXPECT_EQ(read32(ctx, start(node) + kRecord + i), 0u) << i;
    // The fill pattern from model_node is still there.
    EXPECT_EQ(read32(ctx, start(node) + 0xc0), 0xCDCDCDCDu);
    EXPECT_TRUE(g_world.looked_up.empty());
}

TEST_F(ModelNodeEngine, TheRootWritesItsMatrixAndPositionOthersTheirLocalOnes) {
    uint32_t root = model_node("root"), arm = model_node("arm");
    bind(root, "", 0);
    bind(arm, "", root);
    uint32_t m = guest_alloc(ctx, 64);
    // Element (r, c) = r + c / 10 (+ the translation column 1, 2, 3).
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 4; ++c) write_f32(ctx, m + 4 * (4 * r + c), c == 3 ? float(r + 1) : float(r) + float(c) / 10);
    // The product is formed in double and the cast drops the fraction: element (0, 1) is 0.1, and
    // 0.1 * 4096 = 409.6 becomes 409.
    auto scaled = [&](uint32_t r, uint32_t c, float scale) {
        return static_cast<int32_t>(double(read_f32(ctx, m + 4 * (4 * r + c))) * double(scale));
    };
    for (uint32_t tree : {root, arm}) {
        // A marker over both matrix and position areas shows which of them the call writes.
        for (uint32_t i = 0x10; i < 0x70; i += 4) put32(start(tree) + kRecord + i, 0x5A5A5A5A);
        call_thiscall(kSetMatrix, tree, {m});
        bool is_root = tree == root;
        // The record has two sets of the same shape, 3 position words followed by 9 matrix words:
        // +0x10 and +0x1c for the root, +0x40 and +0x4c for other nodes.
        uint32_t matrix = is_root ? 0x1c : 0x4c, position = is_root ? 0x10 : 0x40;
        for (uint32_t r = 0; r < 3; ++r)
            for (uint32_t c = 0; c < 3; ++c)
                EXPECT_EQ(record_word(tree, matrix + 4 * (3 * c + r)), scaled(r, c, kMatrixScale)) << r << c;
        for (uint32_t r = 0; r < 3; ++r) EXPECT_EQ(record_word(tree, position + 4 * r), scaled(r, 3, kPositionScale));
        uint32_t untouched_matrix = is_root ? 0x4c : 0x1c, untouched_position = is_root ? 0 : 0x10;
        EXPECT_EQ(read32(ctx, start(tree) + kRecord + untouched_matrix), 0x5A5A5A5Au);
        // For the root the local position is set to zero, though its local matrix keeps the
        // marker. For another node the root's set is left alone entirely.
        if (is_root) {
            for (uint32_t i = 0; i < 12; i += 4) EXPECT_EQ(record_word(tree, 0x40 + i), 0);
        } else {
            EXPECT_EQ(read32(ctx, start(tree) + kRecord + untouched_position), 0x5A5A5A5Au);
        }
        // The node also keeps the unscaled float matrix at +0x70, the last row included.
        for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(read32(ctx, start(tree) + 0x70 + 4 * i), read32(ctx, m + 4 * i));
    }
    // m(0,1) at +0x28, m(1,0) at +0x20.
    EXPECT_EQ(record_word(root, 0x28), scaled(0, 1, kMatrixScale));
    EXPECT_EQ(record_word(root, 0x20), scaled(1, 0, kMatrixScale));
}

TEST_F(ModelNodeEngine, TheConversionTruncatesTowardZero) {
    uint32_t root = model_node("root");
    bind(root, "", 0);
    // Both scales are set to 1 so that the inputs reach the conversion unchanged. This replaces
    // the fixture's values and has to come before the matrix is set.
    write_f32(ctx, 0x4b38e8, 1.0f);
    write_f32(ctx, 0x4b38ec, 1.0f);
    uint32_t m = guest_alloc(ctx, 64);
    for (uint32_t i = 0; i < 16; ++i) write_f32(ctx, m + 4 * i, 0.0f);
    write_f32(ctx, m + 0, 16383.9f);
    // Rounding down would give -16384 here and -3 for -2.5. Element 5 is (1, 1), which lands at
    // 0x1c + 4 * (3 * 1 + 1) = 0x2c.
    write_f32(ctx, m + 4 * 5, -16383.9f);
    write_f32(ctx, m + 4 * 3, -2.5f);
    call_thiscall(kSetMatrix, root, {m});
    EXPECT_EQ(record_word(root, 0x1c), 16383);
    EXPECT_EQ(record_word(root, 0x2c), -16383);
    EXPECT_EQ(record_word(root, 0x10), -2);
}

TEST_F(ModelNodeEngine, ChildRecordsAreLinkedAndUnlinkedAroundTheList) {
    uint32_t root = model_node("root"), arm = model_node("arm");
    bind(root, "", 0);
    call_thiscall(kAttach, root, {arm});
    call_thiscall(kDetach, root, {arm});
    uint32_t parent_record = start(root) + kRecord, child_record = start(arm) + kRecord;
    // The engine is given the addresses of the records inside the nodes, parent first, and not the
    // nodes themselves.
    EXPECT_EQ(g_world.engine, (std::vector<std::tuple<char, uint32_t, uint32_t>>{
                                  {'p', parent_record, child_record}, {'r', parent_record, child_record}}));
    // A child that is no model node is listed without an engine call.
    uint32_t stranger = model_node("tail");
    // With another vtable word the cast double finds no entry, so the child does not count as a
    // model node.
    put32(stranger, 0x7E4601F0);
    call_thiscall(kAttach, root, {stranger});
    EXPECT_EQ(g_world.engine.size(), 2u);
    // The list was empty again after the detach, so the stranger is the first entry. +0xb8 leads
    // to the first list node, whose +8 holds the child.
    EXPECT_EQ(read32(ctx, read32(ctx, start(root) + 0xb8) + 8), stranger);
}

TEST_F(ModelNodeEngine, VisibilityShowsOrHidesEachNodeWithAModel) {
    g_world.resources = {{"ship", 3}, {"gun", 4}};
    uint32_t root = model_node("root"), gun = model_node("gun"), empty = model_node("e");
    bind(root, "ship", 0);
    bind(gun, "gun", root);
    bind(empty, "", root);
    call_thiscall(kAttach, root, {gun});
    call_thiscall(kAttach, root, {empty});
    // The attaches above recorded their own pushes; they are dropped so that only the visibility
    // calls remain.
    g_world.engine.clear();
    put32(start(root) + 0xcc, 0);
    call_thiscall(kFlag, root, {});
    // The parent comes before the child, and a hidden root does not hide its child: each node goes
    // by its own flag. \"empty\" has no model, so the engine is not called for it.
    EXPECT_EQ(g_world.engine, (std::vector<std::tuple<char, uint32_t, uint32_t>>{
                                  {'h', start(root) + kRecord, 0}, {'s', start(gun) + kRecord, 0}}));
}

TEST_F(ModelNodeEngine, TheReleaseClearsTheChannelsThenGivesUpTheChildren) {
    uint32_t root = model_node("root"), arm = model_node("arm");
    bind(root, "", 0);
    call_thiscall(kAttach, root, {arm});
    // In the Microsoft object layout the word before a virtual base can hold a correction to the
    // object pointer. model_node's fill would leave 0xCDCDCDCD there; zero means no correction.
    put32(start(root) + kInterface - 4, 0);
    call_thiscall(kReleaseEntry, start(root) + kInterface, {});
    EXPECT_EQ(g_world.cleared, (std::vector<uint32_t>{0, 1, 2}));
    // An empty list's head points to itself: the word at +0xb8 holds the address of the head at
    // +0xb4.
    EXPECT_EQ(read32(ctx, start(root) + 0xb8), start(root) + 0xb4);  // the list is empty again
}

TEST_F(ModelNodeEngine, TheQueryAnswersTheModelQueryNameAndAsksTheNodeOtherwise) {
    uint32_t root = model_node("root");
    put32(start(root) + kObject - 4, 0);
    // For the model's own query name the answer is the start of the whole node, not the object
    // part the query was made on.
    EXPECT_EQ(call_thiscall(kQueryEntry, start(root) + kObject, {kModelQueryName}), start(root));
    EXPECT_EQ(call_thiscall(kQueryEntry, start(root) + kObject, {start(root) + 8}), 0u);
    // Only the second query was passed on, with the name unchanged and the object moved to the
    // node's part at +0x2c. The first was answered without asking it.
    EXPECT_EQ(g_world.queries, (std::vector<std::pair<uint32_t, uint32_t>>{{start(root) + 0x2c, start(root) + 8}}));
    EXPECT_EQ(call_thiscall(kQueryName, root, {}), kModelQueryName);
    // This accessor takes the node's start as its object, while kQueryName above takes the tree
    // part.
    EXPECT_EQ(call_thiscall(kRecordOf, start(root), {}), start(root) + kRecord);
    call_thiscall(kNoop, root, {});
}

}  // namespace
}  // namespace recomp::test
