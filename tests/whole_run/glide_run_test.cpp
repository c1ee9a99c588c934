// The whole program on the synthetic game with the game's 3dfx switch: the engine's 3dfx build draws the unit
// screen's model scene and the mission screen's 3D view through the Glide services, by the processor and by
// OpenGL, the game's rules go the same way as with the software build, and the game's 2D around the 3D views is
// the software build's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "whole_run/synthetic_engine.h"
#include "whole_run/synthetic_game.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The switches of a run: the add-on (its main page offers the game against the computer) and the engine build.
std::string software_switches() { return "--addon"; }
std::string glide_switches(uint32_t scale) { return "--addon --renderer=Glide --scale=" + std::to_string(scale); }
// Glide drawn by the processor, headless.
std::string processor_environment() { return std::string(kHeadless) + " RECOMP_GLIDE=cpu"; }
// Glide drawn by OpenGL, even a software one, in a window of the display the test has.
std::string opengl_environment() { return "RECOMP_GLIDE=gpu RECOMP_NO_VSYNC=1 LIBGL_ALWAYS_SOFTWARE=1"; }
// Whether a run that was to draw by OpenGL found none of version 3.3, as the program says where no window with
// OpenGL opens or no context can be made: only then is a run drawn by the processor the machine's lack. A window
// that did not open on the display there is, or an OpenGL that ours could not use, is a fault and fails the test.
bool no_opengl_here(const RunResult& r) {
    return r.output.find("no OpenGL 3.3 window, so the processor draws: ") != std::string::npos ||
           r.output.find("no OpenGL 3.3 context, so the processor draws: ") != std::string::npos;
}
// The lines in which the program said what kept its window from OpenGL, or from opening at all, for the message of
// a run that was to draw by OpenGL and did not.
std::string opening_lines(const RunResult& r) {
    std::string lines;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(", so the processor draws") != std::string::npos ||
            line.find(", so nothing is shown: ") != std::string::npos || line.starts_with("this OpenGL has no "))
            lines += line + "\n";
    }
    return lines.empty() ? "the program said nothing of its window\n" : lines;
}

// The words whose values prove a step of the road: the mode record's current mode, the menu's page and chosen
// mission, the progress record's mission, the selected unit and every word of the six units' records in the
// entity table (found through its pointer: it lies where the build's run puts it). The script peeks them, so
// that two runs can be compared value by value.
std::string state_peeks() {
    std::string script;
    for (const char* word : {kModeCurrent, kMenuPage, kMissionStem, kProgressStem, kSelectedUnit})
        script += std::string(" peek:") + word;
    for (uint32_t a = 0; a < 6 * kEntitySize; a += 4) script += " peek:" + entity_word(0, a);
    return script;
}
// The values the run peeked, in order.
std::vector<std::string> peeked(const std::string& output) {
    std::vector<std::string> values;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("peek ")) values.push_back(line.substr(line.find(" = ") + 3));
    return values;
}

// Two runs' peeked states are equal; each word that differs is named by its place (the peeks of state_peeks,
// in order: the five words, then the entity table's words).
void expect_same_state(const std::vector<std::string>& glide, const std::vector<std::string>& software) {
    ASSERT_EQ(glide.size(), software.size());
    const size_t per_peek = 5 + (6 * kEntitySize + 3) / 4;
    for (size_t i = 0; i < glide.size(); ++i) {
        const size_t k = i % per_peek;
        EXPECT_EQ(glide[i], software[i]) << "peek set " << i / per_peek << ", "
                                         << (k < 5 ? "word " + std::to_string(k)
                                                   : "entity " + std::to_string(4 * (k - 5) / kEntitySize) +
                                                         " byte " + std::to_string(4 * (k - 5) % kEntitySize));
    }
}

// The road to the mission screen of the first mission on the list, with the state peeked on the unit screen and
// on the mission screen and a picture of each saved ("units", "mission").
std::string road_with_state() {
    return std::string("move:20,20 frames:10 expect:") + kMenuPage + ",0 click:" + kSkirmishButton +
           until_page("c") + " click:" + kSidesStartButton + until_page("a") + " click:" + kFirstRow + " until:" +
           kMissionStem + "," + kStemStart + " frames:10 click:" + kSetUpStart + " until:" + kModeCurrent +
           ",2 frames:50" + state_peeks() + " shot:units click:" + kUnitsStart + " until:" + kModeCurrent +
           ",3 frames:60" + state_peeks() + " shot:mission quit";
}

void expect_finished_road(const RunResult& r) {
    expect_clean_road(r);
    EXPECT_NE(r.output.find("expect 4fea54 = 0x2: ok"), std::string::npos) << "the unit screen was not shown";
    EXPECT_NE(r.output.find("expect 4fea54 = 0x3: ok"), std::string::npos) << "the mission screen was not shown";
    EXPECT_NE(r.output.find("the script ended the run"), std::string::npos);
    EXPECT_EQ(r.status, 0);
}

// How far two pictures of one size are apart: the share of pixels of which a colour channel differs by more than
// `tolerance`, and the mean difference of a channel over the picture, within the rectangle [x0, x1) x [y0, y1).
struct Difference {
    double share = 1.0, mean = 255.0;
};
struct Area {
    uint32_t x0, y0, x1, y1;
};
constexpr Area kWhole{0, 0, 640, 480};
Difference difference(const Picture& a, const Picture& b, uint32_t tolerance, Area area = kWhole) {
    Difference d;
    // Two pictures that could not be read (a run that met a full disk, say) are of one size too, but hold no pixel.
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() || a.width < area.x1 ||
        a.height < area.y1)
        return d;
    size_t pixels = 0, differing = 0;
    double sum = 0;
    for (uint32_t y = area.y0; y < area.y1; ++y)
        for (uint32_t x = area.x0; x < area.x1; ++x) {
            const size_t i = 3 * (size_t(y) * a.width + x);
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int delta = std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c]));
                worst = std::max(worst, delta);
                sum += delta;
            }
            differing += worst > int(tolerance);
            ++pixels;
        }
    d.share = double(differing) / double(pixels);
    d.mean = sum / double(3 * pixels);
    return d;
}

