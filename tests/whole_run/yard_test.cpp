// The yard: a mission whose scenery takes both engine builds through their surfaces, model commands, textures
// and collision queries as a scene of the game does. The player looks at it from the lancer's view, from the
// lancer's own place (where a canopy and a lantern cross the view's near plane), walks the runner behind a
// chimney that the following camera swings away from, and looks down from the overview. The yard's script sinks
// its plinth at the end of the first turn: the cells take their height from the plinth's surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/collision/collision_addresses.h"
#include "engine/engine_addresses.h"
#include "whole_run/synthetic_yard.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The camera block's position and target (x, y, z each).
constexpr const char* kCameraWords[6] = {"4fa430", "4fa434", "4fa438", "4fa43c", "4fa440", "4fa444"};
// The keys of the close view, the unit focus and the overview; the runner in the lancer's view, and the point of
// cell (4, 4) in the runner's that the road of the first moves clicks.
constexpr uint32_t kF10 = 121, kF12 = 123, kSpace = 32;
// The routines whose calls prove the road: the sinking object, the planes of the collision's hits (the cells'
// heights on the plinth), the camera's swing round what blocks its line of sight, the runner's walk.
constexpr uint32_t kSinkingObject = 0x415c70, kCollisionPlanes = 0x403e20, kSegmentBlocked = 0x453490,
                   kAdjustPosition = 0x453510, kPathWalk = 0x46e220;
// The engine builds' module bases.
constexpr uint32_t kEngineBase[2] = {0x16000000, 0x15000000};
// The glow's texture record in each build (texture 6 of the yard's directory), whose first word is its slot.
constexpr uint32_t kGlowRecord[2] = {0x16015b4c + 32 * kYardTextureGlow, 0x15011988 + 32 * kYardTextureGlow};

std::string camera_peeks() {
    std::string s;
    for (const char* w : kCameraWords) s += std::string(" peek:") + w;
    return s;
}

// The yard's road. The mission's first turn lets no unit act: the turn is ended at once (the script sinks the
// plinth meanwhile) and the second begins on the mission screen in the view on the lancer ("first"). The close
// view puts the camera in the lancer's place ("close"), the space bar brings back the view on the lancer; the
// runner, selected, walks to cell (4, 4) as on the road of the first moves, and the camera that follows it
// swings away from the chimney in its line of sight ("walk"); last the overview ("over"). The glow's texels are
// dumped from their slot of texture memory (a texture drawn late in every frame, so still in its slot).
std::string yard_road(uint32_t build) {
    return road_to_mission(kYardMission) + " profile" + road_turn_screen() + " until:" + kModeCurrent +
           ",3,ffffffff," + kLongDeadline + " frames:60 shot:first key:" + std::to_string(kF12) +
           " frames:40 shot:close key:" + std::to_string(kSpace) + " frames:40 click:" + kRunnerOne + " until:" +
           kSelectedUnit + "," + hex_text(kRunnerOneId) + ",ffff frames:30 click:" + kMoveTarget + " frames:180" +
           camera_peeks() + " shot:walk key:" + std::to_string(kF10) + " frames:40 shot:over dump:glow,@" +
           hex_text(kGlowRecord[build]) + ",8000 hits:400000 hits:" + hex_text(kEngineBase[build]) + " quit";
}

// The output up to the second "hits" report and from there: the report's lines run by rising address, so the
// second begins at the first line whose address lies below the one before it.
std::pair<std::string, std::string> split_hits_reports(const std::string& output) {
    size_t at = 0;
    uint32_t last = 0;
    while (at < output.size()) {
        const size_t end = std::min(output.find('\n', at), output.size());
        if (output.compare(at, 4, "hit ") == 0) {
            const uint32_t address = static_cast<uint32_t>(std::stoul(output.substr(at + 4, 6), nullptr, 16));
            if (address < last) return {output.substr(0, at), output.substr(at)};
            last = address;
        }
        at = end + 1;
    }
    return {output, std::string()};
}

