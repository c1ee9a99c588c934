#include "whole_run/whole_run.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/checked_files.h"
#include "whole_run/synthetic_game.h"

namespace whole_run {

namespace fs = std::filesystem;

namespace {
void remove_unless_kept(const std::string& root) {
    std::error_code ec;
    if (!std::getenv("WHOLE_RUN_KEEP")) fs::remove_all(root, ec);
}
}  // namespace

// A folder or file that cannot be made (a full disk) fails the test in its fixture's constructor, naming it and
// the system's error. The destructor does not run then: the constructor removes what it made itself.
WholeRun::WholeRun()
    : root_(recomp::test::make_temp_folder((fs::temp_directory_path() / "whole-run-XXXXXX").string())) {
    try {
        make_synthetic_game().write(game_folder());
        fs::create_directories(out_folder());
    } catch (...) {
        remove_unless_kept(root_);
        throw;
    }
}

WholeRun::~WholeRun() { remove_unless_kept(root_); }

std::string whole_run_program() { return RECOMP_WHOLE_RUN_GAME; }

std::string WholeRun::game_folder() const { return (fs::path(root_) / "game").string(); }
std::string WholeRun::out_folder() const { return (fs::path(root_) / "out").string(); }

std::optional<int> run_command(const std::string& command, std::string& output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    return pclose(pipe);
}

namespace {

// The step that prints every call of the game's report function, which a script may have only as its first.
constexpr const char* kShowReports = "errors:453e00 ";
constexpr const char* kFrameTime = "clock:frames ";
constexpr const char* kReportPrefix = "game error from ";

// The script's lines about steps it did not take as written: a step it does not know, and a leading step (errors:,
// watch:, clock:) after the first steps, which ends the run; a road with one of them does not run as its test says.
std::string script_step_faults(const std::string& output) {
    std::string faults;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("unknown script step") || line.starts_with("script step out of place"))
            faults += "  " + line + "\n";
    return faults;
}

std::vector<std::string> report_lines(const std::string& output) {
    std::vector<std::string> reports;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.starts_with(kReportPrefix)) reports.push_back(line);
    return reports;
}

// Counts one more of `key` in `counts`, which keeps the keys in the order of their first coming.
template <typename Key>
void count_in_order(std::vector<std::pair<Key, uint32_t>>& counts, const Key& key) {
    auto at = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == key; });
    if (at == counts.end())
        counts.emplace_back(key, 1);
    else
        ++at->second;
}

// The distinct lines in the order of their first coming, each with its count.
std::vector<std::pair<std::string, uint32_t>> distinct_reports(const std::vector<std::string>& lines) {
    std::vector<std::pair<std::string, uint32_t>> distinct;
    for (const std::string& line : lines) count_in_order(distinct, line);
    return distinct;
}

std::string reports_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& [line, count] : distinct_reports(lines))
        text += "  " + std::to_string(count) + " x " + line + "\n";
    return text.empty() ? "  none\n" : text;
}

}  // namespace

void WholeRun::TearDown() {
    // A test that already failed fatally may not have reached its checks.
    if (HasFatalFailure()) return;
    const std::lock_guard hold(runs_lock_);
    for (size_t i = 0; i < runs_.size(); ++i)
        if (!runs_[i]->checked)
            ADD_FAILURE() << "the reports of run " << i + 1 << " of the test were not checked:\n"
                          << reports_text(runs_[i]->lines);
}

