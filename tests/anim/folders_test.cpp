// Folder, ObjectGroup (with the hierarchy bind) and the registered classes F4 and F5: construction, archive
// bodies read and written, refusals, bounded bad input and deletion.
#include <gtest/gtest.h>

#include <algorithm>

#include "anim/anim_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kFolderConstruct = 0x49c92b, kFolderRead = 0x49cba6, kFolderWrite = 0x49ce47,
                   kFolderDelete = 0x4a59c0, kGroupConstruct = 0x49ffd8, kGroupRead = 0x4a021f,
                   kGroupWrite = 0x4a0482, kGroupDelete = 0x4a5a50;
constexpr uint32_t kF4Construct = 0x4a6fd8, kF4Read = 0x4ae330, kF4Write = 0x4ae340, kF4Delete = 0x4ae260,
                   kF5Construct = 0x4a76bf, kF5Read = 0x4ae400, kF5Write = 0x4ae410, kF5Delete = 0x4ae350;

class Folders : public AnimTest {
protected:
    std::string text_at(uint32_t string) { return get_cstr(read32(ctx, string + 4)); }
    uint32_t make(uint32_t construct, uint32_t size) {
        uint32_t o = guest_alloc(ctx, size);
        for (uint32_t at = 0; at < size; at += 4) put32(o + at, 0xCDCDCDCDu);
        EXPECT_EQ(call_thiscall(construct, o, {1}), o);
        return o;
    }
    uint32_t make_folder() { return make(kFolderConstruct, 0x58); }
    uint32_t make_group() { return make(kGroupConstruct, 0x4c); }
    // An F4 member nested as the archive holds it: class name, then its body.
    static Archive f4(const std::string& name, const std::string& text = "model") {
        return Archive().text(kF4ClassName).u16(0).text(text).named("n", name);
    }
    // The stand-in hierarchy nested: class name, root flag, node names, the root's translation.
    static Archive hierarchy(bool root, std::vector<std::string> names, float x = 0, float y = 0, float z = 0) {
        Archive a;
        a.text("Hier").u32(root ? 1 : 0).u32(static_cast<uint32_t>(names.size()));
        for (const std::string& n : names) a.text(n);
        return a.f32(x).f32(y).f32(z);
    }
    std::vector<std::string> member_names(uint32_t object) {
        std::vector<std::string> out;
        for (uint32_t n : nodes(object + 0x30)) out.push_back(text_at(read32(ctx, n + 8) + 0x14));
        return out;
    }
    // The stand-in hierarchy's nodes, in list order.
    std::vector<uint32_t> hierarchy_nodes(uint32_t h) {
        std::vector<uint32_t> out;
        for (uint32_t n : nodes(h + 8)) out.push_back(read32(ctx, n + 8));
        return out;
    }
    std::vector<std::string> reports() {
        std::vector<std::string> out;
        for (const auto& [code, text] : scene_log().reports) out.push_back(code == 0 ? text : "code?");
        return out;
    }
    std::vector<float> position(uint32_t folder) {
        return {read_f32(ctx, folder + 0x44), read_f32(ctx, folder + 0x48), read_f32(ctx, folder + 0x4c)};
    }
};

// --- Folder ----------------------------------------------------------------------------------------------------