// A picture `factor` times smaller: each pixel the rounded mean of its factor x factor block.
Picture shrunk(const Picture& p, uint32_t factor) {
    Picture out{p.width / factor, p.height / factor, {}};
    out.rgb.resize(size_t(out.width) * out.height * 3);
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x)
            for (uint32_t c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (uint32_t dy = 0; dy < factor; ++dy)
                    for (uint32_t dx = 0; dx < factor; ++dx)
                        sum += p.rgb[3 * (size_t(y * factor + dy) * p.width + x * factor + dx) + c];
                out.rgb[3 * (size_t(y) * out.width + x) + c] = uint8_t((sum + factor * factor / 2) / (factor * factor));
            }
    return out;
}

Picture reference(const std::string& name) {
    auto p = read_reference(name);
    return p ? *p : Picture{};
}
Picture shot(const std::string& folder, const std::string& name) {
    auto p = read_png(folder + "/" + name + ".png");
    return p ? *p : Picture{};
}

// A Glide picture of a screen against the software build's picture of it: the same polygons in the same places,
// with the differences of the two ways of drawing (bilinear texels, Glide's edges): a channel more than 48 apart on
// at most 3% of the pixels and a mean difference below 2.5.
void expect_software_scene(const Picture& glide, const Picture& software, const char* name) {
    const Difference d = difference(glide, software, 48);
    EXPECT_LT(d.share, 0.03) << name << ": mean " << d.mean;
    EXPECT_LT(d.mean, 2.5) << name;
}

// A picture drawn by OpenGL against the processor's reference picture of the same screen, within the differences
// of two rasterizers at edges and in texel filtering: a channel more than 16 apart on at most 0.1% of the pixels
// of the area and a mean difference below 0.5. The rectangles left out (where the rules' random draws show) are
// taken from the reference.
void expect_processor_picture(Picture gl, const Picture& processor, const std::string& name,
                              const std::vector<Rect>& left_out = {}, Area area = kWhole) {
    ASSERT_EQ(gl.width, 640u) << name;
    ASSERT_EQ(processor.rgb.size(), gl.rgb.size()) << name;
    for (const Rect& r : left_out)
        for (uint32_t y = r.top; y < r.bottom; ++y)
            for (uint32_t x = r.left; x < r.right; ++x)
                for (size_t i = 3 * (size_t(y) * 640 + x), c = 0; c < 3; ++c) gl.rgb[i + c] = processor.rgb[i + c];
    const Difference d = difference(gl, processor, 16, area);
    std::printf("OpenGL against the processor, %s: %.5f of the pixels, mean %.4f\n", name.c_str(), d.share, d.mean);
    EXPECT_LT(d.share, 0.001) << name << ": mean " << d.mean;
    EXPECT_LT(d.mean, 0.5) << name;
}

// The mission screen's 3D view on the screen (the head-up display and the unit panel lie around it).
constexpr Area kMissionView{60, 34, 580, 374};

// Two pictures that a run did not leave (a run on a full disk writes none) are as far apart as pictures can be,
// and so are two pictures smaller than the area compared.
TEST(GlidePictures, PicturesThatHoldNoPixelOfTheAreaAreApart) {
    const Picture none{}, small{64, 48, std::vector<uint8_t>(64 * 48 * 3, 0)};
    for (const Picture* p : {&none, &small}) {
        SCOPED_TRACE(p->width);
        const Difference d = difference(*p, *p, 48);
        EXPECT_EQ(d.share, 1.0);
        EXPECT_EQ(d.mean, 255.0);
    }
}

// The road of the software build's test (main menu, game against the computer, mission list, start, the unit
// screen's progress page, the mission screen) with the 3dfx build, Glide drawn by the processor. The game's state
// on the unit screen and on the mission screen is the software run's, word for word; the two 3D screens equal
// their reference pictures (looked at: the unit screen's darkened model scene of the map with its three units and
// the ridge of rock, and the mission screen's view of the map, the units with their textured tops and the ridge),
// and they show the software build's scene: the same polygons in the same places, with the differences of the two
// ways of drawing (bilinear texels, Glide's edges): a channel more than 48 apart on at most 3% of the pixels (the
// run shows 0.03% and 1.3%), a mean difference below 2.5 (0.16 and 1.26).
TEST_F(WholeRun, TheRoadToTheMissionScreenInThe3dfxBuildByTheProcessorKeepsTheSoftwareRunsState) {
    RunResult software = run(road_with_state(), software_switches());
    expect_reports(software, {sides_page_callback()});
    expect_finished_road(software);
    const Picture software_units = shot(out_folder(), "units"), software_mission = shot(out_folder(), "mission");

    RunResult r = run(road_with_state(), glide_switches(1), processor_environment());
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_finished_road(r);
    EXPECT_NE(r.output.find("Glide at 640x480, drawn by the processor"), std::string::npos);
    const std::vector<std::string> glide_state = peeked(r.output), software_state = peeked(software.output);
    EXPECT_EQ(glide_state.size(), 2 * (5 + (6 * kEntitySize + 3) / 4));
    expect_same_state(glide_state, software_state);

    expect_reference_picture(out_folder() + "/units.png", "glide_unit_screen.png");
    expect_reference_picture(out_folder() + "/mission.png", "glide_mission_screen.png");
    expect_software_scene(shot(out_folder(), "units"), software_units, "units");
    expect_software_scene(shot(out_folder(), "mission"), software_mission, "mission");
}