RunResult WholeRun::run(const std::string& script, const std::string& switches, const std::string& environment,
                        RunClock clock) {
    const std::string set_up = std::string(kShowReports) + (clock == RunClock::frames ? kFrameTime : "");
    std::string command = "cd '" + root_ + "' && env " + environment + " SDL_AUDIO_DRIVER=dummy RECOMP_SCRIPT='" +
                          set_up + script + "' RECOMP_OUT='" + out_folder() + "' timeout " +
                          std::to_string(kRunGuardSeconds) + " " + program_prefix_ + " '" RECOMP_WHOLE_RUN_GAME "' '" +
                          game_folder() + "' " + switches + " 2>&1";
    RunResult r;
    {
        const std::lock_guard hold(runs_lock_);
        runs_.push_back(r.reports);
    }
    const std::optional<int> status = run_command(command, r.output);
    r.reports->lines = report_lines(r.output);
    if (const std::string faults = script_step_faults(r.output); !faults.empty())
        ADD_FAILURE() << "the script's steps were not taken as written:\n" << faults;
    if (!status) return r;
    r.status = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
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

namespace {

// Writes the picture as a compressed PNG (the program saves its pictures uncompressed): indexed when it has at
// most 256 colours, as most of the game's screens do.
bool write_compressed_png(const std::string& path, const Picture& picture) {
    std::map<uint32_t, uint8_t> colours;
    std::vector<uint8_t> indexed;
    indexed.reserve(picture.rgb.size() / 3);
    for (size_t i = 0; i < picture.rgb.size() && colours.size() <= 256; i += 3) {
        const uint32_t rgb = uint32_t{picture.rgb[i]} << 16 | uint32_t{picture.rgb[i + 1]} << 8 | picture.rgb[i + 2];
        auto [at, added] = colours.try_emplace(rgb, static_cast<uint8_t>(colours.size()));
        indexed.push_back(at->second);
    }
    const bool palette = colours.size() <= 256;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_compression_level(png, 9);
        png_set_IHDR(png, info, picture.width, picture.height, 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        std::vector<png_color> entries(colours.size());
        for (const auto& [rgb, index] : colours)
            entries[index] = {static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8), static_cast<png_byte>(rgb)};
        if (palette) {
            png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
            png_set_filter(png, 0, PNG_FILTER_NONE);
        }
        png_write_info(png, info);
        const size_t row_bytes = static_cast<size_t>(picture.width) * (palette ? 1 : 3);
        const uint8_t* rows = palette ? indexed.data() : picture.rgb.data();
        for (uint32_t y = 0; y < picture.height; ++y) png_write_row(png, rows + y * row_bytes);
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && written;
}

}  // namespace

void expect_reference_picture(const std::string& shot_path, const std::string& reference_name,
                              const std::vector<Rect>& ignored) {
    auto shot = read_png(shot_path);
    auto reference = read_reference(reference_name);
    ASSERT_TRUE(shot) << shot_path;
    ASSERT_EQ(shot->width, 640u);
    ASSERT_EQ(shot->height, 480u);
    // WHOLE_RUN_UPDATE set: a picture that differs from its reference outside the rectangles left out (or has
    // none) becomes the new reference, to be looked at before it is committed.
    const bool update = std::getenv("WHOLE_RUN_UPDATE") != nullptr;
    const bool comparable = reference && reference->width == shot->width && reference->height == shot->height;
    if (!update) {
        ASSERT_TRUE(reference) << reference_name;
        ASSERT_EQ(reference->width, shot->width);
        ASSERT_EQ(reference->height, shot->height);
    }
    size_t differing = 0;
    for (size_t i = 0; comparable && i < shot->rgb.size(); i += 3) {
        const uint32_t x = static_cast<uint32_t>(i / 3 % shot->width), y = static_cast<uint32_t>(i / 3 / shot->width);
        if (std::any_of(ignored.begin(), ignored.end(),
                        [&](const Rect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }))
            continue;
        differing += !std::equal(shot->rgb.begin() + static_cast<long>(i), shot->rgb.begin() + static_cast<long>(i + 3),
                                 reference->rgb.begin() + static_cast<long>(i));
    }
    if (update && (!comparable || differing != 0)) {
        const std::string path = std::string(RECOMP_WHOLE_RUN_DIR) + "/" + reference_name;
        ASSERT_TRUE(write_compressed_png(path, *shot)) << path;
        std::printf("whole run: reference picture %s drawn again\n", reference_name.c_str());
        return;
    }
    EXPECT_EQ(differing, 0u) << "pixels differ from " << reference_name;
}

std::string hex_text(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

std::string expect_word(const char* at, uint32_t value, uint32_t mask) {
    return std::string(" expect:") + at + "," + hex_text(value) + "," + hex_text(mask);
}

std::string until_word(const char* at, uint32_t value, const char* deadline) {
    return std::string(" until:") + at + "," + hex_text(value) + (deadline ? std::string(",ffffffff,") + deadline : "");
}

std::string until_page(const char* page) { return std::string(" until:") + kMenuPage + "," + page + " frames:10"; }

std::string road_to_sides_page() {
    return std::string("move:20,20 frames:10 expect:") + kMenuPage + ",0 click:" + kSkirmishButton + until_page("c");
}

std::string road_to_set_up() { return road_to_sides_page() + " click:" + kSidesStartButton + until_page("a"); }

std::string road_first_row() {
    return std::string(" click:") + kFirstRow + " until:" + kMissionStem + "," + kStemStart + " frames:10";
}

// The unit screen (25 frames a second) and the mission screen (30) are given two seconds of frames after they
// became current.
std::string road_start_mission() {
    return std::string(" click:") + kSetUpStart + " until:" + kModeCurrent + ",2 frames:50 click:" + kUnitsStart +
           " until:" + kModeCurrent + ",3 frames:60";
}

std::string road_to_mission_screen() { return road_to_set_up() + road_first_row() + road_start_mission(); }

// The unit screen shows 25 frames a second, the mission screen 30, the menus and the saved-games screen 20.
std::string road_campaign_item() {
    return std::string(" click:") + kCampaignButton + until_word(kModeCurrent, 2) + until_word(kUnitPage, 6) +
           " frames:75";
}

std::string road_campaign_mission(uint32_t code, const char* place) {
    return std::string(" move:") + place + " frames:25 click:" + place + until_word(kMapSelection, code) +
           " frames:25 click:" + place + until_word(kUnitPage, 1) + " frames:75" + road_briefing_start();
}

std::string road_briefing_start() {
    return std::string(" move:") + kBriefingStart + " frames:25 click:" + kBriefingStart + until_word(kModeCurrent, 3) +
           " frames:90";
}

std::string road_save_campaign(const std::string& name) {
    return std::string(" click:") + kEndTurnButton + until_word(kModeCurrent, 5) + " frames:60" +
           expect_word(kSavedGamesUse, 3) + " move:" + kFirstSlot + " frames:6 click:" + kFirstSlot +
           " frames:6 type:" + name + " frames:6 key:9" + until_word(kModeCurrent, 1) + " frames:40";
}

std::string road_saved_campaigns() {
    return std::string(" move:") + kSavedCampaigns + " frames:6 click:" + kSavedCampaigns +
           until_word(kModeCurrent, 5) + " frames:20";
}

std::string road_load_first_slot() {
    return std::string(" move:") + kFirstSlot + " frames:6 click:" + kFirstSlot + until_word(kModeCurrent, 6);
}

std::pair<uint32_t, uint32_t> stem_words(const std::string& stem) {
    uint32_t words[2] = {0, 0};
    std::memcpy(words, stem.data(), std::min<size_t>(stem.size(), 7));
    return {words[0], words[1]};
}

std::string road_to_mission(const std::string& mission) {
    const auto [first, second] = stem_words(mission);
    const uint32_t stem = static_cast<uint32_t>(std::stoul(kMissionStem, nullptr, 16));
    return road_to_set_up() + road_first_row() + " poke:" + hex_text(stem) + "," + hex_text(first) +
           " poke:" + hex_text(stem + 4) + "," + hex_text(second) + road_start_mission() +
           expect_word(kProgressStem, first);
}

// The camera's turn to the selected unit takes a second of frames, the walk and the strike's presentation each a
// few seconds: the strike waits up to 100 frames for its shot's impact.
std::string road_move() {
    return std::string(" click:") + kRunnerOne + " until:" + kSelectedUnit + "," + hex_text(kRunnerOneId) +
           ",ffff frames:30 click:" + kMoveTarget + " frames:180";
}

std::string road_strike() { return std::string(" click:") + kStrikeTarget + " frames:300"; }

// The failed expectation and the script's last few steps before it, so that a failure reads plainly even where
// the whole output is cut short.
std::string failed_expectation(const std::string& output) {
    std::vector<std::string> steps;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const bool step = line.starts_with("expect ") || line.starts_with("frame ") || line.starts_with("changed ") ||
                          line.starts_with("peek ") || line.starts_with("poke ");
        if (!step) continue;
        steps.push_back(line);
        if (line.starts_with("expect failed")) break;
    }
    if (steps.empty() || !steps.back().starts_with("expect failed")) return "";
    const size_t first = steps.size() > 12 ? steps.size() - 12 : 0;
    std::string text;
    for (size_t i = first; i < steps.size(); ++i) text += steps[i] + "\n";
    return text;
}

void expect_reports(const RunResult& r, const std::vector<GameReport>& expected) {
    r.reports->checked = true;
    // Each line is the report named by the longest line that begins it; the named reports in the order of their
    // first coming, with their counts.
    std::vector<std::pair<size_t, uint32_t>> made;
    std::vector<std::string> unnamed;
    for (const std::string& line : r.reports->lines) {
        size_t named = expected.size();
        for (size_t i = 0; i < expected.size(); ++i)
            if (line.starts_with(expected[i].line) &&
                (named == expected.size() || expected[i].line.size() > expected[named].line.size()))
                named = i;
        if (named == expected.size()) {
            unnamed.push_back(line);
            continue;
        }
        count_in_order(made, named);
    }
    bool same = unnamed.empty() && made.size() == expected.size();
    for (size_t i = 0; same && i < made.size(); ++i)
        same = made[i].first == i &&
               made[i].second == expected[i].times;
    if (same) return;
    std::string named;
    for (const GameReport& e : expected)
        named += "  " + std::to_string(e.times) + " x " + e.line +
                 " (" + e.reason + ")\n";
    ADD_FAILURE() << "the run's reports (distinct lines in the order they came, with their counts):\n"
                  << reports_text(r.reports->lines) << "the reports named, each the beginning of its lines:\n"
                  << (named.empty() ? "  none\n" : named);
}

std::vector<GameReport> joined(std::vector<GameReport> a, const std::vector<GameReport>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

GameReport sides_page_callback(uint32_t openings) {
    return {"game error from 0x43c650: ", openings,
            "the sides page's draw callback, which the page's builder sets to the report function itself: the page's "
            "full redraw as it opens calls it with nothing to report"};
}

std::vector<GameReport> missing_text_page_reports(uint32_t draws) {
    std::vector<GameReport> reports = {
        {"game error from 0x43d820: @4c0538 | 0x806 |  | 0xffffffff | 0xffffffff", draws,
         "the progress page's text file is missing: the parse's open gives the invalid handle, whose size cannot "
         "be read (line 2054)"},
        {"game error from 0x43eab0:  | 0x1fb |  |  | ", draws, "the page reader's failed parse (line 507)"},
        {"game error from 0x457770:  |  |  |  | ", 1,
         "the progress page's draw of the page it could not read, as the page opens"}};
    if (draws > 1)
        reports.push_back({"game error from 0x457770:  |  |  | 0x0 | 0x114", draws - 1,
                           "the same at each later draw, whose stack holds another caller's words"});
    return reports;
}

std::vector<GameReport> charge_blast_reports() {
    return {{"game error from 0x4779c0: %s %s %d %s | 0x0 | 0x1ad | entities.c |", 1,
             "the countdown's removal of the charge that its own blast removed (line 429)"},
            {"game error from 0x40b2d0: 0x0 | 0x978 |", 1, "the countdown's failed removal (line 2424)"},
            {"game error from 0x409940: 0x0 | 0xb5 |", 1, "the sequence's failed step (line 181)"}};
}

std::vector<GameReport> ridge_strike_reports() {
    return {{"game error from 0x440800: ", 1, "the script's command that reports its variables"},
            {"game error from 0x440880: %s %s %d %s | the events of the ridge |", 1,
             "the script's command that reports a text of its own"},
            {"game error from 0x477ae0: %s %s %d %s | 0x0 | 0x204 |", 1,
             "the announcement's lookup of the empty cell's entity (line 516)"},
            {"game error from 0x422d40: ", 1, "the announcement's effect at the entity it did not find"},
            {"game error from 0x43e030:  | 0xa5d |", 1, "the script's end of a text page that is not in use (line 2653)"}};
}

void expect_clean_road(const RunResult& r) {
    EXPECT_EQ(r.crash_log, "");
    EXPECT_EQ(r.output.find("no recompiled code"), std::string::npos);
    EXPECT_EQ(r.output.find("doesn't have"), std::string::npos);
    EXPECT_EQ(r.output.find("expect failed"), std::string::npos) << failed_expectation(r.output);
}

void expect_road_ended(const RunResult& r) {
    expect_clean_road(r);
    EXPECT_NE(r.output.find("the script ended the run"), std::string::npos);
    EXPECT_EQ(r.status, 0);
}

std::map<uint32_t, uint64_t> hit_counts(const std::string& output) {
    std::map<uint32_t, uint64_t> hits;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with("hit ")) continue;
        std::istringstream fields(line.substr(4));
        uint32_t address = 0;
        uint64_t count = 0;
        fields >> std::hex >> address >> std::dec >> count;
        hits[address] = count;
    }
    return hits;
}

