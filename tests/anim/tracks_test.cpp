// The track base and the six track families: construction, the archive body written and read back, the older
// layouts through the table of code addresses, refusals, damaged counts, the key builder and destruction.
#include <gtest/gtest.h>

#include <algorithm>

#include "anim/anim_fixture.h"

namespace recomp::test {
namespace {

// Runs one set of checks over six track families, driven by a table of their guest addresses and
// key shapes. Archives are assembled on the host, read by the guest into a track and then
// inspected through the track's memory, the bytes it writes back and the log of allocations and
// frees. Current archives fill the key array directly, while older layouts put keys into a list
// that a builder then moves into the array. The last group calls the base class's entries on their
// own, without the family's key handling.
struct TrackCase {
    int family;
    // The delete, read and write entries expect a pointer to track + 0x80, while the builder and
    // the key count take the track itself.
    uint32_t construct, vtable, object_base_vtable, delete_entry, read_entry, write_entry, build_keys, key_count;
    // `key_size` is the stride in memory and `key_values` the number of floats after the time in
    // the archive. They agree as 8 + 4 × values except for family 5, whose 0x38 bytes also hold 32
    // bytes of controls that are not archived.
    uint32_t key_construct, key_size, key_values;
};
constexpr TrackCase kTracks[] = {
    {0, 0x4a7e0a, 0x4b3994, 0x4b397c, 0x4ae420, 0x4ae490, 0x4ae4a0, 0x4a8124, 0x4a82ba, 0x4a86c7, 0x0c, 1},
    {1, 0x4a8cb6, 0x4b3a1c, 0x4b3a04, 0x4ae4b0, 0x4ae520, 0x4ae530, 0x4a8fd0, 0x4a9176, 0x4a9595, 0x14, 3},
    {2, 0x4a9bb9, 0x4b3a7c, 0x4b3a64, 0x4ae540, 0x4ae5b0, 0x4ae5c0, 0x4a9ed3, 0x4aa07f, 0x4aa4a2, 0x18, 4},
    {3, 0x4aab1e, 0x4b3adc, 0x4b3ac4, 0x4ae5d0, 0x4ae640, 0x4ae650, 0x4aae38, 0x4aafe6, 0x4ab40d, 0x14, 3},
    {4, 0x4abaee, 0x4b3b3c, 0x4b3b24, 0x4ae660, 0x4ae6d0, 0x4ae6e0, 0x4abe08, 0x4abfea, 0x4ac449, 0x2c, 9},
    {5, 0x4acbb3, 0x4b3b9c, 0x4b3b84, 0x4ae6f0, 0x4ae760, 0x4ae770, 0x4acecd, 0x4ad0c1, 0x4ad675, 0x38, 4},
};
constexpr uint32_t kLayoutTable = 0x4a2ea8;
// In order: a class name before each key, then markers; one class name for all keys, then markers;
// one class name and no markers; no keys or markers at all.
constexpr uint32_t kObjects = 0x4a271f, kOneClassMarkers = 0x4a29e3, kOneClass = 0x4a2cec, kControllerOnly = 0x4a2e57;

// Holds the helpers shared by the parameterised tests and the base tests. The spline fixtures fill
// the same table in another order, so a version number used here does not select the same layout
// there.
class TrackTest : public AnimTest {
protected:
    TrackTest() {
        // The test's own order: version 0 is layout (c), 1 is (a), 2 is (b), 3 the ControllerBase body alone.
        put_words(kLayoutTable, {kOneClass, kObjects, kOneClassMarkers, kControllerOnly});
    }
    uint32_t make_track(const TrackCase& t) {
        uint32_t track = guest_alloc(ctx, 0x84);
        EXPECT_EQ(call_thiscall(t.construct, track, {1}), track);
        return track;
    }
    // A key body of the family: time i, values i + 0.5, i + 0.25, ...
    static Archive key_body(const TrackCase& t, uint32_t i) {
        Archive a;
        a.u16(0).f32(float(i));
        // Value v is i + 1 / (2 + v), so key 4 of a three-value family carries 4.5, about 4.333
        // and 4.25. No two floats in a key are equal, which exposes swapped fields.
        for (uint32_t v = 0; v < t.key_values; ++v) a.f32(float(i) + 1.0f / float(2 + v));
        return a;
    }
    // Reads the finished array, with the count at +0x74, the pointer at +0x78 and each key's time
    // at +4. Keys still waiting in the list don't show up.
    std::vector<float> key_times(uint32_t track, const TrackCase& t) {
        std::vector<float> out;
        uint32_t keys = read32(ctx, track + 0x78);
        for (uint32_t i = 0; i < read32(ctx, track + 0x74); ++i)
            out.push_back(read_f32(ctx, keys + i * t.key_size + 4));
        return out;
    }
    uint32_t read_track(const TrackCase& t, uint32_t track, const Archive& a) {
        feed(a);
        return call_thiscall(t.read_entry, track + 0x80, {stream});
    }
    std::string text_at(uint32_t string) { return get_cstr(read32(ctx, string + 4)); }
    // Makes a default key and hangs it on the key list at +0x64, with the payload pointer at +8 of
    // a 12-byte node.
    void append_key_node(uint32_t track, const TrackCase& t) {
        uint32_t key = guest_alloc(ctx, t.key_size);
        call_thiscall(t.key_construct, key, {});
        put32(make_node(12, track + 0x64) + 8, key);
    }
};

class Tracks : public TrackTest, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(Tracks, AConstructedTrackIsEmptyWithItsVtablesAndTypeName) {
    const TrackCase& t = GetParam();
    uint32_t track = make_track(t);
    EXPECT_EQ(read32(ctx, track), t.vtable);
    EXPECT_EQ(read32(ctx, track + 0x80), t.object_base_vtable);
    EXPECT_EQ(read32(ctx, track + 0x7c), 0u);
    EXPECT_EQ(read32(ctx, track + 0x74), 0u);
    EXPECT_EQ(read32(ctx, track + 0x78), 0u);
    // The two list heads: +0x54 collects the markers of old archives and +0x64 their keys.
    EXPECT_EQ(read32(ctx, track + 0x54), 0x4b3824u);
    EXPECT_EQ(read32(ctx, track + 0x64), 0x4b38c4u);
    EXPECT_EQ(text_at(track + 0x0c), type_literal(kTrackClassNames[t.family]));
    EXPECT_EQ(call_thiscall(t.key_count, track, {}), 0u);
}

TEST_P(Tracks, ThreeKeysAreWrittenWithTheClassNameOnceAndReadBackBitForBit) {
    const TrackCase& t = GetParam();
    Archive body;
    body.u16(1).u32(3).text(kKeyClassNames[t.family]);
    for (uint32_t i = 0; i < 3; ++i) body.add(key_body(t, i));
    body.u16(3).controller("arm");
    uint32_t track = make_track(t);
    ASSERT_EQ(read_track(t, track, body), 1u);
    EXPECT_EQ(consumed(), body.bytes.size());
    EXPECT_EQ(key_times(track, t), (std::vector<float>{0.0f, 1.0f, 2.0f}));
    EXPECT_EQ(text_at(track + 0x14), "arm");

    feed(Bytes{});
    call_thiscall(t.write_entry, track + 0x80, {stream});
    // The written archive must equal the input byte for byte, which also fixes the class name to
    // one appearance in front of all keys.
    EXPECT_EQ(written(), body.bytes);

    uint32_t copy = make_track(t);
    ASSERT_EQ(read_track(t, copy, Archive{written()}), 1u);
    EXPECT_EQ(read32(ctx, copy + 0x74), 3u);
    // Compares whole keys word by word, including the parts that are not archived, such as the
    // controls of family 5.
    for (uint32_t i = 0; i < 3 * t.key_size; i += 4)
        EXPECT_EQ(read32(ctx, read32(ctx, copy + 0x78) + i), read32(ctx, read32(ctx, track + 0x78) + i)) << i;
}

TEST_P(Tracks, OldLayoutsKeepTheirKeysInTheListAndWriteAsVersionOne) {
    const TrackCase& t = GetParam();
    const std::string name = kKeyClassNames[t.family];
    Archive keys_a, keys_b;
    keys_a.u32(2).text(name).add(key_body(t, 4)).text(name).add(key_body(t, 5));
    keys_b.u32(2).text(name).add(key_body(t, 4)).add(key_body(t, 5));
    Archive markers;
    markers.u32(1).f32(0.5f).text("hit");
    struct Layout {
        uint16_t version;
        Archive body;
    };
    const Layout layouts[] = {
        {1, Archive(keys_a).add(markers).controller("a")},
        {2, Archive(keys_b).add(markers).controller("b")},
        {0, Archive(keys_b).controller("c")},
    };
    for (const Layout& l : layouts) {
        uint32_t track = make_track(t);
        // The leading 0 says there is no key section of the current kind. The base's own version
        // follows at once and picks the old layout.
        ASSERT_EQ(read_track(t, track, Archive().u16(0).u16(l.version).add(l.body)), 1u) << l.version;
        EXPECT_EQ(consumed(), 4 + l.body.bytes.size());
        EXPECT_EQ(key_times(track, t), (std::vector<float>{4.0f, 5.0f}));
        EXPECT_TRUE(nodes(track + 0x64).empty()) << "the old keys moved out of the list";
        feed(Bytes{});
        call_thiscall(t.write_entry, track + 0x80, {stream});
        Archive expected;
        // Whatever the old layout was, the keys come out in the current form: version 1, one class
        // name, then the base's version 3. Only this prefix is compared; the size check before it
        // keeps the iterators in range.
        expected.u16(1).u32(2).text(name).add(key_body(t, 4)).add(key_body(t, 5)).u16(3);
        ASSERT_GE(written().size(), expected.bytes.size());
        EXPECT_EQ(Bytes(written().begin(), written().begin() + long(expected.bytes.size())), expected.bytes);
    }
}

TEST_P(Tracks, AKeySectionOfAnotherClassIsRefusedAfterItsName) {
    const TrackCase& t = GetParam();
    uint32_t track = make_track(t);
    Archive body;
    body.u16(1).u32(1).text(kKeyClassNames[(t.family + 1) % 6]).add(key_body(t, 0)).u16(3).controller("x");
    EXPECT_EQ(read_track(t, track, body), 0u);
    // Version, count, name length and the name itself are used up; the key body behind them stays
    // unread. The modulo gives the last family the first family's name.
    EXPECT_EQ(consumed(), 2u + 4u + 4u + std::string(kKeyClassNames[(t.family + 1) % 6]).size());
    EXPECT_EQ(read32(ctx, track + 0x78), 0u);
    EXPECT_TRUE(anim_log().prepared_tracks.empty());
}

TEST_P(Tracks, OnlySplineRotationsPrepareTheirKeysAndOnlyAfterAGoodRead) {
    const TrackCase& t = GetParam();
    uint32_t track = make_track(t);
    EXPECT_EQ(read_track(t, track, Archive().u16(1).u32(0).u16(3).controller("x")), 1u);
    uint32_t bad = make_track(t);
    // The first refusal comes from the base's version 4 after a valid, empty key section, the
    // second from an unknown version of the section itself. Neither may lead to preparation,
    // though an empty track that reads well does.
    EXPECT_EQ(read_track(t, bad, Archive().u16(1).u32(0).u16(4)), 0u);
    EXPECT_EQ(read_track(t, bad, Archive().u16(2)), 0u);
    if (t.family == 5) EXPECT_EQ(anim_log().prepared_tracks, (std::vector<uint32_t>{track}));
    else EXPECT_TRUE(anim_log().prepared_tracks.empty());
}

TEST_P(Tracks, ACountWhoseArrayWouldWrapIsRefusedBeforeAnyAllocation) {
    const TrackCase& t = GetParam();
    uint32_t track = make_track(t);
    // The smallest count whose byte size passes 4 GiB. For 12-byte keys it is 357913942, whose
    // product is 2^32 + 8 and would wrap to a request for 8 bytes.
    uint32_t count = uint32_t((0x100000000ull + t.key_size - 1) / t.key_size);  // count x size wraps past 4 GiB
    size_t allocations = framework_log().allocated.size();
    EXPECT_EQ(read_track(t, track, Archive().u16(1).u32(count).text(kKeyClassNames[t.family])), 0u);
    EXPECT_EQ(read32(ctx, track + 0x78), 0u);
    for (size_t i = allocations; i < framework_log().allocated.size(); ++i)
        EXPECT_LT(framework_log().allocated[i], 0x100u);  // the name's text only
}

TEST_P(Tracks, AHugeCountEndsAtTheFirstDryRead) {
    const TrackCase& t = GetParam();
    uint32_t track = make_track(t);
    EXPECT_EQ(read_track(t, track, Archive().u16(1).u32(0x1000).text(kKeyClassNames[t.family]).add(key_body(t, 0))),
              0u);
    // Of 4096 promised keys only one is there. A single dry read shows that the loop stops at the
    // first failure and does not try the remaining keys.
    EXPECT_EQ(anim_log().stream.dry_reads, 1u);
}

TEST_P(Tracks, TheBuilderMovesTheListsKeysIntoTheArrayAndDeletesThem) {
    const TrackCase& t = GetParam();
    uint32_t track = make_track(t);
    uint32_t list = track + 0x64;
    std::vector<uint32_t> objects;
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t key = guest_alloc(ctx, t.key_size);
        call_thiscall(t.key_construct, key, {});
        // Fills each word after the first with a number that names its key and offset, so key 2
        // holds 2.08 at +8. A key copied to the wrong slot or only in part is then noticed.
        for (uint32_t at = 4; at < t.key_size; at += 4) write_f32(ctx, key + at, float(i) + float(at) / 100.0f);
        uint32_t node = make_node(12, list);
        put32(node + 8, key);
        objects.push_back(key);
    }
    EXPECT_EQ(call_thiscall(t.build_keys, track, {list}), 1u);
    EXPECT_EQ(read32(ctx, track + 0x74), 3u);
    uint32_t keys = read32(ctx, track + 0x78);
    // The word in front of the array holds the element count, so the allocation really starts at
    // keys - 4. Whoever frees the array has to use that address.
    EXPECT_EQ(read32(ctx, keys - 4), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        for (uint32_t at = 4; at < t.key_size; at += 4)
            EXPECT_EQ(read_f32(ctx, keys + i * t.key_size + at), float(i) + float(at) / 100.0f);
    }
    EXPECT_TRUE(nodes(list).empty());
    for (uint32_t key : objects) EXPECT_NE(std::find(freed().begin(), freed().end(), key), freed().end());

