// CD audio through a recording double of the MCI service, and the music volume through the runtime's mixer.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <utility>

#include "host/mod/guest_string.h"
#include "game_platform/platform_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kInit = 0x42bbd0, kShutdown = 0x42bc00, kPlayTrack = 0x42bc10, kPlay = 0x42bc50,
                   kState = 0x42bd70, kOpen = 0x42bd80, kStop = 0x42be50, kCount = 0x42bec0, kPlaylistSet = 0x42c040,
                   kHoldSet = 0x42c120, kOnNotify = 0x42c130, kMixerInit = 0x42c160, kMixerSet = 0x42c330,
                   kMixerClose = 0x42c370;
// kOpenFlag is a state, not a yes or no: the tests see 0 when closed, 2 after an open and 1 once a
// play has started. kPlaylist has room for 101 words before kPlaylistPos: 100 track numbers and
// the closing -1.
constexpr uint32_t kOpenFlag = 0x4fe670, kDeviceId = 0x4fe678, kTrackCount = 0x4fe688, kPlaylist = 0x4fe68c,
                   kPlaylistPos = 0x4fe820, kErrorText = 0x4fe824, kMixerValue = 0x4fea24, kMusicHold = 0x4fea40,
                   kMixerHandle = 0x4fea44, kMixerReady = 0x4fea48;
constexpr uint32_t kText = 0x20001000;

// State of the MCI double. Each message code has its own queue of results, taken one per call; a
// message with no queued result succeeds with 0.
struct Mci {
    std::vector<std::string> calls;
    std::map<uint32_t, std::deque<uint32_t>> answers;  // by message
    uint32_t tracks = 10;
} g;

// Turns each command into one line of text, so a test can compare a whole conversation. Numbers
// are logged in decimal, and the parameter block is read at its guest offsets.
void mci_send_command(CpuContext& ctx) {
    uint32_t device = arg(ctx, 0), message = arg(ctx, 1), flags = arg(ctx, 2), parms = arg(ctx, 3);
    std::string call;
    switch (message) {
        case 0x803:
            call = "open " + std::to_string(device) + " flags=" + std::to_string(flags) + " " +
                   read_guest_cstr(ctx, read32(ctx, parms + 8)) + " " + read_guest_cstr(ctx, read32(ctx, parms + 12)) +
                   " " + read_guest_cstr(ctx, read32(ctx, parms + 16));
            // The device number is deliberately wider than 16 bits: 0x10005 is logged as 65541 by
            // a caller that keeps all of it, and as 5 by one that keeps the low word.
            write32(ctx, parms + 4, 0x10005);
            break;
        case 0x80D: call = "set " + std::to_string(device) + " format=" + std::to_string(read32(ctx, parms + 4)); break;
        case 0x814:
            call = "status " + std::to_string(device) + " item=" + std::to_string(read32(ctx, parms + 8));
            // The answer goes into the same block, at +4, where the caller looks for it after the
            // call.
            write32(ctx, parms + 4, g.tracks);
            break;
        case 0x806:
            call = "play " + std::to_string(device) + " flags=" + std::to_string(flags) + " " +
                   std::to_string(read32(ctx, parms + 4)) + "-" + std::to_string(read32(ctx, parms + 8)) +
                   " window=" + std::to_string(read32(ctx, parms));
            break;
        case 0x808: call = "stop " + std::to_string(device); break;
        case 0x804: call = "close " + std::to_string(device); break;
        default: call = "message " + std::to_string(message); break;
    }
    g.calls.push_back(call);
    // operator[] creates an empty queue for a message that no test prepared, which then gives the
    // default result 0.
    auto& q = g.answers[message];
    uint32_t result = 0;
    if (!q.empty()) {
        result = q.front();
        q.pop_front();
    }
    return_stdcall(ctx, 4, result);
}
// The text repeats the error code and the buffer length passed in, so "error 263 in 512" checks
// both arguments at once.
void mci_get_error_string(CpuContext& ctx) {
    write_guest_cstr(ctx, arg(ctx, 1), "error " + std::to_string(arg(ctx, 0)) + " in " + std::to_string(arg(ctx, 2)));
    return_stdcall(ctx, 3, 1);
}
// A fixed tick count makes the alias predictable: it ends up in the open command as cd1234.
void get_tick_count(CpuContext& ctx) { return_stdcall(ctx, 0, 1234); }

