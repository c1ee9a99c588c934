// The Ogg Vorbis reader behind the CD music: opens a track file, reports its channels and rate, and yields its
// samples packet by packet.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace recomp {

class OggTrackReader {
public:
    // The highest sample rate a track may have. Ogg Vorbis files hold 192 kHz at the most in practice; the mixer
    // takes the track's frames one by one as it resamples them to its own rate, so that its work for each frame it
    // mixes grows with the track's rate, and a track whose header claims more is refused as a broken one.
    static constexpr long kMaxSampleRate = 192000;

    // None when the file cannot be opened, is no regular file, is no Ogg Vorbis stream, or has a sample rate above
    // kMaxSampleRate.
    static std::unique_ptr<OggTrackReader> open(const std::string& path);
    ~OggTrackReader();
    OggTrackReader(const OggTrackReader&) = delete;
    OggTrackReader& operator=(const OggTrackReader&) = delete;

    uint32_t channels() const { return channels_; }
    double sample_rate() const { return rate_; }

    enum class Packet { samples, end, error };
    // Appends the interleaved signed 16-bit samples of the next packet (possibly none).
    Packet next(std::vector<int16_t>& samples);

private:
    OggTrackReader() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    uint32_t channels_ = 0;
    double rate_ = 0;
};

}  // namespace recomp