std::map<uint32_t, uint32_t> peeked_words(const std::string& output) {
    std::map<uint32_t, uint32_t> words;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with("peek ")) continue;
        const size_t equals = line.find(" = 0x");
        if (equals == std::string::npos) continue;
        words[static_cast<uint32_t>(std::stoul(line.substr(5, equals - 5), nullptr, 16))] =
            static_cast<uint32_t>(std::stoul(line.substr(equals + 5), nullptr, 16));
    }
    return words;
}

std::string entity_word(uint32_t id, uint32_t offset) {
    return std::string("@") + kEntityTablePointer + "+" + hex_text(kEntitySize * id + offset);
}

std::string expect_entity_byte(uint32_t id, uint32_t offset, uint32_t value, uint32_t mask) {
    return " expect:" + entity_word(id, offset) + "," + hex_text(value) + "," + hex_text(mask);
}

std::string peek_units() {
    std::string steps = std::string(" peek:") + kEntityTablePointer;
    for (uint32_t id = 0; id < 6; ++id) steps += " peek:" + entity_word(id, 20) + " peek:" + entity_word(id, 64);
    return steps;
}

UnitState unit_state(const std::map<uint32_t, uint32_t>& words, uint32_t id) {
    const uint32_t pointer = static_cast<uint32_t>(std::stoul(kEntityTablePointer, nullptr, 16));
    const uint32_t at = entity_at(id, words.count(pointer) ? words.at(pointer) : 0);
    const uint32_t a = words.count(at + 20) ? words.at(at + 20) : 0;
    const uint32_t b = words.count(at + 64) ? words.at(at + 64) : 0;
    return {(a >> 16) & 0xff, (b >> 16) & 0xff, (b >> 24) & 0xff};
}

