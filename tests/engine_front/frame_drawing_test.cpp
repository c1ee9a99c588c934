// The executable's frame drawing and engine state words, over doubles at the engine entry slots and at the
// display's and the effects' routines.
#include <vector>

#include "sporewake/engine_binding/engine_binding_layout.h"
#include "support/game_fixture.h"
#include "support/game_fixture_engine_front.h"

namespace recomp::test {
namespace {

// Addresses of the routines under test; these run as they are.
constexpr uint32_t kDrawFrame = 0x4032c0, kMemoryBlockPointer = 0x4033d0, kFlagOn = 0x403440, kFlagOff = 0x403450,
                   kSetFrameViewport = 0x403460, kSetProjectionDivisor = 0x4034e0, kSetDepthMapping = 0x404060,
                   kQueueEffectSprite = 0x4040a0;
// Routines that the frame code calls outside the engine's entry slots; the fixture puts doubles at
// these addresses.
constexpr uint32_t kDisplayBegin = 0x4617b0, kDisplayEnd = 0x461880, kEffectsDraw = 0x41e490,
                   kDebugReport = 0x453e00;
constexpr uint32_t kDisplayPath = 0x512a78, kDisplayLocked = 0x512aa4;
constexpr uint32_t kFrameFlag = 0x4fa490, kProjectionDivisor = 0x4fa500, kSpanPoolHandle = 0x4f9f64,
                   kSpriteTextureNumber = 0x4f9f70, kSpriteRecord = 0x4f84f8;
// The double of entry n stands at this base plus 0x10 * n: entry 1 at 0x7E410010, entry 86 at
// 0x7E410560.
constexpr uint32_t kEntryDoubles = 0x7E410000;

// What the doubles saw: entry n as n, the neighbours as their addresses, with the stack arguments.
struct Call {
    uint32_t who;
    std::vector<uint32_t> args;
    bool operator==(const Call&) const = default;
};
struct FrameLog {
    std::vector<Call> calls;
};
// The log belongs to the context's host state, since a double receives nothing but the context and
// has no way to reach the fixture.
FrameLog& log_of(CpuContext& ctx) { return ctx.host_state().group<FrameLog>(); }

template <uint32_t N>
void recorded(CpuContext& ctx) {
    std::vector<uint32_t> args;
    // Arguments are read just for the callees whose arguments a test checks. The others log an
    // empty list, so whole Call values can still be compared.
    const unsigned count = N == 3 ? 8 : N == 62 ? 3 : N == 63 ? 1 : N == kDebugReport ? 4 : 0;
    for (unsigned i = 0; i < count; ++i) args.push_back(arg(ctx, i));
    log_of(ctx).calls.push_back({N, args});
    // The answer depends on N, so a test can see a routine pass it on: entry 62 answers 0x60 + 62
    // = 158. The effects routine answers 1 instead.
    return_cdecl(ctx, N == kEffectsDraw ? 1 : 0x60 + N % 0x100);
}
// The sequence counts from 0 and entries from 1, hence N + 1 both in the address and in the number
// the double records.
template <uint32_t... N>
void register_entries(CpuContext& ctx, std::integer_sequence<uint32_t, N...>) {
    (ctx.guest_functions.insert(kEntryDoubles + 0x10 * (N + 1), recorded<N + 1>), ...);
}

// Points the engine's entry slots and the neighbouring routines at recording doubles, so each test
// checks which calls a frame routine makes, in what order and with which arguments.
class FrameDrawing : public GameTest {
protected:
    FrameDrawing() {
        register_entries(ctx, std::make_integer_sequence<uint32_t, 86>{});
        // Fills each entry's slot with the address of its double, so a call through the slot table
        // ends in recorded<n>.
        for (uint32_t n = 1; n <= 86; ++n) put32(sporewake::entry_slot(n), kEntryDoubles + 0x10 * n);
        register_function(kDisplayBegin, recorded<kDisplayBegin>);
        register_function(kDisplayEnd, recorded<kDisplayEnd>);
        register_function(kEffectsDraw, recorded<kEffectsDraw>);
        register_function(kDebugReport, recorded<kDebugReport>);
        bind_crt_import(0x5256d0, "msvcrt.dll", "_ftol");
        put_frame_drawing_data(ctx);
        // The span pool: tracked entry 7, in use, its block at 0x00654320.
        put32(kSpanPoolHandle, 7);
        // Records of the tracking table are 74 bytes long, so entry 7 starts 518 bytes in: its
        // first word marks it as in use and its second is the block's address.
        put32(0x50de50 + 74 * 7, 1);
        put32(0x50de50 + 74 * 7 + 4, 0x00654320);
    }
    std::vector<Call>& calls() { return log_of(ctx).calls; }
    // Leaves out the arguments, for tests that care about the sequence alone.
    std::vector<uint32_t> order() {
        std::vector<uint32_t> who;
        for (const Call& c : calls()) who.push_back(c.who);
        return who;
    }
};

TEST_F(FrameDrawing, DrawsTheListsEffectsAndQueuesInOrderAndClearsTheFlag) {
    // Set beforehand so that the 0 read after the draw must have been written by it.
    put32(kFrameFlag, 1);
    put32(kDisplayPath, 3);
    put32(kDisplayLocked, 0);
    // On 32-bit Windows fs:[0] heads the thread's chain of exception handlers. The value is kept
    // to compare with the head after the call.
    const uint32_t chain = read_fs32(ctx, 0);
    EXPECT_EQ(call_cdecl(kDrawFrame, {0}), 1u);
    EXPECT_EQ(order(), (std::vector<uint32_t>{5, 10, 11, kEffectsDraw, 46, 47, 6}));
    EXPECT_EQ(read32(ctx, kFrameFlag), 0u);
    EXPECT_EQ(read_fs32(ctx, 0), chain);  // the guard is unlinked
}

TEST_F(FrameDrawing, TheThreeDfxDisplayIsReleasedWhileTheEngineDraws) {
    struct Case {
        uint32_t path, locked;
        bool released;
    } cases[] = {{3, 1, true}, {3, 0, false}, {2, 1, false}, {0, 1, false}};
    // The cases share one fixture and one log, so the log is emptied for each of them.
    for (const Case& c : cases) {
        calls().clear();
        put32(kDisplayPath, c.path);
        put32(kDisplayLocked, c.locked);
        call_cdecl(kDrawFrame, {0});
        const std::vector<uint32_t> drawn = {5, 10, 11, kEffectsDraw, 46, 47, 6};
        std::vector<uint32_t> expected = drawn;
        // Both conditions are needed: path 3 and a nonzero lock word. Then the display is ended
        // before entry 5 and begun again after entry 6, so the engine's calls all lie between the
        // two.
        if (c.released) {
            expected.insert(expected.begin(), kDisplayEnd);
            expected.push_back(kDisplayBegin);
        }
        EXPECT_EQ(order(), expected) << c.path << " " << c.locked;
    }
}

TEST_F(FrameDrawing, TheFlagWordsAndTheDivisor) {
    call_cdecl(kFlagOn, {});
    EXPECT_EQ(read32(ctx, kFrameFlag), 1u);
    call_cdecl(kFlagOff, {});
    EXPECT_EQ(read32(ctx, kFrameFlag), 0u);
    // The setter also answers the value it stored.
    EXPECT_EQ(call_cdecl(kSetProjectionDivisor, {4}), 4u);
    EXPECT_EQ(read32(ctx, kProjectionDivisor), 4u);
}

TEST_F(FrameDrawing, TheViewportDistanceComesFromTheDivisorTheArgumentOrTheFactor) {
    struct Case {
        uint32_t divisor, width, distance, expected;
    } cases[] = {{4, 518, 0, 129}, {4, 518, 300, 129}, {0, 518, 1, 1}, {0, 518, 0, 388}, {0, 3, 0, 2}};
    for (const Case& c : cases) {
        calls().clear();
        put32(kProjectionDivisor, c.divisor);
        EXPECT_EQ(call_cdecl(kSetFrameViewport, {0x00700000, 1280, 5, 6, c.width, 480, c.distance}), 1u);
        ASSERT_EQ(calls().size(), 1u);
        // The routine reorders its arguments for entry 3: its first two go behind the distance in
        // reverse order, and the address of the span pool's block, looked up through the handle,
        // is added last.
        EXPECT_EQ(calls()[0], (Call{3, {5, 6, c.width, 480, c.expected, 1280, 0x00700000, 0x00654320}}))
            << c.divisor << " " << c.width << " " << c.distance;
    }
}

TEST_F(FrameDrawing, DepthMappingDefaultsReplaceNegativeParameters) {
    // A 0 is kept, so the test is for negative values and not for missing ones. The result is the
    // answer of entry 62, passed through.
    EXPECT_EQ(call_cdecl(kSetDepthMapping, {static_cast<uint32_t>(-1), 0, 5}), 0x60u + 62);
    EXPECT_EQ(calls(), (std::vector<Call>{{62, {240, 0, 5}}}));
    calls().clear();
    call_cdecl(kSetDepthMapping, {static_cast<uint32_t>(-5), static_cast<uint32_t>(-1), static_cast<uint32_t>(-100)});
    // Each position has its own default, and how far below zero the argument lies makes no
    // difference.
    EXPECT_EQ(calls(), (std::vector<Call>{{62, {240, 480, 720}}}));
}

TEST_F(FrameDrawing, TheEffectSpriteRecord) {
    put32(kSpriteTextureNumber, 42);
    const uint32_t chain = read_fs32(ctx, 0);
    // The arguments 0x1ff and 0x103 have bits above the low byte, to show that the record is built
    // from the low bytes, 255 and 3.
    EXPECT_EQ(call_cdecl(kQueueEffectSprite, {10, static_cast<uint32_t>(-20), 30, 0x1ff, 0x103, 0x77, 0x1ff}),
              0x60u + 63);
    EXPECT_EQ(calls(), (std::vector<Call>{{63, {kSpriteRecord}}}));
    EXPECT_EQ(read_i32(ctx, kSpriteRecord), 10);
    EXPECT_EQ(read_i32(ctx, kSpriteRecord + 4), -20);
    EXPECT_EQ(read_i32(ctx, kSpriteRecord + 8), 30);
    // Both words are 255 * 160 = 40800; the unmasked 0x1ff would give 81760.
    EXPECT_EQ(read32(ctx, kSpriteRecord + 0x0c), 40800u);
    EXPECT_EQ(read32(ctx, kSpriteRecord + 0x10), 40800u);
    // A cell is 32 units wide and high: 3 * 32 = 96 across and 255 * 32 = 8160 down.
    EXPECT_EQ(read_f32(ctx, kSpriteRecord + 0x14), 96.0f);    // column 3
    EXPECT_EQ(read_f32(ctx, kSpriteRecord + 0x18), 8160.0f);  // row 255
    EXPECT_EQ(read_f32(ctx, kSpriteRecord + 0x1c), 96.0f + 32.0f);  // less the inset, -32
    EXPECT_EQ(read_f32(ctx, kSpriteRecord + 0x20), 8160.0f + 32.0f);
    EXPECT_EQ(read32(ctx, kSpriteRecord + 0x24), 42u);
    EXPECT_EQ(read_fs32(ctx, 0), chain);
}

TEST_F(FrameDrawing, MemoryBlockPointerChecksTheHandleAndTheEntry) {
    EXPECT_EQ(call_cdecl(kMemoryBlockPointer, {}), 0x00654320u);
    EXPECT_TRUE(calls().empty());
    struct Case {
        int32_t handle;
        uint32_t line;
    } cases[] = {{101, 1108}, {-1, 1108}, {8, 1114}};
    for (const Case& c : cases) {
        calls().clear();
        put32(kSpanPoolHandle, static_cast<uint32_t>(c.handle));
        // The 0 is the routine's own answer: the report's double returns 0x60, which must not leak
        // through.
        EXPECT_EQ(call_cdecl(kMemoryBlockPointer, {}), 0u) << c.handle;
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls()[0].args[2], c.line);
    }
}

}  // namespace
}  // namespace recomp::test