class CdAudio : public PlatformTest {
protected:
    // The double's state is global and outlives a test, so it is reset first; the imports must be
    // bound before the init call, which may already use them.
    CdAudio() {
        g = {};
        bind_import(0x525860, mci_send_command);
        bind_import(0x525868, mci_get_error_string);
        bind_import(0x525588, get_tick_count);
        bind_service(0x52584c, "user32.dll", "wsprintfA");
        bind_crt_import(0x525684, "msvcrt.dll", "strtok");
        bind_crt_import(0x5256c4, "msvcrt.dll", "atoi");
        // The window handle that play commands pass on; 0x7777 appears as window=30583 in the
        // expected lines.
        put32(0x523038, 0x7777);
        EXPECT_EQ(call_cdecl(kInit, {}), 1u);
        // Drops whatever the init sent, so that each test starts with an empty log.
        g.calls.clear();
    }
    uint32_t set_list(const char* text) {
        put_text(kText, text);
        return call_cdecl(kPlaylistSet, {kText});
    }
    // Returns the log and empties it in one step, so the next check sees just the commands sent
    // since.
    std::vector<std::string> take_calls() { return std::exchange(g.calls, {}); }
};

TEST_F(CdAudio, CountingOpensADeviceOfItsOwn) {
    g = {};
    // More tracks than the 100 that the count is limited to.
    g.tracks = 150;
    put32(kOpenFlag, 0);
    EXPECT_EQ(call_cdecl(kCount, {}), 1u);
    EXPECT_EQ(read32(ctx, kTrackCount), 100u);
    // 9986 is 0x2702: type, element and alias are given, the device is shareable and the call
    // waits. The following commands go to device 5, the low word of 0x10005. Status item 3 asks
    // for the number of tracks.
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"open 0 flags=9986 cdaudio D: cd1234", "set 5 format=2",
                                                      "status 5 item=3", "close 5"}));
    // The count closes the device it opened and leaves the player's own state as it was.
    EXPECT_EQ(read32(ctx, kOpenFlag), 0u);
    // 100 is the largest count stored unchanged; smaller ones, down to 0, pass through as they
    // are.
    for (uint32_t tracks : {100u, 99u, 0u}) {
        g.tracks = tracks;
        call_cdecl(kCount, {});
        EXPECT_EQ(read32(ctx, kTrackCount), tracks);
    }
}

TEST_F(CdAudio, APlaylistPlaysInTurnAndRepeats) {
    EXPECT_EQ(call_cdecl(kOpen, {}), 1u);
    EXPECT_EQ(call_cdecl(kState, {}), 2u);
    EXPECT_EQ(read32(ctx, kDeviceId), 0x10005u);
    EXPECT_EQ(set_list("3 5"), 1u);
    take_calls();
    // Three plays of a two-entry list, so the third has to return to the first entry.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(call_cdecl(kPlayTrack, {}), 1u);
    // Format 10 addresses positions by track, so 3-4 plays from the start of track 3 to the start
    // of track 4. The flags 13 are notify 1, from 4 and to 8; the notification is what later
    // starts the next entry.
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"set 65541 format=10", "play 65541 flags=13 3-4 window=30583",
                                                      "set 65541 format=10", "play 65541 flags=13 5-6 window=30583",
                                                      "set 65541 format=10", "play 65541 flags=13 3-4 window=30583"}));
    EXPECT_EQ(call_cdecl(kState, {}), 1u);
    // The position names the entry to play next: after tracks 3, 5 and 3 it is 1, which is track
    // 5.
    EXPECT_EQ(read32(ctx, kPlaylistPos), 1u);
}

