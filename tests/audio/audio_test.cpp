#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <numbers>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/audio/audio_state.h"
#include "host/kernel32/time.h"
#include "host/mod/guest_heap.h"
#include "host/mod/service_registry.h"
#include "support/game_fixture.h"
#include "support/ogg_files.h"
#include "support/scoped_env.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Slots of IDirectSound and IDirectSoundBuffer used below.
constexpr uint32_t kCreateSoundBuffer = 0x0C, kRelease = 0x08;
constexpr uint32_t kGetCurrentPosition = 0x10, kGetVolume = 0x18, kGetFrequency = 0x20, kGetStatus = 0x24,
                   kLock = 0x2C, kPlay = 0x30, kSetCurrentPosition = 0x34, kSetVolume = 0x3C, kSetPan = 0x40,
                   kSetFrequency = 0x44, kStop = 0x48;

// What the mixer hands to the output, captured instead of an SDL stream.
std::vector<float> captured;
bool capture_audio(void*, const void* data, int bytes) {
    auto* f = static_cast<const float*>(data);
    captured.assign(f, f + bytes / 4);
    return true;
}

class AudioTest : public GameTest {
protected:
    AudioTest() {
        setenv("RECOMP_HEADLESS", "1", 1);
        captured.clear();
    }
    ~AudioTest() override { unsetenv("RECOMP_HEADLESS"); }

    uint32_t dsound() {
        uint32_t out = guest_alloc(ctx, 4);
        uint32_t service = add_service("dsound.dll!DirectSoundCreate", resolve_host_import("dsound.dll", "DirectSoundCreate"));
        EXPECT_EQ(call_stdcall(service, {0, out, 0}), 0u);
        return read32(ctx, out);
    }
    uint32_t com(uint32_t object, uint32_t slot, std::initializer_list<uint32_t> rest) {
        std::vector<uint32_t> args{object};
        args.insert(args.end(), rest);
        uint32_t target = read32(ctx, read32(ctx, object) + slot);
        uint32_t esp = ctx.esp;
        ctx.esp -= static_cast<uint32_t>(4 * args.size());
        for (size_t i = 0; i < args.size(); ++i) write32(ctx, ctx.esp + uint32_t(4 * i), args[i]);
        push32(ctx, 0);
        call_indirect(ctx, target);
        EXPECT_EQ(ctx.esp, esp) << "slot " << slot;
        return ctx.eax;
    }
    // A buffer of bytes with the given format (format 0: the default 16-bit stereo 22050 Hz).
    uint32_t buffer(uint32_t ds, uint32_t bytes, uint16_t channels = 0, uint32_t rate = 0, uint16_t bits = 0,
                    uint32_t flags = 0) {
        uint32_t desc = guest_alloc(ctx, 20);
        write32(ctx, desc + 4, flags);
        write32(ctx, desc + 8, bytes);
        uint32_t format = 0;
        if (channels) {
            format = guest_alloc(ctx, 18);
            write16(ctx, format + 2, channels);
            write32(ctx, format + 4, rate);
            write16(ctx, format + 14, bits);
        }
        write32(ctx, desc + 16, format);
        uint32_t out = guest_alloc(ctx, 4);
        com(ds, kCreateSoundBuffer, {desc, out, 0});
        return read32(ctx, out);
    }
    SoundBuffer& record(uint32_t b) { return audio_state(ctx).sound_buffers.at(b); }
    // Mixes exactly `frames` frames of output.
    void mix_frames(uint32_t frames) {
        AudioState& a = audio_state(ctx);
        a.put_audio = capture_audio;
        a.last_mix = MonoClock::time_point{};
        audio_mix(ctx, a.last_mix + std::chrono::nanoseconds(int64_t(frames * 1e9 / 44100.0) + 1000));
    }
};

TEST_F(AudioTest, LockIsARingOverTheSampleMemory) {
    uint32_t ds = dsound();
    uint32_t b = buffer(ds, 1000);
    uint32_t data = record(b).data;
    uint32_t out = guest_alloc(ctx, 16);
    struct Case {
        uint32_t offset, bytes, p1, n1, p2, n2;
    } cases[] = {{900, 300, data + 900, 100, data, 200}, {2500, 5000, data + 500, 500, data, 500},
                 {0, 400, data, 400, 0, 0}};
    for (const Case& c : cases) {
        com(b, kLock, {c.offset, c.bytes, out, out + 4, out + 8, out + 12, 0});
        EXPECT_EQ(read32(ctx, out), c.p1);
        EXPECT_EQ(read32(ctx, out + 4), c.n1);
        EXPECT_EQ(read32(ctx, out + 8), c.p2);
        EXPECT_EQ(read32(ctx, out + 12), c.n2);
    }
    write32(ctx, out + 8, 0xAAAA);
    com(b, kLock, {900, 300, out, out + 4, 0, 0, 0});
    EXPECT_EQ(read32(ctx, out + 8), 0xAAAAu) << "no second region asked, none written";
    uint32_t primary = buffer(ds, 0, 0, 0, 0, 1);
    com(primary, kLock, {0, 100, out, out + 4, 0, 0, 0});
    EXPECT_EQ(read32(ctx, out), 0u);
    EXPECT_EQ(read32(ctx, out + 4), 0u);
}

// A released buffer leaves the mixer (a looped one stops sounding) and gives its sample memory and object back:
// loading and releasing a sample again and again takes no more of the guest heap than the first time.
TEST_F(AudioTest, AReleasedBufferLeavesTheMixerAndGivesItsMemoryBack) {
    uint32_t ds = dsound();
    uint32_t b = buffer(ds, 1000);
    fill_guest(ctx, record(b).data, 0x40, 1000);
    com(b, kPlay, {0, 0, 1});
    EXPECT_EQ(com(b, kRelease, {}), 0u);
    EXPECT_EQ(audio_state(ctx).sound_buffers.count(b), 0u);
    mix_frames(64);
    for (float sample : captured) EXPECT_EQ(sample, 0.0f);
    EXPECT_EQ(com(b, kRelease, {}), 0u);  // a second release changes nothing
    const uint32_t top = ctx.host_state().heap_top;
    for (int i = 0; i < 100; ++i) EXPECT_EQ(com(buffer(ds, 1000), kRelease, {}), 0u);
    // Each load takes the description, format and answer words, which this test keeps; the buffer's own 8-byte
    // object and 1000 bytes of samples come back each time.
    EXPECT_LE(ctx.host_state().heap_top - top, 100u * 80);
    EXPECT_TRUE(audio_state(ctx).sound_buffers.empty());
}

TEST_F(AudioTest, PlayStopStatusAndFrequency) {
    uint32_t ds = dsound();
    uint32_t b = buffer(ds, 100, 1, 11025, 8);
    uint32_t out = guest_alloc(ctx, 4);
    com(b, kPlay, {0, 0, 1});
    com(b, kGetStatus, {out});
    EXPECT_EQ(read32(ctx, out), 5u);
    com(b, kPlay, {0, 0, 0});
    com(b, kGetStatus, {out});
    EXPECT_EQ(read32(ctx, out), 1u);
    com(b, kSetFrequency, {0});
    com(b, kGetFrequency, {out});
    EXPECT_EQ(read32(ctx, out), 11025u);
    com(b, kSetVolume, {uint32_t(-1500)});
    com(b, kGetVolume, {out});
    EXPECT_EQ(read_i32(ctx, out), -1500);
    com(b, kStop, {});
    com(b, kGetStatus, {out});
    EXPECT_EQ(read32(ctx, out), 0u);
    // An object that is no buffer answers 0 and leaves a zero record behind.
    uint32_t stranger = guest_alloc(ctx, 8);
    write32(ctx, stranger, read32(ctx, b));
    com(stranger, kGetStatus, {out});
    EXPECT_EQ(read32(ctx, out), 0u);
    EXPECT_EQ(record(stranger).length, 0u);
}