    // An empty list counts as success and leaves the array pointer null.
    uint32_t empty = make_track(t);
    EXPECT_EQ(call_thiscall(t.build_keys, empty, {empty + 0x64}), 1u);
    EXPECT_EQ(read32(ctx, empty + 0x78), 0u);

    uint32_t refused = make_track(t);
    append_key_node(refused, t);
    // One key plus the 4-byte count in front of it, 16 bytes for family 0. After the refusal the
    // count is already 1 while the array pointer is null, so code that walks the keys must check
    // the pointer.
    framework_log().refuse_size = t.key_size + 4;
    EXPECT_EQ(call_thiscall(t.build_keys, refused, {refused + 0x64}), 0u);
    EXPECT_EQ(read32(ctx, refused + 0x74), 1u);
    EXPECT_EQ(read32(ctx, refused + 0x78), 0u);
}

TEST_P(Tracks, DeletingATrackFreesItsKeyArrayThenTheObject) {
    const TrackCase& t = GetParam();
    uint32_t track = make_track(t);
    ASSERT_EQ(read_track(t, track, Archive().u16(1).u32(2).text(kKeyClassNames[t.family]).add(key_body(t, 1))
                                       .add(key_body(t, 2)).u16(3).controller("x")),
              1u);
    uint32_t keys = read32(ctx, track + 0x78);
    framework_log().freed.clear();
    // The entry is called with track + 0x80 but returns the start of the object. Argument 1 also
    // frees the memory.
    EXPECT_EQ(call_thiscall(t.delete_entry, track + 0x80, {1}), track);
    // The first block released is the key array, counted from its leading word, and the last is
    // the track that pointed to it.
    EXPECT_EQ(freed().front(), keys - 4);
    EXPECT_EQ(freed().back(), track);

    uint32_t kept = make_track(t);
    framework_log().freed.clear();
    // With 0 the track is torn down but its memory stays with the caller, which is why its vtable
    // field can still be read afterwards.
    EXPECT_EQ(call_thiscall(t.delete_entry, kept + 0x80, {0}), kept);
    EXPECT_EQ(read32(ctx, kept + 0x80), 0x4b181cu);
    EXPECT_EQ(std::find(freed().begin(), freed().end(), kept), freed().end());
}

// The class name becomes the test's suffix. GoogleTest wants such names to be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(AllFamilies, Tracks, ::testing::ValuesIn(kTracks),
                         [](const auto& param_info) { return std::string(kTrackClassNames[param_info.param.family]); });

