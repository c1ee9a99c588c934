// ObjectList's destructors and the removal of an object by name from global_object_list, over the tools
// library's list behind the executable's import slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "support/entity_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kDestroy = 0x4098b0, kDelete = 0x409890, kRemove = 0x409670;
constexpr uint32_t kGlobalList = 0x4fae20, kObjectListVtable = 0x4b1174;
constexpr uint32_t kListConstruct = 0x52574c, kNodeConstruct = 0x525704, kListAppendNode = 0x5256e4;
constexpr uint32_t kFindDouble = 0x483970, kDestructorDouble = 0x7E610000, kBaseVtable = 0x20a00000;

struct ListLog {
    std::map<std::string, uint32_t> objects;  // what the search finds by name
    std::vector<uint32_t> deleted;            // objects whose base slot 0 ran
};
ListLog& list_log() {
    static ListLog log;
    return log;
}

// Stands in for the object's deleting destructor: it notes the this pointer and frees nothing, so
// the tests can still read and reuse the object afterwards.
void base_delete(CpuContext& ctx) {
    list_log().deleted.push_back(ctx.ecx);
    return_stdcall(ctx, 1, ctx.ecx);
}
// object_list_find (thiscall: out, ToolString name): a counted reference to the object of that name, or 0.
void find_double(CpuContext& ctx) {
    uint32_t out = arg(ctx, 0);
    // The text pointer of a ToolString is its second word, at +4.
    std::string name = read_guest_bytes(ctx, read32(ctx, arg(ctx, 1) + 4));
    auto it = list_log().objects.find(name);
    uint32_t found = it == list_log().objects.end() ? 0 : it->second;
    write32(ctx, out, found);
    // The reference handed out is counted at +8, so the caller has to release it, in addition to
    // the one the list node held.
    if (found != 0) write32(ctx, found + 8, read32(ctx, found + 8) + 1);
    return_stdcall(ctx, 2, out);
}

class ObjectLists : public EntityTest {
protected:
    ObjectLists() {
        // The log is a static that outlives each test, so it starts empty here.
        list_log() = {};
        put_framework_world();
        register_function(kFindDouble, find_double);
        register_function(kDestructorDouble, base_delete);
        put_words(kBaseVtable, {kDestructorDouble});
        put_words(kObjectListVtable, {0, 0, 0x409870});  // slot 2: a node goes with its reference
        call_thiscall(import_target(ctx, kListConstruct), kGlobalList, {});
        // The library's constructor sets a vtable of its own, so the ObjectList one can go in only
        // after that call.
        put32(kGlobalList, kObjectListVtable);
    }
    // A counted object whose virtual base is at +0x10, in the global list with one reference per entry.
    uint32_t object(const std::string& name, uint32_t count) {
        uint32_t o = guest_alloc(ctx, 0x20);
        uint32_t vbtable = guest_alloc(ctx, 8);
        // The second entry is an offset from the vbtable pointer, which sits at +4 of the object:
        // 4 + 0x0c = 0x10, the place of kBaseVtable.
        put_words(vbtable, {0, 0x0c});
        put_words(o, {0x20a00100, vbtable, count, 0, kBaseVtable});
        list_log().objects[name] = o;
        return o;
    }
    // Links a new node to the end of the list. The object's count is not raised, so the count
    // passed to object() must already include one reference per node.
    void append(uint32_t list, uint32_t o) {
        uint32_t node = guest_alloc(ctx, 12);
        call_thiscall(import_target(ctx, kNodeConstruct), node, {});
        put32(node + 8, o);
        call_thiscall(import_target(ctx, kListAppendNode), list, {node});
    }
    std::vector<uint32_t> payloads(uint32_t list) {
        std::vector<uint32_t> out;
        // The list ends at its own address + 4, which serves as the end node; +4 of a node is the
        // next one and +8 the object. The limit of 1000 keeps a damaged chain from hanging the
        // test.
        for (uint32_t n = read32(ctx, list + 8); n != list + 4 && out.size() < 1000; n = read32(ctx, n + 4))
            out.push_back(read32(ctx, n + 8));
        return out;
    }
    uint32_t remove(const std::string& name) {
        uint32_t text = guest_alloc(ctx, 32);
        put_text(text, name);
        return call_cdecl(kRemove, {text});
    }
};