TEST_F(AudioTest, MixerTakesTheTimeSinceItsLastRunAtMostAQuarterSecond) {
    dsound();
    AudioState& a = audio_state(ctx);
    a.put_audio = capture_audio;
    MonoClock::time_point t0{};
    a.last_mix = t0;
    audio_mix(ctx, t0 + 10ms);
    EXPECT_EQ(captured.size(), 2u * 441);
    captured.clear();
    audio_mix(ctx, t0 + 10ms + 10us);
    EXPECT_TRUE(captured.empty());
    EXPECT_EQ(a.last_mix, t0 + 10ms) << "the short run leaves its time to the next";
    audio_mix(ctx, t0 + 20ms);
    EXPECT_EQ(captured.size(), 2u * 441);
    audio_mix(ctx, t0 + 20ms + 2s);
    EXPECT_EQ(captured.size(), 2u * 11025);
}

// The mixer may be handed a time before its last run's: the audio state is made, and its last run's time read
// from the clock, after the poll that mixes took its time. No time has passed then, and nothing is mixed.
TEST_F(AudioTest, MixerGivenATimeBeforeItsLastRunMixesNothing) {
    dsound();
    AudioState& a = audio_state(ctx);
    a.put_audio = capture_audio;
    MonoClock::time_point t0 = MonoClock::time_point{} + 1s;
    for (std::chrono::microseconds before : {1us, 100us, 10000us, 1000000us}) {
        a.last_mix = t0;
        captured.clear();
        audio_mix(ctx, t0 - before);
        EXPECT_TRUE(captured.empty()) << before.count();
        EXPECT_EQ(a.last_mix, t0) << before.count();
    }
}

TEST_F(AudioTest, GainAndPanFollowTheirFormulas) {
    uint32_t ds = dsound();
    uint32_t b = buffer(ds, 4000, 1, 44100, 16);
    for (uint32_t i = 0; i < 2000; ++i) write16(ctx, record(b).data + 2 * i, 16384);  // 0.5
    com(b, kPlay, {0, 0, 1});
    struct Case {
        int32_t volume, pan;
    } cases[] = {{0, 0}, {-2000, 0}, {-20000, 0}, {2000, 0}, {0, 10000}, {0, -600}, {-1000, 300}};
    for (const Case& c : cases) {
        com(b, kSetVolume, {uint32_t(c.volume)});
        com(b, kSetPan, {uint32_t(c.pan)});
        mix_frames(10);
        float gain = float(std::pow(10.0, std::max(c.volume, -10000) / 2000.0));
        float left = gain * float(std::pow(10.0, -std::max(c.pan, 0) / 2000.0));
        float right = gain * float(std::pow(10.0, std::min(c.pan, 0) / 2000.0));
        ASSERT_EQ(captured.size(), 20u);
        EXPECT_FLOAT_EQ(captured[0], std::clamp(0.5f * left, -1.0f, 1.0f)) << c.volume << " " << c.pan;
        EXPECT_FLOAT_EQ(captured[1], std::clamp(0.5f * right, -1.0f, 1.0f)) << c.volume << " " << c.pan;
    }
}

TEST_F(AudioTest, MonoEightBitAtHalfRateUsesEachSampleTwice) {
    uint32_t ds = dsound();
    uint32_t b = buffer(ds, 4, 1, 22050, 8);
    put_bytes(record(b).data, {0x80, 0xFF, 0x00, 0x80});
    com(b, kPlay, {0, 0, 0});
    mix_frames(10);
    std::vector<float> left;
    for (size_t i = 0; i < captured.size(); i += 2) left.push_back(captured[i]);
    EXPECT_EQ(left, (std::vector<float>{0, 0, 127.f / 128, 127.f / 128, -1, -1, 0, 0, 0, 0}));
    EXPECT_EQ(captured[5], 127.f / 128) << "mono plays on both sides";
    // It ended in the middle of the block: stopped and rewound.
    uint32_t out = guest_alloc(ctx, 8);
    com(b, kGetStatus, {out});
    EXPECT_EQ(read32(ctx, out), 0u);
    com(b, kGetCurrentPosition, {out, out + 4});
    EXPECT_EQ(read32(ctx, out), 0u);
}

TEST_F(AudioTest, LoopingBufferWrapsWithItsFraction) {
    uint32_t ds = dsound();
    uint32_t b = buffer(ds, 2000, 1, 44100, 16);  // 1000 frames
    com(b, kPlay, {0, 0, 1});
    record(b).position = 999.5 * 2;
    mix_frames(2);
    EXPECT_DOUBLE_EQ(record(b).position, 1.5 * 2);
    EXPECT_TRUE(record(b).playing);
}

TEST_F(AudioTest, SamplesOutsideTheBufferCountAsSilence) {
    uint32_t ds = dsound();
    uint32_t b = buffer(ds, 3, 1, 44100, 16);  // one whole sample and one byte
    write16(ctx, record(b).data, 16384);
    write8(ctx, record(b).data + 2, 0x7F);
    com(b, kPlay, {0, 0, 0});
    mix_frames(2);
    EXPECT_FLOAT_EQ(captured[0], 0.5f);
    EXPECT_FLOAT_EQ(captured[2], 0.0f);
}

// ---- CD audio ---------------------------------------------------------------------------------------------

// The room of the game's playlist (0x4fe68c up to its position word at 0x4fe820), in entries.
constexpr uint32_t kPlaylistRoom = (0x4fe820 - 0x4fe68c) / 4;

// The game's own time (its kernel clock), run by hand: the passes of the tests' message loops move it on with the
// mixer's time.
MonoClock::time_point game_now{};
MonoClock::time_point game_clock() { return game_now; }