// --- The track base alone ---------------------------------------------------------------------------------------

TEST_F(TrackTest, VersionThreeReadsOnlyTheControllerBody) {
    const TrackCase& t = kTracks[0];
    uint32_t track = make_track(t);
    Archive body = Archive().u16(3).controller("only");
    feed(body);
    // The base's entries take track + 0x78, where the family entries take track + 0x80. With this
    // pointer the results land in the lists at +0x54 and +0x64 of the same track.
    EXPECT_EQ(call_thiscall(0x4a26d5, track + 0x78, {stream}), 1u);
    EXPECT_EQ(consumed(), body.bytes.size());
    EXPECT_TRUE(nodes(track + 0x54).empty());
    EXPECT_TRUE(nodes(track + 0x64).empty());
}

TEST_F(TrackTest, LayoutsWithoutKeysReadNoClassName) {
    const TrackCase& t = kTracks[0];
    for (uint16_t version : {0, 2}) {
        uint32_t track = make_track(t);
        Archive body = Archive().u16(version).u32(0);
        // Version 2 has a marker count after the keys, version 0 does not. Neither has a class
        // name when the key count is zero.
        if (version == 2) body.u32(0);
        body.controller("n");
        feed(body);
        EXPECT_EQ(call_thiscall(0x4a26d5, track + 0x78, {stream}), 1u) << version;
        EXPECT_EQ(consumed(), body.bytes.size()) << version;
    }
}

