// The game with whatever its music folder holds: no folder, only the files of the set of tracks that the game does not
// choose, files that are no Ogg Vorbis streams, files that hold no sound (an encode of nothing, a track cut right
// behind its headers, two samples), FIFOs named like tracks, tracks whose header claims an absurd sample rate, tracks
// whose setup header has the decoder build two million partition maps or decode with codebooks of no dimensions (which
// would end the program), tracks followed by megabytes of padding (zeros or other bytes), tracks of 255 channels at
// 192 kHz and of the eight channels at 192 kHz that play, one good track among bad ones, a list that names a bad track
// twice before a good one. In both engine builds the main menu runs its frames and answers its clicks, and the road
// goes on to a mission's screen, on frame time and on the wall clock, at least at half the pace of a folder whose
// tracks all play; a track that gives no sound is passed over, at most one a frame, and the music falls silent only
// after more such tracks in a row than the game's playlist can hold, trying the list's next entry once a second of the
// game's time from then on, so that a list set later plays; a track that can play plays.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// What a music file holds: a tone of a minute, chained with copies of itself for longer than any road (below); a
// file that is no Ogg Vorbis stream; a valid stream that holds no sound (the encode of nothing, a tone cut right
// behind its headers, two samples); a FIFO named like a track, which no program writes; the tone of a minute whose
// header claims a sample rate of 2,000,000,000 Hz; a tone of two seconds; the encode of nothing and the chained
// tone each followed by padding, zeros (sparse on disk, as a preallocated or half-finished download leaves them) or
// random bytes; a tone of a second in 255 channels at 192 kHz, and one of ten seconds in 8 channels at 192 kHz,
// chained as the minute is; the tone of two seconds whose setup header has residues more that share a classbook of
// 32768 partition words (two million maps), or whose residues are of type 0 with stage codebooks of no dimensions,
// by which the decoder would divide.
enum class Track {
    good,
    bad,
    no_sound,
    headers_only,
    two_samples,
    fifo,
    absurd_rate,
    two_seconds,
    no_sound_and_5mb_of_zeros,
    no_sound_and_20mb_of_zeros,
    no_sound_and_200mb_of_zeros,
    no_sound_and_20mb_of_random_bytes,
    good_and_5mb_of_zeros,
    good_and_20mb_of_zeros,
    good_and_200mb_of_zeros,
    good_and_20mb_of_random_bytes,
    channels_255,
    channels_8,
    two_million_maps,
    codebooks_of_no_dimensions,
};
struct MusicFile {
    const char* name;
    Track kind;
};

// The padding behind a track's stream: its bytes, and whether they are random bytes rather than zeros.
struct Padding {
    uint64_t bytes;
    bool random;
};
std::optional<Padding> padding_of(Track kind) {
    switch (kind) {
        case Track::no_sound_and_5mb_of_zeros:
        case Track::good_and_5mb_of_zeros: return Padding{5u << 20, false};
        case Track::no_sound_and_20mb_of_zeros:
        case Track::good_and_20mb_of_zeros: return Padding{20u << 20, false};
        case Track::no_sound_and_200mb_of_zeros:
        case Track::good_and_200mb_of_zeros: return Padding{200u << 20, false};
        case Track::no_sound_and_20mb_of_random_bytes:
        case Track::good_and_20mb_of_random_bytes: return Padding{20u << 20, true};
        default: return std::nullopt;
    }
}
// The seconds of the tone of a track that can play, which its file chains with copies of itself until it plays
// for longer than the runs' guard lets a run last: on the wall clock a road of a busy or slow machine takes what
// it takes, and a track heard must not end within it (its end would play the list's next entry). 0 for the others.
uint32_t chained_tone_seconds(Track kind) {
    switch (kind) {
        case Track::good:
        case Track::good_and_5mb_of_zeros:
        case Track::good_and_20mb_of_zeros:
        case Track::good_and_200mb_of_zeros:
        case Track::good_and_20mb_of_random_bytes: return 60;
        case Track::channels_8: return 10;
        default: return 0;
    }
}
// Whether a track of the kind can play: the chained tones.
bool is_good(Track kind) { return chained_tone_seconds(kind) != 0; }