std::string road_first_turn() {
    return road_to_mission_screen() + kSteadyDraws + road_move_and_strike() + road_close_page() + peek_units() +
           " profile" + road_end_turn() + " expect:" + kTurnCounter + ",200,ff00" + peek_units() +
           " shot:turn2 hits:400000 quit";
}

namespace {
// The units after the computer's side acted, at the road's draws: its lancer's cannon hits the player's runner of
// cell (4, 4) twice (6 to 1, then 0: destroyed) and the bastion twice (15 to 12 to 10); its runner walks from cell
// (7, 1) to cell (2, 1) beside the player's lancer and hits it five times with its rifle (10 to 4) before a
// mishap of its entry stops its sixth strike. Every hit is certain (a chance of 100 and the strike's 10 against a
// roll below 100) and takes at least half the weapon's damage (2 of the cannon's 4), so the cannon's three
// strikes before its entry's first mishap roll destroy the runner at every draw; what the draws change is the
// damage of each hit and whether a mishap stops, or removes, a striker. No unit of the player's answers: none
// stands ready.
struct UnitAfterTurn {
    uint32_t id;
    UnitState state;
};
constexpr uint32_t kLancerTwoId = 3;
constexpr UnitAfterTurn kUnitsAfterTurn[] = {
    {kLancerOneId, {4, 1, 1}}, {kRunnerOneId, {0, 4, 4}}, {kBastionOneId, {10, 0, 4}},
    {kLancerTwoId, {10, 6, 2}}, {kRunnerTwoId, {6, 2, 1}}, {kBastionTwoId, {19, 6, 4}},
};
}  // namespace

