// ObjectBase, the framework's list subclasses, the typed iterator's release and the pair holders.
#include <gtest/gtest.h>

#include "framework/framework_fixture.h"
#include "support/cxx_unwind.h"

namespace recomp::test {
namespace {

using BaseClasses = FrameworkTest;

// Runs each deleting destructor with flags 0 to 3. Values 2 and 3 show that bit 1 has no
// influence: 2 keeps the memory and 3 frees it, just like 0 and 1.
TEST_F(BaseClasses, DeletingDestructorsStoreTheBaseVtableAndFreeOnlyWithBit0) {
    struct Case {
        uint32_t routine, vtable;
    };
    const Case cases[] = {{0x485390, 0x4b181c}, {0x485210, 0x4b17f4}, {0x4852f0, 0x4b13a4}};
    for (const Case& c : cases) {
        for (uint32_t flags : {0u, 1u, 2u, 3u}) {
            uint32_t o = guest_alloc(ctx, 8);
            // A value that is no vtable, so that the destructor's store can be told from what was
            // there before.
            put32(o, 0x12345678);
            framework_log().freed.clear();
            EXPECT_EQ(call_thiscall(c.routine, o, {flags}), o);
            if (flags & 1) {
                EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{o})) << std::hex << c.routine;
            } else {
                // The vtable is read just for the kept objects; a freed block's contents are no
                // longer the object's.
                EXPECT_EQ(read32(ctx, o), c.vtable) << std::hex << c.routine;
                EXPECT_TRUE(framework_log().freed.empty());
            }
        }
    }
    uint32_t o = guest_alloc(ctx, 4);
    call_thiscall(0x485370, o, {});
    EXPECT_EQ(read32(ctx, o), 0x4b181cu);
    call_thiscall(0x4851f0, o, {});
    EXPECT_EQ(read32(ctx, o), 0x4b17f4u);
}

TEST_F(BaseClasses, DestroyingAListFreesItsNodesAndLeavesTheObjects) {
    struct Case {
        uint32_t destruct, del, vtable;
    };
    const Case cases[] = {{0x485690, 0x485860, 0x4b184c}, {0x485560, 0x4857c0, 0x4b17d4}};
    for (const Case& c : cases) {
        for (uint32_t routine : {c.destruct, c.del}) {
            uint32_t object = make_named("kept", 2);
            uint32_t list = make_list(c.vtable);
            uint32_t node = guest_alloc(ctx, 12);
            call_thiscall(0x110011d1, node, {});
            // The payload is a plain pointer at offset 8 of the link node, set after the node's
            // constructor and before the node is appended.
            put32(node + 8, object);
            call_thiscall(0x110011ae, list, {node});
            framework_log().freed.clear();
            if (routine == c.del) {
                EXPECT_EQ(call_thiscall(routine, list, {1}), list);
                // The link nodes go first and the list's own block after them; the list must still
                // be intact while it is being cleared.
                EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{node, list}));
            } else {
                call_thiscall(routine, list, {});
                EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{node}));
            }
            // The object keeps its vtable and its slot 0 was not called: these lists do not own
            // what they point to.
            EXPECT_EQ(read32(ctx, object), kNamedVtable);
            EXPECT_TRUE(deleted_objects().empty());
        }
    }
}

TEST_F(BaseClasses, ANodeCopyCarriesThePayloadAndLinksNowhere) {
    for (uint32_t routine : {0x485710u, 0x4855e0u}) {
        for (uint32_t payload : {0u, 0xABCDu}) {
            uint32_t source = guest_alloc(ctx, 12);
            // The link words are recognisable values, so a copy that carried them over would fail
            // the two checks for zero below.
            put_words(source, {0x111, 0x222, payload});
            uint32_t copy = call_thiscall(routine, 0, {source});
            ASSERT_NE(copy, 0u);
            EXPECT_NE(copy, source);
            EXPECT_EQ(read32(ctx, copy), 0u);
            EXPECT_EQ(read32(ctx, copy + 4), 0u);
            EXPECT_EQ(read32(ctx, copy + 8), payload);
        }
        framework_log().refuse_size = 12;
        EXPECT_EQ(call_thiscall(routine, 0, {guest_alloc(ctx, 12)}), 0u);
        // Lifts the refusal again, because the second routine of the loop needs 12-byte nodes as
        // well.
        framework_log().refuse_size = 0xFFFFFFFFu;
    }
}

TEST_F(BaseClasses, TheTypedIteratorsReleaseUnregistersIt) {
    uint32_t list = make_list(0x4b184c);
    uint32_t it = guest_alloc(ctx, 12);
    call_thiscall(0x110011a9, it, {list});
    // A list keeps its registered iterator at offset 12. The release must clear that word, or the
    // list would go on pointing at an iterator that is gone.
    EXPECT_EQ(read32(ctx, list + 12), it);
    call_thiscall(0x4854c0, it, {});
    EXPECT_EQ(read32(ctx, list + 12), 0u);
}