class CdAudioTest : public AudioTest {
protected:
    fs::path folder;
    CdAudioTest() {
        game_now = MonoClock::time_point{} + 1h;
        ctx.host->group<KernelClock>().monotonic_now = game_clock;
        ctx.host->start_time = game_now;
    }
    // A run of the mixer `d` after its last, as the game's time moves on by as much.
    void mix(MonoClock::duration d) {
        game_now += d;
        AudioState& a = audio_state(ctx);
        audio_mix(ctx, a.last_mix + d);
    }
    // The game's time since the run began, in milliseconds.
    uint64_t game_ms() const {
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(game_now - ctx.host->start_time).count());
    }
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("recomp-cd-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder / "music");
        ctx.host->game_folder = folder.string();
        ctx.host->music = {{"music/Track", 0x514274, 1}, {"music/Arack", 0, 0}};
        write32(ctx, 0x514274, 1);
    }
    void TearDown() override { fs::remove_all(folder); }
    // A short tone as an Ogg Vorbis file, made with sox.
    void make_track(const std::string& name, double seconds = 0.05, int channels = 2) {
        std::string cmd = "sox -n -r 22050 -c " + std::to_string(channels) + " '" + (folder / "music" / name).string() +
                          "' synth " + std::to_string(seconds) + " sine 440 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    // An Ogg Vorbis file of exactly `frames` sample frames of a 22050 Hz stereo tone, made with oggenc from raw
    // samples; no frames at all is the encode of an empty input.
    void make_encode(const std::string& name, uint32_t frames) {
        const fs::path raw = folder / (name + ".raw");
        {
            std::ofstream out(raw, std::ios::binary);
            for (uint32_t i = 0; i < frames; ++i) {
                const double wave = std::sin(2 * std::numbers::pi * 440 * i / 22050.0);
                const auto s = static_cast<int16_t>(16000 * wave);
                const char bytes[4] = {char(s & 0xFF), char(s >> 8), char(s & 0xFF), char(s >> 8)};
                out.write(bytes, 4);
            }
        }
        const std::string cmd = "oggenc -Q -r -R 22050 -C 2 -B 16 -o '" + (folder / "music" / name).string() + "' '" +
                                raw.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        fs::remove(raw);
    }
    // A track of three seconds cut right behind its headers: it opens, and has no packet of sound.
    void make_headers_only(const std::string& name) {
        make_encode(name, 3 * 22050);
        recomp::test::cut_behind_headers((folder / "music" / name).string());
    }
    // The file name of a track of the set: track 2 of "track" is track02.ogg.
    static std::string track_file(uint32_t track, const char* set = "track") {
        char name[32];
        std::snprintf(name, sizeof name, "%s%02u.ogg", set, track);
        return name;
    }
    uint32_t mci(uint32_t message, uint32_t flags, uint32_t param) {
        uint32_t service = add_service("audio.dll!mciSendCommandA", resolve_host_import("audio.dll", "mciSendCommandA"));
        return call_stdcall(service, {1, message, flags, param});
    }
    void play(uint32_t from, uint32_t to) {
        uint32_t p = guest_alloc(ctx, 16);
        write32(ctx, p + 4, from);
        write32(ctx, p + 8, to);
        mci(0x806, 1, p);
    }
    size_t notices() {
        size_t n = 0;
        for (const QueuedMessage& m : ctx.host->messages) n += m.message == MM_MCINOTIFY && m.wParam == 1 && m.lParam == 1;
        return n;
    }
    // A frame of the game: its message loop found no message, and the mixer runs at the next poll.
    void frame() {
        ++ctx.host->loop_turns;
        mix(10ms);
    }
    // Runs the game's frames, the mixer taking 100 ms of music at each, until the music player is gone (or a
    // limit).
    std::vector<uint32_t> tracks_played() {
        std::vector<uint32_t> tracks;
        AudioState& a = audio_state(ctx);
        a.put_audio = capture_audio;
        for (int i = 0; i < 200 && a.music_player; ++i) {
            if (tracks.empty() || tracks.back() != a.music_player->current_track)
                tracks.push_back(a.music_player->current_track);
            ++ctx.host->loop_turns;
            mix(100ms);
        }
        return tracks;
    }
};

TEST_F(CdAudioTest, TrackCountIsTheLargestNumberFound) {
    if (!have_sox()) GTEST_SKIP() << "sox is not installed";
    make_track("track02.ogg");
    make_track("TRACK18.OGG");
    std::ofstream(folder / "music" / "track.ogg") << "x";
    std::ofstream(folder / "music" / "trackxx.ogg") << "x";
    std::ofstream(folder / "music" / "arack07.ogg") << "x";
    uint32_t p = guest_alloc(ctx, 16);
    write32(ctx, p + 8, 3);
    mci(0x814, 0x100, p);
    EXPECT_EQ(read32(ctx, p + 4), 18u);
    write32(ctx, p + 8, 4);
    mci(0x814, 0x100, p);
    EXPECT_EQ(read32(ctx, p + 4), 526u);
    fs::remove_all(folder / "music");
    write32(ctx, p + 8, 3);
    mci(0x814, 0x100, p);
    EXPECT_EQ(read32(ctx, p + 4), 0u);
}

TEST_F(CdAudioTest, TracksPlayInTurnAndTheEndIsNotified) {
    if (!have_sox()) GTEST_SKIP() << "sox is not installed";
    make_track("track03.ogg");
    make_track("TRACK04.OGG", 0.05, 1);
    make_track("track05.ogg");
    play(3, 6);
    EXPECT_EQ(tracks_played(), (std::vector<uint32_t>{3, 4, 5}));
    EXPECT_EQ(notices(), 1u);
    EXPECT_GT(audio_state(ctx).music_peak, 0.1f);
}

// Whatever its layout, a track plays its front left on the left and its front right on the right, in the speaker
// order that Vorbis fixes for one to eight channels; mono plays on both sides. The right is not a frame's last
// channel, which is the front right only for two and three channels (the rear right of four, the LFE of 5.1 and
// 7.1). The centre, surround and LFE channels are not heard. Each channel is a tone of its own, and each side of the
// mixer's block is, frame by frame, one channel's samples as the reader decodes them, times the music's factor.
TEST_F(CdAudioTest, EveryLayoutPlaysItsFrontLeftOnTheLeftAndItsFrontRightOnTheRight) {
    if (!have_sox()) GTEST_SKIP() << "sox is not installed";
    struct Case {
        uint32_t channels;
        size_t front_right;
        const char* layout;
    } const cases[] = {
        {1, 0, "mono"},
        {2, 1, "left, right"},
        {3, 2, "left, centre, right"},
        {4, 1, "front left, front right, rear left, rear right"},
        {5, 2, "front left, centre, front right, rear left, rear right"},
        {6, 2, "5.1: front left, centre, front right, rear left, rear right, LFE"},
        {7, 2, "6.1: front left, centre, front right, side left, side right, rear centre, LFE"},
        {8, 2, "7.1: front left, centre, front right, side left, side right, rear left, rear right, LFE"},
    };
    uint32_t track = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + c.layout);
        // At 44100 Hz, the mixer's rate, each frame of the block is one frame of the track.
        const fs::path path = folder / "music" / track_file(track);
        std::string cmd = "sox -n -r 44100 -c " + std::to_string(c.channels) + " '" + path.string() + "' synth 0.3";
        for (uint32_t k = 0; k < c.channels; ++k) cmd += " sine " + std::to_string(300 + 100 * k);
        ASSERT_EQ(std::system((cmd + " 2>/dev/null").c_str()), 0) << cmd;
        std::vector<int16_t> decoded;
        {
            const std::unique_ptr<OggTrackReader> reader = OggTrackReader::open(path.string());
            ASSERT_TRUE(reader);
            ReadBudget budget{uint64_t(1) << 30};
            ASSERT_EQ(reader->read_headers(budget), OggTrackReader::Headers::ready);
            ASSERT_EQ(reader->channels(), c.channels);
            while (reader->next(decoded, budget) == OggTrackReader::Packet::samples) {
            }
        }
        ctx.host->messages.clear();
        AudioState& a = audio_state(ctx);
        a.put_audio = capture_audio;
        play(track, track + 1);
        ASSERT_TRUE(a.music_player && a.music_player->started);
        mix(100ms);
        const size_t frames = captured.size() / 2;
        ASSERT_GE(frames, 4000u);
        ASSERT_LE(frames * c.channels, decoded.size());
        // The channels whose samples a side is, in every frame of the block.
        auto channels_on = [&](size_t side) {
            std::vector<size_t> on;
            for (size_t k = 0; k < c.channels; ++k) {
                bool all = true;
                for (size_t i = 0; i < frames && all; ++i)
                    all = captured[2 * i + side] == static_cast<float>(decoded[i * c.channels + k]) / 32768.0f * 0.7f;
                if (all) on.push_back(k);
            }
            return on;
        };
        EXPECT_EQ(channels_on(0), std::vector<size_t>{0}) << "the left is the front left";
        EXPECT_EQ(channels_on(1), std::vector<size_t>{c.front_right}) << "the right is the front right";
        mci(0x808, 0, 0);
        ++track;
    }
}