// The same road with Glide drawn by OpenGL (a software OpenGL in the display the tests run under; the test needs
// a display, as tools/test gives it under a virtual one, and is skipped without). The state is the processor
// run's and the pictures are the processor's reference pictures within the differences of two rasterizers at
// edges and in texel filtering: a channel more than 16 apart on at most 0.1% of the pixels and a mean difference
// below 0.5 (Mesa's llvmpipe gives none above 9 and means of 0.01 and 0.04).
TEST_F(WholeRun, TheRoadToTheMissionScreenInThe3dfxBuildByOpenGlDrawsTheProcessorsPictures) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for an OpenGL window";
    RunResult r = run(road_with_state(), glide_switches(1), opengl_environment());
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    if (no_opengl_here(r)) GTEST_SKIP() << "no OpenGL 3.3 here: " << opening_lines(r);
    ASSERT_NE(r.output.find("drawn by the graphics card"), std::string::npos)
        << "the run was to draw by OpenGL:\n" << opening_lines(r);
    expect_finished_road(r);
    EXPECT_NE(r.output.find("Glide at 640x480, drawn by the graphics card"), std::string::npos);
    expect_processor_picture(shot(out_folder(), "units"), reference("glide_unit_screen.png"), "units");
    expect_processor_picture(shot(out_folder(), "mission"), reference("glide_mission_screen.png"), "mission");
}

// A run that was to draw by OpenGL, on a display that is there, whose SDL cannot start its video (a video driver
// that is not there): nothing is shown and the game runs on unseen to the end of its road, and the player is told
// why in one line with SDL's error, which names the driver.
TEST_F(WholeRun, ARunWhoseSdlVideoDoesNotStartSaysWhyAndRunsOnUnseen) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for a window";
    RunResult r = run(std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " quit", glide_switches(1),
                      opengl_environment() + " SDL_VIDEO_DRIVER=nosuchdriver");
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_road_ended(r);
    const std::string said = "SDL's video did not start, so nothing is shown: ";
    const size_t at = r.output.find(said);
    ASSERT_NE(at, std::string::npos);
    const std::string error = r.output.substr(at + said.size(), r.output.find('\n', at) - at - said.size());
    EXPECT_NE(error.find("nosuchdriver"), std::string::npos) << error;
}

// The mission screen at scales 1, 3 and 6 by the processor: the 3D view drawn at 1920 x 1440 and 3840 x 2880
// shows the scene of scale 1 (the picture made 3 or 6 times smaller, each pixel the mean of its block, is the
// reference picture of scale 1 within the differences of the finer raster: a channel more than 40 apart on at
// most 1% of the view's pixels, 0.35% in the run, and a mean difference below 1), and the game's own 2D around the view and over it is the 2D of scale 1, each of
// its pixels drawn as a block of 3 x 3 or 6 x 6.
TEST_F(WholeRun, TheMissionScreensViewAtScalesOneThreeAndSixShowsOneSceneUnderTheGames2d) {
    // The head-up display's parts come within the mission screen's first frames: the picture is saved some
    // frames later.
    const std::string road = road_to_mission_screen() + " frames:180 shot:mission quit";
    const Picture one = reference("glide_mission_screen.png");
    ASSERT_EQ(one.width, 640u);
    for (uint32_t scale : {3u, 6u}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        RunResult r = run(road, glide_switches(scale), processor_environment());
        SCOPED_TRACE(r.output);
        expect_reports(r, {sides_page_callback()});
        expect_clean_road(r);
        EXPECT_EQ(r.status, 0);
        const Picture big = shot(out_folder(), "mission");
        ASSERT_EQ(big.width, 640 * scale);
        ASSERT_EQ(big.height, 480 * scale);
        const Picture small = shrunk(big, scale);
        const Difference view = difference(small, one, 40, kMissionView);
        EXPECT_LT(view.share, 0.01) << "mean " << view.mean;
        EXPECT_LT(view.mean, 1.0);
        // Around the view: the 2D alone, the same at every scale.
        for (Area a : {Area{0, 0, 640, kMissionView.y0}, Area{0, kMissionView.y1, 640, 480},
                       Area{0, 0, kMissionView.x0, 480}, Area{kMissionView.x1, 0, 640, 480}})
            EXPECT_EQ(difference(small, one, 0, a).share, 0.0) << a.x0 << "," << a.y0 << " to " << a.x1 << "," << a.y1;
    }
}

// The road of a mission's first moves (the runner selected, its walk to cell (4, 4), its strike at the bastion
// that fires the script's event), with the state peeked after the walk and after the strike and a picture of each
// saved ("moved", "struck"), the routines' calls counted from the mission screen on. The camera's turn to the
// selected unit, the walk and the strike take a number of frames, which the shared road waits for however fast
// the drawer gives them (road_move() and road_strike()). The rules' draws are set as the mission screen opens
// (kSteadyDraws): the draws the mission screen seeds follow the frames the road took before, which differ between
// the engine builds.
std::string first_moves_with_state() {
    return road_to_mission_screen() + kSteadyDraws + " profile" + road_move() + state_peeks() + " shot:moved" +
           road_strike() + state_peeks() + " shot:struck hits:400000 quit";
}

// The mission's first moves in the 3dfx build, Glide drawn by the processor: the clicks on the 3D view pick the
// same unit, cell and target as in the software build, the runner walks its path and strikes the bastion, whose
// strike fires the script's event, and the state after the walk and after the strike is the software run's word
// for word but the damage's random roll (the runner's cell and points, the bastion's strength, the selected unit,
// the six units' records). The
// pictures equal their reference pictures (looked at: the moved runner on the ridge's far side, then the event's
// text over the view looking at the struck bastion) and show the software build's scene within the tolerance of
// the road to the mission screen (the run: 2.2% and 2.1% of the pixels, means of 2.34 and 2.24, the view nearer
// the ridge's filtered texels).
TEST_F(WholeRun, TheFirstMovesInThe3dfxBuildByTheProcessorKeepTheSoftwareRunsState) {
    RunResult software = run(first_moves_with_state(), software_switches());
    expect_reports(software, {sides_page_callback()});
    expect_clean_road(software);
    EXPECT_EQ(software.status, 0);
    const Picture software_moved = shot(out_folder(), "moved"), software_struck = shot(out_folder(), "struck");

    RunResult r = run(first_moves_with_state(), glide_switches(1), processor_environment());
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_road_ended(r);
    std::vector<std::string> glide_state = peeked(r.output), software_state = peeked(software.output);
    EXPECT_EQ(glide_state.size(), 2 * (5 + (6 * kEntitySize + 3) / 4));
    // The struck bastion's strength: the rules take 1 or 2 of its 20 points by a random roll, the same roll in
    // either build from the draws the road sets.
    const uint32_t strength = kBastionTwoId * kEntitySize + 22, shift = 8 * (strength % 4);
    const size_t strength_peek = 2 * 5 + (6 * kEntitySize + 3) / 4 + strength / 4;
    for (std::vector<std::string>* state : {&glide_state, &software_state}) {
        ASSERT_GT(state->size(), strength_peek);
        const uint32_t word = static_cast<uint32_t>(std::stoul((*state)[strength_peek], nullptr, 16));
        EXPECT_EQ((word >> shift) & 0xfe, 18u) << (state == &glide_state ? "the 3dfx build" : "the software build");
    }
    expect_same_state(glide_state, software_state);

    // The walk, the strike with its shot and damage, the event's text page and camera: once each, as in the
    // software run.
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output), software_hits = hit_counts(software.output);
    for (uint32_t routine : {0x46e220u, 0x46b450u, 0x46c960u, 0x423d80u, 0x43e740u, 0x441c40u}) {
        EXPECT_EQ(hits[routine], 1u) << std::hex << routine;
        EXPECT_EQ(software_hits[routine], 1u) << std::hex << routine;
    }

    expect_reference_picture(out_folder() + "/moved.png", "glide_mission_moved.png");
    expect_reference_picture(out_folder() + "/struck.png", "glide_mission_struck.png");
    expect_software_scene(shot(out_folder(), "moved"), software_moved, "moved");
    expect_software_scene(shot(out_folder(), "struck"), software_struck, "struck");
}

