/*
 * Changes Ogg Vorbis files on disk, and setup header packets in memory, so that tests can feed a
 * reader unusual but well-formed input. File edits read the whole file, split it into pages or
 * patch its first one, then write it back with new checksums. Setup edits unpack the packet into
 * single bits, add or change codebooks, floors and residues, and pack it again; replace_headers
 * then lays the result into a file. The setup counts weigh a header in the steps of
 * OggTrackReader, which lets with_setup_steps build a header of a wanted cost. Input that does not
 * have the expected form fails the running test through ADD_FAILURE.
 */
#include "support/ogg_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/audio/ogg_reader.h"
#include "support/checked_files.h"

namespace recomp::test {
namespace {

// The length of an Ogg file's first three packets: the bytes up to the end of the page on which the third ends
// (a packet ends at a segment shorter than 255 bytes); the file's whole length when it holds fewer.
size_t header_bytes(const std::vector<uint8_t>& file) {
    // Packets are counted over whole pages, and the test for three comes only after a page is
    // passed, so whatever shares the page with the third packet's end is kept. A first page with
    // one segment of 30 bytes moves the position to 58 and the count to 1.
    size_t at = 0;
    int packets = 0;
    while (at + 27 <= file.size() && std::equal(file.begin() + long(at), file.begin() + long(at) + 4, "OggS")) {
        const size_t segments = file[at + 26];
        if (at + 27 + segments > file.size()) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) {
            body += file[at + 27 + i];
            // A segment of 255 bytes means that the packet goes on in the next segment, even
            // across a page border; a shorter one, 0 included, ends it.
            packets += file[at + 27 + i] < 255;
        }
        at += 27 + segments + body;
        if (packets >= 3) return at;
    }
    ADD_FAILURE() << "no three header packets in the file";
    return file.size();
}

// The checksum of an Ogg page (its own checksum field taken as 0): the CRC of polynomial 0x04c11db7, most
// significant bit first, starting at 0.
uint32_t page_checksum(const std::vector<uint8_t>& page) {
    // The caller must have set bytes 22 to 25 to 0, since they are summed like all others. A lone
    // byte 0x01 shows the steps: it enters as 0x01000000, seven shifts bring it to the top bit,
    // and the eighth leaves 0x04c11db7.
    uint32_t crc = 0;
    for (uint8_t byte : page) {
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// Writes the page's sequence number (a 32-bit little-endian number at byte 18) and its checksum (at byte 22).
void seal_page(std::vector<uint8_t>& page, uint32_t sequence) {
    // The order matters: the checksum covers the sequence number, so the number goes in first,
    // then the old checksum is cleared, and the sum is taken last. Any other change to the page
    // has to be made before this call.
    for (size_t i = 0; i < 4; ++i) page[18 + i] = uint8_t(sequence >> (8 * i));
    std::fill(page.begin() + 22, page.begin() + 26, 0);
    const uint32_t crc = page_checksum(page);
    for (size_t i = 0; i < 4; ++i) page[22 + i] = uint8_t(crc >> (8 * i));
}

// The pages of an Ogg file, each its header, segment table and body; fails the test when the file is not whole
// pages.
std::vector<std::vector<uint8_t>> pages_of(const std::vector<uint8_t>& file, const std::string& path) {
    std::vector<std::vector<uint8_t>> pages;
    for (size_t at = 0; at < file.size();) {
        // With fewer than 27 bytes left the count is taken as 0; the end then lies past the file
        // and the next test reports it, before the signature or the segment table is read. An
        // empty file gives no pages and no failure.
        const size_t segments = at + 27 <= file.size() ? file[at + 26] : 0;
        size_t end = at + 27 + segments;
        if (end > file.size() || !std::equal(file.begin() + long(at), file.begin() + long(at) + 4, "OggS")) {
            ADD_FAILURE() << path << " is not whole Ogg pages";
            return {};
        }
        for (size_t i = 0; i < segments; ++i) end += file[at + 27 + i];
        if (end > file.size()) {
            ADD_FAILURE() << path << " is not whole Ogg pages";
            return {};
        }
        pages.emplace_back(file.begin() + long(at), file.begin() + long(end));
        at = end;
    }
    return pages;
}

// A file that cannot be opened gives an empty vector and no failure here. Binary mode keeps the
// bytes from being translated on platforms that do so.
std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file's setup header, its third packet, gathered from the pages after the first up to the one it ends, and
// the index of the page after that one; none (after_headers 0) when there is no setup header or it does not end a
// page (either fails the test).
struct OwnHeaders {
    std::string setup;
    size_t after_headers = 0;
};
OwnHeaders own_headers(const std::vector<std::vector<uint8_t>>& pages, const std::string& path) {
    OwnHeaders own;
    int packet_index = 0;
    // Packets are counted across pages, so packet_index lives outside the loop. The loop stops
    // once after_headers is set; as it is a page index plus one, a found header can never give 0.
    for (size_t p = 0; p < pages.size() && !own.after_headers; ++p) {
        const std::vector<uint8_t> values(pages[p].begin() + 27, pages[p].begin() + 27 + pages[p][26]);
        size_t at = 27 + values.size();
        for (size_t i = 0; i < values.size(); ++i) {
            // Gathers only segment bodies, so a setup header spread over several pages comes out
            // as one run without the page headers between. A closing segment of 0 bytes adds
            // nothing but still ends the packet.
            if (packet_index == 2)
                own.setup.append(pages[p].begin() + long(at), pages[p].begin() + long(at + values[i]));
            at += values[i];
            if (values[i] < 255 && ++packet_index == 3) {
                // replace_headers copies the pages after this one whole and drops this one, so a
                // packet that began behind the setup header on the same page would be lost.
                if (i + 1 != values.size()) {
                    ADD_FAILURE() << path << ": its setup header does not end a page";
                    return {};
                }
                own.after_headers = p + 1;
                break;
            }
        }
    }
    if (!own.after_headers) ADD_FAILURE() << path << " holds no setup header";
    return own;
}

// The bits of a Vorbis packet, the lowest of each byte first, as the codec packs them.
struct PacketBits {
    // One element per bit, each 0 or 1, so a position is a plain index and a range of bits can be
    // copied with iterators.
    std::vector<uint8_t> bits;
    size_t at = 0;
    explicit PacketBits(const std::string& bytes) {
        for (char c : bytes)
            for (int i = 0; i < 8; ++i) bits.push_back(uint8_t((uint8_t(c) >> i) & 1));
    }
    // Past the end it reads zeros and still moves on, so callers may read a whole structure and
    // ask over() once afterwards. Reading 3 and then 5 bits of the byte 0x2D gives 5 and 5. A
    // count may be at most 64.
    uint64_t read(int count) {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i, ++at) value |= uint64_t(at < bits.size() ? bits[at] : 0) << i;
        return value;
    }
    // Reading up to exactly the last bit is not over; only a read or a skip beyond it is.
    bool over() const { return at > bits.size(); }
};

// The counterpart of PacketBits::read: the lowest bit goes first, and bits of the value above the
// count are dropped. The value 6 in 3 bits is laid as 0, 1, 1.
void put_bits(std::vector<uint8_t>& to, uint64_t value, int count) {
    for (int i = 0; i < count; ++i) to.push_back(uint8_t((value >> i) & 1));
}

// The width needed to write the value: 0 gives 0, 7 gives 3 and 8 gives 4. Taken of n - 1, it is
// the exponent of the smallest power of two that is at least n.
int bit_count(uint64_t value) {
    int n = 0;
    for (; value; value >>= 1) ++n;
    return n;
}

// The number of values a lookup of type 1 holds: the greatest whose dimensions-th power is no more than the entries;
// none for a codebook of no entries or no dimensions.
uint64_t lookup1_values(uint64_t entries, uint64_t dimensions) {
    if (entries == 0 || dimensions == 0) return 0;
    auto fits = [&](uint64_t base) {
        uint64_t power = 1;
        for (uint64_t i = 0; i < dimensions; ++i) {
            // Dividing instead of multiplying keeps the power from overflowing, and ends the loop
            // early even for thousands of dimensions, as the tried base is at least 2. For 10
            // entries and 2 dimensions, base 3 passes (9) and base 4 fails (16), so the answer is
            // 3.
            if (power > entries / base) return false;
            power *= base;
        }
        return true;
    };
    uint64_t held = 1;
    while (fits(held + 1)) ++held;
    return held;
}

// Passes over `count` codebooks as the format lays them, and answers what each is (its codewords' lengths given
// in runs, for each entry, or for each entry a bit marks as used).
std::vector<Codebook> pass_codebooks(PacketBits& in, uint64_t count) {
    std::vector<Codebook> shapes;
    for (uint64_t b = 0; b < count && !in.over(); ++b) {
        // The 24 bits that open a codebook are passed over unchecked; a packet that is cut shows
        // itself through over() instead.
        in.read(24);
        const uint64_t dims = in.read(16), n = in.read(24);
        Codebook shape{uint32_t(n), uint32_t(dims), Codebook::Lengths::ordered, 0};
        if (in.read(1) == 0) {
            const bool sparse = in.read(1) == 1;
            shape.lengths = sparse ? Codebook::Lengths::sparse : Codebook::Lengths::each;
            for (uint64_t e = 0; e < n; ++e)
                if (!sparse || in.read(1) == 1) in.read(5);
        } else {
            in.read(5);
            // Each run's count is as wide as the number of entries still without a length needs.
            // Past the end the counts read as 0 and e would stand still, so the test of over() is
            // what ends the loop on a cut packet.
            for (uint64_t e = 0; e < n && !in.over();) e += in.read(bit_count(n - e));
        }
        const uint64_t lookup = in.read(4);
        shape.lookup = uint32_t(lookup);
        shapes.push_back(shape);
        if (lookup == 0) continue;
        // The least value and the step, 32 bits each, then the width of a value stored less one,
        // and the sequence flag.
        in.read(64);
        const uint64_t value_bits = in.read(4) + 1;
        in.read(1);
        // Moves past the values without reading them. For 16 entries of 2 dimensions, lookup 1
        // holds 4 values and lookup 2 holds 32. A cut packet leaves the position beyond the end,
        // which over() reports.
        in.at += size_t((lookup == 1 ? lookup1_values(n, dims) : n * dims) * value_bits);
    }
    return shapes;
}

// The reverse of PacketBits' constructor. A last byte that is not full gets zeros in its upper
// bits, so 9 bits become 2 bytes.
std::string bytes_of(const std::vector<uint8_t>& bits) {
    std::string bytes((bits.size() + 7) / 8, '\0');
    for (size_t i = 0; i < bits.size(); ++i) bytes[i / 8] = char(uint8_t(bytes[i / 8]) | (bits[i] << (i % 8)));
    return bytes;
}

}  // namespace

// Asks the shell where the program is, without running it; status 0 means that it was found.
bool have_sox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }
bool have_oggenc() { return std::system("command -v oggenc >/dev/null 2>&1") == 0; }