// With the trace on, each play the game asks for is printed with its tracks. The CD's trace of a play is that one
// line; this system prints a second line after it, the game's time at the play (its kernel clock's whole
// milliseconds since the start): the silent music's notices wait their second from that time, and a run on the
// wall clock tells from it how many of them a stretch of the game allowed. Without the trace nothing is printed.
TEST_F(CdAudioTest, TheTraceGivesEachPlayTheGamesTimeAtIt) {
    game_now += 1234ms + 600us;
    {
        ScopedEnv trace("RECOMP_TRACE", "mciSendCommandA");
        testing::internal::CaptureStdout();
        play(7, 8);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "  CD play 7 to 8\n  game time 1234 ms\n  CD track 7 from music/Track\n");
    }
    ScopedEnv no_trace("RECOMP_TRACE", std::nullopt);
    testing::internal::CaptureStdout();
    play(7, 8);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A track that cannot start ends the play. The notice of a play's end never comes before the game has run a frame
// since it asked for the play: the game answers each notice with its next play, and notices that came at once
// would never let it run one. A play that has run frames has its notice as it ends.
TEST_F(CdAudioTest, AMissingTrackEndsThePlayWithItsNoticeOnceAFrameRanSinceThePlayBegan) {
    if (!have_sox()) GTEST_SKIP() << "sox is not installed";
    make_track("track03.ogg");
    make_track("track05.ogg");
    play(3, 6);
    EXPECT_EQ(tracks_played(), (std::vector<uint32_t>{3}));
    EXPECT_EQ(notices(), 1u) << "track 4 did not start, after frames of track 3";
    ctx.host->messages.clear();
    play(9, 9);
    EXPECT_FALSE(audio_state(ctx).music_player);
    EXPECT_EQ(notices(), 0u) << "not before mciSendCommandA returns";
    audio_mix(ctx, audio_state(ctx).last_mix + 1s);
    EXPECT_EQ(notices(), 0u) << "nor at a run of the mixer before the game ran a frame";
    frame();
    EXPECT_EQ(notices(), 1u);
    frame();
    EXPECT_EQ(notices(), 1u) << "one notice";
}

