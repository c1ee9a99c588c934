// The audio group of the host state: DirectSound buffers, the CD-music player and the output stream.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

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
    // The end notice of a track that could not start, held from the loop turn given (HostState::loop_turns)
    // until the game has run a frame since.
    std::optional<uint64_t> held_notice_turn;
    // The loop turn in which the last end notice was queued: a play asked for in that turn answers it.
    std::optional<uint64_t> notice_queued_turn;
    // The tracks that could not start, in order, since a start last succeeded or the game began a play of its
    // own (not the answer to an end notice).
    std::vector<uint32_t> failed_tracks;
};

inline AudioState& audio_state(CpuContext& ctx) { return ctx.host_state().group<AudioState>(); }

// One mixer run at the given time (the message poll passes the monotonic clock).
void audio_mix(CpuContext& ctx, MonoClock::time_point now);

// Starts CD track `from`, to play up to (not including) `to`. A track that cannot start ends the play, its end
// notice held until the game has run a frame.
void cd_track_start(CpuContext& ctx, uint32_t from, uint32_t to);
// Queues the CD's end notice of the track that played.
void cd_track_ended(CpuContext& ctx);
// Queues the held end notice of a track that could not start once the game has run a frame since.
void cd_release_held_notice(CpuContext& ctx);
// The largest track number of any music file of any source.
uint32_t music_track_count(CpuContext& ctx);

// Opens the SDL audio stream (44100 Hz, two channels of 32-bit floats), unless headless or SDL is missing.
void open_audio_output(AudioState& audio);

}  // namespace recomp
