#include "support/ogg_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/checked_files.h"

namespace recomp::test {
namespace {

// The length of an Ogg file's first three packets: the bytes up to the end of the page on which the third ends
// (a packet ends at a segment shorter than 255 bytes); the file's whole length when it holds fewer.
size_t header_bytes(const std::vector<uint8_t>& file) {
    size_t at = 0;
    int packets = 0;
    while (at + 27 <= file.size() && std::equal(file.begin() + long(at), file.begin() + long(at) + 4, "OggS")) {
        const size_t segments = file[at + 26];
        if (at + 27 + segments > file.size()) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) {
            body += file[at + 27 + i];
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
    uint32_t crc = 0;
    for (uint8_t byte : page) {
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// Writes the page's sequence number (a 32-bit little-endian number at byte 18) and its checksum (at byte 22).
void seal_page(std::vector<uint8_t>& page, uint32_t sequence) {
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
    for (size_t p = 0; p < pages.size() && !own.after_headers; ++p) {
        const std::vector<uint8_t> values(pages[p].begin() + 27, pages[p].begin() + 27 + pages[p][26]);
        size_t at = 27 + values.size();
        for (size_t i = 0; i < values.size(); ++i) {
            if (packet_index == 2)
                own.setup.append(pages[p].begin() + long(at), pages[p].begin() + long(at + values[i]));
            at += values[i];
            if (values[i] < 255 && ++packet_index == 3) {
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
    std::vector<uint8_t> bits;
    size_t at = 0;
    explicit PacketBits(const std::string& bytes) {
        for (char c : bytes)
            for (int i = 0; i < 8; ++i) bits.push_back(uint8_t((uint8_t(c) >> i) & 1));
    }
    uint64_t read(int count) {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i, ++at) value |= uint64_t(at < bits.size() ? bits[at] : 0) << i;
        return value;
    }
    bool over() const { return at > bits.size(); }
};

void put_bits(std::vector<uint8_t>& to, uint64_t value, int count) {
    for (int i = 0; i < count; ++i) to.push_back(uint8_t((value >> i) & 1));
}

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
            if (power > entries / base) return false;
            power *= base;
        }
        return true;
    };
    uint64_t held = 1;
    while (fits(held + 1)) ++held;
    return held;
}

}  // namespace

bool have_sox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }
bool have_oggenc() { return std::system("command -v oggenc >/dev/null 2>&1") == 0; }

void cut_behind_headers(const std::string& path) {
    std::filesystem::resize_file(path, header_bytes(read_bytes(path)));
}

void set_sample_rate(const std::string& path, uint32_t rate) {
    std::vector<uint8_t> bytes = read_bytes(path);
    // The first page: its 27-byte header, its segment table, then the identification packet: type 1, "vorbis",
    // the version (4 bytes), the channels (1), the sample rate (4, little-endian).
    const size_t segments = bytes.size() > 26 ? bytes[26] : 0;
    const size_t packet = 27 + segments;
    const char kind[] = "\x01vorbis";
    if (bytes.size() < packet + 16 || !std::equal(bytes.begin(), bytes.begin() + 4, "OggS") ||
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
    for (size_t i = 0; i < 4; ++i) bytes[packet + 12 + i] = uint8_t(rate >> (8 * i));
    std::vector<uint8_t> page(bytes.begin(), bytes.begin() + long(packet + body));
    std::fill(page.begin() + 22, page.begin() + 26, 0);
    const uint32_t crc = page_checksum(page);
    for (size_t i = 0; i < 4; ++i) bytes[22 + i] = uint8_t(crc >> (8 * i));
    write_whole_file(path, bytes.data(), bytes.size());
}

void chain_copies(const std::string& path, uint32_t links) {
    const std::vector<std::vector<uint8_t>> pages = pages_of(read_bytes(path), path);
    if (pages.empty()) return;
    std::vector<uint8_t> bytes;
    for (uint32_t link = 0; link < links; ++link) {
        for (std::vector<uint8_t> page : pages) {
            uint32_t serial = 0, sequence = 0;
            for (size_t i = 0; i < 4; ++i) {
                serial |= uint32_t(page[14 + i]) << (8 * i);
                sequence |= uint32_t(page[18 + i]) << (8 * i);
            }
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
    packet += '\x01';
    return packet;
}

void replace_comment(const std::string& path, const std::string& packet, CommentPages layout) {
    replace_headers(path, packet, setup_header(path), layout);
}

std::string setup_header(const std::string& path) {
    return own_headers(pages_of(read_bytes(path), path), path).setup;
}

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
    if (layout == CommentPages::after_the_identification)
        packets.insert(packets.begin(), std::string(pages[0].begin() + 27 + long(first.size()), pages[0].end()));
    std::vector<uint8_t> segments;
    std::string data;
    for (const std::string& p : packets) {
        segments.insert(segments.end(), p.size() / 255, 255);
        segments.push_back(uint8_t(p.size() % 255));
        data += p;
    }
    std::vector<uint8_t> bytes;
    uint32_t sequence = 0;
    if (layout == CommentPages::own) {
        bytes = pages[0];
        sequence = 1;
    }
    size_t at = 0;
    for (size_t s = 0; s < segments.size(); ++sequence) {
        const size_t count = std::min<size_t>(255, segments.size() - s);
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
        at += body;
        s += count;
        seal_page(page, sequence);
        bytes.insert(bytes.end(), page.begin(), page.end());
    }
    for (size_t p = after_headers; p < pages.size(); ++p, ++sequence) {
        std::vector<uint8_t> page = pages[p];
        seal_page(page, sequence);
        bytes.insert(bytes.end(), page.begin(), page.end());
    }
    write_whole_file(path, bytes.data(), bytes.size());
}


std::string with_codebooks(const std::string& setup, const std::vector<Codebook>& books) {
    PacketBits in(setup);
    if (setup.size() < 8 || setup.compare(0, 7, "\x05vorbis") != 0) {
        ADD_FAILURE() << "no setup header";
        return setup;
    }
    in.at = 56;
    const uint64_t own = in.read(8) + 1;
    if (own + books.size() > 256) {
        ADD_FAILURE() << "a setup header holds at most 256 codebooks";
        return setup;
    }
    // Its own codebooks, passed over as the format lays them.
    for (uint64_t b = 0; b < own && !in.over(); ++b) {
        in.read(24);
        const uint64_t dims = in.read(16), n = in.read(24);
        if (in.read(1) == 0) {
            const bool sparse = in.read(1) == 1;
            for (uint64_t e = 0; e < n; ++e)
                if (!sparse || in.read(1) == 1) in.read(5);
        } else {
            in.read(5);
            for (uint64_t e = 0; e < n && !in.over();) e += in.read(bit_count(n - e));
        }
        const uint64_t lookup = in.read(4);
        if (lookup == 0) continue;
        in.read(64);
        const uint64_t value_bits = in.read(4) + 1;
        in.read(1);
        in.at += size_t((lookup == 1 ? lookup1_values(n, dims) : n * dims) * value_bits);
    }
    if (in.over()) {
        ADD_FAILURE() << "the setup header's codebooks are cut";
        return setup;
    }
    const size_t books_end = in.at;
    std::vector<uint8_t> out(in.bits.begin(), in.bits.begin() + 56);
    put_bits(out, own + books.size() - 1, 8);
    out.insert(out.end(), in.bits.begin() + 64, in.bits.begin() + long(books_end));
    for (const Codebook& book : books) {
        put_bits(out, 0x564342, 24);
        put_bits(out, book.dimensions, 16);
        put_bits(out, book.entries, 24);
        // The codewords of the used entries, a whole tree: with 2^L >= used > 2^(L-1), 2^L - used of them L - 1
        // bits long, the others L bits (one entry alone, 1 bit long).
        const uint32_t used = book.lengths == Codebook::Lengths::sparse ? (book.entries + 1) / 2 : book.entries;
        const int longest = std::max(1, bit_count(used > 0 ? used - 1 : 0));
        const uint32_t shorter = used > 1 ? (uint32_t(1) << longest) - used : 0;
        auto length_of = [&](uint32_t nth) { return nth < shorter ? longest - 1 : longest; };
        if (book.lengths == Codebook::Lengths::ordered) {
            put_bits(out, 1, 1);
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
    out.insert(out.end(), in.bits.begin() + long(books_end), in.bits.end());
    std::string bytes((out.size() + 7) / 8, '\0');
    for (size_t i = 0; i < out.size(); ++i) bytes[i / 8] = char(uint8_t(bytes[i / 8]) | (out[i] << (i % 8)));
    return bytes;
}

}  // namespace recomp::test