// The strike's effect frames: the runner walked to its cell strikes the bastion, and the volley's sprites glow
// around the runner from 13 to 23 frames after the click. A picture of the frame before them and of three of
// theirs is saved ("unlit", then "sparks13", "sparks17", "sparks21", by the frames after the click). The rules'
// draws are set as the mission screen opens (kSteadyDraws), so that the sprites' random frames are the same in
// either build.
constexpr uint32_t kSparkFrames[] = {13, 17, 21};
std::string strike_sparks_road() {
    std::string road = road_to_mission_screen() + kSteadyDraws + road_move() + " click:" + kStrikeTarget + " frames:12 shot:unlit";
    uint32_t frame = 12;
    for (uint32_t f : kSparkFrames) {
        road += " frames:" + std::to_string(f - frame) + " shot:sparks" + std::to_string(f);
        frame = f;
    }
    return road + " quit";
}

// What the sprites add to a picture of the mission view: the pixels brighter than in the picture of the frame
// before them by more than 60 over the three channels, and the mean that each channel gained there.
struct Glow {
    std::set<std::pair<uint32_t, uint32_t>> pixels;
    double red = 0, green = 0, blue = 0;
};
Glow glow(const Picture& lit, const Picture& unlit) {
    Glow g;
    if (lit.width != 640 || unlit.width != 640 || lit.rgb.size() != unlit.rgb.size()) return g;
    double sum[3] = {0, 0, 0};
    for (uint32_t y = kMissionView.y0; y < kMissionView.y1; ++y)
        for (uint32_t x = kMissionView.x0; x < kMissionView.x1; ++x) {
            const size_t i = 3 * (size_t(y) * 640 + x);
            int gained[3], total = 0;
            for (int c = 0; c < 3; ++c) total += gained[c] = int(lit.rgb[i + c]) - int(unlit.rgb[i + c]);
            if (total <= 60) continue;
            g.pixels.insert({x, y});
            for (int c = 0; c < 3; ++c) sum[c] += gained[c];
        }
    if (!g.pixels.empty()) {
        const double n = double(g.pixels.size());
        g.red = sum[0] / n, g.green = sum[1] / n, g.blue = sum[2] / n;
    }
    return g;
}

// The strike's sprites in both builds, Glide drawn by the processor: every effect sprite is drawn with the sparks
// texture that the mission's texture set holds under the name the executable looks up, in the same place in
// either build. In each build the sprites add a warm light (the sparks are red to yellow on black: red gained
// more than twice blue, green more than blue) over at least 1,000 pixels of the view; the pixels they light in
// the two builds are mostly the same ones (the shared pixels at least 80% of those either lights: the run gives
// 88% to 91%, the 3dfx build's bilinear texels reaching a little further); and the pictures show one scene within
// the tolerance of the road to the mission screen (the run: 0.8% to 0.9% of the pixels more than 48 apart,
// means of 0.9).
// The reference pictures of the middle frame, looked at: the runner on the ridge at the view's right edge with a
// yellow-white glow over its front in the software build's hard texels and in Glide's smooth ones.
TEST_F(WholeRun, TheStrikesSpritesInThe3dfxBuildAreTheSoftwareBuildsSparksInTheSamePlace) {
    RunResult software = run(strike_sparks_road(), software_switches());
    expect_reports(software, {sides_page_callback()});
    expect_road_ended(software);
    std::map<uint32_t, Picture> software_sparks;
    for (uint32_t f : kSparkFrames) software_sparks[f] = shot(out_folder(), "sparks" + std::to_string(f));
    const Picture software_unlit = shot(out_folder(), "unlit");
    expect_reference_picture(out_folder() + "/sparks17.png", "mission_sparks.png");

    RunResult r = run(strike_sparks_road(), glide_switches(1), processor_environment());
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_road_ended(r);
    expect_reference_picture(out_folder() + "/sparks17.png", "glide_mission_sparks.png");
    const Picture glide_unlit = shot(out_folder(), "unlit");
    for (uint32_t f : kSparkFrames) {
        const std::string name = "sparks" + std::to_string(f);
        SCOPED_TRACE(name);
        const Picture glide = shot(out_folder(), name);
        const Glow soft_glow = glow(software_sparks[f], software_unlit), glide_glow = glow(glide, glide_unlit);
        for (const Glow* g : {&soft_glow, &glide_glow}) {
            SCOPED_TRACE(g == &soft_glow ? "the software build" : "the 3dfx build");
            EXPECT_GE(g->pixels.size(), 1000u);
            EXPECT_GT(g->red, 2 * g->blue) << g->green;
            EXPECT_GT(g->green, g->blue) << g->red;
        }
        size_t shared = 0;
        for (const auto& p : soft_glow.pixels) shared += glide_glow.pixels.count(p);
        const size_t either = soft_glow.pixels.size() + glide_glow.pixels.size() - shared;
        EXPECT_GE(double(shared), 0.8 * double(either)) << shared << " of " << either;
        const Difference d = difference(glide, software_sparks[f], 48);
        std::printf("%s: lit %zu and %zu pixels, %zu of them shared; gained %.1f %.1f %.1f and %.1f %.1f %.1f; "
                    "the pictures %.4f apart, mean %.3f\n",
                    name.c_str(), soft_glow.pixels.size(), glide_glow.pixels.size(), shared, soft_glow.red,
                    soft_glow.green, soft_glow.blue, glide_glow.red, glide_glow.green, glide_glow.blue, d.share,
                    d.mean);
        expect_software_scene(glide, software_sparks[f], name.c_str());
    }
}

