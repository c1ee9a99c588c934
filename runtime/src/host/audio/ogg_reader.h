// The Ogg Vorbis reader behind the CD music: opens a track file, reads its headers, reports its channels and rate,
// and yields its samples packet by packet.
//
// Whatever a file holds, the reader's work at each call is bounded: it reads the file as a stream, front to back,
// never searching it (a file that is a whole stream followed by megabytes of padding costs no more than the
// stream), at most the bytes the caller's budget allows, and it takes the stream as ended once more bytes than two
// Ogg pages can hold have passed without a page. A call whose budget ran out answers that it is pending, and the
// next call goes on where it stopped, so that the work of a track is spread over the game's frames. The comment
// header, which may hold megabytes (a picture of the album's cover), is checked and passed over as its pages come
// in, none of it kept: the program reads no comment, and decoding needs none. Its pages are read within the
// budget's bytes for comments (ReadBudget::comment_bytes) as well, everything else within its other bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace recomp {

// The bytes of the file that the reader may still read in the current turn of the game's message loop: `bytes` for
// whatever it reads, and `comment_bytes` besides while it passes over a comment header (taken first). A comment's
// bytes are only checked and dropped as they come in, which costs about what reading them costs, a small part of
// what decoding the same bytes of sound does, so a long comment (a picture of the album's cover) is not held to
// the pace of the sound: a turn may read more of it.
struct ReadBudget {
    uint64_t bytes = 0;
    uint64_t comment_bytes = 0;
};

class OggTrackReader {
public:
    // The highest sample rate a track may have. Ogg Vorbis files hold 192 kHz at the most in practice; the mixer
    // takes the track's frames one by one as it resamples them to its own rate, so that its work for each frame it
    // mixes grows with the track's rate, and a track whose header claims more is refused as a broken one.
    static constexpr long kMaxSampleRate = 192000;
    // The most channels a track may have: the eight that Vorbis gives a speaker order for, where the header may
    // claim up to 255. Decoding costs the rate times the channels each second, and 255 channels at 192 kHz are
    // some 49 million samples a second, more than the game's thread can decode beside its frames; the mixer only
    // plays a frame's front left and front right. A track of more is refused as one that cannot play.
    static constexpr uint32_t kMaxChannels = 8;
    // The longest Ogg page: its 27-byte header, 255 lacing values and 255 segments of 255 bytes. More than two
    // pages' bytes without a page are no part of an Ogg stream (zeros a download left, or other bytes): the stream
    // has ended there.
    static constexpr uint64_t kLongestPage = 27 + 255 + 255 * 255;
    static constexpr uint64_t kMostBytesWithoutAPage = 2 * kLongestPage;
    // The bytes read from the file at a time.
    static constexpr uint64_t kReadSize = 4096;
    // The longest setup header a track may have. The setup header, which holds the stream's codebooks and the
    // set-up of its decoding, is gathered whole and handed to the decoder in one piece, which builds its tables
    // from it in one go, in the game's frame: its time and the memory it keeps for the track's life grow with the
    // header's length (a crafted header of 10 MB holds a frame for seconds and keeps some 180 MB). The encoder
    // (libvorbis, through oggenc or sox) writes 2 to 11 KB: 11049 bytes at the most, for six channels at 44.1 or
    // 48 kHz from quality 8 up, and at most 4225 bytes for any other layout, over one to eight channels, every
    // quality from -1 to 10, the average and managed bitrates, and rates from 8 to 192 kHz. The decoder sets up
    // codebooks like the encoder's at some 0.2 ms a kilobyte (the encoder's longest header in 2.4 ms): 32 KiB,
    // three times the longest, leaves room for encoders that lay out their codebooks otherwise, and costs at most
    // some 7 ms of a frame. A track whose setup header is longer cannot play, though the decoder would take it: it
    // fails as soon as the bytes of it that came in pass the bound, so that no more of it is read or gathered.
    static constexpr uint64_t kLongestSetupHeader = 32 * 1024;
    // The most that a setup header's codebooks may have the decoder set up, whatever the header's length: their
    // entries, and the values of those with a lookup (entries times dimensions, which a lookup of one kind holds
    // in a few bytes). A codebook may claim 2^24 entries in a few bytes, and a crafted header of 11 KB that the
    // decoder takes, four codebooks of 4096 entries of 2047 values each, held a frame for a quarter of a second
    // and took 130 MB. The encoder's codebooks have at most 19413 entries and 85928 values in all (six channels at
    // 44.1 kHz, quality 9), some 2.4 ms to set up; these bounds leave room two and a half and three times over,
    // and codebooks at both take some 7 ms. A track whose codebooks have more cannot play, though the decoder
    // would take them (gigabytes and seconds later, or the process ended for its memory). They are counted from
    // the setup header as it stands whole (kLongestSetupHeader at the most), before the decoder is given it, every
    // codebook of it as the decoder reads it, one of no entries or no dimensions too.
    static constexpr uint64_t kMostCodebookEntries = 48 * 1024;
    static constexpr uint64_t kMostCodebookValues = 256 * 1024;
    // The most work the decoder's whole set-up of a track may take, in steps of about the time it takes to compute one
    // value of a codebook (some 5 to 6 ns here): what the decoder builds from the setup header in parts whose size the
    // header chooses, counted as the header is read before the decoder is given it. Those are the codebooks (an entry
    // 16 steps: its codeword made, sorted and put in the tables that decode it; a value 1 step), and each residue's
    // partition maps, one for each partition word its classbook gives (the residue's classifications to the power of
    // the classbook's dimensions, as many as the classbook's entries at the most), each map a block of its own
    // (12 steps: allocated, and freed with the track) and its cells filled, one for each of those dimensions (1 step
    // each, with the dimensions walked once more to count the words). Each of the 64 residues a header may have can
    // name the same classbook: a crafted header of 4.4 KB, whose 64 residues of two classifications share a classbook
    // of 32768 entries of 15 dimensions, had the decoder build two million maps, some 170 MB, and held a frame for a
    // third of a second or more, within both codebook bounds. The rest of the set-up has bounds of the format's own
    // that the decoder keeps: blocks of 8192 samples at the most for the transforms and the channels' buffers (eight
    // channels at the most here), 64 floors of 63 X values or 16 codebooks at the most (a floor of type 0 builds its
    // tables, of half a block's samples each, as the first packets that use it decode), a residue's 64 classifications
    // of 8 stages, and 64 mappings and 64 modes; at their most those take some 1 to 2 ms. The encoder's set-ups take
    // 396804 steps at the most (six channels at 44.1 kHz, quality 9, nearly all of it its codebooks; its residues have
    // 200 maps at the most): three times that, 1.2 million, leaves room for encoders that lay out their set-up
    // otherwise, is more than codebooks at both bounds above take (1048576 steps), and takes some 4 to 8 ms, whatever
    // the steps are spent on (bench/ogg_setup.cpp). A track whose set-up takes more cannot play, though the decoder
    // would take it.
    static constexpr uint64_t kStepsPerEntry = 16, kStepsPerValue = 1, kStepsPerMap = 12, kStepsPerMapCell = 1;
    static constexpr uint64_t kMostSetupSteps = 1200000;