// The engine routines that the yard's structures take the build through, beyond its drawing: each step of the
// collision's segment test of an object (the cells' heights on the plinth, the camera's line of sight past the
// chimney), the nine cuts of the clips at the view's edges and near plane, the look matrix's normalisation (the
// camera's placement), the two empty primitives of the tower's markers, the block its stream ignores and the
// command table's empty routine.
void expect_engine_routines(const std::map<uint32_t, uint64_t>& hits, uint32_t build) {
    namespace at = ::engine::at;
    const recomp::EngineBuild b = build == 0 ? recomp::EngineBuild::software : recomp::EngineBuild::glide;
    const recomp::BuildAddress routines[] = {
        at::collide_one_object, at::collide_object, at::search_polygon_tree_entry, at::search_polygon_tree,
        at::collide_polygon, at::segment_plane_crossing, at::point_in_polygon, at::gather_polygon_corners,
        at::edge_sign_test, at::get_collision_planes, at::intersect_depth_flat, at::intersect_depth_shaded,
        at::intersect_depth_textured, at::intersect_screen_x_flat, at::intersect_screen_y_flat,
        at::intersect_screen_x_shaded, at::intersect_screen_y_shaded, at::intersect_screen_x_textured,
        at::intersect_screen_y_textured, at::normalize_vector, at::empty_primitive, at::empty_primitive_2,
        at::empty_block_routine, at::empty_table_routine};
    for (const recomp::BuildAddress& routine : routines) {
        const uint32_t offset = routine[b] - kEngineBase[build] + 0x400000;
        const auto found = hits.find(offset);
        EXPECT_TRUE(found != hits.end() && found->second > 0) << "engine routine at " << std::hex << routine[b];
    }
}

void expect_yard_road(const RunResult& r, const std::string& out, uint32_t build) {
    expect_road_ended(r);
    const auto [game_report, engine_report] = split_hits_reports(r.output);
    expect_engine_routines(hit_counts(engine_report), build);
    std::map<uint32_t, uint64_t> hits = hit_counts(game_report);
    EXPECT_EQ(hits[kSinkingObject], 1u) << "the plinth did not sink";
    EXPECT_GE(hits[kCollisionPlanes], 1u) << "no cell took its height from the plinth's surface";
    EXPECT_EQ(hits[kPathWalk], 1u) << "the runner did not walk";
    EXPECT_GE(hits[kSegmentBlocked], 1u);
    EXPECT_GE(hits[kAdjustPosition], 1u);
    // The camera that follows the runner to cell (4, 4) stands beside the chimney, not behind it: the swing took
    // it from y 0x3e7e (where it would stand without the chimney) to 0x3087.
    std::map<uint32_t, uint32_t> words = peeked_words(r.output);
    EXPECT_EQ(words[0x4fa434], 0x3087u);
    EXPECT_EQ(words[0x4fa43c], 0x31fbu);
    EXPECT_EQ(words[0x4fa440], 0x31fbu);
    // The glow is a "VISN" frame of 16 x 16 macroblocks, which the texture loader hands to the engine's decoder:
    // its slot holds the frame as the tests' reference decoder gives it, lines of 256 texels.
    std::ifstream in(out + "/glow.bin", std::ios::binary);
    const std::vector<uint8_t> slot{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(slot.size(), 0x8000u);
    const std::vector<uint16_t> glow = yard_glow_picture();
    ASSERT_EQ(glow.size(), 64u * 64u);
    size_t differing = 0;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            differing += (slot[512 * y + 2 * x] | slot[512 * y + 2 * x + 1] << 8) != glow[64 * y + x];
    EXPECT_EQ(differing, 0u) << "texels of the glow differ from the reference decoder's";
}

Picture shot(const std::string& folder, const std::string& name) {
    auto p = read_png(folder + "/" + name + ".png");
    return p ? *p : Picture{};
}

// The share of pixels of which a channel differs by more than 48 between two pictures of one size, and the mean
// difference of a channel.
struct Difference {
    double share = 1.0, mean = 255.0;
};
Difference difference(const Picture& a, const Picture& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() || a.rgb.empty()) return d;
    size_t differing = 0;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int delta = std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c]));
            worst = std::max(worst, delta);
            sum += delta;
        }
        differing += worst > 48;
    }
    d.share = double(differing) / double(a.rgb.size() / 3);
    d.mean = sum / double(a.rgb.size());
    return d;
}

