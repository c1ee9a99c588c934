// The audio group of the host state: DirectSound buffers, the CD-music player and the output stream.
#pragma once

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

struct MusicPlayer {
    std::unique_ptr<OggTrackReader> reader;
    std::deque<float> queue;
    uint64_t channels = 0;
    double sample_rate = 0;
    double phase = 0;
    uint32_t current_track = 0;
    uint32_t end_track = 0;
    // The loop turn (HostState::loop_turns) in which the game asked for the play this track belongs to.
    uint64_t play_turn = 0;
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
    // in which it may be, the one after the turn of the play's MCI_PLAY, so that the game has run a frame; a
    // second of frames after it once the music has fallen silent.
    std::optional<uint64_t> notice_turn;
    // The tracks in a row that gave less than a frame of sound (could not start, or ended as they started), since
    // a track gave a frame or the game began a play of its own; past the playlist's room the music falls silent,
    // and the notices come slowly.
    uint32_t silent_tracks = 0;
    // The loop turn in which the last end notice was queued: a play asked for in that turn is the game's answer to
    // it, any other play is one of its own.
    std::optional<uint64_t> answer_turn;
};

inline AudioState& audio_state(CpuContext& ctx) { return ctx.host_state().group<AudioState>(); }

// One mixer run at the given time (the message poll passes the monotonic clock).
void audio_mix(CpuContext& ctx, MonoClock::time_point now);

// Starts CD track `from`, to play up to (not including) `to`, for the play the game asked for in loop turn
// `play_turn`. A track that cannot start ends the play.
void cd_track_start(CpuContext& ctx, uint32_t from, uint32_t to, uint64_t play_turn);
// The end of the track that played, with the sample frames it decoded: the next track of its play starts, or the
// play ends.
void cd_track_ended(CpuContext& ctx, const MusicPlayer& player);
// Queues the end notice of the play that ended once its loop turn (notice_turn) has come.
void cd_release_notice(CpuContext& ctx);
// The largest track number of any music file of any source.
uint32_t music_track_count(CpuContext& ctx);

// Opens the SDL audio stream (44100 Hz, two channels of 32-bit floats), unless headless or SDL is missing.
void open_audio_output(AudioState& audio);

}  // namespace recomp