TEST_F(TrackTest, VersionFourIsRefusedAfterTheVersion) {
    uint32_t track = make_track(kTracks[0]);
    feed(Archive().u16(4).u32(0).controller("n"));
    EXPECT_EQ(call_thiscall(0x4a26d5, track + 0x78, {stream}), 0u);
    EXPECT_EQ(consumed(), 2u);
}

TEST_F(TrackTest, MarkersOfOldLayoutsGoToTheFirstList) {
    uint32_t track = make_track(kTracks[0]);
    feed(Archive().u16(2).u32(0).u32(2).f32(1.5f).text("one").f32(-2.0f).text("two").controller("m"));
    EXPECT_EQ(call_thiscall(0x4a26d5, track + 0x78, {stream}), 1u);
    std::vector<std::pair<float, std::string>> markers;
    // A marker node keeps its float at +8 and a string object at +12. The order of the list is the
    // order in the archive.
    for (uint32_t n : nodes(track + 0x54)) markers.emplace_back(read_f32(ctx, n + 8), text_at(n + 12));
    EXPECT_EQ(markers, (std::vector<std::pair<float, std::string>>{{1.5f, "one"}, {-2.0f, "two"}}));
}

TEST_F(TrackTest, AMarkerCountTheStreamCannotBackEndsWithZero) {
    uint32_t track = make_track(kTracks[0]);
    // The count promises over two billion markers but the data ends after one. The read must fail
    // at that point, and the marker already read stays in the list.
    feed(Archive().u16(2).u32(0).u32(0x7FFFFFFF).f32(1.0f).text("only"));
    EXPECT_EQ(call_thiscall(0x4a26d5, track + 0x78, {stream}), 0u);
    EXPECT_EQ(nodes(track + 0x54).size(), 1u);
}

