#include "host/audio/ogg_reader.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <fcntl.h>
#include <immintrin.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <vector>

#include "sys/regular_file.h"

namespace recomp {

namespace {

// Checks a Vorbis comment header as its bytes come in, keeping none of them: its packet type 3 and "vorbis", the
// vendor's length and text, the number of comments, each one's length and text (every length a 32-bit
// little-endian number below 2^31), then a byte whose lowest bit, the framing bit, is set; every part whole within
// the packet, and bytes after the framing bit allowed. That is what the decoder itself asks of a comment header
// it reads, so a track whose comment header it would refuse is still refused, though the header never reaches it.
class CommentCheck {
public:
    // Takes the packet's next bytes; false once they can be no comment header.
    bool take(const unsigned char* bytes, uint64_t count) {
        for (;;) {
            // A text is passed over by its length; one of no bytes ends at once.
            if (stage_ == Stage::vendor || stage_ == Stage::text) {
                const uint64_t passed = std::min(count, text_left_);
                bytes += passed;
                count -= passed;
                text_left_ -= passed;
                if (text_left_ > 0) return true;
                if (stage_ == Stage::vendor) {
                    begin_number(Stage::count);
                } else {
                    next_comment();
                }
                continue;
            }
            if (count == 0 || stage_ == Stage::whole || stage_ == Stage::broken) return stage_ != Stage::broken;
            const unsigned char byte = *bytes++;
            --count;
            switch (stage_) {
                case Stage::magic:
                    if (byte != static_cast<unsigned char>(kMagic[at_])) {
                        stage_ = Stage::broken;
                    } else if (++at_ == sizeof kMagic - 1) {
                        begin_number(Stage::vendor_length);
                    }
                    break;
                case Stage::vendor_length:
                case Stage::count:
                case Stage::length:
                    number_ |= uint32_t(byte) << (8 * at_);
                    if (++at_ < 4) break;
                    // The decoder reads each as a signed 32-bit number and refuses a negative one.
                    if (number_ >= 0x80000000u) {
                        stage_ = Stage::broken;
                    } else if (stage_ == Stage::count) {
                        comments_ = number_;
                        next_comment();
                    } else {
                        text_left_ = number_;
                        stage_ = stage_ == Stage::vendor_length ? Stage::vendor : Stage::text;
                    }
                    break;
                case Stage::framing: stage_ = byte & 1 ? Stage::whole : Stage::broken; break;
                default: break;
            }
        }
    }
    // At the packet's end: whether it held a whole comment header.
    bool whole() const { return stage_ == Stage::whole; }

private:
    static constexpr char kMagic[] = "\x03vorbis";
    enum class Stage { magic, vendor_length, vendor, count, length, text, framing, whole, broken };
    void begin_number(Stage stage) {
        stage_ = stage;
        at_ = 0;
        number_ = 0;
    }
    void next_comment() {
        if (comments_ == 0) {
            stage_ = Stage::framing;
            return;
        }
        --comments_;
        begin_number(Stage::length);
    }
    Stage stage_ = Stage::magic;
    uint32_t at_ = 0, number_ = 0, comments_ = 0;
    uint64_t text_left_ = 0;
};

// What the decoder sets up for the codebooks of a setup header, as far as the header holds them: the entries of
// each (their codewords, sorted, and the tables that decode them), and, of one whose entries have values (a
// lookup), each entry's value in each of its dimensions, which the decoder computes and keeps as floats. A
// codebook may claim up to 2^24 entries in a few bytes (its codeword lengths given as runs), and those of its
// values in a single one (a lookup of type 1 holds the values along one dimension, the decoder makes them into
// entries times dimensions): a setup header of a few kilobytes could have the decoder set up gigabytes. `whole`
// once every codebook of the header has been read as the decoder takes it.
struct CodebookWork {
    uint64_t entries = 0;
    uint64_t values = 0;
    bool whole = false;
};

// The number of values a lookup of type 1 holds: the greatest whose dimensions-th power is no more than the
// entries, as the decoder reckons it; none for a codebook of no entries or no dimensions, as the decoder reads it.
uint64_t type1_values(uint64_t entries, uint64_t dimensions) {
    if (entries == 0 || dimensions == 0) return 0;
    auto power_fits = [&](uint64_t base) {
        if (base == 1) return true;
        uint64_t power = 1;
        for (uint64_t i = 0; i < dimensions; ++i) {
            if (power > entries / base) return false;
            power *= base;
        }
        return true;
    };
    auto guess = static_cast<uint64_t>(std::floor(std::pow(double(entries), 1.0 / double(dimensions))));
    guess = std::max<uint64_t>(guess, 1);
    while (guess > 1 && !power_fits(guess)) --guess;
    while (power_fits(guess + 1)) ++guess;
    return guess;
}

// The codebooks of a setup header read as the decoder reads them, every one of them to the last: its sync
// pattern, dimensions and entries (whose bit lengths add up to 24 at the most), its codeword lengths (5 bits for
// each entry, or for each one a bit marks as used; or in runs, each run's codewords a bit longer than the last's,
// no run longer than its length has codewords, and none longer than 32 bits), and its lookup (none, or type 1 or
// 2 with its values), books of no entries or no dimensions among them. Whole when the decoder takes them all; at
// the first it would refuse the reading stops, and the decoder would refuse the header. A codebook of no
// dimensions whose entries are used and have a lookup of type 1 stops it too, though the decoder takes it: the
// decoder's search for the number of its values never ends when it sets the codebook up. The reading costs a
// pass over the header's bits.
CodebookWork codebook_work(unsigned char* bytes, long length) {
    oggpack_buffer bits;
    oggpack_readinit(&bits, bytes, static_cast<int>(length));
    CodebookWork work;
    // The decoder's check that the bits it is to read are in the packet: in whole bytes, from the byte after the
    // one the reading stands in.
    auto in_packet = [&](long count) { return (count + 7) >> 3 <= length - oggpack_bytes(&bits); };
    oggpack_adv(&bits, 7 * 8);  // the packet type 5 and "vorbis"
    const long books = oggpack_read(&bits, 8) + 1;
    if (books <= 0) return work;
    for (long book = 0; book < books; ++book) {
        if (oggpack_read(&bits, 24) != 0x564342) return work;
        const long dimensions = oggpack_read(&bits, 16), entries = oggpack_read(&bits, 24);
        if (entries < 0 || std::bit_width(uint64_t(dimensions)) + std::bit_width(uint64_t(entries)) > 24) return work;
        work.entries += uint64_t(entries);
        long used = entries;
        switch (oggpack_read(&bits, 1)) {
            case 0: {
                // A codeword length of 5 bits for each entry, or for each that a bit marks as used.
                const long sparse = oggpack_read(&bits, 1);
                if (!in_packet(entries * (sparse ? 1 : 5))) return work;
                if (!sparse) {
                    oggpack_adv(&bits, static_cast<int>(entries * 5));
                    break;
                }
                used = 0;
                for (long e = 0; e < entries; ++e) {
                    if (oggpack_read(&bits, 1) == 0) continue;
                    if (oggpack_read(&bits, 5) < 0) return work;
                    ++used;
                }
                break;
            }
            case 1: {
                // Runs of entries, each run's codewords a bit longer than the last.
                long length_now = oggpack_read(&bits, 5) + 1;
                if (length_now == 0) return work;
                for (long e = 0; e < entries; ++length_now) {
                    const long run = oggpack_read(&bits, std::bit_width(uint64_t(entries - e)));
                    // No run holds more codewords than their length has.
                    const bool too_many = run > 0 && (run - 1) >> (length_now - 1) > 1;
                    if (run < 0 || length_now > 32 || run > entries - e || too_many) return work;
                    e += run;
                }
                break;
            }
            default: return work;
        }
        const long lookup = oggpack_read(&bits, 4);
        if (lookup == 0) continue;
        if (lookup != 1 && lookup != 2) return work;
        // The least value and the step (32 bits each), the bits of a value, and the sequence flag.
        oggpack_adv(&bits, 64);
        const long value_bits = oggpack_read(&bits, 4) + 1;
        if (oggpack_read(&bits, 1) < 0) return work;
        if (lookup == 1 && dimensions == 0 && used > 0) return work;
        work.values += uint64_t(entries) * uint64_t(dimensions);
        const long held = lookup == 1 ? static_cast<long>(type1_values(uint64_t(entries), uint64_t(dimensions)))
                                      : entries * dimensions;
        if (!in_packet(held * value_bits)) return work;
        oggpack_adv(&bits, static_cast<int>(held * value_bits));
    }
    work.whole = true;
    return work;
}

// The comment header that the decoder is given in place of the stream's own: a vendor of no text and no comments.
unsigned char kEmptyComment[] = {3, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0, 0, 0, 0, 1};

}  // namespace

struct OggTrackReader::Impl {
    int fd = -1;
    ogg_sync_state sync{};
    // The logical stream of the link being read, once a Vorbis identification header began it.
    ogg_stream_state stream{};
    bool have_stream = false;
    long serial = 0;
    vorbis_info info{};
    vorbis_comment comment{};
    int headers = 0;
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    bool decoding = false;
    // The link's packets as its pages' segments lace them, up to the end of its setup header, its third packet:
    // the packet the next segment belongs to, and whether the last segment was a whole 255 bytes (its packet goes
    // on). The comment header's segments are passed over as each page comes in (stream_in), checked and never
    // gathered: the program reads no comment, decoding needs none, and a comment header may hold a picture of
    // megabytes, which gathered into one packet would be held for the whole track and read by the decoder all in
    // one turn of the game's loop. The setup header's bytes are counted as they come in, and one longer than
    // kLongestSetupHeader is refused then, before more of it is gathered.
    uint32_t lacing_packet = 0;
    bool lacing_goes_on = false;
    CommentCheck comment_check;
    bool comment_broken = false;
    uint64_t setup_bytes = 0;
    bool setup_too_long = false;
    // A later link of a chained file is having its headers read.
    bool next_link = false;
    bool file_ended = false;
    // The bytes read since the last page came out of them.
    uint64_t bytes_since_page = 0;

