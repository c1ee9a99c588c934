#include "whole_run/whole_run.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "whole_run/synthetic_game.h"

namespace whole_run {

namespace fs = std::filesystem;

WholeRun::WholeRun() {
    std::string pattern = (fs::temp_directory_path() / "whole-run-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    make_synthetic_game().write(game_folder());
    fs::create_directories(out_folder());
}

WholeRun::~WholeRun() {
    std::error_code ec;
    if (!std::getenv("WHOLE_RUN_KEEP")) fs::remove_all(root_, ec);
}

std::string WholeRun::game_folder() const { return (fs::path(root_) / "game").string(); }
std::string WholeRun::out_folder() const { return (fs::path(root_) / "out").string(); }

RunResult WholeRun::run(const std::string& script, const std::string& switches, const std::string& environment) {
    std::string command = "cd '" + root_ + "' && env " + environment + " SDL_AUDIO_DRIVER=dummy RECOMP_SCRIPT='" + script +
                          "' RECOMP_OUT='" + out_folder() + "' timeout 120 '" RECOMP_WHOLE_RUN_GAME "' '" +
                          game_folder() + "' " + switches + " 2>&1";
    RunResult r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
    int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream log(fs::path(root_) / "recomp-crash.log");
    std::stringstream text;
    text << log.rdbuf();
    r.crash_log = text.str();
    return r;
}

std::vector<StepCall> step_calls(const std::string& output) {
    std::vector<StepCall> calls;
    std::vector<size_t> open_calls;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        size_t open = line.find('(');
        if (open != std::string::npos && open > 0 && line.find(") floats (") != std::string::npos &&
            line.find(' ') > open) {
            calls.push_back({line.substr(0, open), open_calls.size()});
            open_calls.push_back(calls.size() - 1);
        } else if (line.starts_with("  = eax ") && !open_calls.empty()) {
            StepCall& c = calls[open_calls.back()];
            open_calls.pop_back();
            c.result = static_cast<uint32_t>(std::stoul(line.substr(8, line.find(' ', 8) - 8), nullptr, 16));
            c.returned = true;
        }
    }
    return calls;
}

std::optional<Picture> read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    Picture p{image.width, image.height, std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return p;
}

std::optional<Picture> read_reference(const std::string& name) {
    return read_png(std::string(RECOMP_WHOLE_RUN_DIR) + "/" + name);
}

void expect_reference_picture(const std::string& shot_path, const std::string& reference_name) {
    auto shot = read_png(shot_path);
    auto reference = read_png(std::string(RECOMP_WHOLE_RUN_DIR) + "/" + reference_name);
    ASSERT_TRUE(shot) << shot_path;
    ASSERT_TRUE(reference) << reference_name;
    ASSERT_EQ(shot->width, 640u);
    ASSERT_EQ(shot->height, 480u);
    ASSERT_EQ(reference->width, shot->width);
    ASSERT_EQ(reference->height, shot->height);
    size_t differing = 0;
    for (size_t i = 0; i < shot->rgb.size(); i += 3)
        differing += !std::equal(shot->rgb.begin() + static_cast<long>(i), shot->rgb.begin() + static_cast<long>(i + 3),
                                 reference->rgb.begin() + static_cast<long>(i));
    EXPECT_EQ(differing, 0u) << "pixels differ from " << reference_name;
}

std::string hex_text(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

std::string road_to_mission_screen() {
    return std::string("move:20,20 wait:0.5 expect:") + kMenuPage + ",0 click:" + kSkirmishButton + " wait:0.5 expect:" +
           kMenuPage + ",c click:" + kSidesStartButton + " wait:0.5 expect:" + kMenuPage + ",a click:" + kFirstRow +
           " wait:0.5 click:" + kSetUpStart + " wait:2 expect:" + kModeCurrent + ",2 click:" + kUnitsStart +
           " wait:2 expect:" + kModeCurrent + ",3";
}

// The walk and the strike's presentation each take a few seconds of frames: the strike waits up to 100 frames
// for its shot's impact.
std::string road_move() {
    return std::string(" click:") + kRunnerOne + " wait:1 expect:" + kSelectedUnit + "," + hex_text(kRunnerOneId) +
           ",ffff click:" + kMoveTarget + " wait:6";
}

std::string road_strike() { return std::string(" click:") + kStrikeTarget + " wait:10"; }

void expect_clean_road(const RunResult& r) {
    EXPECT_EQ(r.crash_log, "");
    EXPECT_EQ(r.output.find("no recompiled code"), std::string::npos);
    EXPECT_EQ(r.output.find("doesn't have"), std::string::npos);
    EXPECT_EQ(r.output.find("expect failed"), std::string::npos);
}

}  // namespace whole_run
