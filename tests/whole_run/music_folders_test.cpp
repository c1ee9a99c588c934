// The game with whatever its music folder holds: no folder, only the files of the set of tracks that the game
// does not choose, files that are no Ogg Vorbis streams, one good track among bad ones. The main menu runs its
// frames and answers its clicks, and the road goes on to a mission's screen; a track that cannot start is passed
// over, once a frame, until the game has gone twice round its list of tracks, and the music is then silent; a
// track that can play plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

namespace fs = std::filesystem;

// The CD device's words: the state (2 open, 1 a track asked for) and the playlist's position.
constexpr const char* kCdState = "4fe670";
constexpr const char* kPlaylistPosition = "4fe820";
constexpr uint32_t kCdStateAddress = 0x4fe670, kPlaylistPositionAddress = 0x4fe820;

bool have_sox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

enum class Track { good, bad };
struct MusicFile {
    const char* name;
    Track kind;
};

void write_music(const fs::path& folder, const std::vector<MusicFile>& files) {
    for (const MusicFile& f : files) {
        const fs::path path = folder / f.name;
        if (f.kind == Track::bad) {
            std::ofstream(path, std::ios::binary) << "OggS but not really";
            continue;
        }
        const std::string command =
            "sox -n -r 22050 -c 2 '" + path.string() + "' synth 10 sine 440 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
}

// The CD's plays that the trace printed, in turn.
std::vector<uint32_t> cd_plays(const std::string& output) {
    std::vector<uint32_t> plays;
    const std::string mark = "  CD play ";
    for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1))
        plays.push_back(static_cast<uint32_t>(std::stoul(output.substr(at + mark.size()))));
    return plays;
}

// The music peaks that the script's "audio" steps printed, in turn.
std::vector<double> music_peaks(const std::string& output) {
    std::vector<double> peaks;
    const std::string mark = ", music peak ";
    for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1))
        peaks.push_back(std::stod(output.substr(at + mark.size())));
    return peaks;
}

// The main menu's list of tracks is "02 03 04 05"; the mission's read at the set-up page's start plays the next
// entry of that list, and the unit screen sets its own, "2 3", which the mission screen keeps. The game chooses
// the set of files music/Arack*. A list is taken only when none of its numbers is above the largest track number
// of the folder's files (of either set): with no folder the game plays nothing.
TEST_F(WholeRun, WhateverTheMusicFolderHoldsTheMenuAndAMissionRunTheirFramesAndAnswerTheirClicks) {
    // Twice round the menu's list; the read's play of its next entry, then twice round the unit screen's list.
    const std::vector<uint32_t> menu_twice_round = {2, 3, 4, 5, 2, 3, 4, 5}, mission_twice_round = {2, 2, 3, 2, 3};
    struct Folder {
        const char* name;
        std::vector<MusicFile> files;
        bool folder;
        bool plays;  // a track of the set the game chooses can play
        // The CD's words when the menu, then the mission screen, has run its frames: its state and the playlist's
        // position (none where a track plays and the list goes on round); the plays of each.
        uint32_t state;
        std::optional<uint32_t> menu_position, mission_position;
        std::optional<std::vector<uint32_t>> menu_plays, mission_plays;
    };
    const Folder folders[] = {
        {"no music folder", {}, false, false, 2, 0, 0, std::vector<uint32_t>{}, std::vector<uint32_t>{}},
        {"only the other set's files",
         {{"track02.ogg", Track::good}, {"track03.ogg", Track::good}, {"track04.ogg", Track::good},
          {"track05.ogg", Track::good}},
         true, false, 1, 4, 2, menu_twice_round, mission_twice_round},
        {"every file undecodable",
         {{"arack02.ogg", Track::bad}, {"arack03.ogg", Track::bad}, {"arack04.ogg", Track::bad},
          {"Arack05.ogg", Track::bad}},
         true, false, 1, 4, 2, menu_twice_round, mission_twice_round},
        {"one good file among bad ones",
         {{"arack02.ogg", Track::bad}, {"ARACK03.OGG", Track::good}, {"arack04.ogg", Track::bad},
          {"arack05.ogg", Track::bad}},
         true, true, 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    const std::string words = std::string(" peek:") + kCdState + " peek:" + kPlaylistPosition + " audio";
    const std::string script = std::string("move:20,20 frames:20") + expect_word(kMenuPage, 0) + words + " " +
                               road_to_mission_screen() + " frames:30" + words + " quit";
    const fs::path music = fs::path(game_folder()) / "music";
    for (const Folder& f : folders) {
        SCOPED_TRACE(f.name);
        const bool good_file =
            std::any_of(f.files.begin(), f.files.end(), [](const MusicFile& m) { return m.kind == Track::good; });
        if (good_file && !have_sox()) continue;
        fs::remove_all(music);
        if (f.folder) fs::create_directories(music);
        write_music(music, f.files);
        RunResult r = run(script, "--addon", std::string(kHeadless) + " RECOMP_TRACE=mciSendCommandA");
        // The end of the output: a game whose notices never stop fills it with its plays.
        SCOPED_TRACE(r.output.substr(r.output.size() > 20000 ? r.output.size() - 20000 : 0));
        expect_reports(r, {sides_page_callback()});
        expect_road_ended(r);
        // The menu's part of the output ends with its "audio" step's line.
        const size_t menu_end = r.output.find("sound peak ");
        ASSERT_NE(menu_end, std::string::npos);
        const std::vector<uint32_t> menu_plays = cd_plays(r.output.substr(0, menu_end)),
                                    mission_plays = cd_plays(r.output.substr(menu_end));
        if (f.menu_plays) {
            EXPECT_EQ(menu_plays, *f.menu_plays) << "twice round the list, then silent";
        }
        if (f.mission_plays) {
            EXPECT_EQ(mission_plays, *f.mission_plays);
        }
        const std::map<uint32_t, uint32_t> cd_words = peeked_words(r.output.substr(0, menu_end)),
                                           mission_words = peeked_words(r.output.substr(menu_end));
        const uint32_t state = kCdStateAddress, position = kPlaylistPositionAddress;
        EXPECT_EQ(cd_words.at(state), f.state);
        EXPECT_EQ(mission_words.at(state), f.state);
        if (f.menu_position) {
            EXPECT_EQ(cd_words.at(position), *f.menu_position);
        }
        if (f.mission_position) {
            EXPECT_EQ(mission_words.at(position), *f.mission_position);
        }
        const std::vector<double> peaks = music_peaks(r.output);
        ASSERT_EQ(peaks.size(), 2u);
        if (f.plays) {
            // Track 2 is passed over and track 3 plays (for longer than the road lasts), in the menu and on the
            // mission screen.
            ASSERT_GE(menu_plays.size(), 2u);
            EXPECT_EQ(menu_plays[0], 2u);
            EXPECT_EQ(menu_plays[1], 3u);
            EXPECT_NE(std::find(mission_plays.begin(), mission_plays.end(), 3u), mission_plays.end());
            EXPECT_GT(peaks[0], 0.1);
            EXPECT_GT(peaks[1], 0.1);
        } else {
            EXPECT_EQ(peaks[0], 0.0);
            EXPECT_EQ(peaks[1], 0.0);
        }
    }
}

}  // namespace
}  // namespace whole_run