    Impl() { ogg_sync_init(&sync); }
    ~Impl() {
        end_link();
        ogg_sync_clear(&sync);
        if (fd >= 0) ::close(fd);
    }

    void end_link() {
        if (decoding) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
            decoding = false;
        }
        if (have_stream) {
            vorbis_comment_clear(&comment);
            vorbis_info_clear(&info);
            ogg_stream_clear(&stream);
            have_stream = false;
        }
        headers = 0;
    }

    enum class Got { page, end, pending };

    // The link's comment header is being passed over: its identification header has ended, and its comment
    // header has not.
    bool passing_comment() const { return have_stream && lacing_packet == 1; }

    // The next page of the file, reading it as far as the budget allows: while a comment header is being passed
    // over, within the budget's bytes for comments, and once those are spent within its other bytes. The bytes for
    // comments are what the reads take until the page on which the comment ends has come out, with what else that
    // page holds (the setup header, as encoders lay them) and what the last read took behind it, less than a
    // read's bytes; and the pages of other streams that come between. Each of those bytes costs only the page's
    // check too. Nothing else is read within them.
    Got next_page(ogg_page& page, ReadBudget& budget) {
        for (;;) {
            const int found = ogg_sync_pageout(&sync, &page);
            if (found == 1) {
                bytes_since_page = 0;
                return Got::page;
            }
            if (found < 0) continue;  // bytes that begin no page, passed over
            if (file_ended || bytes_since_page > kMostBytesWithoutAPage) return Got::end;
            uint64_t& left = passing_comment() && budget.comment_bytes > 0 ? budget.comment_bytes : budget.bytes;
            if (left == 0) return Got::pending;
            const uint64_t want = std::min(kReadSize, left);
            char* into = ogg_sync_buffer(&sync, static_cast<long>(want));
            ssize_t got;
            do {
                got = read_regular(fd, into, want);
            } while (got < 0 && errno == EINTR);
            // A read error ends the stream where it stands, as the file's end does.
            if (got <= 0) {
                file_ended = true;
                continue;
            }
            ogg_sync_wrote(&sync, static_cast<long>(got));
            left -= static_cast<uint64_t>(got);
            bytes_since_page += static_cast<uint64_t>(got);
        }
    }