// Cuts at a page's end, so no page's checksum has to be renewed.
void cut_behind_headers(const std::string& path) {
    std::filesystem::resize_file(path, header_bytes(read_bytes(path)));
}

namespace {

// Lets `edit` change the identification header of the Ogg Vorbis file at path (which opens its first page) and
// gives the page its checksum again.
template <typename Edit>
void edit_identification(const std::string& path, Edit edit) {
    std::vector<uint8_t> bytes = read_bytes(path);
    // The first page: its 27-byte header, its segment table, then the identification packet of 30 bytes: type 1,
    // "vorbis", the version (4 bytes), the channels (1), the sample rate (4, little-endian), three bitrates (4
    // each), the block sizes (1) and the framing bit.
    const size_t segments = bytes.size() > 26 ? bytes[26] : 0;
    const size_t packet = 27 + segments;
    const char kind[] = "\x01vorbis";
    // The length is tested first, so the comparisons and the edit stay within the 30 bytes of the
    // packet. seven bytes are compared, which leaves out the literal's closing zero.
    if (bytes.size() < packet + 30 || !std::equal(bytes.begin(), bytes.begin() + 4, "OggS") ||
        !std::equal(kind, kind + 7, bytes.begin() + long(packet))) {
        ADD_FAILURE() << path << " does not begin with a Vorbis identification header";
        return;
    }
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += bytes[27 + i];
    if (packet + body > bytes.size()) {
        ADD_FAILURE() << path << " is cut in its first page";
        return;
    }
    // The edit gets a pointer to the packet's first byte and may change its bytes in place, but
    // not its length: the segment table and the pages behind stay as they are.
    edit(bytes.data() + packet);
    // The sum covers the first page alone, with the checksum field cleared in a copy. Later pages
    // carry sums of their own and need no change.
    std::vector<uint8_t> page(bytes.begin(), bytes.begin() + long(packet + body));
    std::fill(page.begin() + 22, page.begin() + 26, 0);
    const uint32_t crc = page_checksum(page);
    for (size_t i = 0; i < 4; ++i) bytes[22 + i] = uint8_t(crc >> (8 * i));
    write_whole_file(path, bytes.data(), bytes.size());
}

}  // namespace

