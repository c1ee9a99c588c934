// The model node's transform operations, entered directly (this = a complete part's interface) and through the
// model node's thunks (this = the model node's interface, 0x84 further on).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cpu/failure.h"
#include "scene3/scene3_fixture.h"
#include "support/cxx_unwind.h"

namespace recomp::test {
namespace {

// Checks a model node's transform routines on an object assembled by hand in guest memory. The
// fixture writes vtables whose slots lead to host doubles; these log each call in g_tf.calls and
// answer from values the test sets in g_tf. run enters a routine either directly or through its
// thunk, with the this that entry expects, so one expectation can cover both. The last test swaps
// an entry's slot for one that throws, and checks that unwinding ends the list iterator exactly
// once and restores the frame chain.
constexpr uint32_t kInterfaceVtable = 0x7E560000, kInterfaceBVtable = 0x7E560100, kTransformVtable = 0x7E560200,
                   kEntryVtable = 0x7E560300, kRefVtable = 0x7E560400, kTransformListVtable = 0x4b2e4c;

// Holds both the answers the doubles give and the record of their calls. entries and find_answers
// run in parallel: index i in both belongs to the i-th add_entry call.
struct TransformLog {
    std::vector<std::string> calls;
    uint32_t self_named = 0, at_root = 0;
    std::array<float, 16> local{}, parent{};  // what slots 12 and 15 give
    std::vector<uint32_t> find_answers;        // entry order -> slot 8's answer
    std::vector<uint32_t> entries;
} g_tf;

uint32_t entry_index(uint32_t e) {
    for (size_t i = 0; i < g_tf.entries.size(); ++i)
        if (g_tf.entries[i] == e) return static_cast<uint32_t>(i);
    // An address that add_entry did not make shows up as 99 in the log.
    return 99;
}
// The name argument is ignored; the test decides the outcome through self_named.
void has_name(CpuContext& ctx) {
    g_tf.calls.push_back("has_name");
    return_stdcall(ctx, 1, g_tf.self_named);
}
void interface_b_pass(CpuContext& ctx) {
    g_tf.calls.push_back("b " + std::to_string(arg(ctx, 0)));
    return_stdcall_void(ctx, 1);
}
// Leaves no log entry, so a test can demand an empty log even though the routine had to ask this
// question.
void at_root(CpuContext& ctx) { return_stdcall(ctx, 0, g_tf.at_root); }
void put_matrix(CpuContext& ctx, uint32_t out, const std::array<float, 16>& m) {
    for (uint32_t i = 0; i < 16; ++i) write_f32(ctx, out + 4 * i, m[i]);
}
// The caller passes the buffer and gets its address back, as MSVC does for a structure returned
// through a hidden pointer.
void local_matrix(CpuContext& ctx) {
    g_tf.calls.push_back("local");
    put_matrix(ctx, arg(ctx, 0), g_tf.local);
    return_stdcall(ctx, 1, arg(ctx, 0));
}
void parent_matrix(CpuContext& ctx) {
    g_tf.calls.push_back("parent");
    put_matrix(ctx, arg(ctx, 0), g_tf.parent);
    return_stdcall(ctx, 1, arg(ctx, 0));
}
void entry_find(CpuContext& ctx) {
    uint32_t i = entry_index(ctx.ecx);
    g_tf.calls.push_back("find " + std::to_string(i));
    return_stdcall(ctx, 1, g_tf.find_answers[i]);
}
void entry_pass(CpuContext& ctx) {
    g_tf.calls.push_back("pass " + std::to_string(entry_index(ctx.ecx)) + " " + std::to_string(arg(ctx, 0)));
    return_stdcall_void(ctx, 1);
}
// Writes no matrix; the marker 0x5151 shows whether the routine hands this answer on unchanged.
void ref_matrix(CpuContext& ctx) {
    g_tf.calls.push_back("ref " + std::to_string(arg(ctx, 0)));
    return_stdcall(ctx, 1, 0x5151);
}

// A routine's own entry and its model node thunk.
struct Entry {
    uint32_t direct, thunk;
};

class ModelNodeTransforms : public Scene3Test {
protected:
    ModelNodeTransforms() {
        g_tf = TransformLog{};
        register_function(0x7E560010, has_name);
        register_function(0x7E560020, interface_b_pass);
        register_function(0x7E560030, at_root);
        register_function(0x7E560040, local_matrix);
        register_function(0x7E560050, parent_matrix);
        register_function(0x7E560060, entry_find);
        register_function(0x7E560070, entry_pass);
        register_function(0x7E560080, ref_matrix);
        // A function's place in each list is its slot number, and a call goes through byte 4 *
        // slot. In the transform table at_root is slot 1, local_matrix slot 12 (byte 0x30) and
        // parent_matrix slot 15 (byte 0x3c). Moving an element would send the guest to another
        // double or to 0.
        put_words(kInterfaceVtable, {0, 0, 0, 0x7E560010});
        put_words(kInterfaceBVtable, {0, 0, 0, 0, 0x7E560020});
        put_words(kTransformVtable, {0, 0x7E560030, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7E560040, 0, 0, 0x7E560050});
        put_words(kEntryVtable, {0, 0, 0, 0, 0, 0, 0, 0, 0x7E560060, 0x7E560070});
        put_words(kRefVtable, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7E560080});
        put_words(kTransformListVtable, {0x7E0F1000, 0, 0x7E0F0100});
        // Displacements count from model + 4, where the pointer to this table is kept: 4 + 0x14c =
        // 0x150, 4 + 0x154 = 0x158 and 4 + 0x15c = 0x160. These must agree with the three vtable
        // pointers stored below.
        put_words(0x4b1f28, {0, 0x144, 0x14c, 0x154, 0x15c});
        model = guest_alloc(ctx, 0x168);
        put32(model + 4, 0x4b1f28);
        put32(model + 0x150, kInterfaceVtable);
        put32(model + 0x158, kInterfaceBVtable);
        put32(model + 0x160, kTransformVtable);
        call_thiscall(kToolListConstruct, model + 0xb0, {});
        // Stored after the construct call, so it replaces whatever the library constructor left in
        // the list's first word.
        put32(model + 0xb0, kTransformListVtable);
        // Each matrix fills 0x40 bytes, so they lie back to back at +0x30 and +0x70 and end where
        // the list starts at +0xb0. Every word differs, which exposes a copy from the wrong matrix
        // or a shifted one.
        for (uint32_t i = 0; i < 16; ++i) {
            put32(model + 0x30 + 4 * i, 0xA000 + i);
            put32(model + 0x70 + 4 * i, 0xB000 + i);
        }
    }
    uint32_t model = 0;