// Makes one file of the kind at path.
void make_track(const std::string& path, Track kind) {
    const std::string encode = "oggenc -Q -r -R 22050 -C 2 -B 16 -o '" + path + "' ";
    const std::string minute = "sox -n -r 22050 -c 2 '" + path + "' synth 60 sine 440 2>/dev/null";
    std::string command;
    switch (kind) {
        case Track::bad: recomp::test::write_whole_file(path, "OggS but not really"); return;
        case Track::fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; return;
        case Track::good:
        case Track::absurd_rate:
        case Track::good_and_5mb_of_zeros:
        case Track::good_and_20mb_of_zeros:
        case Track::good_and_200mb_of_zeros:
        case Track::good_and_20mb_of_random_bytes: command = minute; break;
        case Track::two_seconds:
        case Track::two_million_maps:
        case Track::codebooks_of_no_dimensions:
            command = "sox -n -r 22050 -c 2 '" + path + "' synth 2 sine 440 2>/dev/null";
            break;
        case Track::headers_only:
            command = "sox -n -r 22050 -c 2 '" + path + "' synth 3 sine 440 2>/dev/null";
            break;
        case Track::no_sound:
        case Track::no_sound_and_5mb_of_zeros:
        case Track::no_sound_and_20mb_of_zeros:
        case Track::no_sound_and_200mb_of_zeros:
        case Track::no_sound_and_20mb_of_random_bytes: command = encode + "/dev/null"; break;
        case Track::two_samples: command = "head -c 8 /dev/zero | " + encode + "-"; break;
        case Track::channels_255:
            command = "sox -n -r 192000 -c 255 '" + path + "' synth 1 sine 440 2>/dev/null";
            break;
        case Track::channels_8: command = "sox -n -r 192000 -c 8 '" + path + "' synth 10 sine 440 2>/dev/null"; break;
    }
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    if (kind == Track::headers_only) recomp::test::cut_behind_headers(path);
    if (kind == Track::absurd_rate) recomp::test::set_sample_rate(path, 2000000000u);
    const std::string comment = recomp::test::vorbis_comment_packet("tone", {});
    using recomp::test::setup_header;
    if (kind == Track::two_million_maps)
        recomp::test::replace_headers(path, comment,
                                      recomp::test::with_residues_sharing_a_classbook(setup_header(path)));
    if (kind == Track::codebooks_of_no_dimensions)
        recomp::test::replace_headers(path, comment,
                                      recomp::test::with_stage_codebooks_of_no_dimensions(setup_header(path), 0));
    if (const uint32_t seconds = chained_tone_seconds(kind))
        recomp::test::chain_copies(path, uint32_t(kRunGuardSeconds) / seconds + 1);
    if (const std::optional<Padding> padding = padding_of(kind)) {
        const uint64_t stream = fs::file_size(path);
        if (!padding->random) {
            fs::resize_file(path, stream + padding->bytes);
            return;
        }
        std::string bytes(padding->bytes, '\0');
        uint64_t state = 0x9e3779b97f4a7c15ull;
        for (char& b : bytes) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            b = char(state >> 56);
        }
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        ASSERT_TRUE(out.flush()) << "can't pad " << path;
    }
}

// Lays the files in the folder. The encoded kinds are made once each in `made` (a folder of the test's own, made
// when first needed) and linked from there (hard links: one file's bytes, on disk once): the folders of a run
// repeat them many times.
void write_music(const fs::path& folder, const std::vector<MusicFile>& files, const fs::path& made) {
    for (const MusicFile& f : files) {
        const std::string path = (folder / f.name).string();
        if (f.kind == Track::bad || f.kind == Track::fifo) {
            make_track(path, f.kind);
            continue;
        }
        const fs::path first = made / ("kind" + std::to_string(static_cast<int>(f.kind)) + ".ogg");
        if (!fs::exists(first)) {
            fs::create_directories(made);
            make_track(first.string(), f.kind);
        }
        std::error_code ec;
        fs::create_hard_link(first, path, ec);
        ASSERT_FALSE(ec) << "can't link " << first << " to " << path << ": " << ec.message();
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

// A play of the CD that the trace printed: the track, and the game's time at the play, in milliseconds of its
// clock (the trace's line after the play's).
struct Play {
    uint32_t track = 0;
    uint64_t ms = 0;
};

std::vector<Play> timed_plays(const std::string& output) {
    std::vector<Play> plays;
    const std::string mark = "  CD play ", time = "  game time ";
    for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1)) {
        Play play;
        play.track = static_cast<uint32_t>(std::stoul(output.substr(at + mark.size())));
        const size_t next = output.find('\n', at);
        if (next == std::string::npos || output.compare(next + 1, time.size(), time) != 0) {
            ADD_FAILURE() << "no game time after the play at " << at;
            return plays;
        }
        play.ms = std::stoull(output.substr(next + 1 + time.size()));
        plays.push_back(play);
    }
    return plays;
}