    // Begins a link with the page that begins a logical stream, when the stream's first packet is a Vorbis
    // identification header; false for a stream of another kind, whose pages are then passed over.
    bool begin_link(ogg_page& page) {
        ogg_stream_init(&stream, ogg_page_serialno(&page));
        lacing_packet = 0;
        lacing_goes_on = false;
        comment_check = CommentCheck();
        comment_broken = false;
        setup_bytes = 0;
        setup_too_long = false;
        ogg_packet packet;
        if (stream_in(page) != 0 || ogg_stream_packetout(&stream, &packet) != 1 ||
            vorbis_synthesis_idheader(&packet) != 1) {
            ogg_stream_clear(&stream);
            return false;
        }
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
        have_stream = true;
        serial = ogg_page_serialno(&page);
        if (vorbis_synthesis_headerin(&info, &comment, &packet) != 0) return false;
        headers = 1;
        return true;
    }

    // Hands a page of the link to its stream. Until the comment header has passed, the page goes in without the
    // comment's segments, which are checked (comment_check) and dropped, and the stream sees the header pages as
    // though the comment header held nothing; the page's other segments, its number and its flags go in as they
    // are, so that the stream still finds a page missing. A continued page whose packet began on no page the stream
    // had begins with the tail of that packet, which the stream would drop: it is dropped here. Until the setup
    // header has passed, its bytes are counted.
    int stream_in(ogg_page& page) {
        if (lacing_packet > 2) return ogg_stream_pagein(&stream, &page);
        const int segments = page.header[26];
        const unsigned char* lacing = page.header + 27;
        const unsigned char* body = page.body;
        int i = 0;
        if (ogg_page_continued(&page) && !lacing_goes_on) {
            while (i < segments) {
                body += lacing[i];
                if (lacing[i++] < 255) break;
            }
        }
        // The page goes on a packet that the stream holds the start of.
        const bool continued = lacing_goes_on && lacing_packet != 1;
        std::vector<unsigned char> kept_lacing, kept_body;
        for (; i < segments; ++i) {
            const unsigned char bytes = lacing[i];
            if (lacing_packet == 1) {
                if (!comment_check.take(body, bytes)) comment_broken = true;
            } else {
                if (lacing_packet == 2) {
                    setup_bytes += bytes;
                    if (setup_bytes > kLongestSetupHeader) setup_too_long = true;
                }
                kept_lacing.push_back(bytes);
                kept_body.insert(kept_body.end(), body, body + bytes);
            }
            body += bytes;
            lacing_goes_on = bytes == 255;
            if (bytes == 255) continue;
            if (lacing_packet == 1 && !comment_check.whole()) comment_broken = true;
            ++lacing_packet;
        }
        if (kept_lacing.size() == size_t(segments)) return ogg_stream_pagein(&stream, &page);
        unsigned char header[27 + 255];
        std::copy(page.header, page.header + 27, header);
        header[5] = static_cast<unsigned char>((header[5] & ~1) | (continued ? 1 : 0));
        header[26] = static_cast<unsigned char>(kept_lacing.size());
        std::copy(kept_lacing.begin(), kept_lacing.end(), header + 27);
        ogg_page kept{header, long(27 + kept_lacing.size()), kept_body.data(), long(kept_body.size())};
        return ogg_stream_pagein(&stream, &kept);
    }

