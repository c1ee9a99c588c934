// One archive read from end to end, as the game's data-file checks do it: an ArchiveFile on the caller's frame,
// ObjectList::read from it, the entries moved into another list, the archive closed. And damaged archives:
// every cut and every byte set to 0xFF ends in failed reads, never in a stop or an endless read.
#include <gtest/gtest.h>

#include "framework/framework_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kOpen = 0x482e28, kClose = 0x4831da, kListRead = 0x483b39, kTakeAll = 0x483b14,
                   kIsEmpty = 0x4837ae, kObjfwInit = 0x485900;
constexpr uint32_t kObjectListVtable = 0x4b1174;

class ArchiveReads : public FrameworkTest {
protected:
    ArchiveReads() {
        put_words(kObjectListVtable, {0, 0, 0x7E0F0100});
        call_cdecl(kObjfwInit, {});
        register_test_class("Named", true);
        path = guest_alloc(ctx, 16);
        put_cstr(path, "data.arc");
    }
    // An archive: a named object, a hierarchy of three nodes, another named object.
    static Bytes sample() {
        Bytes b;
        put_u32(b, 3);
        put_text_bytes(b, "Named");
        put_u32(b, 2);
        put_text_bytes(b, "first");
        put_text_bytes(b, "Hierarchy");
        put_u16(b, 1);
        put_u32(b, 3);
        put_text_bytes(b, "HierarchyNode");
        for (auto [name, parent] : {std::pair<std::string, std::string>{"B", "A"}, {"A", "<root>"}, {"C", "B"}}) {
            put_u16(b, 0);
            put_text_bytes(b, name);
            put_text_bytes(b, parent);
            for (int i = 0; i < 16; ++i) put_f32(b, float(i));
        }
        put_text_bytes(b, "Named");
        put_u32(b, 0);
        put_text_bytes(b, "last");
        return b;
    }
    // Reads the file into a fresh list and moves it into `into`; answers the entries moved.
    size_t read_file(const Bytes& bytes, uint32_t into) {
        framework_log().files["data.arc"] = std::string(bytes.begin(), bytes.end());
        uint32_t archive = guest_alloc(ctx, 16), list = make_list(kObjectListVtable);
        call_thiscall(kOpen, archive, {path});
        call_thiscall(kListRead, list, {archive});
        size_t n = payloads(list).size();
        if (call_thiscall(kIsEmpty, list, {}) == 0) call_thiscall(kTakeAll, into, {list});
        call_thiscall(kClose, archive, {});
        return n;
    }
    uint32_t path = 0;
};

TEST_F(ArchiveReads, TheNamedObjectsBeforeTheFirstOtherObjectReachTheList) {
    uint32_t global = make_list(kObjectListVtable);
    EXPECT_EQ(read_file(sample(), global), 1u);
    std::vector<uint32_t> objects = payloads(global);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(string_text(objects[0] + 0xc), "first");
    EXPECT_TRUE(framework_log().report_texts.empty());
}

TEST_F(ArchiveReads, AnEmptyFileReadsAsAnEmptyArchive) {
    uint32_t global = make_list(kObjectListVtable);
    EXPECT_EQ(read_file({}, global), 0u);
    EXPECT_TRUE(payloads(global).empty());
    EXPECT_TRUE(framework_log().report_texts.empty());
}

TEST_F(ArchiveReads, DamagedArchivesEndInFailedReads) {
    Bytes good = sample();
    uint32_t global = make_list(kObjectListVtable);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        EXPECT_EQ(failure_of([&] { read_file(Bytes(good.begin(), good.begin() + cut), global); }), "(no failure)")
            << "cut at " << cut;
    }
    for (size_t at = 0; at < good.size(); ++at) {
        Bytes damaged = good;
        damaged[at] = 0xFF;
        EXPECT_EQ(failure_of([&] { read_file(damaged, global); }), "(no failure)") << "0xFF at " << at;
    }
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);
    // Only the cuts and damages after the first object's body keep it: one entry per such read.
    EXPECT_GT(payloads(global).size(), good.size() / 2);
    EXPECT_FALSE(framework_log().report_texts.empty());  // damaged class names are reported as unknown
}

}  // namespace
}  // namespace recomp::test