TEST_F(CdAudio, PlaylistTextsAndTheirRefusals) {
    // Blanks and commas both separate numbers. A refused number ends the reading and is not
    // stored, so the 77 laid beforehand is still there: 4 11 fails because the double reports 10
    // tracks, and word counts as 0.
    struct Case {
        const char* text;
        uint32_t result;
        std::vector<int32_t> entries;
    } cases[] = {{"", 1, {-1}},         {"7", 1, {7, -1}},      {"1,10 2", 1, {1, 10, 2, -1}},
                 {"4 0", 0, {4, 77}},   {"4 -2", 0, {4, 77}},   {"4 11", 0, {4, 77}},
                 {"word", 0, {77, 77}}};
    for (const Case& c : cases) {
        for (uint32_t i = 0; i < 4; ++i) put32(kPlaylist + 4 * i, 77);
        // A nonzero position shows that setting a list rewinds it, even when the text is refused.
        put32(kPlaylistPos, 3);
        EXPECT_EQ(set_list(c.text), c.result) << c.text;
        EXPECT_EQ(read32(ctx, kPlaylistPos), 0u);
        for (size_t i = 0; i < c.entries.size(); ++i)
            EXPECT_EQ(read_i32(ctx, kPlaylist + 4 * static_cast<uint32_t>(i)), c.entries[i]) << c.text << " " << i;
    }
    set_list("");
    EXPECT_EQ(call_cdecl(kPlayTrack, {}), 1u);
    EXPECT_TRUE(take_calls().empty()) << "an empty list plays nothing";
}

TEST_F(CdAudio, APlaylistOfMoreThanAHundredNumbersIsCut) {
    std::string text;
    // The numbers run through 1 to 9, all within the 10 tracks, so the length is the reason for
    // the refusal. Entry 99 is 1 + 99 % 9 = 1.
    for (int i = 0; i < 105; ++i) text += std::to_string(1 + i % 9) + " ";
    static_assert(kPlaylist + 4 * 101 == kPlaylistPos, "the position follows the list");
    EXPECT_EQ(set_list(text.c_str()), 0u);
    EXPECT_EQ(read32(ctx, kPlaylist + 4 * 99), 1u);
    // The closing -1 takes the last word of the list, so 100 numbers is the most it can hold.
    EXPECT_EQ(read_i32(ctx, kPlaylist + 4 * 100), -1);
    EXPECT_EQ(read32(ctx, kPlaylistPos), 0u) << "the 102nd number (2) is not written over the position";
}

TEST_F(CdAudio, PlayRefusesBadTracksAndAClosedDevice) {
    // The track is taken from the low byte: 0x100 counts as 0 and 0x165 as 101, both outside 1 to
    // 100.
    for (uint32_t track : {0u, 101u, 0x100u, 0x165u}) {
        put32(kOpenFlag, 2);
        EXPECT_EQ(call_cdecl(kPlay, {track}), 0u) << track;
    }
    // States 0 and 4 refuse a valid track, and in neither case is a command sent.
    for (uint32_t state : {0u, 4u}) {
        put32(kOpenFlag, state);
        EXPECT_EQ(call_cdecl(kPlay, {3}), 0u) << state;
    }
    EXPECT_TRUE(take_calls().empty());
    put32(kOpenFlag, 3);
    EXPECT_EQ(call_cdecl(kPlay, {0x164}), 1u) << "the low byte, 100";
    // The device is 0 because this test sets the state by hand and never opens one. The end
    // position is the following track, 101, even for the highest track.
    EXPECT_EQ(take_calls().back(), "play 0 flags=13 100-101 window=30583");
}