    // Channels and a rate within their limits.
    bool layout_taken() const {
        return info.channels >= 1 && static_cast<uint32_t>(info.channels) <= kMaxChannels && info.rate > 0 &&
               info.rate <= kMaxSampleRate;
    }

    // Reads the link's three headers; ready once they are in, of a layout the mixer takes, and decoding can begin.
    Headers read_link_headers(ReadBudget& budget) {
        while (headers < 3) {
            if (have_stream && (comment_broken || setup_too_long)) return Headers::failed;
            if (have_stream && headers == 1 && lacing_packet > 1) {
                // The stream's comment header has passed whole: the decoder is given one that holds nothing.
                ogg_packet packet{kEmptyComment, sizeof kEmptyComment, 0, 0, 0, 1};
                if (vorbis_synthesis_headerin(&info, &comment, &packet) != 0) return Headers::failed;
                headers = 2;
                continue;
            }
            if (have_stream) {
                ogg_packet packet;
                const int out = ogg_stream_packetout(&stream, &packet);
                if (out < 0) return Headers::failed;
                if (out == 1) {
                    if (headers == 2) {
                        const CodebookWork work = codebook_work(packet.packet, packet.bytes);
                        if (!work.whole || work.entries > kMostCodebookEntries || work.values > kMostCodebookValues)
                            return Headers::failed;
                    }
                    if (vorbis_synthesis_headerin(&info, &comment, &packet) != 0) return Headers::failed;
                    ++headers;
                    continue;
                }
            }
            ogg_page page;
            const Got got = next_page(page, budget);
            if (got == Got::pending) return Headers::pending;
            if (got == Got::end) return Headers::failed;
            if (!have_stream) {
                // The streams of a link all begin before any of them goes on: a page that begins none after
                // them and no Vorbis stream among them is no Ogg Vorbis file.
                if (!ogg_page_bos(&page)) return Headers::failed;
                if (!begin_link(page) && have_stream) return Headers::failed;
                // The layout is refused as the identification header gives it, before the other headers are
                // read and set up (a setup header for 255 channels is a large one).
                if (have_stream && !layout_taken()) return Headers::failed;
                continue;
            }
            if (ogg_page_serialno(&page) != serial) continue;
            if (stream_in(page) != 0) return Headers::failed;
        }
        if (!decoding) {
            if (vorbis_synthesis_init(&dsp, &info) != 0) return Headers::failed;
            vorbis_block_init(&dsp, &block);
            decoding = true;
        }
        return Headers::ready;
    }
};