// The same first moves with Glide drawn by OpenGL (skipped without a display): the same state as the processor's
// run, and its pictures within the tolerance of the road to the mission screen against the processor's (Mesa's
// llvmpipe: 3 pixels of each picture more than 16 apart, means of 0.07).
TEST_F(WholeRun, TheFirstMovesInThe3dfxBuildByOpenGlDrawTheProcessorsPictures) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for an OpenGL window";
    // A software OpenGL draws fewer frames a second than the processor's drawer (a handful on a busy machine): the
    // road waits for frames, not for a time.
    RunResult r = run(first_moves_with_state(), glide_switches(1), opengl_environment());
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    if (no_opengl_here(r)) GTEST_SKIP() << "no OpenGL 3.3 here: " << opening_lines(r);
    ASSERT_NE(r.output.find("drawn by the graphics card"), std::string::npos)
        << "the run was to draw by OpenGL:\n" << opening_lines(r);
    expect_clean_road(r);
    EXPECT_EQ(r.status, 0);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    for (uint32_t routine : {0x46e220u, 0x46b450u, 0x46c960u, 0x423d80u, 0x43e740u, 0x441c40u})
        EXPECT_EQ(hits[routine], 1u) << std::hex << routine;
    for (const std::string name : {"moved", "struck"})
        expect_processor_picture(shot(out_folder(), name), reference("glide_mission_" + name + ".png"), name);
}

// The end of the first turn in the 3dfx build, Glide drawn by the processor: the turn screen draws the scene
// through Glide while the computer's side acts by its standing orders, and the second turn begins on the mission
// screen. At the road's draws the rules give what the software build's run gives (expect_first_turn: the
// computer's side acted once, engaged and struck, and left the units as the software run does), and the picture
// is the mission screen of turn 2 with the units where the computer's strikes left them.
TEST_F(WholeRun, TheEndOfATurnInThe3dfxBuildByTheProcessorLetsTheComputersSideActByTheSoftwareRunsRules) {
    RunResult r = run(road_first_turn(), glide_switches(1), processor_environment());
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    EXPECT_NE(r.output.find("Glide at 640x480, drawn by the processor"), std::string::npos);
    expect_first_turn(r);
    expect_reference_picture(out_folder() + "/turn2.png", "glide_mission_turn2.png");
}

// The end of the first turn with Glide drawn by OpenGL (skipped without a display): the same outcome, and the
// turn's picture within the tolerance of the first moves against the processor's reference picture in the
// mission screen's 3D view (Mesa's llvmpipe: none of the view's pixels more than 16 apart, a mean difference of
// 0.07).
TEST_F(WholeRun, TheEndOfATurnInThe3dfxBuildByOpenGlDrawsTheProcessorsPicture) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for an OpenGL window";
    RunResult r = run(road_first_turn(), glide_switches(1), opengl_environment());
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    if (no_opengl_here(r)) GTEST_SKIP() << "no OpenGL 3.3 here: " << opening_lines(r);
    ASSERT_NE(r.output.find("drawn by the graphics card"), std::string::npos)
        << "the run was to draw by OpenGL:\n" << opening_lines(r);
    expect_first_turn(r);
    expect_processor_picture(shot(out_folder(), "turn2"), reference("glide_mission_turn2.png"), "the turn's view",
                             {}, kMissionView);
}

// The unit screen's 3D view on its progress page (the panel lies around it).
constexpr Area kUnitView{65, 57, 583, 363};
// The main menu's load item; the saved-games screen's exit row; the head-up display's save button (right row 8)
// and its button of left row 8, which leaves the mission for the result screen.
constexpr const char* kMenuLoadItem = "320,215";
constexpr const char* kSavedGamesExit = "300,303";
constexpr const char* kHudSaveButton = "612,328";
constexpr const char* kHudGiveUpButton = "30,328";
constexpr const char* kStripFirstIcon = "23,465";

// A road of the game's 2D screens, a picture saved at each step: the main menu with the pointer on its load item
// ("menu"); the saved-games screen opened from there to load (use 0, "menu_saves"), left by its exit row; the game
// against the computer through the mission list to the unit screen's progress page ("units") and the mission
// screen ("mission"); the pointer on the settings strip's first icon, whose help text shows on its darkened band
// ("strip"); the saved-games screen opened over the mission screen by the head-up display's save button (use 1,
// "mission_saves"), left by its exit row; the mission given up, the result screen ("result"); its Tab back to the
// main menu, the pointer on the load item again ("menu_after"), and the saved-games screen opened from there
// ("menu_saves_after").
std::string road_of_2d_screens() {
    return std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " move:" + kMenuLoadItem +
           " frames:6 shot:menu click:" + kMenuLoadItem + until_word(kModeCurrent, 5) + " frames:20" +
           expect_word(kSavedGamesUse, 0) + " shot:menu_saves move:" + kSavedGamesExit + " frames:6 click:" +
           kSavedGamesExit + until_word(kModeCurrent, 1) + until_page("0") + " click:" + kSkirmishButton +
           until_page("c") + " click:" + kSidesStartButton + until_page("a") + road_first_row() + " click:" +
           kSetUpStart + until_word(kModeCurrent, 2) + " frames:50 shot:units click:" + kUnitsStart +
           until_word(kModeCurrent, 3) + " frames:90 shot:mission move:" + kStripFirstIcon +
           " frames:10 shot:strip move:" + kHudSaveButton + " frames:9 click:" +
           kHudSaveButton + until_word(kModeCurrent, 5) + " frames:20" + expect_word(kSavedGamesUse, 1) +
           " shot:mission_saves move:" + kSavedGamesExit + " frames:6 click:" + kSavedGamesExit +
           until_word(kModeCurrent, 3) + " frames:30 move:" + kHudGiveUpButton + " frames:15 click:" +
           kHudGiveUpButton + until_word(kModeCurrent, 4) + " frames:30 shot:result key:9" +
           until_word(kModeCurrent, 1) + until_page("0") + " move:" + kMenuLoadItem +
           " frames:10 shot:menu_after click:" + kMenuLoadItem + until_word(kModeCurrent, 5) + " frames:20" +
           expect_word(kSavedGamesUse, 0) + " shot:menu_saves_after quit";
}