TEST_F(ObjectLists, RemoveTakesOutTheFoundObjectAndReleasesIt) {
    uint32_t tower = object("tower", 1), gate = object("gate", 2);
    append(kGlobalList, tower);
    append(kGlobalList, gate);
    EXPECT_EQ(remove("tower"), 1u);
    EXPECT_EQ(payloads(kGlobalList), (std::vector<uint32_t>{gate}));
    // The search raises the count from 1 to 2, then the found reference and the node's are both
    // released and it reaches 0. The destructor receives the virtual base, hence + 0x10.
    EXPECT_EQ(list_log().deleted, (std::vector<uint32_t>{tower + 0x10})) << "its last reference went";

    EXPECT_EQ(remove("gate"), 1u);
    EXPECT_TRUE(payloads(kGlobalList).empty());
    // Here the count goes 2, 3 and back to 1, so the object leaves the list but isn't deleted.
    EXPECT_EQ(read_i32(ctx, gate + 8), 1) << "still referenced elsewhere";
    EXPECT_EQ(list_log().deleted.size(), 1u);
    EXPECT_TRUE(log().report_lines.empty());
}

TEST_F(ObjectLists, RemoveTakesOnlyTheFirstNodeOfTheObject) {
    // Two nodes will hold the wall, hence its count of 2. Removal must stop after the first match,
    // or the count would reach 0 and delete it.
    uint32_t wall = object("wall", 2), other = object("other", 1);
    append(kGlobalList, other);
    append(kGlobalList, wall);
    append(kGlobalList, wall);
    EXPECT_EQ(remove("wall"), 1u);
    EXPECT_EQ(payloads(kGlobalList), (std::vector<uint32_t>{other, wall}));
    EXPECT_EQ(read_i32(ctx, wall + 8), 1);
    EXPECT_TRUE(list_log().deleted.empty());
}

TEST_F(ObjectLists, AMissingNameIsReportedAndChangesNothing) {
    uint32_t tower = object("tower", 1);
    append(kGlobalList, tower);
    // The word at the fs base heads the chain of exception frames. The routine puts a frame there
    // and must unlink it on the failing path too.
    uint32_t chain = read32(ctx, ctx.fs_base);
    EXPECT_EQ(remove("roof"), 0u);
    EXPECT_EQ(read32(ctx, ctx.fs_base), chain) << "the frame is gone";
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{5729}));
    EXPECT_EQ(payloads(kGlobalList), (std::vector<uint32_t>{tower}));
    EXPECT_EQ(read_i32(ctx, tower + 8), 1);
}

TEST_F(ObjectLists, DestructorsEmptyTheListAndFreeItOnRequest) {
    uint32_t a = object("a", 1), b = object("b", 2);
    // Bit 0 of the flags asks for the list's memory to be freed as well. The count of b isn't
    // reset between the rounds: it goes from 2 to 1, then from 1 to 0.
    for (uint32_t flags : {0u, 1u}) {
        uint32_t list = guest_alloc(ctx, 16);
        call_thiscall(import_target(ctx, kListConstruct), list, {});
        // The vtable word is junk, so the deletion can only work if the destructor doesn't rely on
        // what the list held there.
        put32(list, 0x5555);
        append(list, a);
        append(list, b);
        list_log().deleted.clear();
        framework_log().freed.clear();
        // The previous round took this count to 0. Without the reset the second release would go
        // below it.
        put32(a + 8, 1);
        // The deleting destructor returns the list's address even when it has freed that memory.
        EXPECT_EQ(call_thiscall(kDelete, list, {flags}), list);
        // Each node gives its reference up: a goes both times, b (two references at first) the second time.
        std::vector<uint32_t> deleted = {a + 0x10};
        if (flags == 1) deleted.push_back(b + 0x10);
        EXPECT_EQ(list_log().deleted, deleted);
        EXPECT_EQ(read_i32(ctx, b + 8), flags == 0 ? 1 : 0);
        std::vector<uint32_t>& freed = framework_log().freed;
        EXPECT_EQ(std::count(freed.begin(), freed.end(), list), flags == 0 ? 0 : 1) << flags;
    }
    // The plain destructor takes no flags. It gives up the node's reference in the same way, which
    // is why a is deleted again.
    uint32_t list = guest_alloc(ctx, 16);
    call_thiscall(import_target(ctx, kListConstruct), list, {});
    put32(a + 8, 1);
    append(list, a);
    list_log().deleted.clear();
    call_thiscall(kDestroy, list, {});  // the list's own memory stays
    EXPECT_EQ(list_log().deleted, (std::vector<uint32_t>{a + 0x10}));
}

}  // namespace
}  // namespace recomp::test