void set_sample_rate(const std::string& path, uint32_t rate) {
    edit_identification(path, [&](uint8_t* header) {
        // The rate stands behind the 7 bytes of type and name, the 4 of the version and the 1 of
        // the channels: 7 + 4 + 1 = 12. A rate of 44100 (0xAC44) is written as 44 AC 00 00. The
        // audio itself is not resampled.
        for (size_t i = 0; i < 4; ++i) header[12 + i] = uint8_t(rate >> (8 * i));
    });
}

void set_block_sizes(const std::string& path, uint32_t short_size, uint32_t long_size) {
    // The byte after the bitrates: the short block's size as a power of two in its low four bits, the long
    // block's in its high four.
    edit_identification(path, [&](uint8_t* header) {
        // Byte 28 follows the rate at 12 and the three bitrates at 16 to 27. Sizes of 256 and 2048
        // give exponents 8 and 11, so the byte is 0xB8. A size that is no power of two is rounded
        // up: 300 is written as 512.
        header[28] = uint8_t(bit_count(short_size - 1) | bit_count(long_size - 1) << 4);
    });
}

void chain_copies(const std::string& path, uint32_t links) {
    const std::vector<std::vector<uint8_t>> pages = pages_of(read_bytes(path), path);
    if (pages.empty()) return;
    std::vector<uint8_t> bytes;
    for (uint32_t link = 0; link < links; ++link) {
        // Takes each page by value, because the same pages serve as the source for every link.
        for (std::vector<uint8_t> page : pages) {
            uint32_t serial = 0, sequence = 0;
            for (size_t i = 0; i < 4; ++i) {
                serial |= uint32_t(page[14 + i]) << (8 * i);
                sequence |= uint32_t(page[18 + i]) << (8 * i);
            }
            // A chained stream must have a serial number of its own, or the copy would look like
            // more pages of the stream before it. Link 0 keeps the file's serial, link 1 has it
            // plus one; the sequence numbers repeat in each link.
            serial += link;
            for (size_t i = 0; i < 4; ++i) page[14 + i] = uint8_t(serial >> (8 * i));
            seal_page(page, sequence);
            bytes.insert(bytes.end(), page.begin(), page.end());
        }
    }
    write_whole_file(path, bytes.data(), bytes.size());
}