// The pixels of the two pictures that differ outside the rectangles `left_out` (an empty one leaves out nothing)
// and within `within`, with the first of them named; pixels whose colours differ below the precision of RGB565
// (the same value in the linear frame buffer) are counted apart, as `finer`. Picture `a` may be drawn at a
// scale (its width a multiple of 640): then every pixel of the scale x scale block of each of b's pixels is
// compared with b's pixel, and a pixel of b counts once, apart if any pixel of its block is, else finer if any
// is; the first named is the first such pixel of `a`.
struct Apart {
    size_t pixels = 0, finer = 0;
    std::string first;
};
uint32_t rgb565(const Picture& p, size_t i) {
    return uint32_t(p.rgb[i] >> 3) << 11 | uint32_t(p.rgb[i + 1] >> 2) << 5 | uint32_t(p.rgb[i + 2] >> 3);
}
Apart apart_outside(const Picture& a, const Picture& b, std::initializer_list<Area> left_out = {},
                    Area within = kWhole) {
    Apart d;
    const uint32_t s = a.width / 640;
    if (s == 0 || a.width != 640 * s || b.width != 640 || a.rgb.size() != b.rgb.size() * s * s)
        return {640 * 480, 0, "pictures of another size"};
    auto left = [&](uint32_t x, uint32_t y) {
        for (const Area& r : left_out)
            if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
        return false;
    };
    for (uint32_t y = within.y0; y < within.y1; ++y)
        for (uint32_t x = within.x0; x < within.x1; ++x) {
            if (left(x, y)) continue;
            const size_t i = 3 * (size_t(y) * 640 + x);
            bool apart = false, finer = false;
            for (uint32_t r = 0; r < s && !apart; ++r)
                for (uint32_t c = 0; c < s && !apart; ++c) {
                    const uint32_t X = x * s + c, Y = y * s + r;
                    const size_t j = 3 * (size_t(Y) * a.width + X);
                    if (std::equal(a.rgb.begin() + j, a.rgb.begin() + j + 3, b.rgb.begin() + i)) continue;
                    if (rgb565(a, j) == rgb565(b, i)) {
                        finer = true;
                        continue;
                    }
                    apart = true;
                    if (d.pixels == 0) d.first = std::to_string(X) + "," + std::to_string(Y);
                }
            d.pixels += apart;
            d.finer += !apart && finer;
        }
    return d;
}

// A step of a road whose picture the two builds' runs compare: outside the rectangle `view` (the screen's 3D
// view, where the builds draw their own scenes; none when empty) and the rectangle `pointer` (where the software
// build's picture keeps a copy of the pointer), within `within`.
struct Compared {
    const char* step;
    Area view, within, pointer = {0, 0, 0, 0};
};

// A test's run of the program (WholeRun::run).
using Runner = std::function<RunResult(const std::string& script, const std::string& switches,
                                       const std::string& environment)>;

// A run of the 3dfx build: drawn by OpenGL or by the processor, at a scale.
struct GlideRun {
    bool opengl;
    uint32_t scale;
};
const std::vector<GlideRun> kAtScale1 = {{false, 1}, {true, 1}};

// The road in the software build, then in the 3dfx build by each of `glide_runs` (by OpenGL when there is a
// display and an OpenGL 3.3 there; else the run says so and is left out), the pictures of the steps compared with
// the software build's: at each, no pixel apart outside the view and the pointer's rectangle, every pixel of its
// block at a scale. Pixels whose colours differ below the precision of RGB565 are counted over the steps of a
// run: fewer than `finer_below`. Each run's reports are `reports`. Answers the runs' pictures by step (of the
// runs at scale 1).
struct Runs {
    std::map<std::string, Picture> software, processor, opengl;
};
Runs expect_same_2d(const Runner& run, const std::string& out, const std::string& road,
                    const std::vector<Compared>& compared, size_t finer_below, const std::vector<GameReport>& reports,
                    const std::vector<GlideRun>& glide_runs = kAtScale1) {
    Runs runs;
    {
        RunResult s = run(road, software_switches(), kHeadless);
        SCOPED_TRACE(s.output);
        expect_reports(s, reports);
        expect_road_ended(s);
        for (const Compared& c : compared) runs.software[c.step] = shot(out, c.step);
    }
    for (const GlideRun& glide_run : glide_runs) {
        const bool opengl = glide_run.opengl;
        const uint32_t scale = glide_run.scale;
        const char* drawer = opengl ? "graphics card" : "processor";
        SCOPED_TRACE(std::string("drawn by the ") + drawer + " at scale " + std::to_string(scale));
        if (opengl && !std::getenv("DISPLAY")) {
            std::printf("no display for an OpenGL window: the road is not run by OpenGL\n");
            continue;
        }
        RunResult r = run(road, glide_switches(scale), opengl ? opengl_environment() : processor_environment());
        SCOPED_TRACE(r.output);
        expect_reports(r, reports);
        if (opengl && r.output.find("drawn by the graphics card") == std::string::npos) {
            if (no_opengl_here(r))
                std::printf("no OpenGL 3.3 here: the road is not run by OpenGL\n%s", opening_lines(r).c_str());
            else
                ADD_FAILURE() << "the run was to draw by OpenGL:\n" << opening_lines(r);
            continue;
        }
        expect_road_ended(r);
        const std::string size = std::to_string(640 * scale) + "x" + std::to_string(480 * scale);
        EXPECT_NE(r.output.find("Glide at " + size + ", drawn by the " + drawer), std::string::npos);
        std::map<std::string, Picture> at_scale;
        std::map<std::string, Picture>& pictures = scale != 1 ? at_scale : opengl ? runs.opengl : runs.processor;
        size_t finer = 0;
        for (const Compared& c : compared) {
            pictures[c.step] = shot(out, c.step);
            const Apart d = apart_outside(pictures[c.step], runs.software[c.step], {c.view, c.pointer}, c.within);
            EXPECT_EQ(d.pixels, 0u) << c.step << ": the first at " << d.first;
            std::printf("%s by the %s at scale %u: %zu pixels apart below RGB565\n", c.step, drawer, scale, d.finer);
            finer += d.finer;
        }
        EXPECT_LT(finer, finer_below);
    }
    return runs;
}

