// The game with whatever its music folder holds: no folder, only the files of the set of tracks that the game
// does not choose, files that are no Ogg Vorbis streams, files that hold no sound (an encode of nothing, a track
// cut right behind its headers, two samples), one good track among bad ones, a list that names a bad track twice
// before a good one. The main menu runs its frames and answers its clicks, and the road goes on to a mission's
// screen, on frame time and on the wall clock; a track that gives no sound is passed over, at most one a frame,
// and the music falls silent only after more such tracks in a row than the game's playlist can hold; a track that
// can play plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/checked_files.h"
#include "support/ogg_files.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

namespace fs = std::filesystem;

// The CD device's words: the state (2 open, 1 a track asked for) and the playlist's position.
constexpr const char* kCdState = "4fe670";
constexpr const char* kPlaylistPosition = "4fe820";
constexpr uint32_t kCdStateAddress = 0x4fe670, kPlaylistPositionAddress = 0x4fe820;
// The room of the game's playlist (0x4fe68c up to its position word), in entries: the silent tracks in a row
// after which the music falls silent are one more.
constexpr uint32_t kPlaylistRoom = (0x4fe820 - 0x4fe68c) / 4;
// The unit screen's list of tracks, a text of the game's data ("2 3"; the synthetic game holds nothing in the
// four bytes behind it).
constexpr uint32_t kUnitScreenListAddress = 0x4ca7b0;

// What a music file holds: a tone of a minute, longer than any road on either clock; a file that is no Ogg Vorbis
// stream; a valid stream that holds no sound (the encode of nothing, a tone cut right behind its headers, two
// samples).
enum class Track { good, bad, no_sound, headers_only, two_samples };
struct MusicFile {
    const char* name;
    Track kind;
};

void write_music(const fs::path& folder, const std::vector<MusicFile>& files) {
    for (const MusicFile& f : files) {
        const std::string path = (folder / f.name).string();
        const std::string encode = "oggenc -Q -r -R 22050 -C 2 -B 16 -o '" + path + "' ";
        std::string command;
        switch (f.kind) {
            case Track::bad: recomp::test::write_whole_file(path, "OggS but not really"); continue;
            case Track::good: command = "sox -n -r 22050 -c 2 '" + path + "' synth 60 sine 440 2>/dev/null"; break;
            case Track::headers_only:
                command = "sox -n -r 22050 -c 2 '" + path + "' synth 3 sine 440 2>/dev/null";
                break;
            case Track::no_sound: command = encode + "/dev/null"; break;
            case Track::two_samples: command = "head -c 8 /dev/zero | " + encode + "-"; break;
        }
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        if (f.kind == Track::headers_only) recomp::test::cut_behind_headers(path);
    }
}

// The same kind of file as each of the tracks 2 to 5 of both sets.
std::vector<MusicFile> both_sets(Track kind) {
    static const char* const names[] = {"arack02.ogg", "arack03.ogg", "arack04.ogg", "arack05.ogg",
                                        "Track02.ogg", "Track03.ogg", "Track04.ogg", "Track05.ogg"};
    std::vector<MusicFile> files;
    for (const char* name : names) files.push_back({name, kind});
    return files;
}

// The CD's plays that the trace printed, in turn.
std::vector<uint32_t> cd_plays(const std::string& output) {
    std::vector<uint32_t> plays;
    const std::string mark = "  CD play ";
    for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1))
        plays.push_back(static_cast<uint32_t>(std::stoul(output.substr(at + mark.size()))));
    return plays;
}

// The plays since the last stop of the CD: the screen's own play of its list's first entry and the game's answers
// to its notices, each the list's next entry.
std::vector<uint32_t> plays_since_the_last_stop(const std::string& output) {
    const size_t stop = output.rfind("mciSendCommandA [1, 808,");
    return cd_plays(stop == std::string::npos ? output : output.substr(stop));
}

// The music peaks that the script's "audio" steps printed, in turn.
std::vector<double> music_peaks(const std::string& output) {
    std::vector<double> peaks;
    const std::string mark = ", music peak ";
    for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1))
        peaks.push_back(std::stod(output.substr(at + mark.size())));
    return peaks;
}

// The plays go round the list from its first entry, and the playlist's position is behind the last of them.
void expect_round_the_list(const std::vector<uint32_t>& plays, const std::vector<uint32_t>& list, uint32_t position) {
    ASSERT_FALSE(plays.empty());
    for (size_t i = 0; i < plays.size(); ++i) ASSERT_EQ(plays[i], list[i % list.size()]) << "play " << i;
    EXPECT_EQ(position, (plays.size() - 1) % list.size() + 1);
}

