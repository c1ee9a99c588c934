// The game's camera block and engine call wrappers, over the real engine entries of the software build (each
// entry slot holds a double that records the entry's number and goes on to the real entry).
#include <vector>

#include "cpu/engine_builds.h"
#include "engine/engine_addresses.h"
#include "sporewake/engine_binding/engine_binding_layout.h"
#include "support/engine_fixture.h"
#include "host/mod/guest_heap.h"
#include "support/game_fixture.h"

namespace recomp::test {
namespace {

namespace at = ::engine::at;

// Calls the game's camera routines by guest address and compares three things afterwards: the
// camera block in guest memory, the engine's own camera, and a log of the engine entries reached.
// The fixture prepares the geometry data, entry slots and projection globals before each test.
// Camera changes update the block, then have the engine build a matrix and take the camera, so the
// order of logged numbers matters. While the frame flag is set, the changing routines leave the
// engine alone and return 0.
constexpr uint32_t kViewStateSave = 0x4034f0, kViewStateRestore = 0x403510, kCameraSet = 0x403560,
                   kCameraRotateBy = 0x403600, kCameraAnglesGet = 0x403720, kCameraGetPosition = 0x403750,
                   kCameraGet = 0x403780, kCameraMoveBy = 0x4037d0;
constexpr uint32_t kTransformPoint = 0x403960, kRotateVector = 0x4039a0, kTwoAngleMatrix = 0x4039f0,
                   kDirectionAngles = 0x403aa0, kReleaseResources = 0x4032b0, kGuardedCallB = 0x403bb0,
                   kGuardedCallD = 0x403cc0, kFindResource = 0x4038f0;
// The block is 17 words: three 16-bit angles from +0, the position at +8, the target at +0x14 and
// nine orientation words at +0x20, ending at +0x44. The saved copy has the same layout.
constexpr uint32_t kBlock = 0x4fa428, kPosition = 0x4fa430, kTarget = 0x4fa43c, kOrientation = 0x4fa448,
                   kSaved = 0x4fa098;
// The double for entry n sits at this base plus 0x10 x n. Entries count from 1, so the base itself
// holds none.
constexpr uint32_t kEntryDoubles = 0x7E400000;
constexpr uint32_t kDebugReport = 0x453e00;  // where debug_report is registered, not the binding's constant for it

struct EntryLog {
    std::vector<uint32_t> entries;
    std::vector<uint32_t> reports;
    // An input rather than a record: a test sets it and the double of entry 51 hands it out.
    uint32_t pool_used = 0;
};
// The log lives in the context's host state because the doubles receive nothing but the context.
// The fixture reaches the same log this way.
EntryLog& log_of(CpuContext& ctx) { return ctx.host_state().group<EntryLog>(); }

// The real software-build entry of each number the routines here use.
uint32_t real_entry(uint32_t n) {
    constexpr auto s = EngineBuild::software;
    switch (n) {
        case 12: return at::rend_set_camera[s];
        case 13: return at::rend_rotation_matrix_reversed[s];
        case 15: return at::rend_transform_vector[s];
        case 16: return at::rend_project_point[s];
        case 25: return at::rend_look_matrix[s];
        case 27: return at::rend_atan2[s];
        case 28: return at::rend_sin[s];
        case 29: return at::rend_cos[s];
        // Zero means that the double answers by itself.
        default: return 0;
    }
}

// A registered function takes only the context, so the entry number has to be part of the
// function's type, with one instantiation per entry.
template <uint32_t N>
void entry_double(CpuContext& ctx) {
    EntryLog& log = log_of(ctx);
    log.entries.push_back(N);
    // The number is logged first, and the guest stack is left as the caller set it, so the real
    // entry finds its own arguments. Returning to the caller is left to that entry, hence no
    // return_cdecl on this path.
    if (uint32_t real = real_entry(N)) return call_indirect(ctx, real);
    if (N == 51) write32(ctx, arg(ctx, 1), log.pool_used);  // rend_get_pool_used writes the bytes in use
    // Entry 2 answers -1 and the others 0x77, so a test can see whether a wrapper passes on the
    // engine's result or gives one of its own.
    uint32_t result = N == 2 ? static_cast<uint32_t>(-1) : 0x77;
    return_cdecl(ctx, result);
}
// The sequence runs from 0 to 85 and the 1 added here turns it into entries 1 to 86, matching the
// addresses the fixture writes into the slots.
template <uint32_t... N>
void register_doubles(CpuContext& ctx, std::integer_sequence<uint32_t, N...>) {
    (ctx.guest_functions.insert(kEntryDoubles + 0x10 * (N + 1), entry_double<N + 1>), ...);
}
void debug_report(CpuContext& ctx) {
    log_of(ctx).reports.push_back(arg(ctx, 2));
    return_cdecl_void(ctx);
}

class CameraBlock : public GameTest {
protected:
    CameraBlock() {
        put_engine_geometry_data(ctx);
        register_doubles(ctx, std::make_integer_sequence<uint32_t, 86>{});
        for (uint32_t n = 1; n <= 86; ++n) put32(sporewake::entry_slot(n), kEntryDoubles + 0x10 * n);
        register_function(kDebugReport, debug_report);
        // These three values set the projection that GeometryRoutines works out by hand.
        put32(at::projection_distance[EngineBuild::software], 256);
        put32(at::view_centre_x[EngineBuild::software], 320);
        put32(at::view_centre_y[EngineBuild::software], 240);
    }
    EntryLog& log() { return log_of(ctx); }
    int16_t pitch() { return read_i16(ctx, kBlock); }
    int16_t roll() { return read_i16(ctx, kBlock + 2); }
    int16_t yaw() { return read_i16(ctx, kBlock + 4); }
    // Writes only the three 16-bit angles; the two bytes before the position keep what they held.
    void set_angles(int16_t p, int16_t r, int16_t y) {
        write16(ctx, kBlock, static_cast<uint16_t>(p));
        write16(ctx, kBlock + 2, static_cast<uint16_t>(r));
        write16(ctx, kBlock + 4, static_cast<uint16_t>(y));
    }
    std::vector<int32_t> words(uint32_t at, uint32_t n) {
        std::vector<int32_t> w;
        for (uint32_t i = 0; i < n; ++i) w.push_back(read_i32(ctx, at + 4 * i));
        return w;
    }
    // Copies the values into newly allocated guest memory, with one spare word after them, and
    // returns the guest address to pass as a pointer argument.
    uint32_t put(std::initializer_list<int32_t> values) {
        uint32_t at = guest_alloc(ctx, static_cast<uint32_t>(4 * values.size() + 4));
        uint32_t i = 0;
        for (int32_t v : values) put32(at + 4 * i++, static_cast<uint32_t>(v));
        return at;
    }
    std::vector<int32_t> engine_position() { return words(at::view_camera_position[EngineBuild::software], 3); }
    std::vector<int32_t> engine_matrix() { return words(at::view_camera_matrix[EngineBuild::software], 9); }
};

// The amounts are subtracted, and only their low 16 bits count. Pitch 1000 - (-100) = 1100 is held
// at 1024, a quarter turn, and 5 - 0x10001 gives 4. Yaw is free to wrap: 0x7fff + 1 becomes
// -32768.
TEST_F(CameraBlock, RotateByClampsOnlyThePitch) {
    struct Case {
        int16_t pitch, roll, yaw;
        uint32_t dp, droll, dyaw;
        int16_t pitch_after, roll_after, yaw_after;
    } cases[] = {{1000, 0, 0, static_cast<uint32_t>(-100), 0, 0, 1024, 0, 0},
                 {0, 0, 0, 2000, 0, 0, -1024, 0, 0},
                 {5, 0, 0, 0x10001, 0, 0, 4, 0, 0},
                 {0, 0, 0x7fff, 0, 0, static_cast<uint32_t>(-1), 0, 0, -32768},
                 {0, 100, 0, 0, 0x20000 + 50, 0, 0, 50, 0}};
    for (const Case& c : cases) {
        set_angles(c.pitch, c.roll, c.yaw);
        EXPECT_EQ(call_cdecl(kCameraRotateBy, {c.dp, c.droll, c.dyaw}), 1u);
        EXPECT_EQ(pitch(), c.pitch_after);
        EXPECT_EQ(roll(), c.roll_after);
        EXPECT_EQ(yaw(), c.yaw_after);
    }
    // The orientation is the engine's reversed three-angle matrix, and the engine has the camera.
    set_angles(0, 0, 0);
    // Written straight into the block, so finding it in the engine below shows that a rotation
    // sends the stored position along with the new matrix.
    put32(kPosition, 7);
    call_cdecl(kCameraRotateBy, {0u - 512, 0, 0});
    // Pitch 0 - (-512) = 512 is an eighth of a turn, and 16384 x cos 45 degrees truncates to
    // 11585.
    EXPECT_EQ(words(kOrientation, 9), (std::vector<int32_t>{16384, 0, 0, 0, 11585, -11585, 0, 11585, 11585}));
    EXPECT_EQ(engine_position()[0], 7);
    EXPECT_EQ(engine_matrix(), words(kOrientation, 9));
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);  // the guard is unlinked again
}

TEST_F(CameraBlock, MoveByDoesNotClamp) {
    set_angles(0, 0, 0);
    put32(kPosition, 100);
    // The first three amounts are subtracted from the position, 100 - 10 = 90 and 0 - (-20) = 20,
    // and the last three from the angles. Pitch reaches 2000, past the 1024 at which RotateBy
    // stops.
    EXPECT_EQ(call_cdecl(kCameraMoveBy, {10, static_cast<uint32_t>(-20), 0, static_cast<uint32_t>(-2000), 0, 0}), 1u);
    EXPECT_EQ(pitch(), 2000);
    EXPECT_EQ(words(kPosition, 3), (std::vector<int32_t>{90, 20, 0}));
    EXPECT_EQ(log().entries, (std::vector<uint32_t>{13, 12}));
}

TEST_F(CameraBlock, SetLooksAtTheTargetAndKeepsTheAngles) {
    set_angles(300, 0, 0);
    EXPECT_EQ(call_cdecl(kCameraSet, {0, 0, 0, 1000, 0, 0}), 1u);
    EXPECT_EQ(words(kOrientation, 9), (std::vector<int32_t>{0, 16384, 0, -16384, 0, 0, 0, 0, 16384}));
    EXPECT_EQ(words(kTarget, 3), (std::vector<int32_t>{1000, 0, 0}));
    // Setting a target rebuilds the orientation but not the angles, so the two need not agree
    // afterwards. A later RotateBy starts from the stored angles.
    EXPECT_EQ(pitch(), 300);
    EXPECT_EQ(log().entries, (std::vector<uint32_t>{25, 12}));
    // A target equal to the position: the zero direction goes to the engine as it is.
    call_cdecl(kCameraSet, {5, 5, 5, 5, 5, 5});
    EXPECT_EQ(words(kOrientation, 9), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CameraBlock, ChangesAreRefusedWhileASceneIsQueued) {
    put32(sporewake::kFrameFlag, 1);
    set_angles(1, 2, 3);
    // All 17 words are compared, so a refused call that had already changed an angle or the
    // position would show.
    std::vector<int32_t> before = words(kBlock, 17);
    EXPECT_EQ(call_cdecl(kCameraSet, {1, 2, 3, 4, 5, 6}), 0u);
    EXPECT_EQ(call_cdecl(kCameraRotateBy, {1, 1, 1}), 0u);
    EXPECT_EQ(call_cdecl(kCameraMoveBy, {1, 1, 1, 1, 1, 1}), 0u);
    EXPECT_EQ(words(kBlock, 17), before);
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);
    EXPECT_TRUE(log().entries.empty());
    // One report per refused call, in call order.
    EXPECT_EQ(log().reports, (std::vector<uint32_t>{1416, 1538, 1659}));
}

TEST_F(CameraBlock, SaveAndRestore) {
    // A different filler in each word shows up any word that is skipped or misplaced. The
    // orientation words get 0x108 to 0x110, which is no valid rotation and matters in the last
    // check.
    for (uint32_t i = 0; i < 17; ++i) put32(kBlock + 4 * i, 0x100 + i);
    put32(kPosition, 0);
    put32(kTarget, 0);
    put32(kTarget + 4, 1000);  // looking along +Y from (0, 0x103, 0x104): target minus position
    put32(kPosition + 4, 0);
    put32(kPosition + 8, 0);
    put32(kTarget + 8, 0);
    call_cdecl(kViewStateSave, {});
    std::vector<int32_t> saved = words(kBlock, 17);
    EXPECT_EQ(words(kSaved, 17), saved);
    // Clears the live block, so matching words afterwards can only have come from the saved copy.
    for (uint32_t i = 0; i < 17; ++i) put32(kBlock + 4 * i, 0);

    // While a scene is queued: the block comes back, the engine is not told, the result is 0.
    put32(sporewake::kFrameFlag, 1);
    EXPECT_EQ(call_cdecl(kViewStateRestore, {}), 0u);
    EXPECT_EQ(words(kBlock, 17), saved);
    EXPECT_TRUE(log().entries.empty());

    put32(sporewake::kFrameFlag, 0);
    EXPECT_EQ(call_cdecl(kViewStateRestore, {}), 1u);
    EXPECT_EQ(log().entries, (std::vector<uint32_t>{25, 12}));
    // The filler orientation has given way to the identity, the view from the origin towards (0,
    // 1000, 0). Restoring therefore rebuilds the matrix from position and target instead of
    // relying on the saved one.
    EXPECT_EQ(words(kOrientation, 9), (std::vector<int32_t>{16384, 0, 0, 0, 16384, 0, 0, 0, 16384}));
}

TEST_F(CameraBlock, Getters) {
    set_angles(-1, 2, -3);
    for (uint32_t i = 0; i < 6; ++i) put32(kPosition + 4 * i, 10 + i);
    uint32_t out = guest_alloc(ctx, 32);
    call_cdecl(kCameraAnglesGet, {out});
    // The weights 1, 10 and 100 fold three angles into one comparison: -1 + 20 - 300 = -281.
    // Swapping any two angles changes the sum.
    EXPECT_EQ(read_i16(ctx, out) + 10 * read_i16(ctx, out + 2) + 100 * read_i16(ctx, out + 4), -1 + 20 - 300);
    call_cdecl(kCameraGetPosition, {out, out + 4, out + 8});
    EXPECT_EQ(words(out, 3), (std::vector<int32_t>{10, 11, 12}));
    call_cdecl(kCameraGet, {out, out + 4, out + 8, out + 12, out + 16, out + 20});
    EXPECT_EQ(words(out, 6), (std::vector<int32_t>{10, 11, 12, 13, 14, 15}));
}

TEST_F(CameraBlock, GeometryRoutines) {
    // The camera at the origin looking along +Y (the identity).
    call_cdecl(kCameraSet, {0, 0, 0, 0, 1000, 0});
    uint32_t screen = put({-7, -7});
    EXPECT_EQ(call_cdecl(kTransformPoint, {put({100, 512, 50}), screen}), 1u);
    // Y is the depth: 320 + 100 x 256 / 512 = 370 across, and 240 - 50 x 256 / 512 = 215 down,
    // since screen rows grow downwards.
    EXPECT_EQ(words(screen, 2), (std::vector<int32_t>{370, 215}));
    put32(screen, static_cast<uint32_t>(-7));
    // The depth now equals the projection distance of 256. The point is rejected with 0, and the
    // marker in the first output word stays.
    EXPECT_EQ(call_cdecl(kTransformPoint, {put({100, 256, 50}), screen}), 0u);
    EXPECT_EQ(read_i32(ctx, screen), -7);

    uint32_t angles = guest_alloc(ctx, 8);
    write16(ctx, angles, static_cast<uint16_t>(-512));
    uint32_t out = put({0, 0, 0});
    EXPECT_EQ(call_cdecl(kRotateVector, {put({0, 16384, 0}), angles, out}), 1u);
    EXPECT_EQ(words(out, 3), (std::vector<int32_t>{0, 11585, 11585}));

    uint32_t m = put({9, 9, 9, 9, 9, 9, 9, 9, 9});
    call_cdecl(kTwoAngleMatrix, {0, 1024, m});
    EXPECT_EQ(words(m, 9), (std::vector<int32_t>{0, -16384, 0, 16384, 0, 0, 0, 0, 16384}));
    // Products divided toward zero: with sb = -1 and ca = 16383, -((sb x ca) // 16384) is 0, not 1.
    write16(ctx, at::sine_table[EngineBuild::software] + 2 * 7, static_cast<uint16_t>(-1));
    // The cosine is read from the sine table 1024 entries further on, so this sets the cosine of
    // angle 7.
    write16(ctx, at::sine_table[EngineBuild::software] + 2 * (7 + 1024), 16383);
    call_cdecl(kTwoAngleMatrix, {7, 7, m});
    EXPECT_EQ(read_i32(ctx, m + 4 * 1), 0);
    // 16383 x 16383 / 16384 is just above 16382 and truncates to it.
    EXPECT_EQ(read_i32(ctx, m + 4 * 4), 16382);
    // Puts the geometry data back so that the two altered sine entries do not reach the steps
    // below.
    put_engine_geometry_data(ctx);

    uint32_t elevation = put({0}), heading = put({0});
    // Heading 0 is +Y, and a quarter turn of 1024 points along +X.
    call_cdecl(kDirectionAngles, {0, 0, 0, 1000, 0, 0, 0, elevation, heading});
    EXPECT_EQ(read32(ctx, heading), 1024u);
    EXPECT_EQ(read_i32(ctx, elevation), 0);
    // Two equal points have no direction: the heading is 0, but the elevation comes out as -1024
    // rather than 0.
    call_cdecl(kDirectionAngles, {5, 5, 5, 5, 5, 5, 0, elevation, heading});
    EXPECT_EQ(read32(ctx, heading), 0u);
    EXPECT_EQ(read_i32(ctx, elevation), -1024);
}

TEST_F(CameraBlock, Wrappers) {
    EXPECT_EQ(call_cdecl(kReleaseResources, {}), 1u);
    put32(sporewake::kSpanPoolHandle, 3);
    log().pool_used = 123456;
    // The result is the value the double wrote through the pointer, not the 0x77 it returned.
    EXPECT_EQ(call_cdecl(kGuardedCallB, {}), 123456u);
    EXPECT_EQ(call_cdecl(kGuardedCallD, {0x1234}), 0x77u);
    EXPECT_EQ(call_cdecl(kFindResource, {0x5678}), 0xFFFFFFFFu);
    // One engine entry for each wrapper, in the order called: 4, 51, 9 and 2. The first wrapper
    // returned 1 although its entry answered 0x77, so that result is its own.
    EXPECT_EQ(log().entries, (std::vector<uint32_t>{4, 51, 9, 2}));
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace recomp::test