std::string vorbis_comment_packet(const std::string& vendor, const std::vector<std::string>& comments) {
    std::string packet = "\x03vorbis";
    // Writes 32 bits, lowest byte first, for the number of comments as well as for the lengths.
    // With a vendor of 2 characters and no comments the packet is 7 + 4 + 2 + 4 + 1 = 18 bytes
    // long.
    auto length = [&](size_t n) {
        for (size_t i = 0; i < 4; ++i) packet += char(uint8_t(n >> (8 * i)));
    };
    length(vendor.size());
    packet += vendor;
    length(comments.size());
    for (const std::string& c : comments) {
        length(c.size());
        packet += c;
    }
    // The framing bit, which the format wants set at the packet's end.
    packet += '\x01';
    return packet;
}

// The setup header is taken from the file and laid again unchanged, since the new comment's length
// decides on which pages it falls.
void replace_comment(const std::string& path, const std::string& packet, CommentPages layout) {
    replace_headers(path, packet, setup_header(path), layout);
}

// Answers the bare packet, from its type byte on, which is the form that with_codebooks,
// read_setup and replace_headers take.
std::string setup_header(const std::string& path) {
    return own_headers(pages_of(read_bytes(path), path), path).setup;
}

// Builds the new file in memory and writes it only after the checks have passed, so a failed call
// leaves the file as it was. Audio pages keep their contents and granule positions; just their
// sequence numbers and checksums change.
void replace_headers(const std::string& path, const std::string& comment, const std::string& setup,
                     CommentPages layout) {
    const std::vector<std::vector<uint8_t>> pages = pages_of(read_bytes(path), path);
    if (pages.size() < 2) {
        ADD_FAILURE() << path << " holds no headers";
        return;
    }
    auto lacing = [](const std::vector<uint8_t>& page) {
        return std::vector<uint8_t>(page.begin() + 27, page.begin() + 27 + page[26]);
    };
    const std::vector<uint8_t> first = lacing(pages[0]);
    // One segment below 255, and that one last, means that exactly one packet ends here and none
    // begins after it. An empty table counts 0 and is turned away before back() is asked for.
    if (std::count_if(first.begin(), first.end(), [](uint8_t v) { return v < 255; }) != 1 || first.back() == 255) {
        ADD_FAILURE() << path << ": its first page holds more than the identification header";
        return;
    }
    const OwnHeaders own = own_headers(pages, path);
    if (!own.after_headers) return;
    const size_t after_headers = own.after_headers;
    // The packets to lay, each as its segments: 255 bytes each but the last of a packet, which is shorter (0 bytes
    // after a packet of a multiple of 255).
    std::vector<std::string> packets{comment, setup};
    // The identification packet is taken off its own page and laid in front of the others, so that
    // the comment header begins on the first page.
    if (layout == CommentPages::after_the_identification)
        packets.insert(packets.begin(), std::string(pages[0].begin() + 27 + long(first.size()), pages[0].end()));
    std::vector<uint8_t> segments;
    std::string data;
    for (const std::string& p : packets) {
        // A packet of 600 bytes gives 255, 255, 90, and one of 510 gives 255, 255, 0; without that
        // 0 the next packet would read as part of it.
        segments.insert(segments.end(), p.size() / 255, 255);
        segments.push_back(uint8_t(p.size() % 255));
        data += p;
    }
    std::vector<uint8_t> bytes;
    uint32_t sequence = 0;
    // The first page is kept whole here, so the pages laid below begin at sequence 1; in the other
    // case they begin at 0 and replace it.
    if (layout == CommentPages::own) {
        bytes = pages[0];
        sequence = 1;
    }
    size_t at = 0;
    for (size_t s = 0; s < segments.size(); ++sequence) {
        // A page's segment count is one byte, so 700 segments go on pages of 255, 255 and 190.
        // Packets take no part in where a page ends.
        const size_t count = std::min<size_t>(255, segments.size() - s);
        // Starting from the first page's header carries over the version and the stream's serial
        // number; the fields that differ from page to page are overwritten below.
        std::vector<uint8_t> page(pages[0].begin(), pages[0].begin() + 27);
        // The first page begins the stream; a later one is continued when the segment before its first was a
        // whole 255 bytes.
        page[5] = sequence == 0 ? 2 : s > 0 && segments[s - 1] == 255 ? 1 : 0;
        // The granule position: 0 when a packet ends on the page, else -1.
        const bool ends = std::any_of(segments.begin() + long(s), segments.begin() + long(s + count),
                                      [](uint8_t v) { return v < 255; });
        std::fill(page.begin() + 6, page.begin() + 14, ends ? 0 : 0xFF);
        page[26] = uint8_t(count);
        page.insert(page.end(), segments.begin() + long(s), segments.begin() + long(s + count));
        size_t body = 0;
        for (size_t i = s; i < s + count; ++i) body += segments[i];
        page.insert(page.end(), data.begin() + long(at), data.begin() + long(at + body));
        // s counts segments and at counts bytes of data; both must move past the page together, or
        // bodies and segment tables would no longer match.
        at += body;
        s += count;
        seal_page(page, sequence);
        bytes.insert(bytes.end(), page.begin(), page.end());
    }
    // The new headers may take more or fewer pages than the old ones, so the numbering goes on
    // from the last page laid. With the comment and setup on one page of their own, the first
    // audio page becomes 2.
    for (size_t p = after_headers; p < pages.size(); ++p, ++sequence) {
        std::vector<uint8_t> page = pages[p];
        seal_page(page, sequence);
        bytes.insert(bytes.end(), page.begin(), page.end());
    }
    write_whole_file(path, bytes.data(), bytes.size());
}


