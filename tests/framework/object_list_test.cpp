// ObjectList: reading the objects of an archive, the searches by name and kind, moving entries, and the copy
// of a PairHolder.
#include <gtest/gtest.h>

#include "framework/framework_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kRead = 0x483b39, kIsEmpty = 0x4837ae, kFind = 0x483970, kFindB = 0x4837cd,
                   kTakeAll = 0x483b14, kClear = 0x483cca, kPairHolderCopy = 0x483561, kPairHolderDelete = 0x485250;
constexpr uint32_t kObjectListVtable = 0x4b1174;

class ObjectLists : public FrameworkTest {
protected:
    ObjectLists() {
        // Clearing a list goes through this slot, so what it does decides whether the payloads
        // lose a reference along with their nodes.
        put_words(kObjectListVtable, {0, 0, 0x7E0F0100});  // slot 2: the node goes
        // The flag separates the two classes: the read keeps an entry of class Named, while one of
        // class Plain ends it.
        register_test_class("Named", true);
        register_test_class("Plain", false);
    }
    // Writes one archive entry in the order the read takes it: the class name, the kind, then the
    // object's own name. The class name has to be one registered in the constructor.
    void named(Bytes& b, uint32_t kind, const std::string& name) {
        put_text_bytes(b, "Named");
        put_u32(b, kind);
        put_text_bytes(b, name);
    }
    uint32_t count_of(uint32_t object) { return read32(ctx, object + 8); }
    // A list holding the objects, one reference each (as a read leaves them).
    uint32_t list_of(std::initializer_list<uint32_t> objects) {
        uint32_t list = make_list(kObjectListVtable);
        for (uint32_t o : objects) {
            uint32_t node = guest_alloc(ctx, 12);
            call_thiscall(0x110011d1, node, {});
            // The payload word is stored straight into the constructed node, which raises no
            // count, so the list takes over the reference the object already has.
            put32(node + 8, o);
            call_thiscall(0x110011ae, list, {node});
        }
        return list;
    }
    uint32_t find(uint32_t routine, uint32_t list, const std::string& name) {
        uint32_t out = guest_alloc(ctx, 4);
        // The filler makes a miss visible: the routine has to write 0 into the slot itself, since
        // a slot left untouched would read back as 0xDDDDDDDD. It answers the slot's address, not
        // the object.
        put32(out, 0xDDDDDDDD);
        EXPECT_EQ(call_thiscall(routine, list, {out, make_string(name)}), out);
        return read32(ctx, out);
    }
};

TEST_F(ObjectLists, ReadAppendsEachNamedObjectWithOneReference) {
    Bytes b;
    put_u32(b, 2);
    named(b, 2, "tower");
    named(b, 0, "gate");
    feed(b);
    uint32_t list = make_list(kObjectListVtable);
    call_thiscall(kRead, list, {stream});
    std::vector<uint32_t> objects = payloads(list);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(string_text(objects[0] + 0xc), "tower");
    EXPECT_EQ(string_text(objects[1] + 0xc), "gate");
    for (uint32_t o : objects) EXPECT_EQ(count_of(o), 1u);
    EXPECT_EQ(call_thiscall(kIsEmpty, list, {}), 0u);
    EXPECT_EQ(test_stream().position, b.size());
}

TEST_F(ObjectLists, AnEntryThatIsNoNamedObjectEndsTheReadAndKeepsWhatCameBefore) {
    Bytes b;
    // The count promises three entries, so it is the second entry's class and not the count that
    // stops the read.
    put_u32(b, 3);
    named(b, 2, "first");
    size_t after_first = b.size();
    put_text_bytes(b, "Plain");
    put_u32(b, 0);
    // The plain entry's bytes are consumed before it is turned down. With 4 bytes of count and 22
    // for the first entry, after_first is 26; the plain one adds 4 + 5 + 4, so the stream must
    // stop at 39.
    size_t after_plain = b.size();
    named(b, 2, "third");
    feed(b);
    uint32_t list = make_list(kObjectListVtable);
    call_thiscall(kRead, list, {stream});
    std::vector<uint32_t> objects = payloads(list);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(string_text(objects[0] + 0xc), "first");
    EXPECT_GT(after_plain, after_first);
    EXPECT_EQ(test_stream().position, after_plain);  // the third object is never read
    EXPECT_TRUE(framework_log().report_texts.empty());
    EXPECT_TRUE(deleted_objects().empty());  // the plain object is left alone
}

TEST_F(ObjectLists, EmptyShortAndDamagedArchivesLeaveTheListAsItWas) {
    // The last two archives announce more entries than they hold, so the read has to end at the
    // first entry it cannot get instead of running through the count.
    const Bytes cases[] = {
        {},                        // nothing at all: a count of 0
        {0, 0, 0, 0},              // a count of 0
        {0xFF, 0xFF, 0xFF, 0xFF},  // a huge count and nothing after it
        {5, 0, 0, 0, 3, 0},        // a count and half a name's length
    };
    for (const Bytes& bytes : cases) {
        framework_log().report_texts.clear();
        feed(bytes);
        uint32_t keep = make_named("kept", 2);
        // The list starts with one entry, so a read that emptied it would be noticed as well as
        // one that appended a broken entry.
        uint32_t list = list_of({keep});
        call_thiscall(kRead, list, {stream});
        EXPECT_EQ(payloads(list), (std::vector<uint32_t>{keep}));
        EXPECT_LE(framework_log().report_texts.size(), 1u);
    }
}

