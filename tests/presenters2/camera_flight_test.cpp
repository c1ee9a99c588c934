// The camera flight along path 0 and the mission flyover.
#include <gtest/gtest.h>

#include "presenters2/presenters2_fixture.h"
#include "support/point_geometry.h"

namespace recomp::test {
namespace {

constexpr uint32_t kFly = 0x417000, kFlyover = 0x417510, kPaths = 0x4fcbe8, kInputSeen = 0x4fcbdc,
                   kMissionName = 0x509d18, kName = 0x7E003000;

class CameraFlight : public Presenters2Test {
protected:
    CameraFlight() {
        stand_in<0x40b670>("frame_state_rect_a", 4);
        stand_in<0x40b6b0>("frame_state_rect_b", 4);
        // The factors toward the second point (support/point_geometry.h); a test may give the factors of the
        // next calls itself.
        stand_in<0x46d400>("geometry_between_points", 10).effect = [this](CpuContext& c) {
            if (factor_script.empty()) return point_geometry::direction(c);
            for (uint32_t i = 0; i < 3; ++i) write_f64(c, arg(c, 6 + i), factor_script.front()[i]);
            factor_script.erase(factor_script.begin());
            return 0u;
        };
        for (uint32_t i = 0; i < 140; i += 4) put32(kPaths + i, 0);
        put32(kInputSeen, 0);
    }
    // Path 0: the look-at point and the points, in world units, read from the start.
    void path(std::array<int32_t, 3> look, std::vector<std::array<int32_t, 3>> points) {
        put32(kPaths, static_cast<uint32_t>(points.size()));
        put32(kPaths + 4, 7);
        for (uint32_t k = 0; k < points.size(); ++k)
            for (uint32_t i = 0; i < 3; ++i) put32(kPaths + 8 + 12 * k + 4 * i, static_cast<uint32_t>(points[k][i]));
        for (uint32_t i = 0; i < 3; ++i) put32(kPaths + 128 + 4 * i, static_cast<uint32_t>(look[i]));
    }
    std::vector<uint32_t> args_of(const std::string& name, size_t n) { return calls_named(name).at(n).args; }
    int32_t camera_x(size_t n) { return six("camera_set", n)[0]; }
    std::vector<std::array<double, 3>> factor_script;
};

TEST_F(CameraFlight, AOnePointPathShowsOneFrame) {
    path({5, 6, 7}, {{1000, 2000, 3000}});
    EXPECT_EQ(call_cdecl(kFly, {}), 1u);
    EXPECT_EQ(frames(), 1u);
    EXPECT_EQ(count("camera_set"), 1u);
    EXPECT_EQ(six("camera_set", 0), (std::array<int32_t, 6>{1000, 2000, 3000, 5, 6, 7}));
    EXPECT_EQ(read32(ctx, kViewMode), 6u);
    ASSERT_EQ(count("frame_state_rect_a"), 2u);
    EXPECT_EQ(args_of("frame_state_rect_a", 0), (std::vector<uint32_t>{65, 57, 518, 306}));
    EXPECT_EQ(args_of("frame_state_rect_b", 0), (std::vector<uint32_t>{65, 57, 259, 153}));
    EXPECT_EQ(args_of("frame_state_rect_a", 1), (std::vector<uint32_t>{60, 34, 520, 340}));
    EXPECT_EQ(args_of("frame_state_rect_b", 1), (std::vector<uint32_t>{60, 34, 260, 170}));
}

TEST_F(CameraFlight, AnEmptyPathGivesZeroAndKeepsTheNarrowView) {
    path({5, 6, 7}, {});
    EXPECT_EQ(call_cdecl(kFly, {}), 0u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(count("frame_state_rect_a"), 1u);
    EXPECT_EQ(args_of("frame_state_rect_a", 0), (std::vector<uint32_t>{65, 57, 518, 306}));
    EXPECT_EQ(args_of("frame_state_rect_b", 0), (std::vector<uint32_t>{65, 57, 259, 153}));
    EXPECT_EQ(count("report"), 1u);
}

// The velocity eases toward the target: first a fortieth of it, then by (T - V) / d with d falling by one.
TEST_F(CameraFlight, TheVelocityEasesIn) {
    path({0, 0, 0}, {{0, 0, 0}, {32000, 0, 0}});
    put32(kInputSeen, 0);
    on_frame = [this](uint32_t f) {
        if (f == 2) put32(kInputSeen, 1);
    };
    EXPECT_EQ(call_cdecl(kFly, {}), 1u);
    // speed 800, 799, 798: V = 20, 20 + 779 / 39 = 39, 39 + 759 / 38 = 58.
    EXPECT_EQ(frames(), 3u);
    EXPECT_EQ(camera_x(0), 20);
    EXPECT_EQ(camera_x(1), 59);
    EXPECT_EQ(camera_x(2), 117);
}

// On the last segment the speed follows the distance left: halfway it is 400.
TEST_F(CameraFlight, TheLastSegmentSlowsDown) {
    path({0, 0, 0}, {{0, 0, 0}, {32000, 0, 0}});
    // A first factor of 800 carries the camera to x 16000 (V = 800 * 800 / 40); the second is 1.
    factor_script = {{800, 0, 0}, {1, 0, 0}};
    on_frame = [this](uint32_t f) {
        if (f == 1) put32(kInputSeen, 1);
    };
    EXPECT_EQ(call_cdecl(kFly, {}), 1u);
    EXPECT_EQ(camera_x(0), 16000);
    // V = 16000 + (400 - 16000) / 39 = 15600.
    EXPECT_EQ(camera_x(1), 31600);
    EXPECT_EQ(frames(), 2u);
}

TEST_F(CameraFlight, AKeyInTheFirstFrameEndsTheFlightAfterIt) {
    path({0, 0, 0}, {{0, 0, 0}, {64000, 0, 0}, {64000, 64000, 0}});
    on_frame = [this](uint32_t f) {
        if (f == 0) put32(kInputSeen, 1);
    };
    EXPECT_EQ(call_cdecl(kFly, {}), 1u);
    EXPECT_EQ(frames(), 1u);
    EXPECT_EQ(count("frame_state_rect_a"), 2u);
}

TEST_F(CameraFlight, TheFlightStopsBelowATenthOfTheCruise) {
    // A long last segment: the speed falls below 80 a tenth of the way before the end, long before the reach.
    path({1, 2, 3}, {{0, 0, 0}, {320000, 0, 0}});
    // By the easing and the slowing down the flight ends in under a thousand frames. One that is still flying after
    // twice that many (flying away from the point, say) gets a key, which ends it after that frame.
    constexpr uint32_t kFrameBound = 2000;
    on_frame = [this](uint32_t f) {
        if (f + 1 == kFrameBound) put32(kInputSeen, 1);
    };
    EXPECT_EQ(call_cdecl(kFly, {}), 1u);
    ASSERT_LT(frames(), kFrameBound) << "the flight was still going after " << kFrameBound << " frames";
    ASSERT_GT(frames(), 1u);
    size_t n = count("camera_set");
    std::array<int32_t, 6> end = six("camera_set", n - 1), before = six("camera_set", n - 2),
                           earlier = six("camera_set", n - 3);
    EXPECT_EQ((std::array<int32_t, 3>{end[3], end[4], end[5]}), (std::array<int32_t, 3>{1, 2, 3}));
    EXPECT_GE(end[0], 320000 - 32000 - 800);
    EXPECT_LT(end[0], 320000 - 3200);
    // The last frame started below a tenth of the segment (speed under 80) and still ran; the one before it did not.
    EXPECT_LT(320000 - before[0], 32000);
    EXPECT_GE(320000 - earlier[0], 32000);
    EXPECT_EQ(count("geometry_between_points"), frames());
}

TEST_F(CameraFlight, PointsWithinReachAreFetchedWithoutAFrame) {
    path({0, 0, 0}, {{0, 0, 0}, {3200, -3200, 3200}});
    EXPECT_EQ(call_cdecl(kFly, {}), 1u);
    // The last point is reached at once: one frame at the start, looking at L.
    EXPECT_EQ(frames(), 1u);
    EXPECT_EQ(six("camera_set", 0), (std::array<int32_t, 6>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(count("geometry_between_points"), 0u);
}

class MissionFlyover : public CameraFlight {
protected:
    MissionFlyover() {
        presenters2_data::put_flyover_data(ctx);
        stand_in<0x43f130>("text_page_select", 0);
        stand_in<0x417d30>("mission_unload", 0);
        stand_in<0x417bd0>("mission_file_load", 1).effect = [this](CpuContext& c) {
            loaded_name = read_guest_bytes(c, kMissionName);
            return 1u;
        };
        stand_in<0x43b150>("progress_address", 0, kMissionName);
        stand_in<0x45f5c0>("msglog_load", 1).text_arg = 0;
        stand_in<0x4618d0>("display_present", 2);
        stand_in<0x477c20>("entity_first_of_side", 1, 2);
        stand_in<0x477c60>("entity_next_of_side", 2).effect = [](CpuContext& c) { return arg(c, 1) == 2 ? 5u : 2u; };
        stand_in<0x45f270>("cursor_set_shape", 1);
        stand_in<0x417000>("camera_path_fly", 0);
        stand_in<0x41dec0>("effects_clear", 0);
        stand_in<0x41e140>("effects_release_samples", 0);
        place_entity(2, 1, 1, 0, 0);
        place_entity(5, 2, 1, 0, 0);
    }
    uint32_t flyover(const std::string& name) {
        write_guest_cstr(ctx, kName, name);
        return call_cdecl(kFlyover, {kName});
    }
    std::string loaded_name;
};

TEST_F(MissionFlyover, LoadsTheMissionAndFliesIt) {
    EXPECT_EQ(flyover("M_07"), 1u);
    EXPECT_EQ(loaded_name, "M_07");
    EXPECT_EQ(names_without({"data_path_fmt", "progress_address"}),
              (std::vector<std::string>{"text_page_select", "mission_unload", "mission_file_load", "msglog_load",
                                        "display_present", "msglog_load", "display_present", "entity_first_of_side",
                                        "entity_by_id", "table_a_build_object", "entity_next_of_side", "entity_by_id",
                                        "table_a_build_object", "entity_next_of_side", "cursor_set_shape",
                                        "camera_path_fly", "cursor_set_shape", "effects_clear",
                                        "effects_release_samples"}));
    EXPECT_EQ(args_of("mission_file_load", 0), (std::vector<uint32_t>{3}));
    EXPECT_EQ(calls_named("msglog_load").at(0).text, "d8/flyover.bmp");  // the path double names every folder d8
    EXPECT_EQ(args_of("data_path_fmt", 0)[0], 0u);
    EXPECT_EQ(args_of("table_a_build_object", 0), (std::vector<uint32_t>{9, entity(2), 4}));
    EXPECT_EQ(args_of("table_a_build_object", 1), (std::vector<uint32_t>{12, entity(5), 4}));
    EXPECT_EQ(args_of("cursor_set_shape", 0), (std::vector<uint32_t>{0}));
    EXPECT_EQ(args_of("cursor_set_shape", 1), (std::vector<uint32_t>{1}));
}

TEST_F(MissionFlyover, ALongNameIsCutToTheField) {
    EXPECT_EQ(flyover(std::string(400, 'n')), 1u);
    EXPECT_EQ(loaded_name, std::string(260, 'n'));
    EXPECT_EQ(read8(ctx, kMissionName + 260), 0u);
}

TEST_F(MissionFlyover, NoEntitiesOfTheSide) {
    plan(0x477c20).result = 0xffff;
    EXPECT_EQ(flyover("M"), 1u);
    EXPECT_EQ(count("entity_by_id"), 0u);
    EXPECT_EQ(count("camera_path_fly"), 1u);
}

TEST_F(MissionFlyover, EachFailureEndsWithZero) {
    struct Case {
        uint32_t address;
        const char* last;
    };
    for (Case c : {Case{0x417d30, "mission_unload"}, Case{0x417bd0, "mission_file_load"}, Case{0x45f5c0, "msglog_load"},
                   Case{0x477ae0, "entity_by_id"}, Case{0x41e140, "effects_release_samples"}}) {
        calls().clear();
        auto saved = plan(c.address);
        plan(c.address).effect = nullptr;
        plan(c.address).result = 0;
        EXPECT_EQ(flyover("M"), 0u) << c.last;
        std::vector<std::string> n = names_without({"report 0"});
        EXPECT_EQ(n.back(), c.last);
        EXPECT_EQ(count("report"), 1u) << c.last;
        plan(c.address) = saved;
    }
}

}  // namespace
}  // namespace recomp::test