// The tracks of the CD's plays, in turn.
std::vector<uint32_t> tracks_of(const std::vector<Play>& plays) {
    std::vector<uint32_t> tracks;
    for (const Play& p : plays) tracks.push_back(p.track);
    return tracks;
}
std::vector<uint32_t> cd_plays(const std::string& output) { return tracks_of(timed_plays(output)); }

// The plays since the last stop of the CD: the screen's own play of its list's first entry and the game's answers
// to its notices, each the list's next entry.
std::vector<Play> timed_plays_since_the_last_stop(const std::string& output) {
    const size_t stop = output.rfind("mciSendCommandA [1, 808,");
    return timed_plays(stop == std::string::npos ? output : output.substr(stop));
}
std::vector<uint32_t> plays_since_the_last_stop(const std::string& output) {
    return tracks_of(timed_plays_since_the_last_stop(output));
}

// The music falls silent at the play past the playlist's room (the plays from the game's own play of its list,
// each a track that gave no sound, one a frame): that play's notice, and every one after, waits until a second of
// the game's time has passed since its play. So each play after it comes at least a second of the game's time
// after the one before, and the plays after it are at most as many as the whole seconds of the game's time from it
// to the last play, by the times the run itself gave them, however long the machine took for the frames between.
// Answers a line of the figures: the game's time from the silence to the last play, the plays that allows and the
// plays seen.
std::string expect_silent_plays_a_second_apart(const std::vector<Play>& plays) {
    constexpr uint64_t kSilentNoticeMs = 1000;
    if (plays.size() <= kPlaylistRoom) return "not yet silent: " + std::to_string(plays.size()) + " plays";
    for (size_t i = kPlaylistRoom + 1; i < plays.size(); ++i)
        EXPECT_GE(plays[i].ms, plays[i - 1].ms + kSilentNoticeMs)
            << "play " << i + 1 << " of the silent music, at " << plays[i].ms << " ms of the game's time, after the "
            << "one at " << plays[i - 1].ms << " ms";
    const uint64_t silent_for = plays.back().ms - plays[kPlaylistRoom].ms;
    const uint64_t allowed = kPlaylistRoom + 1 + silent_for / kSilentNoticeMs;
    EXPECT_LE(plays.size(), allowed) << silent_for << " ms of the game's time from the silence to the last play";
    return "silent at " + std::to_string(plays[kPlaylistRoom].ms) + " ms, " + std::to_string(silent_for) +
           " ms of the game's time to its last play: at most " + std::to_string(allowed) + " plays, " +
           std::to_string(plays.size()) + " seen";
}