TEST_F(Folders, AConstructedFolderIsEmptyWithItsVtablesTypeAndKind) {
    uint32_t f = make_folder();
    EXPECT_EQ(read32(ctx, f), 0x4b34ecu);
    EXPECT_EQ(read32(ctx, f + 4), 0x4b34c8u);
    EXPECT_EQ(read32(ctx, f + 0x50), 0u);
    EXPECT_EQ(read32(ctx, f + 0x54), 0x4b34d4u);
    EXPECT_EQ(read32(ctx, f + 0x1c), 2u);
    EXPECT_EQ(read32(ctx, f + 0x40), 0u);
    EXPECT_EQ(position(f), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(text_at(f + 0x0c), type_literal("Folder"));
    EXPECT_TRUE(nodes(f + 0x30).empty());
}

TEST_F(Folders, AnotherVersionLeavesTheStreamAfterTheVersion) {
    for (uint32_t read : {kFolderRead, kGroupRead}) {
        uint32_t o = read == kFolderRead ? make_folder() : make_group();
        feed(Archive().u16(1).u32(0).u16(0).named("t", "x"));
        EXPECT_EQ(call_thiscall(read, o + (read == kFolderRead ? 0x54 : 0x48), {stream}), 0u);
        EXPECT_EQ(consumed(), 2u);
    }
}

TEST_F(Folders, AFolderKeepsTheRootTranslationAndFreesTheHierarchy) {
    uint32_t f = make_folder();
    Archive body =
        Archive().u16(0).u32(0).u16(0xFFFF).add(hierarchy(true, {"root"}, 1.5f, -2.0f, 7.0f)).named("t", "f");
    feed(body);
    EXPECT_EQ(call_thiscall(kFolderRead, f + 0x54, {stream}), 1u);
    EXPECT_EQ(consumed(), body.bytes.size());
    EXPECT_EQ(position(f), (std::vector<float>{1.5f, -2.0f, 7.0f}));
    EXPECT_EQ(anim_log().hierarchies_destroyed.size(), 1u);
    EXPECT_EQ(read32(ctx, f + 0x40), 0u);
    EXPECT_EQ(text_at(f + 0x14), "f");
}

TEST_F(Folders, AHierarchyWithoutRootLeavesThePosition) {
    uint32_t f = make_folder();
    write_f32(ctx, f + 0x44, 4.0f);
    feed(Archive().u16(0).u32(0).u16(1).add(hierarchy(false, {"a"}, 9.0f, 9.0f, 9.0f)).named("t", "f"));
    EXPECT_EQ(call_thiscall(kFolderRead, f + 0x54, {stream}), 1u);
    EXPECT_EQ(position(f), (std::vector<float>{4.0f, 0, 0}));
    EXPECT_EQ(anim_log().hierarchies_destroyed.size(), 1u);
}

TEST_F(Folders, ReadingTwiceAppendsTheMembers) {
    uint32_t f = make_folder();
    Archive body = Archive().u16(0).u32(3).add(f4("a")).add(f4("b")).add(f4("c")).u16(0).named("t", "f");
    for (int i = 0; i < 2; ++i) {
        feed(body);
        EXPECT_EQ(call_thiscall(kFolderRead, f + 0x54, {stream}), 1u);
    }
    EXPECT_EQ(member_names(f), (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
    for (uint32_t n : nodes(f + 0x30)) EXPECT_EQ(read32(ctx, read32(ctx, n + 8) + 8), 1u);
}

TEST_F(Folders, AMemberThatIsNoNamedObjectEndsTheReadAndKeepsThoseBefore) {
    uint32_t f = make_folder();
    feed(Archive().u16(0).u32(3).add(f4("a")).add(hierarchy(false, {})).add(f4("c")).u16(0).named("t", "f"));
    EXPECT_EQ(call_thiscall(kFolderRead, f + 0x54, {stream}), 0u);
    EXPECT_EQ(member_names(f), (std::vector<std::string>{"a"}));
}

TEST_F(Folders, ANodeThatCannotBeHadEndsTheReadWithZero) {
    for (uint32_t read : {kFolderRead, kGroupRead}) {
        uint32_t o = read == kFolderRead ? make_folder() : make_group();
        framework_log().refuse_size = 12;
        feed(Archive().u16(0).u32(1).add(f4("a")).u16(0).named("t", "f"));
        EXPECT_EQ(call_thiscall(read, o + (read == kFolderRead ? 0x54 : 0x48), {stream}), 0u);
        EXPECT_TRUE(nodes(o + 0x30).empty());
        framework_log().refuse_size = 0xFFFFFFFFu;
    }
}

TEST_F(Folders, WritingAReadFolderGivesItsBodyWithoutHierarchy) {
    uint32_t f = make_folder();
    Archive members = Archive().u32(2).add(f4("a", "ma")).add(f4("b", "mb"));
    feed(Archive().u16(0).add(members).u16(1).add(hierarchy(true, {"r"}, 1, 2, 3)).named("t", "f"));
    ASSERT_EQ(call_thiscall(kFolderRead, f + 0x54, {stream}), 1u);
    feed(Bytes{});
    EXPECT_EQ(call_thiscall(kFolderWrite, f + 0x54, {stream}), 1u);
    EXPECT_EQ(written(), Archive().u16(0).add(members).u16(0).named("t", "f").bytes);
}

TEST_F(Folders, AHierarchyInMemoryIsWrittenAndReadsBackAsThePosition) {
    uint32_t f = make_folder();
    feed(hierarchy(true, {"r"}, 3.0f, 4.0f, 5.0f));
    uint32_t h = call_cdecl(0x4af4ed, {stream}) ;
    put32(f + 0x40, h);
    feed(Bytes{});
    call_thiscall(0x4a5a40, f + 0x54, {stream});
    uint32_t copy = make_folder();
    feed(written());
    EXPECT_EQ(call_thiscall(0x4a5a30, copy + 0x54, {stream}), 1u);
    EXPECT_EQ(position(copy), (std::vector<float>{3.0f, 4.0f, 5.0f}));
    EXPECT_EQ(read32(ctx, copy + 0x40), 0u);
}

TEST_F(Folders, DeletingAFolderFreesItsHierarchyThenItsStorage) {
    uint32_t f = make_folder();
    feed(hierarchy(true, {"r"}));
    uint32_t h = call_cdecl(0x4af4ed, {stream});
    put32(f + 0x40, h);
    EXPECT_EQ(call_thiscall(kFolderDelete, f + 0x54, {1}), f);
    EXPECT_EQ(anim_log().hierarchies_destroyed, (std::vector<uint32_t>{h}));
    EXPECT_EQ(freed().back(), f);

    uint32_t kept = make_folder();
    framework_log().freed.clear();
    EXPECT_EQ(call_thiscall(kFolderDelete, kept + 0x54, {0}), kept);
    EXPECT_TRUE(freed().empty());
    EXPECT_EQ(read32(ctx, kept + 0x54), 0x4b181cu);
}

// --- ObjectGroup -----------------------------------------------------------------------------------------------

TEST_F(Folders, AGroupWithoutMembersOrHierarchyReadsItsNamedPart) {
    uint32_t g = make_group();
    EXPECT_EQ(read32(ctx, g), 0x4b380cu);
    EXPECT_EQ(read32(ctx, g + 0x48), 0x4b37f4u);
    EXPECT_EQ(read32(ctx, g + 0x44), 0u);
    EXPECT_EQ(read32(ctx, g + 0x1c), 0u);
    feed(Archive().u16(0).u32(0).u16(0).named("t", "g"));
    EXPECT_EQ(call_thiscall(kGroupRead, g + 0x48, {stream}), 1u);
    EXPECT_EQ(text_at(g + 0x14), "g");
    EXPECT_TRUE(reports().empty());
}

TEST_F(Folders, TheFirstMemberOfANodesNameIsBound) {
    uint32_t g = make_group();
    feed(Archive().u16(0).u32(3).add(f4("arm", "first")).add(f4("leg")).add(f4("arm", "second"))
             .u16(0xFFFF).add(hierarchy(true, {"arm", "leg"})).named("t", "g"));
    EXPECT_EQ(call_thiscall(kGroupRead, g + 0x48, {stream}), 1u);
    uint32_t h = read32(ctx, g + 0x40);
    ASSERT_NE(h, 0u);
    std::vector<uint32_t> hn = hierarchy_nodes(h);
    ASSERT_EQ(hn.size(), 2u);
    std::vector<uint32_t> members;
    for (uint32_t n : nodes(g + 0x30)) members.push_back(read32(ctx, n + 8));
    EXPECT_EQ(read32(ctx, hn[0] + 0x54), members[0]);
    EXPECT_EQ(text_at(members[0] + 0x30), "first");
    EXPECT_EQ(read32(ctx, hn[1] + 0x54), members[1]);
    EXPECT_EQ(read32(ctx, members[0] + 8), 2u);  // the list's reference and the node's
    EXPECT_EQ(read32(ctx, members[2] + 8), 1u);
    EXPECT_TRUE(reports().empty());
}

TEST_F(Folders, EachUnmatchedNodeIsReportedOnceAndTheReadStillSucceeds) {
    uint32_t g = make_group();
    feed(Archive().u16(0).u32(1).add(f4("arm")).u16(1).add(hierarchy(true, {"tail", "arm", "wing"})).named("t", "g"));
    EXPECT_EQ(call_thiscall(kGroupRead, g + 0x48, {stream}), 1u);
    EXPECT_EQ(reports(), (std::vector<std::string>{"no member for node tail!", "no member for node wing!"}));
}

TEST_F(Folders, AGroupIsWrittenWithItsHierarchyFlag) {
    uint32_t g = make_group();
    Archive members = Archive().u32(1).add(f4("arm"));
    feed(Archive().u16(0).add(members).u16(1).add(hierarchy(true, {"arm"}, 1, 2, 3)).named("t", "g"));
    ASSERT_EQ(call_thiscall(kGroupRead, g + 0x48, {stream}), 1u);
    feed(Bytes{});
    EXPECT_EQ(call_thiscall(kGroupWrite, g + 0x48, {stream}), 1u);
    Archive h = Archive().text("Hier").u32(1).u32(1).text("arm").f32(1).f32(2).f32(3);
    EXPECT_EQ(written(), Archive().u16(0).add(members).u16(1).add(h).named("t", "g").bytes);
}

TEST_F(Folders, AHierarchyThatIsNoHierarchyIsRefused) {
    uint32_t g = make_group();
    feed(Archive().u16(0).u32(0).u16(1).add(f4("x")).named("t", "g"));
    EXPECT_EQ(call_thiscall(kGroupRead, g + 0x48, {stream}), 0u);
    EXPECT_EQ(read32(ctx, g + 0x40), 0u);
}

// --- F4 and F5 ---------------------------------------------------------------------------------------------------

TEST_F(Folders, AnF4BodyRoundTripsAndAnotherVersionLeavesTheText) {
    uint32_t o = make(kF4Construct, 0x40);
    EXPECT_EQ(read32(ctx, o), 0x4b3924u);
    EXPECT_EQ(read32(ctx, o + 0x3c), 0x4b390cu);
    EXPECT_EQ(read32(ctx, o + 0x38), 0u);
    EXPECT_EQ(read32(ctx, o + 0x1c), 1u);
    EXPECT_EQ(text_at(o + 0x0c), type_literal(kF4ClassName));
    Archive body = Archive().u16(0).text("hull").named("t", "ship");
    feed(body);
    EXPECT_EQ(call_thiscall(kF4Read, o + 0x3c, {stream}), 1u);
    EXPECT_EQ(text_at(o + 0x30), "hull");
    feed(Bytes{});
    call_thiscall(kF4Write, o + 0x3c, {stream});
    EXPECT_EQ(written(), body.bytes);

    feed(Archive().u16(1).text("other"));
    EXPECT_EQ(call_thiscall(kF4Read, o + 0x3c, {stream}), 0u);
    EXPECT_EQ(consumed(), 2u);
    EXPECT_EQ(text_at(o + 0x30), "hull");
}

TEST_F(Folders, AnF5BodyIsTheGroupBehindAVersion) {
    uint32_t o = make(kF5Construct, 0x4c);
    EXPECT_EQ(read32(ctx, o), 0x4b395cu);
    EXPECT_EQ(read32(ctx, o + 0x48), 0x4b3944u);
    EXPECT_EQ(read32(ctx, o + 0x44), 0u);
    EXPECT_EQ(text_at(o + 0x0c), type_literal(kF5ClassName));
    Archive body = Archive().u16(0).u16(0).u32(1).add(f4("arm")).u16(0).named("t", "g5");
    feed(body);
    EXPECT_EQ(call_thiscall(kF5Read, o + 0x48, {stream}), 1u);
    feed(Bytes{});
    call_thiscall(kF5Write, o + 0x48, {stream});
    EXPECT_EQ(written(), body.bytes);
    feed(Archive().u16(1).add(body));
    EXPECT_EQ(call_thiscall(kF5Read, o + 0x48, {stream}), 0u);
    EXPECT_EQ(consumed(), 2u);
}

TEST_F(Folders, DeletingF4AndF5FreesTheObjectStartOnlyWithBitZero) {
    struct Case {
        uint32_t construct, size, base, destroy;
    };
    for (const Case& c : {Case{kF4Construct, 0x40, 0x3c, kF4Delete}, Case{kF5Construct, 0x4c, 0x48, kF5Delete},
                          Case{kGroupConstruct, 0x4c, 0x48, kGroupDelete}}) {
        uint32_t o = make(c.construct, c.size);
        framework_log().freed.clear();
        EXPECT_EQ(call_thiscall(c.destroy, o + c.base, {0}), o);
        EXPECT_TRUE(freed().empty());
        EXPECT_EQ(read32(ctx, o + c.base), 0x4b181cu);
        uint32_t p = make(c.construct, c.size);
        EXPECT_EQ(call_thiscall(c.destroy, p + c.base, {1}), p);
        EXPECT_EQ(freed().back(), p);
    }
}

}  // namespace
}  // namespace recomp::test