namespace {

// A decoded sample as a signed 16-bit value: scaled by 32768, rounded to the nearest (an even one at a half) and
// limited to the 16-bit range, as Vorbis decoders give them. The processor's conversion rounds so (a value beyond
// its range, or none, gives the lowest integer, limited to -32768).
int16_t sample_of(float value) {
    const int scaled = _mm_cvtss_si32(_mm_set_ss(value * 32768.f));
    return static_cast<int16_t>(std::clamp(scaled, -32768, 32767));
}

}  // namespace

std::unique_ptr<OggTrackReader> OggTrackReader::open(const std::string& path) {
    // Only a regular file (a link followed to one), opened at once: a FIFO named like a track would wait for a
    // writer for good, and a device may wait as long.
    const int fd = open_regular_file(path, O_RDONLY).fd;
    if (fd < 0) return nullptr;
    std::unique_ptr<OggTrackReader> reader(new OggTrackReader);
    reader->impl_ = std::make_unique<Impl>();
    reader->impl_->fd = fd;
    return reader;
}

OggTrackReader::~OggTrackReader() = default;

OggTrackReader::Headers OggTrackReader::read_headers(ReadBudget& budget) {
    const Headers headers = impl_->read_link_headers(budget);
    if (headers != Headers::ready) return headers;
    channels_ = static_cast<uint32_t>(impl_->info.channels);
    rate_ = static_cast<double>(impl_->info.rate);
    return Headers::ready;
}

OggTrackReader::Packet OggTrackReader::next(std::vector<int16_t>& samples, ReadBudget& budget) {
    Impl& m = *impl_;
    for (;;) {
        if (m.next_link) {
            const Headers headers = m.read_link_headers(budget);
            if (headers == Headers::pending) return Packet::pending;
            // A following link that is broken, or of another layout, ends the track: the track keeps the layout
            // the mixer was given.
            if (headers == Headers::failed || static_cast<uint32_t>(m.info.channels) != channels_ ||
                static_cast<double>(m.info.rate) != rate_)
                return Packet::end;
            m.next_link = false;
        }
        float** pcm = nullptr;
        const int frames = vorbis_synthesis_pcmout(&m.dsp, &pcm);
        if (frames > 0) {
            const size_t first = samples.size();
            samples.resize(first + size_t(frames) * channels_);
            for (uint32_t c = 0; c < channels_; ++c)
                for (int i = 0; i < frames; ++i) samples[first + size_t(i) * channels_ + c] = sample_of(pcm[c][i]);
            vorbis_synthesis_read(&m.dsp, frames);
            return Packet::samples;
        }
        ogg_packet packet;
        const int out = ogg_stream_packetout(&m.stream, &packet);
        if (out < 0) return Packet::error;
        if (out == 1) {
            // A packet that is no audio packet (or a broken one) adds no samples.
            if (vorbis_synthesis(&m.block, &packet) == 0) vorbis_synthesis_blockin(&m.dsp, &m.block);
            continue;
        }
        ogg_page page;
        const Impl::Got got = m.next_page(page, budget);
        if (got == Impl::Got::pending) return Packet::pending;
        if (got == Impl::Got::end) return Packet::end;
        if (ogg_page_bos(&page)) {
            // The next link of a chained file begins. One of another layout than the track's, which is also every
            // one that no track may have, ends the track as its identification header gives it, before its other
            // headers are read and set up (a setup header for 255 channels is a large one).
            m.end_link();
            m.next_link = true;
            if (!m.begin_link(page) && m.have_stream) return Packet::end;
            if (m.have_stream && (static_cast<uint32_t>(m.info.channels) != channels_ ||
                                  static_cast<double>(m.info.rate) != rate_))
                return Packet::end;
            continue;
        }
        if (ogg_page_serialno(&page) != m.serial) continue;
        if (m.stream_in(page) != 0) return Packet::error;
    }
}

}  // namespace recomp