TEST_F(CdAudio, FailedPlaysCloseTheDeviceAndKeepTheState) {
    put32(kOpenFlag, 2);
    // The time format is set first, so its failure means that no play command is sent; the device
    // is closed and the error text is stored.
    g.answers[0x80D] = {263};
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kPlay, {3}), 0u); });
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"set 0 format=10", "close 0"}));
    EXPECT_EQ(get_cstr(kErrorText), "error 263 in 512");
    EXPECT_EQ(read32(ctx, kOpenFlag), 2u);

    // A failure of the play command itself is handled the same way, except that no report is made.
    g.answers[0x806] = {264};
    reports = reports_of([&] { EXPECT_EQ(call_cdecl(kPlay, {3}), 0u); });
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"set 0 format=10", "play 0 flags=13 3-4 window=30583",
                                                      "close 0"}));
    EXPECT_EQ(get_cstr(kErrorText), "error 264 in 512");

    set_list("3 5");
    put32(kPlaylistPos, 1);
    // The position moves on after a successful play, so after this failure the next attempt is
    // again entry 1, track 5.
    g.answers[0x806] = {264};
    EXPECT_EQ(call_cdecl(kPlayTrack, {}), 0u);
    EXPECT_EQ(read32(ctx, kPlaylistPos), 1u) << "the position stays";
}

TEST_F(CdAudio, NotificationsAdvanceOnlyWhenATrackEndedAndTheMusicIsNotHeld) {
    call_cdecl(kOpen, {});
    set_list("3 5");
    call_cdecl(kPlayTrack, {});
    take_calls();
    // 0x3B9 is MM_MCINOTIFY, and wparam 1 means the play ran to its end; 2, 4 and 8 stand for
    // superseded, aborted and failed. The second case has high bits set in both values and still
    // plays, so the low 16 bits decide.
    struct Case {
        uint32_t message, wparam, hold;
        bool plays;
    } cases[] = {{0x3B9, 1, 0, true},  {0x103B9, 0x10001, 0, true}, {0x3B9, 1, 1, false}, {0x3B9, 2, 0, false},
                 {0x3B9, 4, 0, false}, {0x3B9, 8, 0, false},        {0x3BA, 1, 0, false}, {0x201, 1, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(call_cdecl(kHoldSet, {c.hold}), c.hold);
        EXPECT_EQ(call_cdecl(kOnNotify, {c.message, c.wparam, 0}), 1u);
        // A started track is two commands, the time format and the play. The handler itself
        // answers 1 in either case.
        EXPECT_EQ(take_calls().size(), c.plays ? 2u : 0u) << std::hex << c.message << " " << c.wparam << " " << c.hold;
    }
    EXPECT_EQ(read32(ctx, kMusicHold), 0u);
}

TEST_F(CdAudio, StopAndShutdown) {
    EXPECT_EQ(call_cdecl(kStop, {}), 0u);
    EXPECT_TRUE(take_calls().empty());
    call_cdecl(kOpen, {});
    take_calls();
    call_cdecl(kShutdown, {});
    EXPECT_TRUE(take_calls().empty()) << "no play was started";
    call_cdecl(kPlay, {2});
    take_calls();
    // A single failing stop. The play state 1 therefore remains, and the shutdown below sends stop
    // again; by then the queue is empty, so it succeeds and close follows.
    g.answers[0x808] = {5};
    EXPECT_EQ(call_cdecl(kStop, {}), 0u);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"stop 65541"}));
    EXPECT_EQ(read32(ctx, kOpenFlag), 1u);
    call_cdecl(kShutdown, {});
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"stop 65541", "close 65541"}));
    EXPECT_EQ(read32(ctx, kOpenFlag), 0u);
}

TEST_F(CdAudio, AFailedOpenLeavesTheDeviceClosed) {
    g.answers[0x803] = {275};
    // The state starts at 2 so that the 0 afterwards must have been written by the failed open.
    put32(kOpenFlag, 2);
    EXPECT_EQ(call_cdecl(kOpen, {}), 0u);
    EXPECT_EQ(read32(ctx, kOpenFlag), 0u);
    EXPECT_EQ(get_cstr(kErrorText), "error 275 in 512");
}

