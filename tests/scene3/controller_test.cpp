// ControllerBase: construction and its archive body, written and read back, a damaged body, a cut path.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "scene3/scene3_fixture.h"

namespace recomp::test {
namespace {

// Runs a controller's constructor, archive write and archive read as guest code against an
// in-memory stream. The fixture installs stream_write and stream_read as slots 2 and 3 of a
// stand-alone stream vtable, so what the guest writes collects in g_stream.written and what it
// reads comes from g_stream.input. Tests build a controller, fill either its fields or a byte
// body, then enter the archive routines with this at the controller + 0x58. g_stream is shared by
// the fixture and both callbacks, and each fixture construction resets it.
constexpr uint32_t kConstruct = 0x49b35e, kRead = 0x49b4e7, kWrite = 0x49b7f9;
constexpr uint32_t kStreamVtable = 0x7E570000;

struct StreamState {
    Bytes input;
    size_t position = 0;
    Bytes written;
} g_stream;

void stream_write(CpuContext& ctx) {
    for (uint32_t i = 0; i < arg(ctx, 1); ++i) g_stream.written.push_back(read8(ctx, arg(ctx, 0) + i));
    return_stdcall(ctx, 2, 1);
}
// All or nothing: a read past the end reads nothing and answers 0.
void stream_read(CpuContext& ctx) {
    uint32_t to = arg(ctx, 0), count = arg(ctx, 1);
    // Since position moves only past bytes that exist, the subtraction cannot wrap. With 0 bytes
    // left, a request for 4 is refused and position stays where it was, which lets tests check
    // exactly how far a read got.
    if (count > g_stream.input.size() - g_stream.position) {
        return_stdcall(ctx, 2, 0);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) write8(ctx, to + i, g_stream.input[g_stream.position++]);
    return_stdcall(ctx, 2, 1);
}

// Lowest byte first: 0xC0FFEE goes in as EE FF C0 00.
void put_u32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// A 4-byte length, then the characters without a terminator, so "arm" takes 7 bytes.
void put_bytes_text(Bytes& b, const std::string& s) {
    put_u32(b, static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

class Controllers : public Scene3Test {
protected:
    Controllers() {
        g_stream = StreamState{};
        register_function(0x7E570010, stream_write);
        register_function(0x7E570020, stream_read);
        put_words(kStreamVtable, {0, 0, 0x7E570010, 0x7E570020});
        // The 0x54 counts from object + 4, giving 4 + 0x54 = 0x58.
        put_words(0x4b3490, {0, 0x54});              // the controller's vbtable: ObjectBase at +0x58
        put_words(0x4b3484, {0x7E0F1000, 0, 0x7E0F0100});  // NamePairList: slot 2 frees the node only
        stream = guest_alloc(ctx, 4);
        put32(stream, kStreamVtable);
    }
    uint32_t stream = 0;

    // The 1 is the MSVC flag for constructing the complete object, virtual base included; the
    // constructor must answer its own this.
    uint32_t make_controller() {
        uint32_t c = guest_alloc(ctx, 0x5c);
        EXPECT_EQ(call_thiscall(kConstruct, c, {1}), c);
        return c;
    }
    void set_name(uint32_t string, const std::string& text) { call_thiscall(0x110013a2, string, {make_string(text)}); }
    std::vector<std::pair<std::string, std::string>> steps(uint32_t c) {
        std::vector<std::pair<std::string, std::string>> out;
        for (uint32_t n : nodes(c + 0x44)) out.emplace_back(string_text(n + 8), string_text(n + 0x10));
        return out;
    }
    void add_step(uint32_t c, const std::string& first, const std::string& second) {
        // 24 bytes hold 8 bytes ahead of the payload and two 8-byte strings, at +8 and +0x10.
        uint32_t n = SceneTest::make_node(24, 0);
        construct_string(n + 8, first);
        construct_string(n + 0x10, second);
        call_thiscall(kToolListAppend, c + 0x44, {n});
    }
    // Rewinds the stream, so one fixture can read several bodies in turn; written is left as it
    // is.
    uint32_t read_into(uint32_t c, const Bytes& bytes) {
        g_stream.input = bytes;
        g_stream.position = 0;
        return call_thiscall(kRead, c + 0x58, {stream});
    }
};

TEST_F(Controllers, AFreshControllerIsEmptyOfKind3) {
    uint32_t c = make_controller();
    EXPECT_EQ(read32(ctx, c), 0x4b34b4u);
    EXPECT_EQ(read32(ctx, c + 0x58), 0x4b349cu);
    EXPECT_EQ(read32(ctx, c + 0x54), 0u);
    EXPECT_EQ(read32(ctx, c + 0x1c), 3u);
    EXPECT_EQ(read32(ctx, c + 0x30), 0u);
    EXPECT_EQ(string_text(c + 0x34), "");
    EXPECT_EQ(string_text(c + 0x3c), "");
    EXPECT_EQ(read32(ctx, c + 0x44), 0x4b3484u);
    EXPECT_TRUE(nodes(c + 0x44).empty());
}

TEST_F(Controllers, WrittenThenReadGivesTheSameWordNamesAndStepsWithSecondBeforeFirst) {
    uint32_t c = make_controller();
    put32(c + 0x30, 0xC0FFEE);
    set_name(c + 0x34, "arm");
    set_name(c + 0x3c, "angle");
    add_step(c, "k1", "elbow");
    add_step(c, "k2", "hand");
    EXPECT_EQ(call_thiscall(kWrite, c + 0x58, {stream}), 1u);
    Bytes body = g_stream.written;

    Bytes own;
    // The body opens with two version bytes, both 0 here; a body starting 1, 0 is turned down
    // after these two.
    own.push_back(0);
    own.push_back(0);
    put_u32(own, 0xC0FFEE);
    put_bytes_text(own, "arm");
    put_bytes_text(own, "angle");
    put_u32(own, 2);
    // Within a step the archive puts the string at +0x10 ahead of the one at +8, the reverse of
    // memory order.
    put_bytes_text(own, "elbow");
    put_bytes_text(own, "k1");
    put_bytes_text(own, "hand");
    put_bytes_text(own, "k2");
    // Only the leading part is compared, as the body may continue after the steps; the read below
    // must still consume all of it.
    ASSERT_GE(body.size(), own.size());
    EXPECT_EQ(Bytes(body.begin(), body.begin() + static_cast<long>(own.size())), own);

    uint32_t d = make_controller();
    EXPECT_EQ(read_into(d, body), 1u);
    EXPECT_EQ(g_stream.position, body.size());
    EXPECT_EQ(read32(ctx, d + 0x30), 0xC0FFEEu);
    EXPECT_EQ(string_text(d + 0x34), "arm");
    EXPECT_EQ(string_text(d + 0x3c), "angle");
    EXPECT_EQ(steps(d), (std::vector<std::pair<std::string, std::string>>{{"k1", "elbow"}, {"k2", "hand"}}));
}

TEST_F(Controllers, AnotherVersionReadsNothingMore) {
    uint32_t c = make_controller();
    Bytes body{1, 0};
    put_u32(body, 7);
    EXPECT_EQ(read_into(c, body), 0u);
    EXPECT_EQ(g_stream.position, 2u);
    EXPECT_EQ(read32(ctx, c + 0x30), 0u);
}

TEST_F(Controllers, AHugePairCountOnACutStreamEndsAtTheStreamsEnd) {
    uint32_t c = make_controller();
    Bytes body{0, 0};
    put_u32(body, 5);
    put_bytes_text(body, "n");
    put_bytes_text(body, "ch");
    put_u32(body, 0xFFFFFFFFu);
    put_bytes_text(body, "second");
    put_bytes_text(body, "first");
    // "cut" itself is complete, so it is consumed and position reaches the end. The next length
    // needs 4 bytes, finds 0, and the half-read step stays off the list.
    put_bytes_text(body, "cut");  // a second step's `second`, then the stream ends
    size_t before = framework_log().allocated.size();
    EXPECT_EQ(read_into(c, body), 0u);
    EXPECT_EQ(g_stream.position, body.size());
    EXPECT_EQ(steps(c), (std::vector<std::pair<std::string, std::string>>{{"first", "second"}}));
    // Ties allocations to the steps really read rather than to the announced count of 0xFFFFFFFF.
    EXPECT_LT(framework_log().allocated.size() - before, 20u);
}

}  // namespace
}  // namespace recomp::test