// Unlike a CD device, which tells of a track's end as it comes, the end of a track that ends as it starts (it
// holds no sound, or less than the game's frame, or is cut behind its headers; or it plays in full before the
// game's next frame) is told only once the game has run a frame since the play began.
TEST_F(CdAudioTest, ATrackThatEndsAsItStartsHasItsNoticeOnceTheGameRanAFrame) {
    if (!have_sox() || !have_oggenc()) GTEST_SKIP() << "sox or oggenc is not installed";
    make_encode("track02.ogg", 0);
    make_encode("track03.ogg", 2);
    make_headers_only("track04.ogg");
    make_encode("track05.ogg", 2205);  // a tenth of a second, all of it mixed before the frame
    for (uint32_t track : {2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(track);
        ctx.host->messages.clear();
        play(track, track + 1);
        ASSERT_TRUE(audio_state(ctx).music_player) << "the track starts";
        AudioState& a = audio_state(ctx);
        for (int i = 0; i < 5; ++i) audio_mix(ctx, a.last_mix + 100ms);
        EXPECT_FALSE(a.music_player) << "the track ended";
        EXPECT_EQ(notices(), 0u) << "no notice before the game ran a frame";
        frame();
        EXPECT_EQ(notices(), 1u);
        frame();
        EXPECT_EQ(notices(), 1u) << "one notice";
    }
}

// A play or a stop before the frame drops the notice waiting for it, as a play drops the track that plays.
TEST_F(CdAudioTest, APlayOrAStopBeforeTheFrameDropsTheNoticeWaitingForIt) {
    play(9, 10);
    mci(0x808, 0, 0);
    frame();
    EXPECT_EQ(notices(), 0u) << "stopped";
    play(9, 10);
    play(8, 9);
    frame();
    EXPECT_EQ(notices(), 1u) << "only the notice of track 8";
}

TEST_F(CdAudioTest, BrokenFilesAreTracksThatDoNotPlay) {
    std::ofstream(folder / "music" / "track01.ogg") << "OggS but not really";
    {
        std::ofstream f(folder / "music" / "track02.ogg", std::ios::binary);
        for (int i = 0; i < 5000; ++i) f.put(char(i * 7));
    }
    play(1, 2);
    frame();
    EXPECT_EQ(notices(), 1u);
    play(2, 3);
    frame();
    EXPECT_EQ(notices(), 2u);
    if (!have_sox()) return;
    // A real track cut in half (behind its headers) plays what it has and then ends, with its notice as it ends.
    make_track("track03.ogg", 3);
    auto size = fs::file_size(folder / "music" / "track03.ogg");
    fs::resize_file(folder / "music" / "track03.ogg", size / 2);
    ctx.host->messages.clear();
    play(3, 4);
    ASSERT_TRUE(audio_state(ctx).music_player) << "the headers are read";
    EXPECT_EQ(tracks_played(), (std::vector<uint32_t>{3}));
    EXPECT_EQ(notices(), 1u);
}

// The game's side of its music: a list of tracks played in turn, the next entry played in answer to each end
// notice and the list begun again after its last entry; each pass of its message loop takes a message or, when
// none is waiting, runs a frame (the mixer runs at every pass, 10 ms of music and of the game's time each, unless
// the test says another length).
struct GameMusic {
    std::vector<uint32_t> list;
    size_t next = 0;
    std::vector<uint32_t> plays;
    uint32_t frames = 0, notices = 0;
    bool notice_without_a_frame_between = false;
    // The passes since the last play, which are all frames once the music is silent.
    uint32_t passes_since_a_play = 0;
    // The frames run before each play, and the game's time of each.
    std::vector<uint32_t> play_frames;
    std::vector<uint64_t> play_ms;
    // The frames between each play and the one before it.
    std::vector<uint32_t> frames_between_plays() const {
        std::vector<uint32_t> gaps;
        for (size_t i = 1; i < play_frames.size(); ++i) gaps.push_back(play_frames[i] - play_frames[i - 1]);
        return gaps;
    }
};

// What a music file holds: a tone of a twentieth of a second that plays, or a track that gives less than a frame
// of the game (a sixtieth of a second) of sound.
enum class Kind { tone, missing, not_ogg, no_sound, two_samples, headers_only, a_sample_short_of_a_frame, a_frame };

class CdAudioGameTest : public CdAudioTest {
protected:
    void play_next(GameMusic& game) {
        uint32_t track = game.list[game.next];
        game.next = (game.next + 1) % game.list.size();
        game.plays.push_back(track);
        game.play_frames.push_back(game.frames);
        game.play_ms.push_back(game_ms());
        game.passes_since_a_play = 0;
        play(track, track + 1);
    }
    void passes(GameMusic& game, int count, MonoClock::duration pass = 10ms) {
        AudioState& a = audio_state(ctx);
        a.put_audio = capture_audio;
        bool frame_since_notice = true;
        for (int i = 0; i < count; ++i) {
            mix(pass);
            ++game.passes_since_a_play;
            if (ctx.host->messages.empty()) {
                ++game.frames;
                ++ctx.host->loop_turns;
                frame_since_notice = true;
                continue;
            }
            QueuedMessage m = ctx.host->messages.front();
            ctx.host->messages.pop_front();
            ASSERT_EQ(m.message, MM_MCINOTIFY);
            ++game.notices;
            if (!frame_since_notice) game.notice_without_a_frame_between = true;
            frame_since_notice = false;
            play_next(game);
        }
    }
    void put_track(uint32_t track, Kind kind, const char* set = "track") {
        const std::string name = track_file(track, set);
        switch (kind) {
            case Kind::tone: make_encode(name, 1103); break;
            case Kind::missing: break;
            case Kind::not_ogg: std::ofstream(folder / "music" / name) << "OggS but not really"; break;
            case Kind::no_sound: make_encode(name, 0); break;
            case Kind::two_samples: make_encode(name, 2); break;
            case Kind::headers_only: make_headers_only(name); break;
            // A sixtieth of a second at 22050 Hz is 367.5 sample frames.
            case Kind::a_sample_short_of_a_frame: make_encode(name, 367); break;
            case Kind::a_frame: make_encode(name, 368); break;
        }
    }
    void begin(const std::vector<std::pair<uint32_t, Kind>>& tracks) {
        fs::remove_all(folder / "music");
        fs::create_directories(folder / "music");
        for (const auto& [track, kind] : tracks) put_track(track, kind);
        audio_state(ctx) = AudioState{};
        ctx.host->messages.clear();
    }
};

const std::pair<Kind, const char*> kSilentKinds[] = {
    {Kind::missing, "missing"},
    {Kind::not_ogg, "no Ogg Vorbis stream"},
    {Kind::no_sound, "an encode of nothing"},
    {Kind::two_samples, "two samples"},
    {Kind::headers_only, "cut behind its headers"},
    {Kind::a_sample_short_of_a_frame, "a sample short of a frame"},
};

// Lists that name a track that gives no sound, some of them more than once, and one that plays: the game's loop
// runs its frames, each track that gives no sound passed over with its notice after the next frame, and the list
// goes on round for good, its track that can play heard at each round.
TEST_F(CdAudioGameTest, AListWithATrackThatCanPlayGoesOnRoundAndThatTrackIsHeard) {
    if (!have_sox() || !have_oggenc()) GTEST_SKIP() << "sox or oggenc is not installed";
    struct List {
        std::vector<uint32_t> list;
        uint32_t good;
    };
    const List lists[] = {{{2, 2, 3}, 3}, {{2, 3, 2, 3, 4}, 4}, {{3, 3, 3, 7}, 7}};
    for (const auto& [kind, kind_name] : kSilentKinds) {
        for (const List& l : lists) {
            SCOPED_TRACE(std::string(kind_name) + ", list of " + std::to_string(l.list.size()) + " ending " +
                         std::to_string(l.good));
            std::vector<std::pair<uint32_t, Kind>> tracks = {{l.good, Kind::tone}};
            for (uint32_t t : l.list)
                if (t != l.good) tracks.push_back({t, kind});
            begin(tracks);
            GameMusic game;
            game.list = l.list;
            play_next(game);
            passes(game, 600);
            EXPECT_FALSE(game.notice_without_a_frame_between);
            EXPECT_GE(game.frames, 300u) << "at least every other pass is a frame";
            const auto good_plays = std::count(game.plays.begin(), game.plays.end(), l.good);
            EXPECT_GE(good_plays, 10) << "round the list again and again";
            EXPECT_LT(game.passes_since_a_play, 20u) << "not silent";
            EXPECT_GT(audio_state(ctx).music_peak, 0.1f) << "the track that can play is heard";
        }
    }
}

// The wait of an end notice once the music has fallen silent: a second of the game's time.
constexpr uint64_t kSilentNoticeMs = 1000;

// A list none of whose tracks gives sound: the game's loop runs its frames, each track passed over with its notice
// after the next frame, until more tracks in a row than the game's playlist can hold have given none; the music is
// silent then, and, unlike a CD device's, each play's notice comes only a second of the game's time after the play,
// so that the game tries its list's next entry once a second and its frames go on, however fast its loop turns: a
// loop of the 3dfx build's menus turns some 60 times a second, one of the software build's menus thousands of times
// (a pass of 150 microseconds here), and neither tries more than once a second. A play that the game begins itself
// (not in answer to a notice) tries the tracks once a frame again. Only the tracks of the set the game chooses
// count: with no music folder, or only the other set's files, none plays.
TEST_F(CdAudioGameTest, AListOfTracksThatGiveNoSoundFallsSilentAfterMoreThanThePlaylistHoldsAndTriesOnceASecond) {
    if (!have_sox() || !have_oggenc()) GTEST_SKIP() << "sox or oggenc is not installed";
    const std::vector<uint32_t> list = {2, 3, 4, 5};
    std::vector<std::pair<std::string, std::vector<std::pair<uint32_t, Kind>>>> folders;
    for (const auto& [kind, name] : kSilentKinds)
        folders.push_back({name, {{2, kind}, {3, kind}, {4, kind}, {5, kind}}});
    folders.push_back({"no music folder", {}});
    folders.push_back({"only the other set's files", {}});
    struct Loop {
        const char* what;
        MonoClock::duration pass;
    } const loops[] = {{"a pass of 10 ms", 10ms}, {"a pass of 150 us", 150us}};
    for (const Loop& loop : loops) {
        // The passes of the game's loop that its time takes to reach the tries once a second, and four more seconds.
        const auto passes_a_second = int(1s / loop.pass);
        const int count = int(2 * kPlaylistRoom) + 5 * passes_a_second;
        // The first play and the playlist's room of answers, one a frame (or as each track's bit of sound ends);
        // then one play a second of the game's time.
        auto expect_gaps = [&](const GameMusic& game, size_t from) {
            const std::vector<uint32_t> frames = game.frames_between_plays();
            ASSERT_GT(frames.size(), from + kPlaylistRoom + 2) << "the plays go on once silent";
            for (size_t i = from; i < frames.size(); ++i) {
                const uint64_t ms = game.play_ms[i + 1] - game.play_ms[i];
                if (i < from + kPlaylistRoom) {
                    // The next frame, or, in a loop faster than the track's bit of sound, once that has played.
                    ASSERT_GE(frames[i], 1u) << "play " << i + 1;
                    if (loop.pass == 10ms) {
                        ASSERT_EQ(frames[i], 1u) << "play " << i + 1;
                    }
                    ASSERT_LT(ms, kSilentNoticeMs) << "play " << i + 1;
                } else {
                    // The notice at the first pass that ends a second after the play.
                    ASSERT_GE(ms, kSilentNoticeMs) << "play " << i + 1;
                    ASSERT_LT(ms, kSilentNoticeMs + 1 + uint64_t(loop.pass / 1ms)) << "play " << i + 1;
                }
            }
        };
        for (const auto& [name, tracks] : folders) {
            SCOPED_TRACE(std::string(loop.what) + ", " + name);
            begin(tracks);
            if (name == "no music folder") fs::remove_all(folder / "music");
            if (name == "only the other set's files")
                for (uint32_t t : list) put_track(t, Kind::tone, "arack");
            GameMusic game;
            game.list = list;
            play_next(game);
            passes(game, count, loop.pass);
            EXPECT_FALSE(game.notice_without_a_frame_between);
            EXPECT_GE(game.frames, uint32_t(count / 2)) << "at least every other pass is a frame";
            expect_gaps(game, 0);
            EXPECT_EQ(game.notices, game.plays.size() - 1) << "every play but the last has had its notice";
            for (size_t i = 0; i < game.plays.size(); ++i) ASSERT_EQ(game.plays[i], list[i % list.size()]);
            const size_t before = game.play_frames.size() - 1;
            play_next(game);
            passes(game, count, loop.pass);
            expect_gaps(game, before + 1);
        }
    }
}

// A track gives sound when it decodes one display period (a sixtieth of a second) of its own samples: a list of
// only such a track goes on round for good.
TEST_F(CdAudioGameTest, ATrackOfOneFrameOfSoundIsOneThatPlays) {
    if (!have_oggenc()) GTEST_SKIP() << "oggenc is not installed";
    begin({{2, Kind::a_frame}});
    GameMusic game;
    game.list = {2};
    play_next(game);
    passes(game, 1200);
    EXPECT_FALSE(game.notice_without_a_frame_between);
    EXPECT_GT(game.plays.size(), 3 * (kPlaylistRoom + 1));
    EXPECT_LT(game.passes_since_a_play, 20u) << "not silent";
}

TEST_F(CdAudioGameTest, EveryTrackGoodPlaysRoundTheList) {
    if (!have_oggenc()) GTEST_SKIP() << "oggenc is not installed";
    begin({{2, Kind::tone}, {3, Kind::tone}, {4, Kind::tone}, {5, Kind::tone}});
    GameMusic game;
    game.list = {2, 3, 4, 5};
    play_next(game);
    passes(game, 400);
    EXPECT_FALSE(game.notice_without_a_frame_between);
    EXPECT_GE(game.frames, 300u) << "a notice at each track's end only";
    EXPECT_GE(game.plays.size(), 40u);
    EXPECT_GT(audio_state(ctx).music_peak, 0.1f);
}

// The game's own playlist code over the CD device: the list set by cd_playlist_set, its entry played by
// cd_play_track, and music_on_notify, which the window procedure calls with each end notice, playing the next
// entry. The device is open; the game's music set is the "music/Arack" files.
class CdPlaylistTest : public CdAudioTest {
protected:
    static constexpr uint32_t kPlayTrack = 0x42bc10, kPlaylistSet = 0x42c040, kOnNotify = 0x42c130;
    static constexpr uint32_t kOpenFlag = 0x4fe670, kDeviceId = 0x4fe678, kTrackCount = 0x4fe688,
                              kPlaylistPos = 0x4fe820, kMusicHold = 0x4fea40;
    static constexpr uint32_t kText = 0x20001000;
    void SetUp() override {
        CdAudioTest::SetUp();
        put_platform_data();
        bind_crt_import(0x525684, "msvcrt.dll", "strtok");
        bind_crt_import(0x5256c4, "msvcrt.dll", "atoi");
        bind_host_import(0x525860, "audio.dll", "mciSendCommandA");
        put32(kOpenFlag, 2);
        put32(kDeviceId, 1);
        put32(kMusicHold, 0);
        write32(ctx, 0x514274, 0);
        audio_state(ctx).put_audio = capture_audio;
    }
    uint32_t set_list(const char* text) {
        put_text(kText, text);
        return call_cdecl(kPlaylistSet, {kText});
    }
    // The track count as the game takes it at its start, from the device.
    void count_tracks() {
        uint32_t p = guest_alloc(ctx, 16);
        write32(ctx, p + 8, 3);
        mci(0x814, 0x100, p);
        put32(kTrackCount, read32(ctx, p + 4));
    }
    // One pass of the game's message loop: the mixer takes 10 ms, then an end notice goes to music_on_notify, or,
    // with no message, the game runs a frame.
    void pass() {
        mix(10ms);
        if (ctx.host->messages.empty()) {
            ++ctx.host->loop_turns;
            return;
        }
        QueuedMessage m = ctx.host->messages.front();
        ctx.host->messages.pop_front();
        call_cdecl(kOnNotify, {m.message, m.wParam, m.lParam});
    }
};

// A folder holding only tracks 4 and 5 (two tones of 2 s): the unit screen's list "2 3" names no track that can
// play, and after more silent tracks than the playlist holds the music is silent. A mission's script then sets
// the list "4 5" without a play of its own, as the game does: the next end notice starts the new list. Unlike a
// CD device, the silent music tells the end of its plays a second of the game's time after each: the game's answer
// plays track 4 within that second, and its end, heard, brings track 5 at once.
TEST_F(CdPlaylistTest, AListSetAfterTheMusicFellSilentPlaysWithinASecond) {
    if (!have_oggenc()) GTEST_SKIP() << "oggenc is not installed";
    make_encode("arack04.ogg", 2 * 22050);
    make_encode("arack05.ogg", 2 * 22050);
    count_tracks();
    EXPECT_EQ(read32(ctx, kTrackCount), 5u);
    ASSERT_EQ(set_list("2 3"), 1u);
    call_cdecl(kPlayTrack, {});
    AudioState& a = audio_state(ctx);
    // The playlist's room of silent tracks, one a frame with a pass for its notice, and some more frames.
    for (int i = 0; i < 2 * int(kPlaylistRoom) + 200; ++i) pass();
    EXPECT_FALSE(a.music_player);
    EXPECT_EQ(a.music_peak, 0.0f) << "nothing heard";
    ASSERT_EQ(set_list("4 5"), 1u);
    EXPECT_EQ(read32(ctx, kPlaylistPos), 0u);
    const uint64_t set_at = game_ms();
    for (int i = 0; i < 200 && !a.music_player; ++i) pass();
    ASSERT_TRUE(a.music_player) << "a play of the new list";
    EXPECT_EQ(a.music_player->current_track, 4u);
    EXPECT_LE(game_ms() - set_at, kSilentNoticeMs + 10) << "within a second of the game's time";
    EXPECT_EQ(read32(ctx, kPlaylistPos), 1u);
    // Track 4 plays its 2 s (200 passes of 10 ms), and its end plays track 5 at once.
    for (int i = 0; i < 210; ++i) pass();
    EXPECT_GT(a.music_peak, 0.1f) << "track 4 heard";
    ASSERT_TRUE(a.music_player);
    EXPECT_EQ(a.music_player->current_track, 5u);
    EXPECT_EQ(read32(ctx, kPlaylistPos), 2u);
}

// A file named like a track that is no regular file (a FIFO, a directory, a link to either) is a track that
// could not start, at once: the open neither waits for a FIFO's writer nor takes a directory. A link to a
// regular track file plays. The start runs on a thread of its own, so that a start that waits fails the test
// instead of holding it: after 30 s the test opens the FIFO for writing, which lets a waiting open go on.
TEST_F(CdAudioTest, AFileNamedLikeATrackThatIsNoRegularFileCannotStart) {
    if (!have_sox()) GTEST_SKIP() << "sox is not installed";
    const fs::path music = folder / "music", fifo = folder / "fifo", tone = folder / "tone.ogg";
    make_track("tone.ogg", 0.5);
    fs::rename(music / "tone.ogg", tone);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool starts;
    } const cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false},
        {"a link to a FIFO", [&](const fs::path& p) { fs::create_symlink(fifo, p); }, false},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, false},
        {"a link to a directory", [&](const fs::path& p) { fs::create_symlink(folder, p); }, false},
        {"a link to a track file", [&](const fs::path& p) { fs::create_symlink(tone, p); }, true},
    };
    uint32_t track = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = music / track_file(track);
        c.make(path);
        ctx.host->messages.clear();
        std::future<void> start = std::async(std::launch::async, [&] { play(track, track + 1); });
        if (start.wait_for(30s) != std::future_status::ready) {
            ADD_FAILURE() << "the start waits";
            for (const fs::path& f : {path, fifo}) {
                const int fd = ::open(f.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
        }
        start.get();
        EXPECT_EQ(bool(audio_state(ctx).music_player), c.starts);
        frame();
        EXPECT_EQ(notices(), c.starts ? 0u : 1u) << "a track that could not start ends the play";
        ++track;
    }
}

