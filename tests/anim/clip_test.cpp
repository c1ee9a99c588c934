// The animation clip: construction, its own markers and its tracks' merged and sorted by time (stably), the
// written body, refusals and deletion.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "anim/anim_fixture.h"

namespace recomp::test {
namespace {

// Builds animation clips in guest memory, feeds them archive bytes and checks the marker list, the
// written bytes and the freed blocks. A read takes the clip's own markers, then the folder with
// its tracks, moves the tracks' markers behind the clip's own and sorts the whole by time.
// Construction works on the start of the clip, while read, write and delete are entered with the
// address of its virtual base, 0x64 further on.
constexpr uint32_t kConstruct = 0x4a1c92, kRead = 0x4a5c40, kWrite = 0x4a5c50, kDelete = 0x4a5b70;
constexpr uint32_t kLayoutTable = 0x4a2ea8;

using Markers = std::vector<std::pair<float, std::string>>;

class Clips : public AnimTest {
protected:
    Clips() { put_words(kLayoutTable, {0x4a271f, 0x4a29e3, 0x4a2cec, 0x4a2e57}); }
    uint32_t make_clip() {
        // Every word is filled with 0xCD bytes first, so a field the constructor fails to set
        // cannot pass for a zero. The argument 1 makes it build the virtual base as well.
        uint32_t c = guest_alloc(ctx, 0x68);
        for (uint32_t at = 0; at < 0x68; at += 4) put32(c + at, 0xCDCDCDCDu);
        EXPECT_EQ(call_thiscall(kConstruct, c, {1}), c);
        return c;
    }
    std::string text_at(uint32_t string) { return get_cstr(read32(ctx, string + 4)); }
    // A marker node has its links in the first 8 bytes, the time at 8 and the string at 12; the
    // string keeps its character pointer 4 bytes in. The result follows list order, so it shows
    // the sorting.
    Markers markers(uint32_t clip) {
        Markers out;
        for (uint32_t n : nodes(clip + 0x50)) out.emplace_back(read_f32(ctx, n + 8), text_at(n + 12));
        return out;
    }
    // A scalar track nested with old-layout markers (its version 0, layout (b) with no keys).
    static Archive track(const std::string& name, const Markers& m) {
        Archive a;
        a.text(kTrackClassNames[0]).u16(0).u16(1).u32(0).u32(static_cast<uint32_t>(m.size()));
        for (const auto& [time, text] : m) a.f32(time).text(text);
        return a.controller(name);
    }
    // Version 0, the member count, the members one after another, a zero word and the named body.
    // Another first word makes the folder read fail.
    static Archive folder(const std::vector<Archive>& members) {
        Archive a;
        a.u16(0).u32(static_cast<uint32_t>(members.size()));
        for (const Archive& m : members) a.add(m);
        return a.u16(0).named("t", "clip");
    }
    // Only the front of a version 1 clip: a folder has to be added behind it. A version 0 clip has
    // no marker list, and its folder follows the version at once.
    static Archive own(const Markers& m) {
        Archive a;
        a.u16(1).u32(static_cast<uint32_t>(m.size()));
        for (const auto& [time, text] : m) a.f32(time).text(text);
        return a;
    }
    // Feeding also rewinds the stream and empties what was written, so each read starts at the
    // first byte.
    uint32_t read(uint32_t clip, const Archive& a) {
        feed(a);
        return call_thiscall(kRead, clip + 0x64, {stream});
    }
};

TEST_F(Clips, AConstructedClipIsAnEmptyFolderWithItsVtablesAndType) {
    uint32_t c = make_clip();
    EXPECT_EQ(read32(ctx, c), 0x4b3854u);
    EXPECT_EQ(read32(ctx, c + 4), 0x4b3830u);
    // The word in front of the virtual base is the displacement by which entries correct the
    // address they are given; it is 0 in a finished clip.
    EXPECT_EQ(read32(ctx, c + 0x60), 0u);
    EXPECT_EQ(read32(ctx, c + 0x64), 0x4b383cu);
    EXPECT_EQ(read32(ctx, c + 0x50), 0x4b3824u);
    EXPECT_EQ(read32(ctx, c + 0x40), 0u);
    EXPECT_EQ(text_at(c + 0x0c), type_literal(kF3ClassName));
    EXPECT_TRUE(nodes(c + 0x50).empty());
    EXPECT_TRUE(nodes(c + 0x30).empty());
}

TEST_F(Clips, TrackMarkersAreMergedAndSortedStably) {
    uint32_t c = make_clip();
    Archive body = Archive().u16(0).add(folder({track("t1", {{2.0f, "b"}}), track("t2", {{1.0f, "a"}, {1.0f, "c"}})}));
    EXPECT_EQ(read(c, body), 1u);
    EXPECT_EQ(consumed(), body.bytes.size());
    // The tracks deliver b, a, c. Sorting by time puts b at 2.0 last, and a stays before c because
    // both have time 1.0 and a was read first.
    EXPECT_EQ(markers(c), (Markers{{1.0f, "a"}, {1.0f, "c"}, {2.0f, "b"}}));
}

// The merge goes through the list slot that the loader binds to the tools library's take_all: the tracks'
// marker nodes themselves move into the clip's list and every track's own list is left empty. Each moved node
// is then the clip's alone and is freed once, when the clip and its tracks go.
TEST_F(Clips, TheMergeMovesTheTracksMarkersAndLeavesTheirListsEmpty) {
    ASSERT_EQ(read32(ctx, 0x525794), 0x110013cau) << "the slot holds the tools library's take_all";
    uint32_t c = make_clip();
    Archive body = Archive().u16(0).add(folder({track("t1", {{2.0f, "b"}}), track("t2", {{1.0f, "a"}, {1.0f, "c"}})}));
    ASSERT_EQ(read(c, body), 1u);
    std::vector<uint32_t> tracks;
    // A folder node holds the pointer to its member at offset 8.
    for (uint32_t member : nodes(c + 0x30)) tracks.push_back(read32(ctx, member + 8));
    ASSERT_EQ(tracks.size(), 2u);
    for (uint32_t t : tracks) EXPECT_TRUE(nodes(t + 0x54).empty()) << "the track's own marker list";
    EXPECT_EQ(markers(c), (Markers{{1.0f, "a"}, {1.0f, "c"}, {2.0f, "b"}}));

    // The node addresses are noted before the deletion, since the list cannot be walked
    // afterwards, and the log of freed blocks is emptied so that it covers the deletion alone.
    std::vector<uint32_t> moved = nodes(c + 0x50);
    framework_log().freed.clear();
    EXPECT_EQ(call_thiscall(kDelete, c + 0x64, {1}), c);
    // A node still linked in a track's list as well would be freed twice, and one dropped by both
    // lists not at all.
    for (uint32_t n : moved) EXPECT_EQ(std::count(freed().begin(), freed().end(), n), 1) << "node " << n;
}

TEST_F(Clips, OwnMarkersAreSortedAndComeFirstAtEqualTimes) {
    uint32_t c = make_clip();
    EXPECT_EQ(read(c, Archive(own({{3.0f, "x"}, {1.0f, "y"}})).add(folder({}))), 1u);
    EXPECT_EQ(markers(c), (Markers{{1.0f, "y"}, {3.0f, "x"}}));

    uint32_t d = make_clip();
    EXPECT_EQ(read(d, Archive(own({{1.0f, "own"}})).add(folder({track("t", {{1.0f, "track"}, {0.5f, "early"}})}))),
              1u);
    // Own and track both have time 1.0. The clip's own marker was in the list before the tracks'
    // were added, and the stable sort keeps it in front.
    EXPECT_EQ(markers(d), (Markers{{0.5f, "early"}, {1.0f, "own"}, {1.0f, "track"}}));
}

TEST_F(Clips, ShortListsAreLeftOrSwapped) {
    // Lengths 0, 1, 2 and 4. In the last case b and b2 share time 2.0 and must keep their order
    // while c and a change ends.
    const std::vector<std::pair<Markers, Markers>> cases = {
        {{}, {}},
        {{{5.0f, "one"}}, {{5.0f, "one"}}},
        {{{2.0f, "late"}, {1.0f, "early"}}, {{1.0f, "early"}, {2.0f, "late"}}},
        {{{3.0f, "c"}, {2.0f, "b"}, {1.0f, "a"}, {2.0f, "b2"}}, {{1.0f, "a"}, {2.0f, "b"}, {2.0f, "b2"}, {3.0f, "c"}}},
    };
    for (const auto& [given, sorted] : cases) {
        uint32_t c = make_clip();
        EXPECT_EQ(read(c, Archive(own(given)).add(folder({}))), 1u);
        EXPECT_EQ(markers(c), sorted);
    }
}

TEST_F(Clips, TheWriteGivesVersionOneTheSortedMarkersAndTheFolder) {
    uint32_t c = make_clip();
    ASSERT_EQ(read(c, Archive(own({{3.0f, "x"}, {1.0f, "y"}})).add(folder({}))), 1u);
    // Empties the stream, so that the written bytes are those of this write alone.
    feed(Bytes{});
    EXPECT_EQ(call_thiscall(kWrite, c + 0x64, {stream}), 1u);
    // The markers were sorted by the read, so they come out as y, x although they went in as x, y.
    EXPECT_EQ(written(), Archive(own({{1.0f, "y"}, {3.0f, "x"}})).add(folder({})).bytes);
}

TEST_F(Clips, AnotherVersionOrAFailingFolderIsRefused) {
    uint32_t c = make_clip();
    EXPECT_EQ(read(c, Archive().u16(2).add(folder({}))), 0u);
    // Two bytes are the version alone: the read gives up before it touches the folder.
    EXPECT_EQ(consumed(), 2u);

    uint32_t d = make_clip();
    // The clip's own markers are good, but the folder consists of the single word 1 where a valid
    // one starts with 0. The read fails after the markers are in the list, and they stay there in
    // the order read.
    Archive bad_folder = Archive(own({{2.0f, "b"}, {1.0f, "a"}})).u16(1);
    EXPECT_EQ(read(d, bad_folder), 0u);
    EXPECT_EQ(markers(d), (Markers{{2.0f, "b"}, {1.0f, "a"}})) << "no sort after a failed read";
}

TEST_F(Clips, AMarkerCountTheStreamCannotBackEndsWithZero) {
    uint32_t c = make_clip();
    // The count promises 0x7FFFFFFF markers but the bytes hold one. The loop has to end when the
    // stream runs dry, not at the count, and the marker already read is kept.
    EXPECT_EQ(read(c, Archive().u16(1).u32(0x7FFFFFFF).f32(1.0f).text("only")), 0u);
    EXPECT_EQ(markers(c), (Markers{{1.0f, "only"}}));
}

TEST_F(Clips, AMarkerNodeThatCannotBeHadEndsWithZero) {
    uint32_t c = make_clip();
    // A marker node takes 20 bytes: 8 of links, 4 for the time and 8 for the string. Refusing that
    // size makes the first marker fail.
    framework_log().refuse_size = 20;
    EXPECT_EQ(read(c, Archive(own({{1.0f, "a"}})).add(folder({}))), 0u);
    EXPECT_TRUE(markers(c).empty());
}

TEST_F(Clips, DeletingAClipDestroysItsMarkersAndFolder) {
    uint32_t c = make_clip();
    ASSERT_EQ(read(c, Archive(own({{1.0f, "a"}})).add(folder({track("t", {})}))), 1u);
    // The track's address is taken while the folder still exists.
    uint32_t track_object = read32(ctx, nodes(c + 0x30)[0] + 8);
    framework_log().freed.clear();
    EXPECT_EQ(call_thiscall(kDelete, c + 0x64, {1}), c);
    // The clip's own block goes last, after its parts, which are still read while they are
    // destroyed.
    EXPECT_EQ(freed().back(), c);
    EXPECT_NE(std::find(freed().begin(), freed().end(), track_object), freed().end()) << "its last reference went";

    uint32_t kept = make_clip();
    framework_log().freed.clear();
    // With flag 0 the clip is destroyed but its memory stays with the caller, so the virtual base
    // can still be read and shows the base class's vtable.
    EXPECT_EQ(call_thiscall(kDelete, kept + 0x64, {0}), kept);
    EXPECT_TRUE(freed().empty());
    EXPECT_EQ(read32(ctx, kept + 0x64), 0x4b181cu);
}

}  // namespace
}  // namespace recomp::test