// What the menu's part of a road, or the unit screen's and the mission screen's, plays.
enum class Music {
    none,    // nothing: no list of the game can be taken
    silent,  // its list round and round, each track given no sound passed over once a frame, nothing heard
    heard,   // its list up to the first track that can play, which plays for the rest of the road
    // The entries that its list stored before a number above the folder's tracks, which the game rejects, each
    // once: the old entry after them, a 0, is no track, and the game's play of it plays nothing.
    once,
};

// The main menu's list of tracks is "02 03 04 05"; the mission's read at the set-up page's start plays the next
// entry of that list, and the unit screen sets its own, "2 3", which the mission screen keeps. The game chooses
// the set of files music/Arack*. A list is taken only when none of its numbers is above the largest track number
// of the folder's files (of either set): with no folder the game plays nothing.
struct Folder {
    const char* name;
    std::vector<MusicFile> files;
    bool folder;
    // The unit screen's list: the game's, or the text poked over it at the run's start.
    std::vector<uint32_t> unit_list;
    Music menu, mission;
};

const std::vector<uint32_t> kMenuList = {2, 3, 4, 5}, kUnitList = {2, 3};

std::vector<Folder> music_folders() {
    return {
        {"no music folder", {}, false, kUnitList, Music::none, Music::none},
        {"only the other set's files",
         {{"track02.ogg", Track::good}, {"track03.ogg", Track::good}, {"track04.ogg", Track::good},
          {"track05.ogg", Track::good}},
         true, kUnitList, Music::silent, Music::silent},
        {"every file undecodable",
         {{"arack02.ogg", Track::bad}, {"arack03.ogg", Track::bad}, {"arack04.ogg", Track::bad},
          {"Arack05.ogg", Track::bad}},
         true, kUnitList, Music::silent, Music::silent},
        {"every file an encode of nothing", both_sets(Track::no_sound), true, kUnitList, Music::silent, Music::silent},
        {"every file cut behind its headers", both_sets(Track::headers_only), true, kUnitList, Music::silent,
         Music::silent},
        {"every file two samples", both_sets(Track::two_samples), true, kUnitList, Music::silent, Music::silent},
        {"one good file among bad ones",
         {{"arack02.ogg", Track::bad}, {"ARACK03.OGG", Track::good}, {"arack04.ogg", Track::bad},
          {"arack05.ogg", Track::bad}},
         true, kUnitList, Music::heard, Music::heard},
        // The menu's list names tracks 4 and 5 after 2 and 3: with three tracks the game stores 2 and 3 and
        // rejects the list at 4.
        {"only two tracks, encodes of nothing", {{"arack02.ogg", Track::no_sound}, {"arack03.ogg", Track::no_sound}},
         true, kUnitList, Music::once, Music::silent},
        // The menu stores 2 and 3 of its list as above; the unit screen's list, poked to "2 2 3", names the bad
        // track twice before the good one.
        {"the unit screen's list naming a bad track twice", {{"arack02.ogg", Track::bad}, {"arack03.ogg", Track::good}},
         true, {2, 2, 3}, Music::heard, Music::heard},
    };
}

// The steps that poke a list over the unit screen's list text, a text of up to seven characters.
std::string poke_unit_list(const std::vector<uint32_t>& list) {
    std::string text;
    for (uint32_t t : list) text += (text.empty() ? "" : " ") + std::to_string(t);
    EXPECT_LE(text.size(), 7u);
    text.resize(8, '\0');
    std::string steps;
    for (uint32_t word = 0; word < 2; ++word) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < 4; ++i) value |= uint32_t(uint8_t(text[4 * word + i])) << (8 * i);
        steps += " poke:" + hex_text(kUnitScreenListAddress + 4 * word) + "," + hex_text(value);
    }
    return steps;
}