    // The reader of the track file at path, or none when the file cannot be opened or is no regular file. Nothing
    // of the stream is read yet.
    static std::unique_ptr<OggTrackReader> open(const std::string& path);
    ~OggTrackReader();
    OggTrackReader(const OggTrackReader&) = delete;
    OggTrackReader& operator=(const OggTrackReader&) = delete;

    enum class Headers { ready, pending, failed };
    // Reads the identification, comment and setup headers within the budget. Failed when the stream is no Ogg
    // Vorbis stream (a comment header that the decoder would refuse included), or has no channels, more than
    // kMaxChannels, a rate above kMaxSampleRate, a setup header longer than kLongestSetupHeader, codebooks of
    // more than kMostCodebookEntries or kMostCodebookValues, a set-up of more than kMostSetupSteps, or what the
    // decoder takes and then cannot set up or decode with: a codebook that it would never end setting up (one of
    // no dimensions whose used entries have a lookup of type 1), or a residue whose stage codebook has used
    // entries and no dimensions, by which the decoder divides (the process ended) or reads on to the end of
    // each packet.
    Headers read_headers(ReadBudget& budget);

    // Once the headers are read.
    uint32_t channels() const { return channels_; }
    double sample_rate() const { return rate_; }

    enum class Packet { samples, end, error, pending };
    // Appends the interleaved signed 16-bit samples of the next audio packet (possibly none), reading within the
    // budget; pending when the budget ran out first. Error for a gap in the stream (a page missing). A stream that
    // another one follows (a chained file) goes on with the next one while it has the same channels and rate; one
    // of another layout ends the track.
    Packet next(std::vector<int16_t>& samples, ReadBudget& budget);

private:
    OggTrackReader() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    uint32_t channels_ = 0;
    double rate_ = 0;
};

}  // namespace recomp