const char* const kViews[4] = {"first", "close", "walk", "over"};

// The software build draws the yard: the tower's brick walls with their translucent windows and keyed railing
// under the board of sample panels that rises out of the view, the kiosk's panels of every kind of surface (flat,
// shaded, textured, environment-mapped, colour-keyed, additive, saturating, textured or flat, opaque textured,
// translucent), the lamp's glow and smoke round the rod that rises through them (cut where the rod lies before
// them), the shaded dome with its mapped cap, the hall with its posters and flag, the gallery's thirty textures
// (more than texture memory holds), the pylon, the hills of the sky; from the lancer's place the canopy's panels
// overhead and the lantern's before the eyes, both cut at the near plane (looked at in each picture). The game's
// data holds all the road reads: nothing reports on the way but the sides page's callback.
TEST_F(WholeRun, TheYardsStructuresTakeTheSoftwareBuildThroughEverySurfaceAndQuery) {
    RunResult r = run(yard_road(0), "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_yard_road(r, out_folder(), 0);
    for (const char* view : kViews)
        expect_reference_picture(out_folder() + "/" + view + ".png", std::string("yard_") + view + ".png");
}

// The same road in the 3dfx build, Glide drawn by the processor: the same walk, sinking and camera, the glow
// decoded alike, the pictures its reference pictures (looked at: the yard as the software build shows it, but
// for what this build does not draw, the environment-mapped and the textured-or-flat panels, and its translucent
// panes added to what lies behind rather than blended). Against the software build's pictures, with the
// differences of bilinear texels on the bricks and the tiles besides: a channel more than 48 apart on at most 5%
// of the pixels (the runs: 2.9%, 3.6%, 3.3%, 0.1%) and a mean difference below 5 (2.5, 3.6, 3.1, 0.1).
TEST_F(WholeRun, TheYardInThe3dfxBuildByTheProcessorShowsTheSoftwareBuildsScene) {
    RunResult r = run(yard_road(1), "--addon --renderer=Glide --scale=1", std::string(kHeadless) + " RECOMP_GLIDE=cpu");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    EXPECT_NE(r.output.find("Glide at 640x480, drawn by the processor"), std::string::npos);
    expect_yard_road(r, out_folder(), 1);
    for (const char* view : kViews) {
        SCOPED_TRACE(view);
        expect_reference_picture(out_folder() + "/" + view + ".png", std::string("glide_yard_") + view + ".png");
        const std::optional<Picture> software = read_reference(std::string("yard_") + view + ".png");
        ASSERT_TRUE(software.has_value());
        const Difference d = difference(shot(out_folder(), view), *software);
        EXPECT_LT(d.share, 0.05) << "mean " << d.mean;
        EXPECT_LT(d.mean, 5.0);
    }
}

// The campaign's map page in the 3dfx build, Glide drawn by the processor: the page gives the 3D view its fog,
// which the engine's display entry turns into Glide's fog colour and table, and shows the software build's page
// (its reference picture; the run: 0.07% of the pixels more than 48 apart, a mean difference of 0.05).
TEST_F(WholeRun, TheCampaignMapPageInThe3dfxBuildBuildsItsFogAndShowsTheSoftwareBuildsPage) {
    constexpr uint32_t kSetFogEntry = 0x402f4c, kBuildFogTable = 0x402760;  // in the 3dfx build, from its base
    const std::string road = std::string("move:20,20 frames:10 profile") + road_campaign_item() + " move:" +
                             kMapPlace + " frames:25 shot:map hits:15000000 quit";
    RunResult r = run(road, "--addon --renderer=Glide --scale=1", std::string(kHeadless) + " RECOMP_GLIDE=cpu");
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kSetFogEntry], 1u) << "rend_set_fog";
    EXPECT_EQ(hits[kBuildFogTable], 1u) << "hw_build_fog_table";
    const std::optional<Picture> software = read_reference("campaign_map.png");
    ASSERT_TRUE(software.has_value());
    const Difference d = difference(shot(out_folder(), "map"), *software);
    EXPECT_LT(d.share, 0.005) << "mean " << d.mean;
    EXPECT_LT(d.mean, 0.5);
}

}  // namespace
}  // namespace whole_run