// Puts the new codebooks behind the header's own, so that the numbers by which floors and residues
// name the old ones stay right; the first new book gets the number that the old count had. On
// failure the setup header comes back unchanged.
std::string with_codebooks(const std::string& setup, const std::vector<Codebook>& books) {
    PacketBits in(setup);
    if (setup.size() < 8 || setup.compare(0, 7, "\x05vorbis") != 0) {
        ADD_FAILURE() << "no setup header";
        return setup;
    }
    // Bit 56 is the first after the 7 bytes of type and name. The count there is stored less one
    // in 8 bits, hence the limit of 256.
    in.at = 56;
    const uint64_t own = in.read(8) + 1;
    if (own + books.size() > 256) {
        ADD_FAILURE() << "a setup header holds at most 256 codebooks";
        return setup;
    }
    // Called only to move the position past the codebooks; the shapes it answers are not needed
    // here.
    pass_codebooks(in, own);
    if (in.over()) {
        ADD_FAILURE() << "the setup header's codebooks are cut";
        return setup;
    }
    const size_t books_end = in.at;
    std::vector<uint8_t> out(in.bits.begin(), in.bits.begin() + 56);
    put_bits(out, own + books.size() - 1, 8);
    // Begins at bit 64, behind the old count, which the line before has replaced.
    out.insert(out.end(), in.bits.begin() + 64, in.bits.begin() + long(books_end));
    for (const Codebook& book : books) {
        put_bits(out, 0x564342, 24);
        put_bits(out, book.dimensions, 16);
        put_bits(out, book.entries, 24);
        // The codewords of the used entries, a whole tree: with 2^L >= used > 2^(L-1), 2^L - used of them L - 1
        // bits long, the others L bits (one entry alone, 1 bit long).
        const uint32_t used = book.lengths == Codebook::Lengths::sparse ? (book.entries + 1) / 2 : book.entries;
        // Five used entries show it: longest is 3 and shorter is 8 - 5 = 3, so three codewords
        // have 2 bits and two have 3, and 3/4 + 2/8 fills the tree exactly. With eight, shorter is
        // 0 and all have 3 bits.
        const int longest = std::max(1, bit_count(used > 0 ? used - 1 : 0));
        const uint32_t shorter = used > 1 ? (uint32_t(1) << longest) - used : 0;
        auto length_of = [&](uint32_t nth) { return nth < shorter ? longest - 1 : longest; };
        if (book.lengths == Codebook::Lengths::ordered) {
            put_bits(out, 1, 1);
            // The ordered form gives the first length less one, then a count for each length in
            // turn, the length growing by one after each. Five entries are written as length 2, a
            // count of 3 in 3 bits, and a count of 2 in 2 bits, the widths that pass_codebooks
            // reads.
            put_bits(out, uint64_t(shorter > 0 ? longest - 1 : longest) - 1, 5);
            if (shorter > 0) put_bits(out, shorter, bit_count(used));
            if (used > 0) put_bits(out, used - shorter, bit_count(used - shorter));
        } else {
            const bool sparse = book.lengths == Codebook::Lengths::sparse;
            put_bits(out, 0, 1);
            put_bits(out, sparse ? 1 : 0, 1);
            for (uint32_t e = 0, nth = 0; e < book.entries; ++e) {
                // A sparse book uses every other entry, its first one included.
                if (sparse) put_bits(out, e % 2 == 0 ? 1 : 0, 1);
                // nth moves on only for used entries, so the short lengths go to the first used
                // ones and unused entries take none away.
                if (!sparse || e % 2 == 0) put_bits(out, uint64_t(length_of(nth++)) - 1, 5);
            }
        }
        put_bits(out, book.lookup, 4);
        if (book.lookup == 0) continue;
        put_bits(out, 0x60000000, 32);  // the least value
        put_bits(out, 0x60000000, 32);  // the step
        put_bits(out, 0, 4);            // values of one bit
        put_bits(out, 0, 1);            // no sequence
        const uint64_t held = book.lookup == 1 ? lookup1_values(book.entries, book.dimensions)
                                               : uint64_t(book.entries) * book.dimensions;
        for (uint64_t v = 0; v < held; ++v) put_bits(out, v % 2, 1);
    }
    // Floors, residues, mappings and what follows are copied bit by bit, as the added codebooks
    // need not end on a byte.
    out.insert(out.end(), in.bits.begin() + long(books_end), in.bits.end());
    return bytes_of(out);
}

