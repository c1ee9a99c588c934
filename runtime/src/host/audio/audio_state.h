// The audio group of the host state: DirectSound buffers, the CD-music player and the output stream.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "cpu/context.h"
#include "host/audio/ogg_reader.h"
#include "host/mod/host_state.h"
#include "host/video/frame_pacing.h"

namespace recomp {

struct SoundBuffer {
    double frequency = 0;
    double volume = 0;    // hundredths of a decibel
    double pan = 0;       // hundredths of a decibel; negative turns the right side down
    double position = 0;  // bytes from the start of the sample memory, with a fraction
    uint32_t data = 0;    // guest address of the samples; 0 for a primary buffer
    uint32_t length = 0;
    uint32_t channels = 0;
    uint32_t bits = 0;
    bool playing = false;
    bool looping = false;
};

// When the game asked for a play: the loop turn (HostState::loop_turns) and the game's time then, in milliseconds
// of its kernel clock (the time it reads, which runs on frame time in a run on frame time).
struct PlayStart {
    uint64_t turn = 0;
    uint64_t ms = 0;
};

struct MusicPlayer {
    std::unique_ptr<OggTrackReader> reader;
    // The decoded frames not yet used, each as the two samples of it that the mixer plays: its front left (the left)
    // and its front right (the right; for mono the same sample), each signed 16-bit sample / 32768.
    std::deque<std::array<float, 2>> queue;
    // Set once the track's headers are read: until then the track has not started and is not mixed.
    bool started = false;
    uint64_t channels = 0;
    double sample_rate = 0;
    double phase = 0;
    uint32_t current_track = 0;
    uint32_t end_track = 0;
    // The play this track belongs to.
    PlayStart play;
    // The sample frames decoded from the track so far.
    uint64_t decoded_frames = 0;
};

// Where the mixed blocks go: the SDL audio stream when one is open.
using PutAudio = bool (*)(void* stream, const void* data, int bytes);

struct AudioState {
    std::optional<MusicPlayer> music_player;
    MonoClock::time_point last_mix = pacing_now();
    std::map<uint32_t, SoundBuffer> sound_buffers;
    void* audio_stream = nullptr;
    PutAudio put_audio = nullptr;
    uint32_t dsound_vtable = 0;
    uint32_t buffer_vtable = 0;
    float sound_peak = 0;
    float music_peak = 0;
    uint32_t music_volume = 65535;
    // The end notice of the play that ended, waiting to be queued: the first loop turn (HostState::loop_turns)
    // in which it may be, the one after the turn of the play's MCI_PLAY, so that the game has run a frame; and,
    // once the music has fallen silent, the game's time (its kernel clock's milliseconds) from which it may be, a
    // second after the play.
    std::optional<uint64_t> notice_turn;
    std::optional<uint64_t> notice_ms;
    // The tracks in a row that gave less than a frame of sound (could not start, or ended as they started), since
    // a track gave a frame or the game began a play of its own; past the playlist's room the music falls silent,
    // and the notices come slowly.
    uint32_t silent_tracks = 0;
    // The loop turn in which the last end notice was queued: a play asked for in that turn is the game's answer to
    // it, any other play is one of its own.
    std::optional<uint64_t> answer_turn;
    // The bytes of music files still to be read in the loop turn `read_turn` (music_read_budget).
    ReadBudget read_budget;
    std::optional<uint64_t> read_turn;
};

inline AudioState& audio_state(CpuContext& ctx) { return ctx.host_state().group<AudioState>(); }

// One mixer run at the given time (the message poll passes the monotonic clock).
void audio_mix(CpuContext& ctx, MonoClock::time_point now);

// The music's reading of its files in the current loop turn: kMusicBytesATurn a turn, shared by the starts of
// tracks and the mixer's runs, so that whatever the files hold, the music's work in a frame of the game is bounded
// (some tenths of a millisecond). A turn's bytes hold a track's usual headers and the two pages' bytes past its
// stream after which the reader takes it as ended, so that a track of a frame's sound ends in the frame after its
// play as it did before, whatever padding follows it; longer headers take the turns they need.
inline constexpr uint64_t kMusicBytesATurn = 256 * 1024;
// The music's reading of a comment header in a loop turn, beside kMusicBytesATurn (ReadBudget::comment_bytes). A
// comment's bytes are only checked as they pass, which costs about a millisecond a megabyte, where decoding sound
// costs many times as much for each byte, so a long comment (a picture of the album's cover) need not wait as
// many turns as its bytes would at the sound's pace (at 30 frames a second 50 MB took seven seconds, and a
// comment that then failed gave its end notice as late): 2 MiB a turn more passes 50 MB in some 23 turns, under
// a second even at 30 frames a second, and costs a few milliseconds in a turn, well within a frame.
inline constexpr uint64_t kMusicCommentBytesATurn = 2 * 1024 * 1024;
ReadBudget& music_read_budget(CpuContext& ctx);

// Starts CD track `from`, to play up to (not including) `to`, for the play the game asked for at `play`. Its
// headers are read within the turn's budget, and the mixer reads the rest of them in later turns when they are
// longer. A track that cannot start ends the play.
void cd_track_start(CpuContext& ctx, uint32_t from, uint32_t to, PlayStart play);
// The headers of the track that is starting, read on within the turn's budget: the track starts when they are in;
// one whose headers fail could not start, and ends the play. False while the track has not started.
bool cd_track_read_headers(CpuContext& ctx);
// The end of the track that played, with the sample frames it decoded: the next track of its play starts, or the
// play ends.
void cd_track_ended(CpuContext& ctx, const MusicPlayer& player);
// Queues the end notice of the play that ended once its loop turn (notice_turn), and the game's time
// (notice_ms) when it waits for one, have come.
void cd_release_notice(CpuContext& ctx);
// The largest track number of any music file of any source.
uint32_t music_track_count(CpuContext& ctx);

// Opens the SDL audio stream (44100 Hz, two channels of 32-bit floats), unless headless or SDL is missing.
void open_audio_output(AudioState& audio);

}  // namespace recomp
