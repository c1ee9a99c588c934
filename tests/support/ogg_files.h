// Ogg Vorbis files that tests make with sox and oggenc (Debian's sox and vorbis-tools).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace recomp::test {

bool have_sox();
bool have_oggenc();

// Cuts the Ogg Vorbis file at path right behind its three header packets (at the end of the page on which the
// third one ends): it still opens as a stream, and has no packet of sound. Fails the test when the file holds no
// three header packets.
void cut_behind_headers(const std::string& path);

// Writes `rate` as the sample rate of the Ogg Vorbis file at path (the field of its identification header, which
// opens its first page) and gives the page its checksum again: the file decodes as before and claims that rate.
// Fails the test when the file does not begin with an identification header.
void set_sample_rate(const std::string& path, uint32_t rate);

// Makes the Ogg file at path, whole pages of one stream, a chained file of `links` links: its stream, then copies
// of it one after the other, each with a serial number of its own (the stream's plus the copy's number) and its
// pages' checksums written anew. The file then plays its stream `links` times in a row. Fails the test when the
// file is not whole Ogg pages.
void chain_copies(const std::string& path, uint32_t links);

// The bytes of a Vorbis comment header that holds `vendor` and the comments (texts "NAME=value"): the packet type 3
// and "vorbis", the vendor's length and text, the number of comments, each one's length and text (every length a
// 32-bit little-endian number), and the framing bit.
std::string vorbis_comment_packet(const std::string& vendor, const std::vector<std::string>& comments);

// Where replace_comment lays the comment header: on pages of its own after the identification header's page, as
// encoders do, or right behind the identification header on its page.
enum class CommentPages { own, after_the_identification };

// Puts `packet`, whatever bytes it holds, in place of the comment header of the Ogg Vorbis file at path (its
// stream's second packet): the comment and setup headers are laid anew, 255 segments a page, on the pages after
// the identification header's or from that page on, and the pages of sound follow as they were, their sequence
// numbers moved on by the pages the headers now take more or fewer and their checksums written anew. The file then
// decodes as before. Fails the test when the file's first page holds more than the identification header or its
// setup header does not end a page (as every encoder lays them out).
void replace_comment(const std::string& path, const std::string& packet, CommentPages layout = CommentPages::own);

// The setup header of the Ogg Vorbis file at path: its stream's third packet. Fails the test when the file holds
// none.
std::string setup_header(const std::string& path);

// A codebook that with_codebooks lays: its entries and dimensions (either may be 0), how its codewords' lengths are
// given, and its lookup. The codewords of the entries it uses make a whole tree (the decoder sets up no other).
struct Codebook {
    uint32_t entries = 0;
    uint32_t dimensions = 0;
    // The codewords' lengths: in runs of entries, shortest first (an ordered book); one for each entry; or one for
    // each entry that a bit marks as used (a sparse book, which uses every other entry, its first included).
    enum class Lengths { ordered, each, sparse } lengths = Lengths::ordered;
    // 0 for none; 1, the values along one dimension (the greatest number whose dimensions-th power is no more than
    // the entries, none for no entries or no dimensions), of which the decoder makes entries times dimensions
    // values; 2, entries times dimensions values. Each value is of one bit.
    uint32_t lookup = 0;
};

// The setup header `setup` with `books` behind its own codebooks (its other set-up, which names codebooks by their
// numbers, as it was). Fails the test when `setup` is no setup header.
std::string with_codebooks(const std::string& setup, const std::vector<Codebook>& books);

// As replace_comment, with `setup`, whatever bytes it holds, in place of the setup header too.
void replace_headers(const std::string& path, const std::string& comment, const std::string& setup,
                     CommentPages layout = CommentPages::own);

}  // namespace recomp::test