// Unpacks the times, floors and residues into fields, and keeps the codebooks and all that follows
// the residues as raw bits for write_setup to lay again. After a failure the header answered is
// only partly filled.
SetupHeader read_setup(const std::string& setup) {
    SetupHeader header;
    PacketBits in(setup);
    if (setup.size() < 8 || setup.compare(0, 7, "\x05vorbis") != 0) {
        ADD_FAILURE() << "no setup header";
        return header;
    }
    in.at = 56;
    header.codebooks = uint32_t(in.read(8) + 1);
    const size_t books_begin = in.at;
    header.codebook_shapes = pass_codebooks(in, header.codebooks);
    header.codebook_bits.assign(in.bits.begin() + long(books_begin),
                                in.bits.begin() + long(std::min(in.at, in.bits.size())));
    auto read = [&](int count) { return uint32_t(in.read(count)); };
    const uint32_t times = read(6) + 1;
    for (uint32_t t = 0; t < times; ++t) header.times.push_back(read(16));
    const uint32_t floors = read(6) + 1;
    for (uint32_t f = 0; f < floors && !in.over(); ++f) {
        SetupFloor floor;
        floor.type = read(16);
        if (floor.type == 0) {
            floor.order = read(8);
            floor.rate = read(16);
            floor.bark_map_size = read(16);
            floor.amplitude_bits = read(6);
            floor.amplitude_offset = read(8);
            const uint32_t books = read(4) + 1;
            for (uint32_t b = 0; b < books; ++b) floor.books.push_back(read(8));
        } else if (floor.type == 1) {
            const uint32_t partitions = read(5);
            uint32_t classes = 0;
            for (uint32_t p = 0; p < partitions; ++p) {
                floor.partition_classes.push_back(read(4));
                // The packet does not store how many classes there are; it follows from the
                // highest one named. Partitions of classes 0, 1, 1 and 2 mean that three class
                // records come next.
                classes = std::max(classes, floor.partition_classes.back() + 1);
            }
            for (uint32_t c = 0; c < classes; ++c) {
                SetupFloor::Class kind;
                kind.dimensions = read(3) + 1;
                kind.subclass_bits = read(2);
                // The masterbook is present only when there are subclass bits. The books are
                // stored plus one, so a stored 0 becomes -1 for no book; 2 subclass bits give four
                // of them.
                if (kind.subclass_bits) kind.masterbook = read(8);
                for (uint32_t s = 0; s < (1u << kind.subclass_bits); ++s)
                    kind.subclass_books.push_back(int32_t(read(8)) - 1);
                floor.classes.push_back(kind);
            }
            floor.multiplier = read(2) + 1;
            floor.range_bits = read(4);
            // One value per dimension of each partition's class, which is why the classes must be
            // read first. Partitions of classes 0, 1 and 1 with 3 and 2 dimensions give 3 + 2 + 2
            // = 7 values.
            for (uint32_t p : floor.partition_classes)
                for (uint32_t x = 0; x < floor.classes[p].dimensions; ++x)
                    floor.x_list.push_back(read(int(floor.range_bits)));
        } else {
            // The length of a floor of another type is unknown, so nothing behind it could be
            // found.
            ADD_FAILURE() << "a floor of type " << floor.type;
            return header;
        }
        header.floors.push_back(floor);
    }
    const uint32_t residues = read(6) + 1;
    for (uint32_t r = 0; r < residues && !in.over(); ++r) {
        SetupResidue residue;
        residue.type = read(16);
        residue.begin = read(24);
        residue.end = read(24);
        residue.partition_size = read(24) + 1;
        const uint32_t classifications = read(6) + 1;
        residue.classbook = read(8);
        for (uint32_t c = 0; c < classifications; ++c) {
            // A mask of eight stages: the low three bits, a flag, and the upper five only when the
            // flag is set.
            uint32_t cascade = read(3);
            if (read(1)) cascade |= read(5) << 3;
            residue.cascades.push_back(cascade);
        }
        // The books come after all the cascades, one for each set bit, class by class and from the
        // lowest stage up. Cascades of binary 101 and 10 give three books.
        for (uint32_t cascade : residue.cascades)
            for (int stage = 0; stage < 8; ++stage)
                if (cascade >> stage & 1) residue.books.push_back(read(8));
        header.residues.push_back(residue);
    }
    // One test is enough for all the reads above, and it also keeps the copy of the remaining bits
    // from starting past the end.
    if (in.over()) {
        ADD_FAILURE() << "the setup header's floors or residues are cut";
        return header;
    }
    header.mapping_bits.assign(in.bits.begin() + long(in.at), in.bits.end());
    return header;
}