// The steps that hold the script until the game has made its plays `first` to `last` (counted from 1, its first
// play of a list of `entries` entries): the playlist's position, one past the entry played, goes round the list by
// one with each play, from 0 before the first, and each "until" of its next value waits for one play, however
// long that takes. The script looks at every poll, and the game plays at most once between two, so no value goes
// by unseen. The steps' deadline is the runs' guard, which only tells a game that no longer plays from one that
// does: a silent play comes a second of the game's time after the one before, and on frame time a slow machine
// may take far longer than that on the wall clock, where the script's watchdog keeps the deadline too.
std::string until_plays(uint32_t first, uint32_t last, uint32_t entries) {
    const std::string guard = std::to_string(kRunGuardSeconds);
    std::string steps;
    for (uint32_t play = first; play <= last; ++play)
        steps += until_word(kPlaylistPosition, (play - 1) % entries + 1, guard.c_str());
    return steps;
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
    // Its list round and round, each track that gives no sound passed over once a frame, nothing heard; once more
    // tracks in a row than the playlist holds gave none, once a second of the game's time.
    silent,
    heard,  // its list up to the first track that can play, which plays for the rest of the road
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
constexpr const char* kEveryTrackGood = "every track good";

// The list's entries up to the first whose file of the game's set (music/Arack*) can play, that one included.
std::vector<uint32_t> up_to_the_first_good(const std::vector<uint32_t>& list, const std::vector<MusicFile>& files) {
    std::vector<uint32_t> plays;
    for (uint32_t track : list) {
        plays.push_back(track);
        char name[16];
        std::snprintf(name, sizeof name, "arack%02u.ogg", track);
        for (const MusicFile& f : files) {
            std::string lower = f.name;
            for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (lower == name && is_good(f.kind)) return plays;
        }
    }
    ADD_FAILURE() << "no track of the list can play";
    return plays;
}

// The folders of a test: files that cannot play (or are no files), and files whose content is costly to read or
// decode (padding behind the stream, many channels at a high rate). Each group begins with the folder whose tracks
// all play, against whose roads the pace of the others' is measured.
enum class Group { cannot_play, costly };

std::vector<Folder> music_folders(Group group) {
    std::vector<Folder> folders = {
        {kEveryTrackGood, both_sets(Track::good), true, kUnitList, Music::heard, Music::heard},
    };
    if (group == Group::cannot_play) {
        folders.insert(folders.end(), {
            {"no music folder", {}, false, kUnitList, Music::none, Music::none},
            {"only the other set's files",
             {{"track02.ogg", Track::good}, {"track03.ogg", Track::good}, {"track04.ogg", Track::good},
              {"track05.ogg", Track::good}},
             true, kUnitList, Music::silent, Music::silent},
            {"every file undecodable",
             {{"arack02.ogg", Track::bad}, {"arack03.ogg", Track::bad}, {"arack04.ogg", Track::bad},
              {"Arack05.ogg", Track::bad}},
             true, kUnitList, Music::silent, Music::silent},
            {"every file an encode of nothing", both_sets(Track::no_sound), true, kUnitList, Music::silent,
             Music::silent},
            {"every file cut behind its headers", both_sets(Track::headers_only), true, kUnitList, Music::silent,
             Music::silent},
            {"every file two samples", both_sets(Track::two_samples), true, kUnitList, Music::silent, Music::silent},
            {"every file a FIFO", both_sets(Track::fifo), true, kUnitList, Music::silent, Music::silent},
            {"every file of a sample rate of 2,000,000,000 Hz", both_sets(Track::absurd_rate), true, kUnitList,
             Music::silent, Music::silent},
            {"every file's set-up two million partition maps", both_sets(Track::two_million_maps), true, kUnitList,
             Music::silent, Music::silent},
            {"every file's residues decoded with codebooks of no dimensions",
             both_sets(Track::codebooks_of_no_dimensions), true, kUnitList, Music::silent, Music::silent},
            {"one good file among bad ones",
             {{"arack02.ogg", Track::bad}, {"ARACK03.OGG", Track::good}, {"arack04.ogg", Track::bad},
              {"arack05.ogg", Track::bad}},
             true, kUnitList, Music::heard, Music::heard},
            // The menu's list names tracks 4 and 5 after 2 and 3: with three tracks the game stores 2 and 3 and
            // rejects the list at 4.
            {"only two tracks, encodes of nothing",
             {{"arack02.ogg", Track::no_sound}, {"arack03.ogg", Track::no_sound}},
             true, kUnitList, Music::once, Music::silent},
            // The menu stores 2 and 3 of its list as above; the unit screen's list, poked to "2 2 3", names the bad
            // track twice before the good one.
            {"the unit screen's list naming a bad track twice",
             {{"arack02.ogg", Track::bad}, {"arack03.ogg", Track::good}},
             true, {2, 2, 3}, Music::heard, Music::heard},
        });
        return folders;
    }
    // Padding behind an encode of nothing or a good tone, and many channels at a high rate: the silent ones fall
    // silent as the encodes of nothing do, and a good tone, whatever follows its stream, is heard within the menu's
    // first 20 frames (a third of a second), as are the eight channels at 192 kHz.
    struct Costly {
        const char* name;
        Track kind;
    } const costly[] = {
        {"every file an encode of nothing and 5 MB of zeros", Track::no_sound_and_5mb_of_zeros},
        {"every file an encode of nothing and 20 MB of zeros", Track::no_sound_and_20mb_of_zeros},
        {"every file an encode of nothing and 200 MB of zeros", Track::no_sound_and_200mb_of_zeros},
        {"every file an encode of nothing and 20 MB of random bytes", Track::no_sound_and_20mb_of_random_bytes},
        {"every file a good tone and 5 MB of zeros", Track::good_and_5mb_of_zeros},
        {"every file a good tone and 20 MB of zeros", Track::good_and_20mb_of_zeros},
        {"every file a good tone and 200 MB of zeros", Track::good_and_200mb_of_zeros},
        {"every file a good tone and 20 MB of random bytes", Track::good_and_20mb_of_random_bytes},
        {"every file of 255 channels at 192 kHz", Track::channels_255},
        {"every file of 8 channels at 192 kHz", Track::channels_8},
    };
    for (const Costly& c : costly) {
        const Music music = is_good(c.kind) ? Music::heard : Music::silent;
        folders.push_back({c.name, both_sets(c.kind), true, kUnitList, music, music});
    }
    return folders;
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

// The engine build a road runs: the software build (the synthetic game's default) or the 3dfx build, drawn by the
// processor.
enum class Build { software, glide };
std::string build_switches(Build build) {
    return build == Build::software ? "--addon" : "--addon --renderer=Glide --scale=1";
}
std::string build_environment(Build build) {
    return std::string(kHeadless) + (build == Build::software ? "" : " RECOMP_GLIDE=cpu");
}

// The processor time (user and system) of this process's children that have ended and been waited for, and of
// theirs: a run's program and the shell that starts it.
double children_processor_seconds() {
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class MusicFolders : public WholeRun {
protected:
    // The folder of the test's own in which each encoded kind of track is made once.
    fs::path made_tracks() { return fs::path(game_folder()).parent_path() / "made-tracks"; }
    // The roads whose mission's music fell silent, numbering the figures they record.
    uint32_t silent_missions = 0;

    // Each folder's road, on the clock and in the build given: the menu's frames, its CD words and peaks, then the
    // road to a mission's screen and its frames, and the words and peaks again.
    //
    // The pace of each folder's road is judged against the road of the folder whose tracks all play, run right
    // before it and right after it in this run: every road asks for the same frames, so the pace of its frames
    // against the good folder's is the good folder's time over its own. A track file whose content set the game's
    // pace (a FIFO that stops it for good, a rate whose resampling takes a core for each play, padding that the
    // opening of each play scanned, channels beyond what the game's thread decodes) would put it far below. The
    // folder must keep at least half the good folder's pace. On the wall clock a road's frames come at the display's
    // pace, a frame the game cannot make in its period comes late, and a road takes seconds: its time is the wall
    // time. On frame time the game never waits for the display, and a road of a fraction of a second takes the
    // time the processor gives it: its time is the processor time the run took, which a busy machine's load does
    // not stretch as it stretches the wall time (a stall that takes no processor time, such as a FIFO's open, holds
    // the road on either clock until its steps' deadlines fail it). The slower of the two good roads beside it is
    // the measure: a busy machine's load changes over the test's minutes more than over the seconds of three roads.
    // Yet it changes within them too, and on a busy machine the processor time of one road can double from one run
    // to the next (0.34 s against 0.16 s for the good roads beside it was seen, for padding that no play reads): a
    // folder below half the pace has its road and the good one after it run again, twice at the most, and keeps
    // its best pace. Content that sets the pace sets it in every road.
    void run_folders(RunClock clock, Build build, Group group) {
        if (!recomp::test::have_sox() || !recomp::test::have_oggenc()) GTEST_SKIP() << "sox or oggenc is not installed";
        const std::vector<Folder> folders = music_folders(group);
        ASSERT_EQ(folders.front().name, std::string(kEveryTrackGood));
        constexpr int kRoads = 3;
        double good_before = run_folder(folders.front(), clock, build);
        for (size_t i = 1; i < folders.size(); ++i) {
            double pace = 0;
            std::string roads;
            for (int road = 0; road < kRoads && pace < 0.5; ++road) {
                const double wall = run_folder(folders[i], clock, build);
                const double good_after = run_folder(folders.front(), clock, build);
                const double good = std::max(good_before, good_after);
                pace = std::max(pace, good / wall);
                roads += " " + std::to_string(wall) + " s against " + std::to_string(good) + " s;";
                good_before = good_after;
            }
            EXPECT_GE(pace, 0.5) << folders[i].name << ", its roads against the slower good road beside each:" << roads;
        }
    }

    // One folder's road and its checks; the road's time: on frame time the processor's time of the run, on the
    // wall clock the wall time.
    double run_folder(const Folder& f, RunClock clock, Build build) {
        const std::string words = std::string(" peek:") + kCdState + " peek:" + kPlaylistPosition + " audio";
        const fs::path music = fs::path(game_folder()) / "music";
        double seconds = 0;
        {
            SCOPED_TRACE(f.name);
            fs::remove_all(music);
            if (f.folder) fs::create_directories(music);
            write_music(music, f.files, made_tracks());
            const std::string poke = f.unit_list == kUnitList ? "" : poke_unit_list(f.unit_list) + " ";
            // The deadlines of the road's own steps are theirs; the menu's frames get a minute.
            const std::string script = poke + "move:20,20 frames:20,60" + expect_word(kMenuPage, 0) + words + " " +
                                       road_to_mission_screen() + " frames:30,60" + words + " quit";
            const auto started = std::chrono::steady_clock::now();
            const double processor_before = children_processor_seconds();
            RunResult r = run(script, build_switches(build), build_environment(build) + " RECOMP_TRACE=mciSendCommandA",
                              clock);
            seconds = clock == RunClock::frames
                          ? children_processor_seconds() - processor_before
                          : std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            // The end of the output: a game whose notices never stop fills it with its plays.
            SCOPED_TRACE(r.output.substr(r.output.size() > 20000 ? r.output.size() - 20000 : 0));
            expect_reports(r, {sides_page_callback()});
            expect_road_ended(r);
            // The menu's part of the output ends with its "audio" step's line.
            const size_t menu_end = r.output.find("sound peak ");
            EXPECT_NE(menu_end, std::string::npos);
            if (menu_end == std::string::npos) return seconds;
            const std::string menu_part = r.output.substr(0, menu_end), mission_part = r.output.substr(menu_end);
            const std::map<uint32_t, uint32_t> menu_words = peeked_words(menu_part),
                                               mission_words = peeked_words(mission_part);
            const std::vector<double> peaks = music_peaks(r.output);
            EXPECT_EQ(peaks.size(), 2u);
            if (peaks.size() != 2) return seconds;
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
                        // Tracks 2 and 3 once.
                        EXPECT_EQ(plays, (std::vector<uint32_t>{2, 3}));
                        EXPECT_EQ(position, 2u);
                        break;
                    case Music::heard:
                        // The tracks before the first that can play passed over, and that one playing for longer
                        // than the menu lasts.
                        EXPECT_EQ(plays, up_to_the_first_good(kMenuList, f.files));
                        EXPECT_EQ(position, plays.size());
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
                        // the music falls silent (one a frame): on frame time, where each of their frames moves
                        // the mixer's time on, it is silent by the road's end. On the wall clock a frame may run
                        // before the mixer has mixed any of a play's sound, and the list may still go round at the
                        // end. How many plays of the silent music follow depends on how long the frames after the
                        // silence took (on a busy machine, seconds): the run's own times of the plays bound them.
                        if (clock == RunClock::frames) {
                            EXPECT_GE(plays.size(), kPlaylistRoom + 1);
                        }
                        RecordProperty("silent_mission_" + std::to_string(silent_missions++),
                                       std::string(f.name) + ": " +
                                           expect_silent_plays_a_second_apart(
                                               timed_plays_since_the_last_stop(mission_part)));
                        break;
                    case Music::heard: {
                        // The list's bad tracks are passed over, the first good one plays on.
                        const std::vector<uint32_t> expected = up_to_the_first_good(f.unit_list, f.files);
                        EXPECT_EQ(plays, expected);
                        EXPECT_EQ(position, expected.size());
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
        return seconds;
    }
};

// Each clock, build and group of folders, a test of its own. Where a play's notice at once costs no time of the
// game's, on the wall clock a game answering notice with notice runs no frame: each road must reach its mission.
struct FoldersRun {
    RunClock clock;
    Build build;
    Group group;
};

class MusicFoldersRun : public MusicFolders, public ::testing::WithParamInterface<FoldersRun> {};

TEST_P(MusicFoldersRun, TheMenuAndAMissionRunTheirFramesAtHalfThePaceOfGoodTracksAndPlayTheTracksThatCanPlay) {
    run_folders(GetParam().clock, GetParam().build, GetParam().group);
}

std::vector<FoldersRun> every_folders_run() {
    std::vector<FoldersRun> runs;
    for (RunClock clock : {RunClock::frames, RunClock::wall})
        for (Build build : {Build::software, Build::glide})
            for (Group group : {Group::cannot_play, Group::costly}) runs.push_back({clock, build, group});
    return runs;
}

std::string folders_run_name(const ::testing::TestParamInfo<FoldersRun>& run) {
    return std::string(run.param.clock == RunClock::frames ? "OnFrameTime" : "OnTheWallClock") +
           (run.param.build == Build::software ? "InTheSoftwareBuild" : "InThe3dfxBuild") +
           (run.param.group == Group::cannot_play ? "FilesThatCannotPlay" : "FilesThatAreCostly");
}

INSTANTIATE_TEST_SUITE_P(, MusicFoldersRun, ::testing::ValuesIn(every_folders_run()), folders_run_name);

// Once the music has fallen silent, the game tries its list's next entry once a second of its own time, in both
// builds and on both clocks: the menus of the software build turn their loop thousands of times a second, those
// of the 3dfx build some sixty, and neither tries more often. Every file of the folder is an encode of nothing. The
// script holds the menu until its plays have gone one past those before the music falls silent (one a frame), then
// for one play more, each waited for as the playlist's position moves on: every play past the silence comes a
// second of the game's time or more after the one before, by the times the run gave them, and the list is still
// tried, however fast or slow the machine runs the menu's frames. (On frame time the software build's menu, which
// presents without a flip, moves the game's time on only by its waits, a second of the wall clock or more for each
// second of the game's: the road takes no more of the game's time than its checks need.)
class SilentMusic : public MusicFolders, public ::testing::WithParamInterface<std::pair<RunClock, Build>> {};

TEST_P(SilentMusic, TheSilentMusicTriesItsListOnceASecondOfTheGamesTime) {
    if (!recomp::test::have_oggenc()) GTEST_SKIP() << "oggenc is not installed";
    const auto [clock, build] = GetParam();
    const fs::path music = fs::path(game_folder()) / "music";
    fs::create_directories(music);
    write_music(music, both_sets(Track::no_sound), made_tracks());
    const std::string mark = std::string(" peek:") + kPlaylistPosition;
    const uint32_t entries = uint32_t(kMenuList.size());
    const uint32_t silent = kPlaylistRoom + 1;  // the play at which the music falls silent
    const std::string script = "move:20,20" + until_plays(1, silent + 1, entries) + expect_word(kMenuPage, 0) + mark +
                               until_plays(silent + 2, silent + 2, entries) + mark + " quit";
    RunResult r = run(script, build_switches(build), build_environment(build) + " RECOMP_TRACE=mciSendCommandA", clock);
    SCOPED_TRACE(r.output.substr(r.output.size() > 20000 ? r.output.size() - 20000 : 0));
    expect_no_reports(r);
    expect_road_ended(r);
    const std::string peeked = "peek " + std::string(kPlaylistPosition);
    const size_t from = r.output.find(peeked);
    ASSERT_NE(from, std::string::npos);
    const size_t to = r.output.find(peeked, from + 1);
    ASSERT_NE(to, std::string::npos);
    const std::vector<Play> plays = timed_plays(r.output);
    expect_round_the_list(tracks_of(plays), kMenuList, peeked_words(r.output.substr(to)).at(kPlaylistPositionAddress));
    EXPECT_GT(cd_plays(r.output.substr(0, from)).size(), silent) << "silent before the last play";
    EXPECT_EQ(cd_plays(r.output.substr(from, to - from)).size(), 1u) << "the list still tried";
    RecordProperty("silent_menu", expect_silent_plays_a_second_apart(plays));
}

std::string silent_music_run_name(const ::testing::TestParamInfo<std::pair<RunClock, Build>>& run) {
    return std::string(run.param.first == RunClock::frames ? "OnFrameTime" : "OnTheWallClock") +
           (run.param.second == Build::software ? "InTheSoftwareBuild" : "InThe3dfxBuild");
}

INSTANTIATE_TEST_SUITE_P(, SilentMusic,
                         ::testing::Values(std::pair{RunClock::frames, Build::software},
                                           std::pair{RunClock::wall, Build::software},
                                           std::pair{RunClock::frames, Build::glide},
                                           std::pair{RunClock::wall, Build::glide}),
                         silent_music_run_name);

// A folder holding only tracks 4 and 5 (tones of two seconds), on the wall clock: the menu's list goes round them;
// the unit screen's list, "2 3", names no track that can play, and the music falls silent. The mission's script
// then sets the list "4 5" at the runner's walk, without a play of its own (the game's next end notice starts the
// new list): the silent music tells the end of its plays a second of the game's time after each, and track 4 is
// heard within that second (60 frames of the display, given 75 here for the mixer's run).
TEST_F(MusicFolders, OnTheWallClockAListSetAfterTheMusicFellSilentIsHeardWithinASecond) {
    if (!recomp::test::have_sox()) GTEST_SKIP() << "sox is not installed";
    const fs::path music = fs::path(game_folder()) / "music";
    fs::create_directories(music);
    write_music(music, {{"arack04.ogg", Track::two_seconds}, {"arack05.ogg", Track::two_seconds}}, made_tracks());
    // The walk's event (A 2) in the script of the mission played sets the list.
    const fs::path played = fs::path(game_folder()) / "dir9" / "_C_101.scr";
    std::ifstream in(played, std::ios::binary);
    std::string script_text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t end = script_text.find(".#END");
    ASSERT_NE(end, std::string::npos);
    script_text.insert(end, ">c01 _A 2 ;\r\nB09 \"4 5\" ;\r\n*\r\n");
    recomp::test::write_whole_file(played, script_text);
    // The unit screen's and the mission screen's frames, and 150 more, are more than the silent plays before the
    // music falls silent, one a frame.
    const std::string script = road_to_mission_screen() + " audio frames:150 audio click:" + kRunnerOne + until_word(kSelectedUnit, kRunnerOneId) +
                               " frames:30 click:" + kMoveTarget + " until:4fe68c,4 frames:75 peek:" +
                               kPlaylistPosition + " audio quit";
    RunResult r = run(script, "--addon", std::string(kHeadless) + " RECOMP_TRACE=mciSendCommandA", RunClock::wall);
    SCOPED_TRACE(r.output.substr(r.output.size() > 20000 ? r.output.size() - 20000 : 0));
    expect_reports(r, {sides_page_callback()});
    expect_road_ended(r);
    const std::vector<double> peaks = music_peaks(r.output);
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_EQ(peaks[1], 0.0) << "silent before the list is set";
    EXPECT_GT(peaks[2], 0.1) << "track 4 heard after it";
    // The unit screen's list round past the silence, then the new list from its first entry.
    const std::vector<uint32_t> plays = plays_since_the_last_stop(r.output);
    const auto first_four = std::find(plays.begin(), plays.end(), 4u);
    ASSERT_NE(first_four, plays.end()) << "track 4 played";
    const size_t before = size_t(first_four - plays.begin());
    for (size_t i = 0; i < before; ++i) ASSERT_EQ(plays[i], kUnitList[i % kUnitList.size()]) << "play " << i;
    EXPECT_GE(before, kPlaylistRoom + 1) << "silent before the list was set";
    // The position peeked after the new list's frames (the last peek): its first entry played.
    const size_t silent_end = r.output.find("sound peak ", r.output.find("sound peak ") + 1);
    ASSERT_NE(silent_end, std::string::npos);
    EXPECT_GE(peeked_words(r.output.substr(silent_end)).at(kPlaylistPositionAddress), 1u);
}

}  // namespace
}  // namespace whole_run
