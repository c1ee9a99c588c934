// The sound mixer: on every message poll, the time since the last run (at most a quarter of a second) of every
// playing buffer and of the CD music, mixed into one block for the audio stream.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cpu/memory.h"
#include "host/audio/audio_state.h"
#include "host/mod/poll_hooks.h"

namespace recomp {
namespace {

constexpr double kRate = 44100.0;

float sample_at(const CpuContext& ctx, const SoundBuffer& b, uint64_t offset, uint32_t sample_bytes) {
    if (offset + sample_bytes > b.length) return 0.0f;
    uint32_t at = b.data + static_cast<uint32_t>(offset);
    if (sample_bytes == 1) return (static_cast<float>(read8(ctx, at)) - 128.0f) / 128.0f;
    return static_cast<float>(read_i16(ctx, at)) / 32768.0f;
}

// Mixes one buffer into out; the buffer stops (and rewinds) when a one-shot play reaches its end.
void mix_buffer(const CpuContext& ctx, SoundBuffer& b, std::vector<float>& out, uint32_t frames, float& peak) {
    float gain = static_cast<float>(std::pow(10.0, std::max(b.volume, -10000.0) / 2000.0));
    float left_pan = static_cast<float>(std::pow(10.0, -std::max(b.pan, 0.0) / 2000.0));
    float right_pan = static_cast<float>(std::pow(10.0, std::min(b.pan, 0.0) / 2000.0));
    float left_factor = gain * left_pan, right_factor = gain * right_pan;
    uint32_t frame_bytes = std::max<uint32_t>(b.channels * b.bits / 8, 1);
    uint32_t sample_bytes = b.bits / 8;
    double pos = b.position / frame_bytes;
    double end = static_cast<double>(b.length / frame_bytes);
    double step = b.frequency / kRate;
    for (uint32_t i = 0; i < frames; ++i) {
        if (pos >= end) {
            if (b.looping) {
                pos -= end;
            } else {
                b.playing = false;
                pos = 0;
                break;
            }
        }
        uint64_t k = pos <= 0 ? 0 : pos >= 4294967295.0 ? 0xFFFFFFFFull : static_cast<uint64_t>(pos);
        uint64_t left_at = uint64_t(sample_bytes) * b.channels * k;
        uint64_t right_at = b.channels >= 2 ? uint64_t(sample_bytes) * (uint64_t(b.channels) * k + 1) : left_at;
        float left = sample_at(ctx, b, left_at, sample_bytes);
        float right = sample_at(ctx, b, right_at, sample_bytes);
        out[2 * i] += left * left_factor;
        out[2 * i + 1] += right * right_factor;
        peak = std::max(peak, std::fabs(left));
        pos += step;
    }
    b.position = pos * frame_bytes;
}


enum class Fill { ready, pending, ended };

// The channel of a track's frame that plays on the right: the front right, in the speaker order that Vorbis fixes
// for one to eight channels (the reader takes no more). It is channel 1 of two channels and of four (front left,
// front right, rear left, rear right), and channel 2 of three (left, centre, right) and of five to eight, which
// begin front left, centre, front right. A frame's last channel, which the right once was, is the front right only
// for two and three channels: for four it is the rear right, for 5.1 and 7.1 the LFE. The left is channel 0, the
// front left, in every layout; mono plays its one channel on both sides. The centre, the surrounds and the LFE are
// not folded in: a stereo track plays exactly its two channels, and no downmix's gains can make a track louder
// than its front pair.
size_t front_right_channel(size_t channels) {
    switch (channels) {
        case 1: return 0;
        case 2:
        case 4: return 1;
        default: return 2;
    }
}

// Tops up the player's queue to one frame; at the track's end (no further packet, or a decoding error) starts the
// next track of the play or ends the play, whose notice may wait for the game's next frame (cd_track_ended).
// Pending when the turn's reading of the music files is spent (music_read_budget): unlike the rest of the mixer,
// which makes exactly the time that passed, the rest of the block then goes without music, and the track goes on
// where it stopped at a later run, behind the time by as much. A track's bytes for a quarter of a second, the most
// a run mixes, are a small part of a turn's reading: only a file whose packets are far larger than its sound
// needs meets the bound.
Fill fill_music(CpuContext& ctx, AudioState& audio) {
    MusicPlayer& player = *audio.music_player;
    std::vector<int16_t> samples;
    while (player.queue.size() < 2) {
        samples.clear();
        const OggTrackReader::Packet packet = player.reader->next(samples, music_read_budget(ctx));
        if (packet == OggTrackReader::Packet::pending) return Fill::pending;
        if (packet != OggTrackReader::Packet::samples) {
            // The finished player goes first, so that the track started next is the one that stays.
            const MusicPlayer ended = std::move(player);
            audio.music_player.reset();
            cd_track_ended(ctx, ended);
            return Fill::ended;
        }
        const size_t channels = player.channels, frames = samples.size() / channels;
        const size_t right = front_right_channel(channels);
        player.decoded_frames += frames;
        for (size_t f = 0; f < frames; ++f) {
            const int16_t* frame = samples.data() + f * channels;
            player.queue.push_back({static_cast<float>(frame[0]) / 32768.0f,
                                    static_cast<float>(frame[right]) / 32768.0f});
        }
    }
    return Fill::ready;
}

void mix_music(CpuContext& ctx, AudioState& audio, std::vector<float>& out, uint32_t frames, float& peak) {
    // A track whose headers are still being read starts being mixed at the run after they are in.
    if (!audio.music_player->started) {
        cd_track_read_headers(ctx);
        return;
    }
    float m = static_cast<float>(std::min<uint32_t>(audio.music_volume, 65535)) / 65535.0f * 0.7f;
    for (uint32_t i = 0; i < frames && audio.music_player; ++i) {
        if (fill_music(ctx, audio) != Fill::ready) return;
        MusicPlayer& player = *audio.music_player;
        const auto [left, right] = player.queue.front();
        out[2 * i] += left * m;
        out[2 * i + 1] += right * m;
        peak = std::max(peak, std::fabs(left * m / 0.7f));
        // The nearest earlier frame of the track: the frames passed over are dropped together, at most five for
        // each frame mixed, as the reader refuses a rate above 192 kHz (OggTrackReader::kMaxSampleRate).
        player.phase += player.sample_rate / kRate;
        const double whole = std::floor(player.phase);
        player.phase -= whole;
        const size_t drop = std::min(player.queue.size(), static_cast<size_t>(whole));
        player.queue.erase(player.queue.begin(), player.queue.begin() + static_cast<std::ptrdiff_t>(drop));
    }
}

float max_peak(float old_peak, float block_peak) { return std::isnan(old_peak) ? block_peak : std::max(old_peak, block_peak); }

void audio_mix_now(CpuContext& ctx) { audio_mix(ctx, pacing_now()); }

const bool installed = [] {
    poll_hooks().audio_mix = audio_mix_now;
    return true;
}();

}  // namespace

void audio_mix(CpuContext& ctx, MonoClock::time_point now) {
    AudioState& audio = audio_state(ctx);
    // Every run, also one that mixes no time: the notice of a play that ended waits for a frame of the game, not
    // for a time.
    cd_release_notice(ctx);
    double elapsed = std::chrono::duration<double>(now - audio.last_mix).count();
    // A time before the last run's (the state made after its caller read the clock) mixes nothing: a negative
    // count of frames has no unsigned value.
    if (!(elapsed > 0)) return;
    auto frames = static_cast<uint32_t>(std::min(elapsed, 0.25) * kRate);
    if (frames == 0) return;
    audio.last_mix = now;
    std::vector<float> out(2 * size_t(frames), 0.0f);

    float effect_peak = 0;
    for (auto& [id, buffer] : audio.sound_buffers) {
        if (buffer.playing && buffer.data != 0) mix_buffer(ctx, buffer, out, frames, effect_peak);
    }
    audio.sound_peak = max_peak(audio.sound_peak, effect_peak);

    float music_peak = 0;
    if (audio.music_player) mix_music(ctx, audio, out, frames, music_peak);
    audio.music_peak = max_peak(audio.music_peak, music_peak);

    if (audio.put_audio) {
        for (float& v : out) v = std::clamp(v, -1.0f, 1.0f);
        audio.put_audio(audio.audio_stream, out.data(), static_cast<int>(8 * frames));
    }
}

}  // namespace recomp