// A track whose header claims a sample rate above 192 kHz, the most that Ogg Vorbis files hold in practice, is
// refused as a track that could not start: the mixer takes a track's frames one by one as it resamples them, so
// its work for each frame it mixes would grow with the rate (2,000,000,000 Hz: some 45,000 frames of the track
// decoded and dropped for each one mixed). The files are a valid tone with the rate field of the header and the
// page's checksum written anew.
TEST_F(CdAudioTest, ATrackOfASampleRateAboveWhatFilesHoldCannotStart) {
    if (!have_oggenc()) GTEST_SKIP() << "oggenc is not installed";
    struct Case {
        uint32_t rate;
        bool starts;
    } const cases[] = {{2000000000u, false}, {192001, false}, {192000, true}, {8000, true}};
    uint32_t track = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        make_encode(track_file(track), 22050);
        set_sample_rate((folder / "music" / track_file(track)).string(), c.rate);
        ctx.host->messages.clear();
        play(track, track + 1);
        AudioState& a = audio_state(ctx);
        ASSERT_EQ(bool(a.music_player), c.starts);
        if (c.starts) {
            EXPECT_EQ(a.music_player->sample_rate, double(c.rate)) << "the header's rate";
            mci(0x808, 0, 0);
        } else {
            frame();
            EXPECT_EQ(notices(), 1u) << "a track that could not start ends the play";
        }
        ++track;
    }
}

