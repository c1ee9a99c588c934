// ClassList, creation by class name, objects written and read with their class names, and the factories.
#include <gtest/gtest.h>

#include "framework/framework_fixture.h"

namespace recomp::test {
namespace {

// Follows a class name through the list at kClassList: descriptors are added and removed, kFind
// looks them up by name, and kReadObject takes a name from the stream, finds its descriptor and
// lets that class create and read the object. kWriteObject goes the other way, putting the
// run-time class name before the body. Tests that use the framework's own classes call kObjfwInit
// first, since that registers them; others register classes of the test. The last tests call the
// factories and the list's own operations directly, checking who frees what.
constexpr uint32_t kClassList = 0x524310, kAdd = 0x4af36d, kRemove = 0x4af3fb, kFind = 0x4af63a,
                   kCreate = 0x4af552, kReadObject = 0x4af4ed, kWriteObject = 0x4af27e, kClassName = 0x4af19f,
                   kObjfwInit = 0x485900, kNodeConstruct = 0x484033, kNodeFactory = 0x487e30,
                   kF3Factory = 0x487f20;

class ClassListTest : public FrameworkTest {
protected:
    std::vector<uint32_t> listed() { return payloads(kClassList); }
    // The name is looked up through a newly made string, so a match must come from the text and
    // not from the string's address.
    uint32_t find(const std::string& name) { return call_cdecl(kFind, {make_string(name)}); }
};

TEST_F(ClassListTest, AnEmptyListFindsNothing) {
    EXPECT_EQ(find("Anything"), 0u);
}

TEST_F(ClassListTest, AddFindsByNameAndRefusesASecondDescriptorOfTheSameName) {
    uint32_t a = register_test_class("Alpha", true), b = register_test_class("Beta", false);
    // The refused descriptor exists all the same and has an address of its own; it is just not in
    // the list.
    uint32_t a2 = register_test_class("Alpha", false);
    EXPECT_EQ(listed(), (std::vector<uint32_t>{a, b}));
    EXPECT_EQ(find("Alpha"), a);
    EXPECT_EQ(find("Beta"), b);
    EXPECT_EQ(find("Gamma"), 0u);
    // Removal matches by name: the second Alpha's removal takes the first one's entry.
    call_cdecl(kRemove, {a2});
    EXPECT_EQ(listed(), (std::vector<uint32_t>{b}));
    // No entry is named Alpha any more, so this removal finds nothing and must leave Beta alone.
    call_cdecl(kRemove, {a});
    EXPECT_EQ(listed(), (std::vector<uint32_t>{b}));
}

TEST_F(ClassListTest, AnUnregisteredNameReadsOnlyItselfIsReportedOnceAndGivesZero) {
    // One class is registered, so the lookup fails on the name and not because the list is empty.
    register_test_class("Alpha", true);
    Bytes b;
    put_text_bytes(b, "Omega");
    put_u32(b, 7);  // a body that is not read
    feed(b);
    EXPECT_EQ(call_cdecl(kReadObject, {stream}), 0u);
    // Four length bytes and five letters are taken, 9 in all; the word after them stays in the
    // stream. A caller cannot skip the body of an unknown class, as nothing in the stream gives
    // its length.
    EXPECT_EQ(test_stream().position, 4u + 5u);
    EXPECT_EQ(framework_log().report_texts, (std::vector<std::string>{"no class Omega is known"}));
}

TEST_F(ClassListTest, AnEmptyNameTakesTheUnknownClassPath) {
    // Four zero bytes are a complete name of length 0, not a failed read; the report then has
    // nothing between its two spaces.
    feed({0, 0, 0, 0});
    EXPECT_EQ(call_cdecl(kReadObject, {stream}), 0u);
    EXPECT_EQ(framework_log().report_texts, (std::vector<std::string>{"no class  is known"}));
}

TEST_F(ClassListTest, ARegisteredNameCreatesAndReadsTheObject) {
    register_test_class("Alpha", true);
    Bytes b;
    put_text_bytes(b, "Alpha");
    put_u32(b, 2);
    put_text_bytes(b, "first");
    feed(b);
    uint32_t o = call_cdecl(kReadObject, {stream});
    ASSERT_NE(o, 0u);
    EXPECT_EQ(read32(ctx, o), kNamedVtable);
    EXPECT_EQ(string_text(o + 0xc), "first");
    // The name and the whole body are used up, so a following object would start at the right
    // byte.
    EXPECT_EQ(test_stream().position, b.size());
    EXPECT_TRUE(framework_log().report_texts.empty());
}

TEST_F(ClassListTest, ClassNamesComeFromTheRunTimeTypeIntoOneSharedString) {
    call_cdecl(kObjfwInit, {});
    uint32_t node = guest_alloc(ctx, 0x6c);
    call_thiscall(kNodeConstruct, node, {});
    uint32_t hierarchy = guest_alloc(ctx, 0x18);
    call_thiscall(0x48453d, hierarchy, {});
    uint32_t first = call_thiscall(kClassName, node, {});
    EXPECT_EQ(first, 0x524320u);
    EXPECT_EQ(string_text(first), "HierarchyNode");
    // The second answer is the same string with new text, so a caller that needs a name beyond the
    // next call has to copy it first.
    EXPECT_EQ(call_thiscall(kClassName, hierarchy, {}), first);
    EXPECT_EQ(string_text(first), "Hierarchy");
    // The shared string's release went to the exit list once.
    call_thiscall(kClassName, node, {});
    EXPECT_EQ(std::count(framework_log().exit_routines.begin(), framework_log().exit_routines.end(), 0x4af273u), 1);
}

TEST_F(ClassListTest, WriteObjectThenReadObjectGivesANewObjectOfTheClass) {
    // Without this, kReadObject below would not find HierarchyNode: the list starts empty and the
    // test registers no class itself.
    call_cdecl(kObjfwInit, {});
    uint32_t node = guest_alloc(ctx, 0x6c);
    call_thiscall(kNodeConstruct, node, {});
    // The assignment is called through the pointer kept at 0x5256e8; the string it fills is the
    // node's at +4.
    call_thiscall(read32(ctx, 0x5256e8), node + 4, {make_string("arm")});
    // Element 7 of the sixteen floats that start at +0x14, thus at 0x14 + 28 = 0x30. A value away
    // from both ends shows that the elements keep their places.
    write_f32(ctx, node + 0x14 + 4 * 7, 3.5f);
    EXPECT_EQ(call_thiscall(kWriteObject, node, {stream}), 1u);
    // The class name comes from kWriteObject, the 16-bit version after it from the node's own
    // write.
    Bytes expected_head;
    put_text_bytes(expected_head, "HierarchyNode");
    put_u16(expected_head, 0);
    ASSERT_GE(written().size(), expected_head.size());
    EXPECT_EQ(Bytes(written().begin(), written().begin() + expected_head.size()), expected_head);

    feed(written());
    uint32_t copy = call_cdecl(kReadObject, {stream});
    ASSERT_NE(copy, 0u);
    EXPECT_NE(copy, node);
    EXPECT_EQ(read32(ctx, copy), 0x4b1834u);
    EXPECT_EQ(string_text(copy + 4), "arm");
    EXPECT_EQ(read_f32(ctx, copy + 0x14 + 4 * 7), 3.5f);
    // Reading takes exactly the bytes that writing made; a difference would shift every object
    // after this one in an archive.
    EXPECT_EQ(test_stream().position, written().size());
}

TEST_F(ClassListTest, AFactoryWhoseReadRefusesDeletesTheObjectOnceAndGivesZero) {
    call_cdecl(kObjfwInit, {});
    Bytes b;
    put_text_bytes(b, "HierarchyNode");
    put_u16(b, 1);  // a version the node refuses
    feed(b);
    // Emptied after the set-up, so the counts below belong to the refused read.
    framework_log().allocated.clear();
    framework_log().freed.clear();
    framework_log().freed_words.clear();
    EXPECT_EQ(call_cdecl(kReadObject, {stream}), 0u);
    // The node's block (0x6c bytes) went back exactly once.
    ASSERT_EQ(std::count(framework_log().allocated.begin(), framework_log().allocated.end(), 0x6cu), 1);
    // The deleted node's last vtable is ObjectBase's.
    const std::vector<uint32_t>& words = framework_log().freed_words;
    EXPECT_EQ(std::count(words.begin(), words.end(), 0x4b181cu), 1);
    // The read stops after the version: 4 + 13 bytes of name and 2 of version make 19, all that
    // was fed.
    EXPECT_EQ(test_stream().position, b.size());
}

// A class with ObjectBase as virtual base: the factory answers the ObjectBase part.
uint32_t g_read_answer = 1;
void f3_construct(CpuContext& ctx) {
    uint32_t self = ctx.ecx;
    // The offset counts from the vbtable pointer at +4, so 4 + 0x1c = 0x20. The table's two words
    // end at +0x48, inside the 0x68 bytes the factory allocates.
    uint32_t vbtable = self + 0x40;  // in the object's spare room: entry 1 = 0x1c, so the part is at +0x20
    write32(ctx, vbtable, 0);
    write32(ctx, vbtable + 4, 0x1c);
    write32(ctx, self, 0x7E100900);
    write32(ctx, self + 4, vbtable);
    write32(ctx, self + 0x20, 0x7E100910);
    return_stdcall(ctx, 1, self);
}
void part_read(CpuContext& ctx) { return_stdcall(ctx, 1, g_read_answer); }

TEST_F(ClassListTest, AFactoryOfAClassWithVirtualBaseAnswersItsObjectBasePart) {
    register_function(0x4a1c92, f3_construct);
    register_function(0x7E100920, part_read);
    put_words(0x7E100910, {0x7E100030, 0, 0x7E100920});  // the part's slot 0 records deletions
    uint32_t descriptor = 0x5240f8;
    put32(descriptor, 0x4b193c);
    // The read answers a byte-sized truth value: 0x100 has a low byte of 0 and must count as
    // refused, though the whole register is not 0.
    for (uint32_t answer : {1u, 0u, 0x100u}) {
        g_read_answer = answer;
        deleted_objects().clear();
        framework_log().allocated.clear();
        uint32_t r = call_thiscall(kF3Factory, descriptor, {stream});
        ASSERT_EQ(framework_log().allocated, (std::vector<uint32_t>{0x68})) << answer;
        if (answer & 0xFF) {
            EXPECT_NE(r, 0u);
            EXPECT_EQ(read32(ctx, r), 0x7E100910u);
            // The answer points into the block; the object's start lies 0x20 before it.
            EXPECT_EQ(read32(ctx, r - 0x20), 0x7E100900u);
            EXPECT_TRUE(deleted_objects().empty());
        } else {
            EXPECT_EQ(r, 0u) << answer;
            EXPECT_EQ(deleted_objects().size(), 1u) << answer;
        }
    }
}

TEST_F(ClassListTest, AFactoryWithoutVirtualBaseAnswersTheAllocation) {
    call_cdecl(kObjfwInit, {});
    Bytes b;
    // The body starts at the version here: the class name is taken by kReadObject, which this
    // direct call goes around.
    put_u16(b, 0);
    put_text_bytes(b, "n");
    put_text_bytes(b, "p");
    for (int i = 0; i < 16; ++i) put_f32(b, float(i));
    feed(b);
    framework_log().allocated.clear();
    uint32_t node = call_thiscall(kNodeFactory, 0x524258, {stream});
    ASSERT_NE(node, 0u);
    EXPECT_EQ(read32(ctx, node), 0x4b1834u);
    // The last of the sixteen floats, at 0x14 + 60 = 0x50, shows that the whole matrix was read.
    EXPECT_EQ(read_f32(ctx, node + 0x14 + 4 * 15), 15.0f);
}

TEST_F(ClassListTest, TheListDestructorRunsOnceAndFreesItsNodesButNotTheDescriptors) {
    uint32_t a = register_test_class("Alpha", true);
    framework_log().freed.clear();
    call_cdecl(0x4af309, {});
    // One registered class means one node to free. The second call must leave the count at 1, or
    // the node would be freed twice.
    EXPECT_EQ(framework_log().freed.size(), 1u);
    EXPECT_EQ(read32(ctx, a), kNamedDescriptorVtable);
    call_cdecl(0x4af309, {});
    EXPECT_EQ(framework_log().freed.size(), 1u);
}

TEST_F(ClassListTest, TheListTypesOperationsCopyAndFreeNodesButNeverDescriptors) {
    uint32_t descriptor = register_test_class("Alpha", true);
    // The list's word at +8 leads to its first node; a node is two links and, at +8, the
    // descriptor's address.
    uint32_t node = read32(ctx, kClassList + 8);
    uint32_t copy = call_thiscall(0x4af6e5, kClassList, {node});
    EXPECT_NE(copy, node);
    // The copy belongs to no list yet, so its links are 0, and it shares the descriptor instead of
    // duplicating it.
    EXPECT_EQ(read32(ctx, copy), 0u);
    EXPECT_EQ(read32(ctx, copy + 4), 0u);
    EXPECT_EQ(read32(ctx, copy + 8), descriptor);
    framework_log().freed.clear();
    call_thiscall(0x4af753, kClassList, {copy});
    EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{copy}));

    // The deleting destructor clears the list (its nodes go) and frees it with bit 0 only.
    uint32_t list = make_list(0x4b3c8c);
    // A node made by hand: constructed, given its descriptor, then linked into the list by the
    // last call.
    uint32_t n = guest_alloc(ctx, 12);
    call_thiscall(0x110011d1, n, {});
    put32(n + 8, descriptor);
    call_thiscall(0x110011ae, list, {n});
    framework_log().freed.clear();
    EXPECT_EQ(call_thiscall(0x4af762, list, {1}), list);
    // The node goes before the list that leads to it, and the descriptor is not among the freed
    // blocks.
    EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{n, list}));
    EXPECT_EQ(read32(ctx, descriptor), kNamedDescriptorVtable);
}

}  // namespace
}  // namespace recomp::test