TEST_F(CdAudio, TheMusicVolumeThroughTheRuntimesMixer) {
    EXPECT_EQ(call_cdecl(kMixerSet, {0x8000}), 0u) << "not ready";
    const std::pair<uint32_t, const char*> services[] = {
        {0x525864, "mixerClose"},        {0x52586c, "mixerGetControlDetailsA"}, {0x525870, "mixerGetLineControlsA"},
        {0x525874, "mixerGetLineInfoA"}, {0x525878, "mixerGetNumDevs"},         {0x52587c, "mixerSetControlDetails"},
        {0x525880, "mixerOpen"}};
    // Bound here and not in the fixture, so the call above meets a mixer that has not been set up.
    for (const auto& [slot, name] : services) bind_service(slot, "audio.dll", name);
    EXPECT_EQ(call_cdecl(kMixerInit, {}), 1u);
    EXPECT_EQ(read32(ctx, kMixerReady), 1u);
    EXPECT_EQ(read32(ctx, kMixerHandle), 19800u);
    // The init also reads the current volume, which the runtime's mixer starts at its maximum.
    EXPECT_EQ(read32(ctx, kMixerValue), 0xFFFFu);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(call_cdecl(kMixerSet, {0x8000}), 1u);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(call_cdecl(kMixerInit, {}), 1u);
    call_cdecl(kMixerInit, {});
    // A mark in the stored volume: an init that read the mixer again would overwrite this 0.
    put32(kMixerValue, 0);
    EXPECT_EQ(call_cdecl(kMixerInit, {}), 1u);
    EXPECT_EQ(read32(ctx, kMixerValue), 0u) << "a second init calls nothing";
    call_cdecl(kMixerClose, {});
    EXPECT_EQ(read32(ctx, kMixerReady), 0u);
    EXPECT_EQ(read32(ctx, kMixerHandle), 0u);
    // After the close the setter refuses again, as it did before the first init.
    EXPECT_EQ(call_cdecl(kMixerSet, {0x8000}), 0u);
}

std::vector<std::string> g_mixer_calls;
void num_devs(CpuContext& ctx) { return_stdcall(ctx, 0, 2); }
void mixer_open(CpuContext& ctx) {
    g_mixer_calls.push_back("open " + std::to_string(arg(ctx, 1)));
    // The handle is 500 plus the device index, so the later calls show which mixer they are meant
    // for.
    write32(ctx, arg(ctx, 0), 500 + arg(ctx, 1));
    return_stdcall(ctx, 5, 0);
}
void line_info(CpuContext& ctx) {
    // Offset 24 of a MIXERLINE is the component type that the caller searches for.
    uint32_t component = read32(ctx, arg(ctx, 1) + 24);
    g_mixer_calls.push_back("line " + std::to_string(arg(ctx, 0)) + " " + std::to_string(component));
    // 1024 is the mixer error for an invalid line; with each query failing, the search has to go
    // through both devices.
    return_stdcall(ctx, 3, 1024);
}
void mixer_close(CpuContext& ctx) {
    g_mixer_calls.push_back("close " + std::to_string(arg(ctx, 0)));
    return_stdcall(ctx, 1, 0);
}

TEST_F(CdAudio, MixersWithoutACdOrAuxiliaryLineAreClosedInTurn) {
    g_mixer_calls.clear();
    bind_import(0x525878, num_devs);
    bind_import(0x525880, mixer_open);
    bind_import(0x525874, line_info);
    bind_import(0x525864, mixer_close);
    EXPECT_EQ(call_cdecl(kMixerInit, {}), 0u);
    // On each device the compact disc line, 4101, is asked for first and the auxiliary line, 4105,
    // second. The handle is closed before the next device is opened.
    EXPECT_EQ(g_mixer_calls, (std::vector<std::string>{"open 0", "line 500 4101", "line 500 4105", "close 500",
                                                       "open 1", "line 501 4101", "line 501 4105", "close 501"}));
    // The handle of the last mixer tried is not kept, so a failed init leaves the same state as a
    // close.
    EXPECT_EQ(read32(ctx, kMixerHandle), 0u);
    EXPECT_EQ(read32(ctx, kMixerReady), 0u);
}

}  // namespace
}  // namespace recomp::test