// The reverse of read_setup, which leaves the agreement of the fields to the caller. Times, floors
// and residues must each hold 1 to 64 items, as their counts are stored less one in 6 bits, and a
// residue needs one book per set cascade bit. The codebooks come from codebook_bits, so a change
// to codebook_shapes has no effect.
std::string write_setup(const SetupHeader& header) {
    std::vector<uint8_t> out;
    for (char c : std::string("\x05vorbis"))
        put_bits(out, uint8_t(c), 8);
    put_bits(out, header.codebooks - 1, 8);
    out.insert(out.end(), header.codebook_bits.begin(), header.codebook_bits.end());
    put_bits(out, header.times.size() - 1, 6);
    for (uint32_t t : header.times) put_bits(out, t, 16);
    put_bits(out, header.floors.size() - 1, 6);
    for (const SetupFloor& floor : header.floors) {
        put_bits(out, floor.type, 16);
        if (floor.type == 0) {
            put_bits(out, floor.order, 8);
            put_bits(out, floor.rate, 16);
            put_bits(out, floor.bark_map_size, 16);
            put_bits(out, floor.amplitude_bits, 6);
            put_bits(out, floor.amplitude_offset, 8);
            put_bits(out, floor.books.size() - 1, 4);
            for (uint32_t b : floor.books) put_bits(out, b, 8);
            continue;
        }
        put_bits(out, floor.partition_classes.size(), 5);
        for (uint32_t p : floor.partition_classes) put_bits(out, p, 4);
        for (const SetupFloor::Class& kind : floor.classes) {
            put_bits(out, kind.dimensions - 1, 3);
            put_bits(out, kind.subclass_bits, 2);
            if (kind.subclass_bits) put_bits(out, kind.masterbook, 8);
            for (int32_t b : kind.subclass_books) put_bits(out, uint64_t(b + 1), 8);
        }
        put_bits(out, floor.multiplier - 1, 2);
        put_bits(out, floor.range_bits, 4);
        for (uint32_t x : floor.x_list) put_bits(out, x, int(floor.range_bits));
    }
    put_bits(out, header.residues.size() - 1, 6);
    for (const SetupResidue& residue : header.residues) {
        put_bits(out, residue.type, 16);
        put_bits(out, residue.begin, 24);
        put_bits(out, residue.end, 24);
        put_bits(out, residue.partition_size - 1, 24);
        put_bits(out, residue.cascades.size() - 1, 6);
        put_bits(out, residue.classbook, 8);
        for (uint32_t cascade : residue.cascades) {
            // A cascade of 10 is written as 2 in the low three bits, the flag 1, and 1 in the
            // upper five; one of 7 or less ends with the flag 0.
            put_bits(out, cascade & 7, 3);
            put_bits(out, cascade > 7 ? 1 : 0, 1);
            if (cascade > 7) put_bits(out, cascade >> 3, 5);
        }
        for (uint32_t b : residue.books) put_bits(out, b, 8);
    }
    out.insert(out.end(), header.mapping_bits.begin(), header.mapping_bits.end());
    return bytes_of(out);
}

uint64_t SetupCount::steps() const {
    return entries * OggTrackReader::kStepsPerEntry + values * OggTrackReader::kStepsPerValue +
           maps * OggTrackReader::kStepsPerMap + map_cells * OggTrackReader::kStepsPerMapCell;
}