// What the game draws in 2D (menus, pages, panels, the head-up display, texts, the pointer) is the game's own code
// in either engine build, so at each step of the road the 3dfx build's picture, by the processor and by OpenGL,
// is the software build's outside the 3D view of the screen: the main menu, the saved-games screen opened from it
// before any mission, the unit screen's progress page around its view, the mission screen's head-up display and
// unit panel around its view, the settings strip's help text on its darkened band (the strip's icons below it
// are the build's own: the 3dfx build covers settings the software build offers), the saved-games screen over the
// mission screen around the view, the result screen, and the main menu after the mission with the saved-games
// screen opened from it again. The band and the saved-games screen are drawn from what the game reads of the
// screen: the band darkens the pixels under it, and the saved-games screen keeps as its background a copy of the
// picture on the display when it starts (the 3dfx build reads both under a lock of the display for writing, which
// gives the game the picture it draws over; every frame without 3D starts from the picture shown, so the copy
// over the main menu is of the menu, before a mission and after one). The saved-games screen over the main menu
// shows the menu around its panel (some 240 x 280 pixels of its own).
//
// Pixel for pixel, but for a handful that the game writes with the value in RGB565 that the picture under them
// already has: at scale 1 the 3dfx build's write-back cannot tell that from no write, and such a pixel keeps the
// colour it had (a 3D picture's, finer than RGB565, of the same RGB565 value) where the software build shows the
// game's colour. (The run: 13 such pixels on the result screen, over the mission's last 3D picture, and none on
// the main menu after it.)
//
// The same at scale 3 by the processor and by OpenGL, and at scale 2 by the processor, every pixel of the block
// of each screen pixel: the game's 2D lands as whole blocks, over blocks of the 3D picture whose pixels are of
// more than one colour too (the result screen's grey panel over the mission's last 3D picture among them).
TEST_F(WholeRun, TheGames2dScreensAreTheSameInBothEngineBuildsOutsideTheirThreeDimensionalViews) {
    // Below the mission screen's view, above the settings strip's icons: the help text's band.
    constexpr Area kAboveStrip{0, kMissionView.y1, 640, 450};
    constexpr Area kNoView{0, 0, 0, 0};
    const std::vector<Compared> compared = {
        {"menu", kNoView, kWhole},           {"menu_saves", kNoView, kWhole},
        {"units", kUnitView, kWhole},        {"mission", kMissionView, kWhole},
        {"strip", kMissionView, kAboveStrip}, {"mission_saves", kMissionView, kWhole},
        {"result", kNoView, kWhole},         {"menu_after", kNoView, kWhole},
        {"menu_saves_after", kNoView, kWhole}};
    const Runner runner = [this](const std::string& a, const std::string& b, const std::string& c) {
        return run(a, b, c);
    };
    const std::vector<GlideRun> glide_runs = {{false, 1}, {true, 1}, {false, 2}, {false, 3}, {true, 3}};
    const std::map<std::string, Picture> sw =
        expect_same_2d(runner, out_folder(), road_of_2d_screens(), compared, 100, {sides_page_callback()}, glide_runs)
            .software;
    // The help text's band darkened the mission screen's bottom rows.
    EXPECT_GT(apart_outside(sw.at("strip"), sw.at("mission"), {kMissionView}, kAboveStrip).pixels, 500u);
    for (const char* saves : {"menu_saves", "menu_saves_after"}) {
        const Apart panel = apart_outside(sw.at(saves), sw.at("menu"));
        EXPECT_GT(panel.pixels, 50000u) << saves;
        EXPECT_LT(panel.pixels, 100000u) << saves;
    }
}

// The set-up page's back button; the password screen's purpose word.
constexpr const char* kSetUpBack = "140,432";
constexpr const char* kPasswordPurpose = "512fe4";

// The campaign's end of turn asks a side without a password for one: the password screen (mode 8) over the frozen
// mission screen, a copy of the display that the screen takes at its start (the road of the password test, the
// pointer put on the end-turn button some frames before its click). In the 3dfx build, by the processor and by
// OpenGL, the screen with its prompt ("ask") and with the typed text ("typed") is the software build's outside
// the mission screen's 3D view: the copy is of the picture shown, the mission screen's last.
//
// But for the pointer. The password screen draws none of its own, and the software build's copy keeps the one
// the mission screen drew into its last frame, frozen on the end-turn button whatever the mouse does; the 3dfx
// build's copy is of the picture shown less the pointer (every frame without 3D starts from the picture shown
// with the region around the pointer as it was before the game drew the pointer into it), which shows no
// pointer that does not move. That is the picture a player would call right, and the test leaves the pointer's
// rectangle out: there the two builds differ by the pointer's own pixels, a handful.
TEST_F(WholeRun, ThePasswordScreenOverTheMissionScreenIsTheSameInBothEngineBuildsOutsideTheView) {
    const std::string road = road_to_set_up() + " click:" + kSetUpBack + until_page("0") + road_campaign_item() +
                             expect_word(kGameKind, 0x201, 0xffff) + road_campaign_mission(52) + " move:" +
                             kEndTurnButton + " frames:10 click:" + kEndTurnButton + until_word(kModeCurrent, 8) +
                             " frames:20" + expect_word(kPasswordPurpose, 0) +
                             " shot:ask type:KEY frames:10 shot:typed quit";
    // The pointer's rectangle on the end-turn button (20, 138): its picture lies within 16 x 24 pixels of it.
    constexpr Area kPointer{20, 138, 36, 162};
    const Runner runner = [this](const std::string& a, const std::string& b, const std::string& c) {
        return run(a, b, c);
    };
    const std::vector<Compared> compared = {{"ask", kMissionView, kWhole, kPointer},
                                            {"typed", kMissionView, kWhole, kPointer}};
    const Runs runs = expect_same_2d(runner, out_folder(), road, compared, 100, {sides_page_callback()});
    for (const std::map<std::string, Picture>* glide : {&runs.processor, &runs.opengl})
        for (const auto& [step, picture] : *glide) {
            const Apart pointer = apart_outside(picture, runs.software.at(step), {}, kPointer);
            EXPECT_GT(pointer.pixels, 20u) << step;
            EXPECT_LT(pointer.pixels, 300u) << step;
        }
}

