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

// What the decoder sets up for a setup header in the parts whose size the header chooses: the entries of its
// codebooks (their codewords, sorted, and the tables that decode them) and, of one whose entries have values (a
// lookup), each entry's value in each of its dimensions, which the decoder computes and keeps as floats; and for
// each residue a map for every partition word its classbook can give, each map the classes of the partitions the
// word stands for, one for each of the classbook's dimensions (its cells). A codebook may claim up to 2^24 entries
// in a few bytes (its codeword lengths given as runs), and those of its values in a single one (a lookup of type 1
// holds the values along one dimension, the decoder makes them into entries times dimensions); and each of up to 64
// residues may name the same classbook, for as many maps as it has entries each: a setup header of a few kilobytes
// could have the decoder set up gigabytes. The rest of its set-up has bounds of the format's own, which the
// decoder keeps (OggTrackReader::kMostSetupSteps). `whole` once the whole header has been read as the decoder
// takes it, and the decoder can decode with what it holds.
struct SetupWork {
    uint64_t entries = 0;
    uint64_t values = 0;
    uint64_t maps = 0;
    uint64_t map_cells = 0;
    bool whole = false;
    uint64_t steps() const {
        return entries * OggTrackReader::kStepsPerEntry + values * OggTrackReader::kStepsPerValue +
               maps * OggTrackReader::kStepsPerMap + map_cells * OggTrackReader::kStepsPerMapCell;
    }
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

// A codebook as the rest of the setup header uses it: its dimensions and entries, whether any entry is used (has a
// codeword), and its lookup's type.
struct BookShape {
    long dimensions = 0, entries = 0;
    bool used = false;
    long lookup = 0;
};

// A setup header read as the decoder reads it, every part of it to the last, with the decoder's own checks. Its
// codebooks: each one's sync pattern, dimensions and entries (whose bit lengths add up to 24 at the most), its
// codeword lengths (5 bits for each entry, or for each one a bit marks as used; or in runs, each run's codewords a
// bit longer than the last's, no run longer than its length has codewords, and none longer than 32 bits), and its
// lookup (none, or type 1 or 2 with its values), books of no entries or no dimensions among them. Its time-domain
// transforms (each of type 0); its floors, of type 0 (an order, rate and Bark map size of at least 1, and 1 to 16
// codebooks, each with a lookup and dimensions) or 1 (up to 31 partitions of 16 classes, each class of 1 to 8
// dimensions with its codebooks, and up to 63 X values, none twice); its residues, of type 0, 1 or 2 (a classbook
// of dimensions whose partition words, the classifications to the power of its dimensions, are no more than its
// entries, and codebooks with a lookup for the stages of each classification's cascade); its mappings, of type 0
// (1 to 16 submaps, coupling steps between two channels each, a submap for each channel, and a floor and a residue
// of the header for each submap); its modes (a window and a transform of type 0, and a mapping of the header); and
// the framing bit. Whole when the decoder takes it all; at the first part it would refuse the reading stops, and the
// decoder would refuse the header. The reading also stops, though the decoder takes the header, at what the decoder
// cannot set up or decode with: a codebook of no dimensions whose entries are used and have a lookup of type 1,
// whose number of values the decoder searches for without end when it sets the codebook up; and a residue's stage
// codebook of no dimensions whose entries are used, which the decoder divides a partition by (type 0, the process
// ended by the division) or reads entries of, each one moving it no further into the partition, until the packet
// ends (types 1 and 2). The reading costs a pass over the header's bits.
SetupWork setup_work(unsigned char* bytes, long length, long channels) {
    oggpack_buffer bits;
    oggpack_readinit(&bits, bytes, static_cast<int>(length));
    SetupWork work;
    auto read = [&](int count) { return oggpack_read(&bits, count); };
    // The decoder's check that the bits it is to read are in the packet: in whole bytes, from the byte after the
    // one the reading stands in.
    auto in_packet = [&](long count) { return (count + 7) >> 3 <= length - oggpack_bytes(&bits); };
    oggpack_adv(&bits, 7 * 8);  // the packet type 5 and "vorbis"
    const long books = read(8) + 1;
    if (books <= 0) return work;
    std::vector<BookShape> shapes;
    for (long book = 0; book < books; ++book) {
        if (read(24) != 0x564342) return work;
        const long dimensions = read(16), entries = read(24);
        if (entries < 0 || std::bit_width(uint64_t(dimensions)) + std::bit_width(uint64_t(entries)) > 24) return work;
        work.entries += uint64_t(entries);
        long used = entries;
        switch (read(1)) {
            case 0: {
                // A codeword length of 5 bits for each entry, or for each that a bit marks as used.
                const long sparse = read(1);
                if (!in_packet(entries * (sparse ? 1 : 5))) return work;
                if (!sparse) {
                    oggpack_adv(&bits, static_cast<int>(entries * 5));
                    break;
                }
                used = 0;
                for (long e = 0; e < entries; ++e) {
                    if (read(1) == 0) continue;
                    if (read(5) < 0) return work;
                    ++used;
                }
                break;
            }
            case 1: {
                // Runs of entries, each run's codewords a bit longer than the last.
                long length_now = read(5) + 1;
                if (length_now == 0) return work;
                for (long e = 0; e < entries; ++length_now) {
                    const long run = read(std::bit_width(uint64_t(entries - e)));
                    // No run holds more codewords than their length has.
                    const bool too_many = run > 0 && (run - 1) >> (length_now - 1) > 1;
                    if (run < 0 || length_now > 32 || run > entries - e || too_many) return work;
                    e += run;
                }
                break;
            }
            default: return work;
        }
        const long lookup = read(4);
        shapes.push_back({dimensions, entries, used > 0, lookup});
        if (lookup == 0) continue;
        if (lookup != 1 && lookup != 2) return work;
        // The least value and the step (32 bits each), the bits of a value, and the sequence flag.
        oggpack_adv(&bits, 64);
        const long value_bits = read(4) + 1;
        if (read(1) < 0) return work;
        if (lookup == 1 && dimensions == 0 && used > 0) return work;
        work.values += uint64_t(entries) * uint64_t(dimensions);
        const long held = lookup == 1 ? static_cast<long>(type1_values(uint64_t(entries), uint64_t(dimensions)))
                                      : entries * dimensions;
        if (!in_packet(held * value_bits)) return work;
        oggpack_adv(&bits, static_cast<int>(held * value_bits));
    }
    // A codebook of the header that a floor or a residue names, as the decoder reads its number.
    auto a_book = [&](long number) { return number >= 0 && number < books; };

    const long times = read(6) + 1;
    if (times <= 0) return work;
    for (long t = 0; t < times; ++t) {
        const long type = read(16);
        if (type != 0) return work;
    }

    const long floors = read(6) + 1;
    if (floors <= 0) return work;
    for (long f = 0; f < floors; ++f) {
        const long type = read(16);
        if (type == 0) {
            const long order = read(8), rate = read(16), bark_map_size = read(16);
            read(6);  // the amplitude's bits
            read(8);  // and offset
            const long floor_books = read(4) + 1;
            if (order < 1 || rate < 1 || bark_map_size < 1 || floor_books < 1) return work;
            for (long b = 0; b < floor_books; ++b) {
                const long book = read(8);
                if (!a_book(book) || shapes[size_t(book)].lookup == 0 || shapes[size_t(book)].dimensions < 1)
                    return work;
            }
        } else if (type == 1) {
            const long partitions = read(5);
            long classes = 0;
            std::vector<long> partition_class;
            for (long p = 0; p < partitions; ++p) {
                const long kind = read(4);
                if (kind < 0) return work;
                partition_class.push_back(kind);
                classes = std::max(classes, kind + 1);
            }
            long class_dimensions[16] = {};
            for (long c = 0; c < classes; ++c) {
                class_dimensions[c] = read(3) + 1;
                const long subclass_bits = read(2);
                if (subclass_bits < 0) return work;
                if (subclass_bits && !a_book(read(8))) return work;
                for (long s = 0; s < (1L << subclass_bits); ++s) {
                    const long book = read(8) - 1;
                    if (book < -1 || book >= books) return work;
                }
            }
            read(2);  // the multiplier
            const long range_bits = read(4);
            if (range_bits < 0) return work;
            // The X values, none of them twice, nor 0 or 2^range_bits, which the floor has besides.
            std::vector<long> x_values{0, 1L << range_bits};
            for (long kind : partition_class) {
                if (long(x_values.size()) - 2 + class_dimensions[kind] > 63) return work;
                for (long x = 0; x < class_dimensions[kind]; ++x) {
                    const long value = read(int(range_bits));
                    if (value < 0 || value >= (1L << range_bits)) return work;
                    x_values.push_back(value);
                }
            }
            std::sort(x_values.begin(), x_values.end());
            if (std::adjacent_find(x_values.begin(), x_values.end()) != x_values.end()) return work;
        } else {
            return work;
        }
    }

    const long residues = read(6) + 1;
    if (residues <= 0) return work;
    for (long r = 0; r < residues; ++r) {
        const long type = read(16);
        if (type < 0 || type > 2) return work;
        read(24);  // the beginning
        read(24);  // and end of the residue's vector
        read(24);  // the partition's size
        const long classifications = read(6) + 1, classbook = read(8);
        if (classbook < 0) return work;
        long stages = 0;
        for (long c = 0; c < classifications; ++c) {
            long cascade = read(3);
            const long more = read(1);
            if (more < 0) return work;
            if (more) {
                const long high = read(5);
                if (high < 0) return work;
                cascade |= high << 3;
            }
            stages += std::popcount(uint64_t(cascade));
        }
        std::vector<long> stage_books;
        for (long s = 0; s < stages; ++s) {
            const long book = read(8);
            if (book < 0) return work;
            stage_books.push_back(book);
        }
        if (classbook >= books) return work;
        for (long book : stage_books) {
            if (book >= books || shapes[size_t(book)].lookup == 0) return work;
            // What the decoder takes and cannot decode with.
            if (shapes[size_t(book)].dimensions == 0 && shapes[size_t(book)].used) return work;
        }
        // A map for each partition word: the classifications to the power of the classbook's dimensions, no more
        // than its entries. The dimensions are walked once to count the words, then once in each map.
        const BookShape& words = shapes[size_t(classbook)];
        if (words.dimensions < 1) return work;
        uint64_t maps = 1;
        for (long d = 0; d < words.dimensions; ++d) {
            maps *= uint64_t(classifications);
            if (maps > uint64_t(words.entries)) return work;
        }
        work.maps += maps;
        work.map_cells += (maps + 1) * uint64_t(words.dimensions);
    }

    const long mappings = read(6) + 1;
    if (mappings <= 0) return work;
    const int channel_bits = std::bit_width(uint64_t(channels - 1));
    for (long m = 0; m < mappings; ++m) {
        if (read(16) != 0 || channels <= 0) return work;
        long flag = read(1);
        if (flag < 0) return work;
        const long submaps = flag ? read(4) + 1 : 1;
        if (submaps <= 0) return work;
        flag = read(1);
        if (flag < 0) return work;
        if (flag) {
            const long steps = read(8) + 1;
            if (steps <= 0) return work;
            for (long s = 0; s < steps; ++s) {
                const long magnitude = read(channel_bits), angle = read(channel_bits);
                if (magnitude < 0 || angle < 0 || magnitude == angle || magnitude >= channels || angle >= channels)
                    return work;
            }
        }
        if (read(2) != 0) return work;
        if (submaps > 1) {
            for (long c = 0; c < channels; ++c) {
                const long submap = read(4);
                if (submap < 0 || submap >= submaps) return work;
            }
        }
        for (long s = 0; s < submaps; ++s) {
            read(8);  // a time-domain submap, unused
            const long floor = read(8), residue = read(8);
            if (floor < 0 || floor >= floors || residue < 0 || residue >= residues) return work;
        }
    }

    const long modes = read(6) + 1;
    if (modes <= 0) return work;
    for (long m = 0; m < modes; ++m) {
        read(1);  // the block flag
        const long window = read(16), transform = read(16), mapping = read(8);
        if (window >= 1 || transform >= 1 || mapping < 0 || mapping >= mappings) return work;
    }
    if (read(1) != 1) return work;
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
                        const SetupWork work = setup_work(packet.packet, packet.bytes, info.channels);
                        if (!work.whole || work.entries > kMostCodebookEntries || work.values > kMostCodebookValues ||
                            work.steps() > kMostSetupSteps)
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