// The pair holder's destruction with an exception raised inside its list member's destructor (by ToolList::clear):
// the list's own frame ends the list, the holder's frame still destroys the base, and nothing is freed.
struct PassingThrow {
    // The head of the exception chain before the call. Unwinding stops there, so the frames
    // recorded are those pushed by the code under test.
    uint32_t catcher = 0;
    std::vector<UnwoundFrame> frames;
    std::vector<uint32_t> lists_ended;  // this of each ToolList::~ToolList
} g_throw;
void throwing_clear(CpuContext& ctx) {
    // The guest frames are unwound first, while their stack is still in place. The host exception
    // then leaves the host functions that were running them.
    g_throw.frames = unwind_cxx_frames(ctx, g_throw.catcher, 0x5256cc);
    throw CxxUnwound();
}
void counting_list_end(CpuContext& ctx) {
    g_throw.lists_ended.push_back(ctx.ecx);
    call_indirect(ctx, 0x1100132a);  // the library's ToolList::~ToolList
}

TEST_F(BaseClasses, AnExceptionInTheListMembersDestructorStillDestroysThePairHoldersBase) {
    g_throw = PassingThrow{};
    // The unwind maps as the game's records give them: the holder's state 0 (its list being destroyed) leaves the
    // base to destroy, state 1 the list and then the base; the list's state 0 (clearing) leaves ~ToolList.
    put_func_info(ctx, 0x4b8a18, 0x7E600000, {{-1, 0x4852a7}, {0, 0x48529b}});
    put_func_info(ctx, 0x4b8ae0, 0x7E600100, {{-1, 0x4855b0}});
    // Both slots are entries through which the game calls the library: the first stands for the
    // clear that throws, the second counts the list destructors.
    bind_import(0x525750, throwing_clear);
    bind_import(0x525754, counting_list_end);
    uint32_t holder = guest_alloc(ctx, 0x14);
    // The holder is put together by hand: its vtable, then the 16-byte list at offset 4, which
    // makes 0x14 bytes. The list's vtable is stored after the library's constructor has run.
    put32(holder, 0x4b17e4);
    call_thiscall(0x110014d3, holder + 4, {});
    put32(holder + 4, 0x4b17d4);
    framework_log().freed.clear();
    g_throw.catcher = read_fs32(ctx, 0);
    // The host exception skips the guest code's own returns, so the stack registers have to be put
    // back by hand before another guest call is made.
    uint32_t esp = ctx.esp, ebp = ctx.ebp;
    EXPECT_THROW(call_guest_thiscall(ctx, 0x485250, holder, {1}), CxxUnwound);
    ctx.esp = esp;
    ctx.ebp = ebp;

    ASSERT_EQ(g_throw.frames.size(), 2u) << "the list's frame and the holder's";
    // The innermost frame comes first: the list's destructor was running inside the holder's.
    EXPECT_EQ(g_throw.frames[0].handler, 0x4855bau);
    EXPECT_EQ(g_throw.frames[0].func_info, 0x4b8ae0u);
    EXPECT_EQ(g_throw.frames[0].actions, (std::vector<uint32_t>{0x4855b0}));
    EXPECT_EQ(g_throw.frames[1].handler, 0x4852ceu);
    EXPECT_EQ(g_throw.frames[1].func_info, 0x4b8a18u);
    // The holder had already moved to state 0, so 0x48529b is not run. Running it would end the
    // list a second time.
    EXPECT_EQ(g_throw.frames[1].actions, (std::vector<uint32_t>{0x4852a7}));
    EXPECT_EQ(g_throw.lists_ended, (std::vector<uint32_t>{holder + 4})) << "the list ended once";
    EXPECT_EQ(read32(ctx, holder), 0x4b17f4u) << "the base destroyed";
    EXPECT_TRUE(framework_log().freed.empty()) << "the holder's memory is not freed when an exception passes";
    EXPECT_EQ(read_fs32(ctx, 0), g_throw.catcher);

    // Without the exception the same destruction ends the list once, then the base, and frees the holder.
    g_throw = PassingThrow{};
    bind_import(0x525750, [](CpuContext& c) { call_indirect(c, 0x11001172); });
    // The holder was destroyed above, so its vtable and its list are built again in the same
    // block. The freed log is still empty at this point.
    put32(holder, 0x4b17e4);
    call_thiscall(0x110014d3, holder + 4, {});
    put32(holder + 4, 0x4b17d4);
    EXPECT_EQ(call_thiscall(0x485250, holder, {1}), holder);
    EXPECT_EQ(g_throw.lists_ended, (std::vector<uint32_t>{holder + 4}));
    // The list held no nodes, so the holder is the one block given back.
    EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{holder}));
}

}  // namespace
}  // namespace recomp::test