TEST_F(ObjectLists, FindTakesTheFirstElementOfKind2WithTheNameAndAddsAReference) {
    // Three walls differ in kind or place: a comes first but has kind 1, b and c both match, so
    // only list order decides for b. Its count goes from 1 to 2 while the others stay at 1.
    uint32_t a = make_named("wall", 1), b = make_named("wall", 2), c = make_named("wall", 2), d = make_named("door", 0);
    uint32_t list = list_of({a, b, c, d});
    EXPECT_EQ(find(kFind, list, "wall"), b);
    EXPECT_EQ(count_of(b), 2u);
    EXPECT_EQ(count_of(c), 1u);
    EXPECT_EQ(count_of(a), 1u);
}

// kFind accepts kind 2 and kFindB kind 0, so the wall of kind 1 is found by neither. Asking for
// "Door" where the list holds "door" is a miss because the names compare with case.
TEST_F(ObjectLists, TheSearchesTestTheirKindAndAMissChangesNoCount) {
    uint32_t a = make_named("wall", 1), b = make_named("door", 0), c = make_named("roof", 2);
    uint32_t list = list_of({a, b, c});
    struct Case {
        uint32_t routine;
        std::string name;
        uint32_t expected;
    };
    const Case cases[] = {
        {kFind, "wall", 0}, {kFindB, "wall", 0}, {kFind, "door", 0}, {kFindB, "door", b},
        {kFind, "roof", c}, {kFindB, "roof", 0}, {kFind, "none", 0}, {kFindB, "Door", 0},
    };
    for (const Case& k : cases) {
        // Nothing gives back the reference a hit adds, so each row is compared with the counts
        // just before it and not with 1. After the "door" hit b stays at 2 for the rows that
        // follow.
        uint32_t before_a = count_of(a), before_b = count_of(b), before_c = count_of(c);
        EXPECT_EQ(find(k.routine, list, k.name), k.expected) << k.name;
        EXPECT_EQ(count_of(a), before_a);
        EXPECT_EQ(count_of(b), before_b + (k.expected == b ? 1 : 0));
        EXPECT_EQ(count_of(c), before_c + (k.expected == c ? 1 : 0));
    }
    EXPECT_EQ(read32(ctx, list + 12), 0u);  // no iterator is left registered with the list
}

TEST_F(ObjectLists, TakeAllMovesEveryEntryAndAnEmptyOtherChangesNothing) {
    uint32_t a = make_named("a", 2), b = make_named("b", 2), c = make_named("c", 2);
    uint32_t list = list_of({a}), other = list_of({b, c}), empty = list_of({});
    call_thiscall(kTakeAll, list, {empty});
    EXPECT_EQ(payloads(list), (std::vector<uint32_t>{a}));
    // The entries of the other list go behind those already there and keep their order. They are
    // moved and not shared, which is why the other list must be empty afterwards.
    call_thiscall(kTakeAll, list, {other});
    EXPECT_EQ(payloads(list), (std::vector<uint32_t>{a, b, c}));
    EXPECT_EQ(call_thiscall(kIsEmpty, other, {}), 1u);
    call_thiscall(kClear, list, {});
    EXPECT_EQ(call_thiscall(kIsEmpty, list, {}), 1u);
    EXPECT_EQ(count_of(a), 1u);  // this list class's disposal frees the nodes only
}

TEST_F(ObjectLists, APairHolderCopyCarriesTheSamePayloadsInANewList) {
    // The holder is built by hand: its vtable word at +0 and the list embedded at +4, 0x14 bytes
    // in all.
    uint32_t holder = guest_alloc(ctx, 0x14);
    put32(holder, 0x4b17e4);
    call_thiscall(0x110014d3, holder + 4, {});
    // This has to follow the list's construction, which sets up the same memory and could
    // overwrite a vtable word stored earlier.
    put32(holder + 4, 0x4b17d4);
    // The 0 in the middle is a payload like the others; a copy that skipped it or took it for the
    // end of the list would come out short.
    for (uint32_t payload : {0x1111u, 0u, 0x3333u}) {
        uint32_t node = guest_alloc(ctx, 12);
        call_thiscall(0x110011d1, node, {});
        put32(node + 8, payload);
        call_thiscall(0x110011ae, holder + 4, {node});
    }
    uint32_t copy = call_thiscall(kPairHolderCopy, holder, {});
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(read32(ctx, copy), 0x4b17e4u);
    EXPECT_EQ(read32(ctx, copy + 4), 0x4b17d4u);
    EXPECT_EQ(payloads(copy + 4), (std::vector<uint32_t>{0x1111, 0, 0x3333}));
    EXPECT_NE(read32(ctx, copy + 4 + 8), read32(ctx, holder + 4 + 8));  // new nodes

    framework_log().freed.clear();
    // The argument 1 asks for the block to be freed after destruction, and the routine still
    // answers the block's address.
    EXPECT_EQ(call_thiscall(kPairHolderDelete, copy, {1}), copy);
    ASSERT_EQ(framework_log().freed.size(), 4u);  // three nodes, then the holder
    EXPECT_EQ(framework_log().freed.back(), copy);
    // This is the first word of the block at the moment it was freed. Finding 0x4b17f4 there
    // instead of 0x4b17e4 shows that destruction had reached the base by then.
    EXPECT_EQ(framework_log().freed_words.back(), 0x4b17f4u);  // the list went before the base
}

TEST_F(ObjectLists, APairHolderCopyWithoutMemoryIsZero) {
    uint32_t holder = guest_alloc(ctx, 0x14);
    // Refuses blocks of the holder's own size, so it is set only once the source holder has been
    // allocated. The source's list is never constructed, as the copy should give up before it
    // needs it.
    framework_log().refuse_size = 0x14;
    EXPECT_EQ(call_thiscall(kPairHolderCopy, holder, {}), 0u);
}

}  // namespace
}  // namespace recomp::test