    // The entry is little more than a vtable pointer. The list stores its address as payload,
    // while the two vectors let the doubles find its index and its answer; all three must grow
    // together.
    uint32_t add_entry(uint32_t find_answer = 0) {
        uint32_t e = guest_alloc(ctx, 8);
        put32(e, kEntryVtable);
        g_tf.entries.push_back(e);
        g_tf.find_answers.push_back(find_answer);
        append_payload(model + 0xb0, e);
        return e;
    }
    // The two this values differ by 0x160 - 0xdc = 0x84, which the thunk has to take off before
    // the shared routine runs.
    uint32_t run(Entry e, bool thunk, std::initializer_list<uint32_t> args) {
        return thunk ? call_thiscall(e.thunk, model + 0x160, args) : call_thiscall(e.direct, model + 0xdc, args);
    }
};

constexpr Entry kRefAMissing{0x49d2ad, 0x494940}, kRefA{0x49d2df, 0x494950},
    kRefB{0x49d2fe, 0x494960}, kCount{0x49d31d, 0x494970}, kEntryAt{0x49d33f, 0x494980}, kFind{0x49d7ba, 0x494990},
    kBroadcast{0x49d92a, 0x4949a0}, kMatrixA{0x49db03, 0x4949b0}, kMatrixB{0x49db31, 0x4949c0},
    kProduct{0x49db84, 0x4949d0}, kRefAMatrix{0x49dc8b, 0x4949e0};

TEST_F(ModelNodeTransforms, AccessorsReadTheirFieldsThroughEitherEntry) {
    uint32_t a = add_entry(), b = add_entry();
    put32(model + 0x2c, 0x2222);
    for (bool thunk : {false, true}) {
        SCOPED_TRACE(thunk);
        // A zero word at +0x28 counts as missing and answers 1; any value set there, such as
        // 0x1111, answers 0.
        put32(model + 0x28, 0);
        EXPECT_EQ(run(kRefAMissing, thunk, {}), 1u);
        put32(model + 0x28, 0x1111);
        EXPECT_EQ(run(kRefAMissing, thunk, {}), 0u);
        EXPECT_EQ(run(kRefA, thunk, {}), 0x1111u);
        EXPECT_EQ(run(kRefB, thunk, {}), 0x2222u);
        EXPECT_EQ(run(kCount, thunk, {}), 2u);
        EXPECT_EQ(run(kEntryAt, thunk, {0}), a);
        EXPECT_EQ(run(kEntryAt, thunk, {1}), b);
        for (auto [entry, base] : {std::pair{kMatrixA, 0xA000u}, std::pair{kMatrixB, 0xB000u}}) {
            uint32_t out = guest_alloc(ctx, 72);
            // The matrix takes 64 of the 72 bytes; this word right behind it must survive the
            // copy.
            put32(out + 64, 0x77);
            EXPECT_EQ(run(entry, thunk, {out}), out);
            for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(read32(ctx, out + 4 * i), base + i);
            EXPECT_EQ(read32(ctx, out + 64), 0x77u);
        }
    }
}

TEST_F(ModelNodeTransforms, AnEntryIndexPastTheListAnswersZero) {
    add_entry();
    // With one entry, index 1 is the first one outside the list.
    EXPECT_EQ(run(kEntryAt, false, {1}), 0u);
    EXPECT_EQ(run(kEntryAt, true, {5}), 0u);
}

TEST_F(ModelNodeTransforms, FindAnswersForItselfBeforeItsEntries) {
    add_entry(0);
    add_entry(0x4321);
    add_entry(0x9999);
    uint32_t name = make_string("x");
    g_tf.self_named = 1;
    // A match on the node itself answers its interface at +0x160, not the start of the model, and
    // no entry is asked.
    EXPECT_EQ(run(kFind, true, {name}), model + 0x160);
    EXPECT_EQ(g_tf.calls, (std::vector<std::string>{"has_name"}));

    g_tf.calls.clear();
    g_tf.self_named = 0;
    // Entry 0 answers 0, so the walk goes on; entry 1's nonzero answer ends it, and entry 2 with
    // 0x9999 is not reached.
    EXPECT_EQ(run(kFind, false, {name}), 0x4321u);
    EXPECT_EQ(g_tf.calls, (std::vector<std::string>{"has_name", "find 0", "find 1"}));

    g_tf.find_answers = {0, 0, 0};
    EXPECT_EQ(run(kFind, false, {name}), 0u);
}

TEST_F(ModelNodeTransforms, BroadcastAsksInterfaceBFirstThenEveryEntry) {
    add_entry();
    add_entry();
    uint32_t before = read_fs32(ctx, 0);
    run(kBroadcast, true, {7});
    EXPECT_EQ(g_tf.calls, (std::vector<std::string>{"b 7", "pass 0 7", "pass 1 7"}));
    EXPECT_EQ(read_fs32(ctx, 0), before);
}

TEST_F(ModelNodeTransforms, TheProductPutsTheParentMatrixLeftOfTheLocalOne) {
    // local: a translation by (1, 2, 3) in the last row; parent: a scale by (2, 3, 4).
    g_tf.local = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    g_tf.parent = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
    // The two orders differ in the last row: parent * local keeps the translation as (1, 2, 3),
    // while local * parent would scale it to (2, 6, 12). All values are small whole numbers, so
    // exact float comparison works.
    std::array<float, 16> expected{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) expected[r * 4 + c] += g_tf.parent[r * 4 + k] * g_tf.local[k * 4 + c];
    uint32_t out = guest_alloc(ctx, 64);
    EXPECT_EQ(run(kProduct, true, {out}), out);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(f32_of(read32(ctx, out + 4 * i)), expected[i]) << i;
    EXPECT_EQ(g_tf.calls, (std::vector<std::string>{"local", "parent"}));
}

TEST_F(ModelNodeTransforms, AtTheRootBothMatrixResultsAreTheIdentity) {
    g_tf.at_root = 1;
    for (Entry e : {kProduct, kRefAMatrix}) {
        uint32_t out = guest_alloc(ctx, 64);
        EXPECT_EQ(run(e, false, {out}), out);
        // In a row-by-row 4x4 matrix the diagonal is at indices 0, 5, 10 and 15, the multiples of
        // 5.
        for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(f32_of(read32(ctx, out + 4 * i)), i % 5 == 0 ? 1.0f : 0.0f);
    }
    EXPECT_TRUE(g_tf.calls.empty());

    g_tf.at_root = 0;
    uint32_t ref = guest_alloc(ctx, 8);
    put32(ref, kRefVtable);
    put32(model + 0x28, ref);
    // 0x1234 need not be a real buffer, because ref_matrix only logs the argument it is given.
    EXPECT_EQ(run(kRefAMatrix, true, {0x1234}), 0x5151u);
    EXPECT_EQ(g_tf.calls, (std::vector<std::string>{"ref " + std::to_string(0x1234)}));
}

// An entry that throws while the walk's iterator lives: the walk's frame ends the typed iterator, once, and
// nothing else.
struct WalkThrow {
    // Head of the exception frame chain before the guest call; unwinding stops there, so only
    // frames added by the guest are recorded.
    uint32_t catcher = 0;
    std::vector<UnwoundFrame> frames;
    std::vector<uint32_t> iterators_ended;  // this of each ToolListIterator::~ToolListIterator
} g_walk;
void throwing_entry(CpuContext& ctx) {
    g_tf.calls.push_back("throw " + std::to_string(entry_index(ctx.ecx)));
    // The guest's frames are unwound first, while its stack is still intact. Throwing CxxUnwound
    // then leaves the host call stack, back to the EXPECT_THROW.
    g_walk.frames = unwind_cxx_frames(ctx, g_walk.catcher, 0x5256cc);
    throw CxxUnwound();
}
void counting_iterator_end(CpuContext& ctx) {
    g_walk.iterators_ended.push_back(ctx.ecx);
    // Passes on to the real destructor after counting, since the test also checks that the list
    // has let go of its iterator.
    call_indirect(ctx, 0x11001221);  // the library's ToolListIterator::~ToolListIterator
}

TEST_F(ModelNodeTransforms, AnEntryThatThrowsEndsTheWalksIteratorOnce) {
    // The unwind maps of the walks as the game's records give them: state 0 holds the library's iterator, state 1
    // the typed one, whose destructor ends the library's part too.
    put_func_info(ctx, 0x4bc5e0, 0x7E601000, {{-1, 0x49d9ac}, {-1, 0x49da10}});
    // Both entries lead to state -1, so leaving state 1 runs one action and skips state 0's. If
    // state 1 led to state 0, the library's part would be ended twice.
    put_func_info(ctx, 0x4bc5b0, 0x7E601100, {{-1, 0x49d879}, {-1, 0x49d906}});
    bind_import(0x525798, counting_iterator_end);
    add_entry();
    add_entry();
    add_entry();
    uint32_t name = make_string("x");
    struct Case {
        Entry routine;
        uint32_t slot_address, handler, func_info, action;
        uint32_t arg;
    } cases[] = {
        {kBroadcast, 0x7E560070, 0x49da19, 0x4bc5e0, 0x49da10, 7},
        {kFind, 0x7E560060, 0x49d90f, 0x4bc5b0, 0x49d906, name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        g_tf.calls.clear();
        g_walk = WalkThrow{};
        // Replaces the double behind the one slot this routine calls; entries already in the list
        // pick it up through their vtable.
        register_function(c.slot_address, throwing_entry);
        g_walk.catcher = read_fs32(ctx, 0);
        // The throw skips the guest's epilogues, so the registers are saved here and put back by
        // hand; otherwise the second case would start on the first one's leftover stack.
        uint32_t esp = ctx.esp, ebp = ctx.ebp, ebx = ctx.ebx, esi = ctx.esi, edi = ctx.edi;
        EXPECT_THROW(call_guest_thiscall(ctx, c.routine.direct, model + 0xdc, {c.arg}), CxxUnwound);
        ctx.esp = esp;
        ctx.ebp = ebp;
        ctx.ebx = ebx;
        ctx.esi = esi;
        ctx.edi = edi;
        ASSERT_EQ(g_walk.frames.size(), 1u);
        const UnwoundFrame& f = g_walk.frames[0];
        EXPECT_EQ(f.handler, c.handler);
        EXPECT_EQ(f.func_info, c.func_info);
        EXPECT_EQ(f.state, 1) << "the typed iterator lives";
        EXPECT_EQ(f.actions, (std::vector<uint32_t>{c.action}));
        // In an MSVC frame the exception record sits 12 bytes below ebp, so record + 12 is ebp and
        // the iterator is the local at ebp - 0x18.
        EXPECT_EQ(g_walk.iterators_ended, (std::vector<uint32_t>{f.record + 12 - 0x18}))
            << "the iterator in the frame, ended once";
        EXPECT_EQ(read32(ctx, model + 0xb0 + 12), 0u) << "no iterator is left on the list";
        EXPECT_EQ(read_fs32(ctx, 0), g_walk.catcher);
        // Three entries are on the list, but the walk must stop at the first.
        EXPECT_EQ(g_tf.calls.back(), "throw 0");
    }
    register_function(0x7E560060, entry_find);
    register_function(0x7E560070, entry_pass);
}

}  // namespace
}  // namespace recomp::test