SetupCount setup_count(const SetupHeader& setup) {
    SetupCount count;
    for (const Codebook& book : setup.codebook_shapes) {
        count.entries += book.entries;
        // Counts entries times dimensions for lookup 1 too, although such a book stores fewer
        // values.
        if (book.lookup != 0) count.values += uint64_t(book.entries) * book.dimensions;
    }
    for (const SetupResidue& residue : setup.residues) {
        // A residue that names a missing codebook fails the test and is left out, as its
        // dimensions cannot be looked up.
        if (residue.classbook >= setup.codebook_shapes.size()) {
            ADD_FAILURE() << "a residue's classbook is none of the header's";
            continue;
        }
        const uint64_t dimensions = setup.codebook_shapes[residue.classbook].dimensions;
        uint64_t maps = 1;
        // One map for each way to choose a classification in every dimension: 2 classifications in
        // 15 dimensions make 32768 maps and (32768 + 1) * 15 = 491535 cells.
        for (uint64_t d = 0; d < dimensions; ++d) maps *= residue.cascades.size();
        count.maps += maps;
        count.map_cells += (maps + 1) * dimensions;
    }
    return count;
}

// All cascades are 0, so the empty list of books agrees with them and the residue takes few bits,
// while its classbook still counts in full in setup_count.
SetupResidue residue_without_stages(uint32_t classifications, uint32_t classbook) {
    SetupResidue residue;
    residue.type = 2;
    residue.partition_size = 32;
    residue.classbook = classbook;
    residue.cascades.assign(classifications, 0);
    return residue;
}

std::string with_residues_sharing_a_classbook(const std::string& setup) {
    // Two classifications in 15 dimensions need 2^15 = 32768 entries, one for each combination.
    // The ordered form lays their lengths as a single run.
    SetupHeader header = read_setup(with_codebooks(setup, {Codebook{32768, 15, Codebook::Lengths::ordered, 0}}));
    // Fills up to 64 residues, the most that the 6-bit count can hold, behind the header's own.
    // The added book is the last one, hence codebooks - 1.
    header.residues.resize(64, residue_without_stages(2, header.codebooks - 1));
    return write_setup(header);
}

std::string with_stage_codebooks_of_no_dimensions(const std::string& setup, uint32_t type) {
    // With 0 dimensions, lookup 2 holds 16 * 0 = 0 values, so the book has codewords but nothing
    // behind them.
    SetupHeader header = read_setup(with_codebooks(setup, {Codebook{16, 0, Codebook::Lengths::each, 2}}));
    for (SetupResidue& residue : header.residues) {
        residue.type = type;
        // Only the numbers change, not how many there are, so the cascades still match the list.
        std::fill(residue.books.begin(), residue.books.end(), header.codebooks - 1);
    }
    return write_setup(header);
}

// Reaches the step count in two stages: residues on one shared classbook do the coarse part, and
// filler codebooks make up the rest. The wanted steps must exceed the header's own by at least
// kStepsPerEntry, and classifications to the power of dimensions must fit the 24 bits of an entry
// count.
std::string with_setup_steps(const std::string& setup, uint32_t classifications, uint32_t dimensions, uint64_t steps) {
    uint64_t maps = 1;
    for (uint32_t d = 0; d < dimensions; ++d) maps *= classifications;
    SetupHeader header =
        read_setup(with_codebooks(setup, {Codebook{uint32_t(maps), dimensions, Codebook::Lengths::ordered, 0}}));
    const SetupResidue residue = residue_without_stages(classifications, header.codebooks - 1);
    // A filler codebook adds an entry and its values: at least kStepsPerEntry steps.
    const uint64_t least = OggTrackReader::kStepsPerEntry;
    while (header.residues.size() < 64) {
        header.residues.push_back(residue);
        // The residue is added first and measured in place; it is taken back when it would leave
        // less than one filler's worth of steps.
        if (setup_count(header).steps() + least > steps) {
            header.residues.pop_back();
            break;
        }
    }
    const uint64_t own = setup_count(header).steps();
    if (own + least > steps) {
        ADD_FAILURE() << "the setup header's own " << own << " steps leave no room";
        return setup;
    }
    std::vector<Codebook> fill;
    for (uint64_t rest = steps - own; rest > 0;) {
        // Leave no rest that a filler cannot make up.
        uint64_t values = std::min<uint64_t>(rest - least, 65535);
        // Each filler costs least plus one step per value, with at most 65535 values. If least
        // were 10 and rest 65550, a full filler would leave 5, which no filler can make up; with
        // 65525 values it leaves 15, and the next takes 10 + 5.
        if (rest - least - values > 0 && rest - least - values < least) values -= least;
        fill.push_back(Codebook{1, uint32_t(values), Codebook::Lengths::ordered, 2});
        rest -= least + values;
    }
    // The fillers go in last, so the classbook number held by the added residues stays right.
    // Their number is bounded by the 256 codebooks that with_codebooks allows.
    return with_codebooks(write_setup(header), fill);
}

}  // namespace recomp::test