void expect_first_turn(const RunResult& r) {
    expect_road_ended(r);

    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kTurnEnd], 2u) << "the end of the turn and the next round";
    EXPECT_EQ(hits[kActionSequence], 1u) << "the computer's side did not act";
    EXPECT_GT(hits[kEngage], 0u);
    EXPECT_EQ(hits[kStrikeRule], 10u) << "the computer's strikes";
    EXPECT_EQ(hits[kTakeDamage], 9u) << "the computer's hits";

    std::map<uint32_t, uint32_t> words = peeked_words(r.output);
    for (const UnitAfterTurn& u : kUnitsAfterTurn) {
        const UnitState s = unit_state(words, u.id);
        EXPECT_EQ(s.strength, u.state.strength) << "unit " << u.id;
        if (u.state.strength != 0) {
            EXPECT_EQ(s.x, u.state.x) << "unit " << u.id;
            EXPECT_EQ(s.y, u.state.y) << "unit " << u.id;
        }
    }
}

namespace {
// The add-on's main page's credits button and the credits page's quit button.
constexpr const char* kAddOnCreditsButton = "320,295";
constexpr const char* kCreditsQuitButton = "140,435";
}  // namespace

// The rules' draws are set on the mission screen of each turn (kSteadyDraws), whose set-up seeds them with the
// clock. The second end of a turn waits for the turn screen's phase of the mission over, then for ten seconds of
// the page's frames before its picture.
std::string road_goal() {
    std::string script = road_to_mission_screen() + kSteadyDraws + road_move_and_strike() + road_close_page() +
                         road_end_turn() + kSteadyDraws;
    script += std::string(" expect:") + kModeCurrent + ",3 expect:" + kTurnCounter + ",200,ff00" + road_turn_screen() +
              " until:" + kTurnPhase + ",3,ffffffff," + kLongDeadline + " frames:300";
    script += std::string(" expect:") + kModeCurrent + ",6 expect:" + kTurnCounter +
              ",300,ff00 shot:over click:320,240 until:" + kModeCurrent + ",4 frames:60 expect:" + kSideZeroState +
              ",3 shot:result click:" + kResultMenuChoice + " until:" + kModeCurrent + ",1" + until_page("0") +
              " click:" + kAddOnCreditsButton + until_page("f") + " click:" + kCreditsQuitButton + " until:" +
              kMenuPage + ",ffffffff";
    return script;
}

void expect_goal(const RunResult& r) {
    expect_clean_road(r);
    EXPECT_EQ(r.output.find("the script ended the run"), std::string::npos);
    EXPECT_NE(r.output.find("the game exited with code 1"), std::string::npos);
    EXPECT_EQ(r.status, 1);
}

}  // namespace whole_run