// The bytes this process has read from files so far (the kernel's count of its reads), less those of its own
// looks at the count, exactly: the count's text, which a look reads, grows as its numbers gain digits. The count a
// look reads is the kernel's before that look's own read, which adds the bytes the read gave; the looks keep the sum
// of those and take it off.
uint64_t bytes_read_by_this_process() {
    static uint64_t read_by_looks = 0;
    const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ADD_FAILURE() << "/proc/self/io cannot be opened";
        return 0;
    }
    std::string text(4096, '\0');
    size_t have = 0;
    for (;;) {
        const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
        if (got <= 0) break;
        have += size_t(got);
        if (have == text.size()) text.resize(2 * text.size());
    }
    ::close(fd);
    text.resize(have);
    const size_t at = text.find("rchar: ");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no rchar in /proc/self/io";
        return 0;
    }
    const uint64_t rchar = std::strtoull(text.c_str() + at + 7, nullptr, 10);
    const uint64_t before_this_look = rchar - read_by_looks;
    read_by_looks += have;
    return before_this_look;
}

// Whatever a track file holds, the music reads at most a bounded number of its bytes in a frame of the game, and a
// track that can play starts as the game asks for it. A valid track followed by padding (zeros a preallocated or
// half-finished download leaves, sparse on disk, or other bytes) is read no further than two pages past its
// stream, however long the padding: its tone plays from the play on, and its end comes as its sound ends. The
// reads are the kernel's own count of this process's.
TEST_F(CdAudioTest, APaddedTrackPlaysAtOnceAndIsReadNoFurtherThanTwoPagesPastItsStream) {
    if (!have_sox()) GTEST_SKIP() << "sox is not installed";
    const uint64_t a_look = bytes_read_by_this_process();
    EXPECT_EQ(bytes_read_by_this_process(), a_look) << "a look at the count reads nothing that it counts";
    make_track("tone.ogg", 0.5);
    const fs::path tone = folder / "music" / "tone.ogg";
    const uint64_t stream = fs::file_size(tone);
    struct Case {
        const char* what;
        uint64_t bytes;
        bool random;
    } const cases[] = {{"200 MB of zeros", 200u << 20, false}, {"20 MB of zeros", 20u << 20, false},
                       {"1 MB of random bytes", 1u << 20, true}};
    uint32_t track = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = folder / "music" / track_file(track);
        fs::copy_file(tone, path);
        if (c.random) {
            std::string bytes(c.bytes, '\0');
            for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 2654435761u) >> 13);
            std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
        } else {
            fs::resize_file(path, stream + c.bytes);
        }
        ctx.host->messages.clear();
        audio_state(ctx).music_peak = 0;
        const uint64_t before = bytes_read_by_this_process();
        play(track, track + 1);
        ASSERT_TRUE(audio_state(ctx).music_player);
        EXPECT_TRUE(audio_state(ctx).music_player->started) << "started as the game asked for it";
        uint64_t most_in_a_frame = bytes_read_by_this_process() - before;
        int frames = 0;
        while (audio_state(ctx).music_player && frames < 100) {
            const uint64_t at = bytes_read_by_this_process();
            frame();
            most_in_a_frame = std::max(most_in_a_frame, bytes_read_by_this_process() - at);
            ++frames;
        }
        EXPECT_FALSE(audio_state(ctx).music_player) << "ended";
        EXPECT_GE(frames, 50) << "its half second of sound played, 10 ms a frame";
        EXPECT_LE(frames, 52) << "and it ended as its sound did";
        EXPECT_GT(audio_state(ctx).music_peak, 0.1f) << "heard";
        EXPECT_LE(bytes_read_by_this_process() - before,
                  stream + OggTrackReader::kMostBytesWithoutAPage + OggTrackReader::kReadSize);
        EXPECT_LE(most_in_a_frame, kMusicBytesATurn);
        frame();
        EXPECT_EQ(notices(), 1u);
        ++track;
    }
}