class MusicFolders : public WholeRun {
protected:
    // Each folder's road, on the clock given: the menu's frames, its CD words and peaks, then the road to a
    // mission's screen and its frames, and the words and peaks again.
    void run_folders(RunClock clock) {
        if (!recomp::test::have_sox() || !recomp::test::have_oggenc()) GTEST_SKIP() << "sox or oggenc is not installed";
        const std::string words = std::string(" peek:") + kCdState + " peek:" + kPlaylistPosition + " audio";
        const fs::path music = fs::path(game_folder()) / "music";
        for (const Folder& f : music_folders()) {
            SCOPED_TRACE(f.name);
            fs::remove_all(music);
            if (f.folder) fs::create_directories(music);
            write_music(music, f.files);
            const std::string poke = f.unit_list == kUnitList ? "" : poke_unit_list(f.unit_list) + " ";
            // The deadlines of the road's own steps are theirs; the menu's frames get a minute.
            const std::string script = poke + "move:20,20 frames:20,60" + expect_word(kMenuPage, 0) + words + " " +
                                       road_to_mission_screen() + " frames:30,60" + words + " quit";
            RunResult r = run(script, "--addon", std::string(kHeadless) + " RECOMP_TRACE=mciSendCommandA", clock);
            // The end of the output: a game whose notices never stop fills it with its plays.
            SCOPED_TRACE(r.output.substr(r.output.size() > 20000 ? r.output.size() - 20000 : 0));
            expect_reports(r, {sides_page_callback()});
            expect_road_ended(r);
            // The menu's part of the output ends with its "audio" step's line.
            const size_t menu_end = r.output.find("sound peak ");
            ASSERT_NE(menu_end, std::string::npos);
            const std::string menu_part = r.output.substr(0, menu_end), mission_part = r.output.substr(menu_end);
            const std::map<uint32_t, uint32_t> menu_words = peeked_words(menu_part),
                                               mission_words = peeked_words(mission_part);
            const std::vector<double> peaks = music_peaks(r.output);
            ASSERT_EQ(peaks.size(), 2u);
            {
                SCOPED_TRACE("the menu");
                const std::vector<uint32_t> plays = cd_plays(menu_part);
                const uint32_t position = menu_words.at(kPlaylistPositionAddress);
                EXPECT_EQ(menu_words.at(kCdStateAddress), f.menu == Music::none ? 2u : 1u);
                switch (f.menu) {
                    case Music::none:
                        EXPECT_EQ(plays, std::vector<uint32_t>{});
                        EXPECT_EQ(position, 0u);
                        break;
                    case Music::silent:
                        // Not yet silent: at most one play a frame, the notice of each after the game's next frame.
                        expect_round_the_list(plays, kMenuList, position);
                        EXPECT_LE(plays.size(), kPlaylistRoom);
                        break;
                    case Music::once:
                    case Music::heard:
                        // Tracks 2 and 3 once; or track 2 passed over and track 3 playing, for longer than the menu
                        // lasts.
                        EXPECT_EQ(plays, (std::vector<uint32_t>{2, 3}));
                        EXPECT_EQ(position, 2u);
                        break;
                }
                if (f.menu == Music::heard) {
                    EXPECT_GT(peaks[0], 0.1);
                } else {
                    EXPECT_EQ(peaks[0], 0.0);
                }
            }
            {
                SCOPED_TRACE("the mission");
                const std::vector<uint32_t> plays = plays_since_the_last_stop(mission_part);
                const uint32_t position = mission_words.at(kPlaylistPositionAddress);
                EXPECT_EQ(mission_words.at(kCdStateAddress), f.mission == Music::none ? 2u : 1u);
                switch (f.mission) {
                    case Music::none:
                    case Music::once:
                        EXPECT_EQ(cd_plays(mission_part), std::vector<uint32_t>{});
                        EXPECT_EQ(position, 0u);
                        break;
                    case Music::silent:
                        expect_round_the_list(plays, f.unit_list, position);
                        // The unit screen's 50 frames and the mission screen's 90 are more than the plays before
                        // the music falls silent: on frame time, where each of their frames moves the mixer's time
                        // on, it is silent by the road's end. On the wall clock a frame may run before the mixer
                        // has mixed any of a play's sound, and the list may still go round at the end.
                        if (clock == RunClock::frames) {
                            EXPECT_EQ(plays.size(), kPlaylistRoom + 1);
                        } else {
                            EXPECT_LE(plays.size(), kPlaylistRoom + 1);
                        }
                        break;
                    case Music::heard: {
                        // The list's bad tracks are passed over, the first good one (track 3) plays on.
                        const auto good = std::find(f.unit_list.begin(), f.unit_list.end(), 3u);
                        EXPECT_EQ(plays, std::vector<uint32_t>(f.unit_list.begin(), good + 1));
                        EXPECT_EQ(position, uint32_t(good - f.unit_list.begin()) + 1);
                        break;
                    }
                }
                if (f.mission == Music::heard) {
                    EXPECT_GT(peaks[1], 0.1);
                } else {
                    EXPECT_EQ(peaks[1], 0.0);
                }
            }
        }
    }
};

TEST_F(MusicFolders, OnFrameTimeTheMenuAndAMissionRunTheirFramesAndPlayTheTracksThatCanPlay) {
    run_folders(RunClock::frames);
}

// Where a play's notice at once costs no time of the game's, on the wall clock a game answering notice with
// notice runs no frame: each road must reach its mission.
TEST_F(MusicFolders, OnTheWallClockTheMenuAndAMissionRunTheirFramesAndPlayTheTracksThatCanPlay) {
    run_folders(RunClock::wall);
}

}  // namespace
}  // namespace whole_run