// The mission's goal in the 3dfx build by the processor: two turns ended, the turn screen's page of the mission
// over drawn through Glide over the scene, the result screen (side 0 won), the main menu and the game's own
// quit with its exit status, as in the software build; the pictures equal their reference pictures (looked at),
// the result page (2D alone) the software build's, its figures those of the road's draws.
TEST_F(WholeRun, TheMissionsGoalInThe3dfxBuildByTheProcessorEndsItOnTheResultScreenAndTheGameQuits) {
    RunResult r = run(road_goal(), glide_switches(1), processor_environment());
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_goal(r);
    expect_reference_picture(out_folder() + "/over.png", "glide_turn_mission_over.png");
    expect_reference_picture(out_folder() + "/result.png", "mission_result_won.png");
}

// The mission's goal with Glide drawn by OpenGL (skipped without a display): the same road and checks as by the
// processor; the mission-over page (Glide's scene under the turn screen's 2D) and the result page within the
// tolerance of the other OpenGL runs against the processor's reference pictures.
TEST_F(WholeRun, TheMissionsGoalInThe3dfxBuildByOpenGlDrawsTheProcessorsPictures) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for an OpenGL window";
    RunResult r = run(road_goal(), glide_switches(1), opengl_environment());
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    if (no_opengl_here(r)) GTEST_SKIP() << "no OpenGL 3.3 here: " << opening_lines(r);
    ASSERT_NE(r.output.find("drawn by the graphics card"), std::string::npos)
        << "the run was to draw by OpenGL:\n" << opening_lines(r);
    expect_goal(r);
    expect_processor_picture(shot(out_folder(), "over"), reference("glide_turn_mission_over.png"), "over");
    expect_processor_picture(shot(out_folder(), "result"), reference("mission_result_won.png"), "result");
}

// The engine's video decoder on the road: the game plays no video, but its texture loader hands every texture
// that is not 256 x 256 raw texels to the engine's decoder (engine entry 54), and the mission screen's ridge
// shows such a texture, a VISN frame of 64 x 64 texels. When the mission screen draws it, the texture's record
// holds its slot of the engine's texture memory, and the slot holds the frame as the tests' reference decoder
// gives it, texel for texel, in both builds (each decodes with its own copy of the decoder); the software build,
// which copies texels to the screen as they are, shows them on the ridge.
// The fifth block of texture memory the run takes (the effects' sprites, which every engine start-up makes
// resident, take one before it); the memory begins at the first block boundary above the block the game allocates
// for it, whose place follows from the sizes of the data files loaded before it (the fonts among them).
constexpr uint32_t kRidgeSlot = 0x200e0000;
constexpr uint32_t kRidgeRecord[2] = {0x16015b4c + 32 * 3, 0x15011988 + 32 * 3};  // software, 3dfx

std::string ridge_texel_peeks() {
    std::string script;
    for (uint32_t y = 0; y < kRidgeTexels; ++y)
        for (uint32_t x = 0; x < kRidgeTexels; x += 2) script += " peek:" + hex_text(kRidgeSlot + 512 * y + 2 * x);
    return script;
}

TEST_F(WholeRun, TheRidgesVisnFrameIsDecodedIntoItsTextureSlotByBothEngineBuilds) {
    const std::vector<uint16_t> frame = synthetic_ridge_picture();
    ASSERT_EQ(frame.size(), size_t{kRidgeTexels} * kRidgeTexels);
    std::vector<std::string> expected;
    for (uint32_t i = 0; i < frame.size(); i += 2) expected.push_back("0x" + hex_text(frame[i] | uint32_t{frame[i + 1]} << 16));
    for (uint32_t b = 0; b < 2; ++b) {
        SCOPED_TRACE(b == 0 ? "software build" : "3dfx build");
        const std::string script = road_to_mission_screen() + " expect:" + hex_text(kRidgeRecord[b]) + "," +
                                   hex_text(kRidgeSlot) + ridge_texel_peeks() + " shot:mission quit";
        RunResult r = b == 0 ? run(script, software_switches()) : run(script, glide_switches(1), processor_environment());
        expect_reports(r, {sides_page_callback()});
        expect_clean_road(r);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(peeked(r.output), expected);
        if (b != 0) continue;
        // The ridge on the screen: its pixels take the frame's colours.
        std::set<uint32_t> colours;
        for (uint16_t t : frame)
            colours.insert(((t >> 11) * 255 / 31) << 16 | (((t >> 5) & 63) * 255 / 63) << 8 | (t & 31) * 255 / 31);
        const Picture p = shot(out_folder(), "mission");
        ASSERT_EQ(p.width, 640u);
        size_t shown = 0;
        for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) shown += colours.count(uint32_t(p.rgb[i]) << 16 | uint32_t(p.rgb[i + 1]) << 8 | p.rgb[i + 2]);
        EXPECT_GT(shown, 10000u) << "pixels of the ridge's texels on the screen";
    }
}

}  // namespace
}  // namespace whole_run