// A track whose headers are longer than a frame's reading (a comment of megabytes, as a picture of the album's
// cover makes it) starts over the following frames, reading at most a frame's bytes in each, a few hundred
// kilobytes and two megabytes more of the comment: its tone is heard, and the game's frames go on meanwhile. The
// comment is only checked as it passes, so a long one is not read at the pace of the sound: a track whose comment
// holds 10 MB starts within half a second of the frame in which one with a small comment starts, at the slowest
// pace the game's screens ask of its frame limiter, 20 frames a second (10 frames). A track whose comment is as long
// and then fails (no framing bit after it) cannot start, and the notice of its play's end comes as soon.
TEST_F(CdAudioTest, ATrackWhoseHeadersTakeManyFramesToReadStartsAfterThem) {
    if (!have_oggenc()) GTEST_SKIP() << "oggenc is not installed";
    // A frame's reading: the sound's, and two megabytes more of a comment.
    const uint64_t frame_reading = kMusicBytesATurn + (uint64_t(2) << 20);
    // Half a second in frames, at the slowest pace the game's screens ask for.
    const int slowest_frames_a_second = 20;
    const int half_a_second = slowest_frames_a_second / 2;
    make_encode("track02.ogg", 22050);
    make_encode("track03.ogg", 22050);
    make_encode("track04.ogg", 22050);
    const fs::path comments = folder / "comments.txt";
    const uint64_t comment_bytes = uint64_t(10) << 20;
    {
        std::ofstream out(comments);
        for (uint64_t i = 0; i * 100000 < comment_bytes; ++i)
            out << "PICTURE" << i << "=" << std::string(100000, 'x') << "\n";
    }
    const std::string cmd = "vorbiscomment -w -c '" + comments.string() + "' '" +
                            (folder / "music" / "track02.ogg").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    fs::remove(comments);
    const uint64_t file = fs::file_size(folder / "music" / "track02.ogg");
    ASSERT_GT(file, comment_bytes);
    std::string unframed = vorbis_comment_packet("tone", {"PICTURE=" + std::string(comment_bytes, 'x')});
    unframed.pop_back();
    replace_comment((folder / "music" / "track03.ogg").string(), unframed);
    struct Case {
        const char* what;
        uint32_t track;
        bool small, plays;
    } const cases[] = {{"a small comment", 4, true, true},
                       {"a comment of 10 MB", 2, false, true},
                       {"a comment as long without its framing bit", 3, false, false}};
    // The frames the track with the small comment took to start.
    std::optional<int> small_start;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx.host->messages.clear();
        const uint64_t before = bytes_read_by_this_process();
        play(c.track, c.track + 1);
        AudioState& a = audio_state(ctx);
        ASSERT_TRUE(a.music_player);
        EXPECT_EQ(a.music_player->started, c.small)
            << "a frame's reading holds a small comment's headers, not a long one's";
        uint64_t most_in_a_frame = bytes_read_by_this_process() - before;
        int frames = 0;
        while (a.music_player && !a.music_player->started && frames < 100) {
            const uint64_t at = bytes_read_by_this_process();
            frame();
            most_in_a_frame = std::max(most_in_a_frame, bytes_read_by_this_process() - at);
            ++frames;
        }
        EXPECT_LE(most_in_a_frame, frame_reading);
        if (c.small) {
            small_start = frames;
        } else {
            ASSERT_TRUE(small_start);
            EXPECT_LE(frames, *small_start + half_a_second) << "within half a second of the small comment's start";
        }
        if (c.plays) {
            ASSERT_TRUE(a.music_player && a.music_player->started) << "started after " << frames << " frames";
            EXPECT_EQ(notices(), 0u);
            a.music_peak = 0;
            for (int i = 0; i < 20; ++i) frame();
            EXPECT_GT(a.music_peak, 0.1f) << "heard";
        } else {
            EXPECT_FALSE(a.music_player) << "could not start";
            EXPECT_EQ(notices(), 1u) << "the play's end told in the frame it failed";
        }
    }
}

// A track whose setup header is longer than any encoder writes, or whose codebooks or residues would have the
// decoder set up far more than a track's need, or that the decoder would take and then could not decode, cannot
// start, at once: the play that asks for it ends in the turn it asks, reading no further than the bound into the
// header, and its end notice comes once the game has run a frame, as for any track that cannot start; nothing of
// it is decoded. The setup header lengthened to 10 MB with bytes behind its framing bit, which the decoder does
// not read; one of 11 KB with four codebooks more of 4096 entries of 2047 values each (some 130 MB of the
// decoder's), which the track does not use; one with 64 residues more, which the track does not use, whose
// shared classbook of 32768 entries of 15 dimensions gives two million partition maps; and one whose residues are
// of type 0 with stage codebooks of no dimensions, by which the decoder would divide as soon as the track played,
// ending the program.
TEST_F(CdAudioTest, ATrackWhoseSetupHeaderIsBeyondAnyEncodersCannotStartAtOnce) {
    if (!have_oggenc()) GTEST_SKIP() << "oggenc is not installed";
    for (const char* name : {"track02.ogg", "track03.ogg", "track04.ogg", "track05.ogg"}) make_encode(name, 22050);
    auto track_path = [&](const char* name) { return (folder / "music" / name).string(); };
    const std::string path = track_path("track02.ogg"), books = track_path("track03.ogg"),
                      maps = track_path("track04.ogg"), divides = track_path("track05.ogg");
    const std::string comment = vorbis_comment_packet("tone", {"TITLE=tone"});
    replace_headers(path, comment, setup_header(path) + std::string(10 << 20, '\0'));
    const Codebook heavy{4096, 2047, Codebook::Lengths::ordered, 1};
    replace_headers(books, comment, with_codebooks(setup_header(books), std::vector<Codebook>(4, heavy)));
    replace_headers(maps, comment, with_residues_sharing_a_classbook(setup_header(maps)));
    replace_headers(divides, comment, with_stage_codebooks_of_no_dimensions(setup_header(divides), 0));
    for (uint32_t track : {2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(track);
        ctx.host->messages.clear();
        const uint64_t before = bytes_read_by_this_process();
        play(track, track + 1);
        EXPECT_FALSE(audio_state(ctx).music_player) << "could not start";
        EXPECT_LE(bytes_read_by_this_process() - before, kMusicBytesATurn);
        EXPECT_EQ(notices(), 0u) << "not before the game ran a frame";
        frame();
        EXPECT_EQ(notices(), 1u);
    }
}

TEST_F(CdAudioTest, TheGuestWordChoosesTheSetOfFiles) {
    if (!have_sox()) GTEST_SKIP() << "sox is not installed";
    make_track("arack02.ogg");
    write32(ctx, 0x514274, 0);
    play(2, 3);
    ASSERT_TRUE(audio_state(ctx).music_player);
    write32(ctx, 0x514274, 1);
    play(2, 3);
    EXPECT_FALSE(audio_state(ctx).music_player);
}

TEST_F(CdAudioTest, MusicVolumeIsLimitedAndPrinted) {
    uint32_t details = guest_alloc(ctx, 24), value = guest_alloc(ctx, 8);
    write32(ctx, details + 4, 1);
    write32(ctx, details + 8, 2);
    write32(ctx, details + 20, value);
    write32(ctx, value, 70000);
    uint32_t set = add_service("audio.dll!mixerSetControlDetails", resolve_host_import("audio.dll", "mixerSetControlDetails"));
    uint32_t get = add_service("audio.dll!mixerGetControlDetailsA", resolve_host_import("audio.dll", "mixerGetControlDetailsA"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(call_stdcall(set, {19800, details, 0}), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  music volume 65535\n");
    write32(ctx, value, 0);
    EXPECT_EQ(call_stdcall(get, {19800, details, 0}), 0u);
    EXPECT_EQ(read32(ctx, value + 4), 65535u);
    write32(ctx, details + 4, 2);
    EXPECT_EQ(call_stdcall(set, {19800, details, 0}), 1025u);
}

TEST_F(AudioTest, RealStreamOnTheDummyDriver) {
    unsetenv("RECOMP_HEADLESS");
    setenv("SDL_AUDIO_DRIVER", "dummy", 0);
    uint32_t ds = dsound();
    AudioState& a = audio_state(ctx);
    if (!a.audio_stream) GTEST_SKIP() << "no SDL3 audio here";
    uint32_t b = buffer(ds, 4000, 2, 44100, 16);
    com(b, kPlay, {0, 0, 1});
    MonoClock::time_point t{};
    a.last_mix = t;
    for (int i = 0; i < 5; ++i) audio_mix(ctx, t += 10ms);
    EXPECT_TRUE(record(b).playing);
    EXPECT_NEAR(record(b).position, 4.0 * (2205 % 1000), 4.0) << "five runs of 441 frames around a 1000-frame loop";
}

}  // namespace
}  // namespace recomp::test