TEST_F(TrackTest, TheWriteIsVersionThreeAndTheControllerBody) {
    uint32_t track = make_track(kTracks[0]);
    feed(Archive().u16(2).u32(0).u32(1).f32(1.0f).text("m").controller("w"));
    ASSERT_EQ(call_thiscall(0x4a26d5, track + 0x78, {stream}), 1u);
    feed(Bytes{});
    call_thiscall(0x4a2f17, track + 0x78, {stream});
    // The marker read from the old layout is not written again; saving keeps only the version and
    // the controller body.
    EXPECT_EQ(written(), Archive().u16(3).controller("w").bytes);
}

TEST_F(TrackTest, DestroyingTheBaseDeletesTheOldKeysAndSkipsNullPayloads) {
    uint32_t track = make_track(kTracks[0]);
    uint32_t key = guest_alloc(ctx, 12);
    call_thiscall(0x4a86c7, key, {});
    put32(make_node(12, track + 0x64) + 8, key);
    // A node without a key. The destructor must pass over it and still delete the key in the node
    // before it.
    put32(make_node(12, track + 0x64) + 8, 0);
    // No builder has run, so the list still owns the key, and destroying the base is what releases
    // it.
    call_thiscall(0x4a25b0, track + 0x78, {});
    EXPECT_EQ(read32(ctx, track), 0x4b38a4u);
    EXPECT_NE(std::find(freed().begin(), freed().end(), key), freed().end());
}

}  // namespace
}  // namespace recomp::test
