// ObjectBase, the framework's list subclasses, the typed iterator's release and the pair holders.
#include <gtest/gtest.h>

#include "framework/framework_fixture.h"

namespace recomp::test {
namespace {

using BaseClasses = FrameworkTest;

TEST_F(BaseClasses, DeletingDestructorsStoreTheBaseVtableAndFreeOnlyWithBit0) {
    struct Case {
        uint32_t routine, vtable;
    };
    const Case cases[] = {{0x485390, 0x4b181c}, {0x485210, 0x4b17f4}, {0x4852f0, 0x4b13a4}};
    for (const Case& c : cases) {
        for (uint32_t flags : {0u, 1u, 2u, 3u}) {
            uint32_t o = guest_alloc(ctx, 8);
            put32(o, 0x12345678);
            framework_log().freed.clear();
            EXPECT_EQ(call_thiscall(c.routine, o, {flags}), o);
            if (flags & 1) {
                EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{o})) << std::hex << c.routine;
            } else {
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
            put32(node + 8, object);
            call_thiscall(0x110011ae, list, {node});
            framework_log().freed.clear();
            if (routine == c.del) {
                EXPECT_EQ(call_thiscall(routine, list, {1}), list);
                EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{node, list}));
            } else {
                call_thiscall(routine, list, {});
                EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{node}));
            }
            EXPECT_EQ(read32(ctx, object), kNamedVtable);
            EXPECT_TRUE(deleted_objects().empty());
        }
    }
}

TEST_F(BaseClasses, ANodeCopyCarriesThePayloadAndLinksNowhere) {
    for (uint32_t routine : {0x485710u, 0x4855e0u}) {
        for (uint32_t payload : {0u, 0xABCDu}) {
            uint32_t source = guest_alloc(ctx, 12);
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
        framework_log().refuse_size = 0xFFFFFFFFu;
    }
}

TEST_F(BaseClasses, TheTypedIteratorsReleaseUnregistersIt) {
    uint32_t list = make_list(0x4b184c);
    uint32_t it = guest_alloc(ctx, 12);
    call_thiscall(0x110011a9, it, {list});
    EXPECT_EQ(read32(ctx, list + 12), it);
    call_thiscall(0x4854c0, it, {});
    EXPECT_EQ(read32(ctx, list + 12), 0u);
}

}  // namespace
}  // namespace recomp::test
