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

// As set_sample_rate, with the short and long blocks' sizes (powers of two) in place of the file's own: the file
// then claims those sizes, and its packets of sound decode as what they no longer are.
void set_block_sizes(const std::string& path, uint32_t short_size, uint32_t long_size);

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

// The set-up that a setup header lays behind its codebooks, read as the format lays it, for tests that change a
// part of it: its time-domain transforms, its floors and its residues, each field as the header holds it; its
// codebooks, and its mappings, modes and framing bit after the residues, as the bits they are. write_setup lays it
// as a setup header again: the same bytes for a header read and left as it was.
struct SetupFloor {
    uint32_t type = 1;
    // Of type 0: the order, the rate, the Bark map's size, the amplitude's bits and offset, and the codebooks of
    // its coefficients (1 to 16).
    uint32_t order = 0, rate = 0, bark_map_size = 0, amplitude_bits = 0, amplitude_offset = 0;
    std::vector<uint32_t> books;
    // Of type 1: the class of each partition (0 to 31 of them), each class up to the highest named, the
    // multiplier (1 to 4), the bits of an X value and the X values (the class dimensions of the partitions, added
    // up).
    struct Class {
        uint32_t dimensions = 1;     // 1 to 8
        uint32_t subclass_bits = 0;  // 0 to 3
        uint32_t masterbook = 0;     // laid when subclass_bits is not 0
        // 1 << subclass_bits of them: a codebook's number, or -1 for none.
        std::vector<int32_t> subclass_books;
    };
    std::vector<uint32_t> partition_classes;
    std::vector<Class> classes;
    uint32_t multiplier = 1, range_bits = 0;
    std::vector<uint32_t> x_list;
};
struct SetupResidue {
    uint32_t type = 0;
    uint32_t begin = 0, end = 0, partition_size = 1, classbook = 0;
    // One cascade (an 8-bit mask of the stages it has books for) for each classification (1 to 64 of them), and the
    // codebooks of the stages, classification by classification, each one's stages lowest first.
    std::vector<uint32_t> cascades;
    std::vector<uint32_t> books;
};
struct SetupHeader {
    uint32_t codebooks = 0;
    // What each codebook is, as read (write_setup lays the bits).
    std::vector<Codebook> codebook_shapes;
    // The bits, one a byte, of the codebooks (behind their count) and of the mappings, modes and framing bit.
    std::vector<uint8_t> codebook_bits, mapping_bits;
    std::vector<uint32_t> times;
    std::vector<SetupFloor> floors;
    std::vector<SetupResidue> residues;
};
// Fails the test when `setup` is no setup header whose floors and residues are whole.
SetupHeader read_setup(const std::string& setup);
std::string write_setup(const SetupHeader& setup);

// A residue of type 2 for a header to hold besides those its mappings use: partitions of 32, `classifications`
// classifications without stages, and `classbook`.
SetupResidue residue_without_stages(uint32_t classifications, uint32_t classbook);

// What the decoder sets up for a setup header in the parts whose size the header chooses, as the reader counts it
// against OggTrackReader::kMostSetupSteps: every codebook's entries, the values of those with a lookup (entries
// times dimensions), and for each residue its partition maps (its classifications to the power of its classbook's
// dimensions) and their cells (one more than the maps, times those dimensions); and those in the reader's steps.
struct SetupCount {
    uint64_t entries = 0, values = 0, maps = 0, map_cells = 0;
    uint64_t steps() const;
};
SetupCount setup_count(const SetupHeader& setup);

// Two faults a setup header may hold that the decoder takes, laid in the setup header `setup`: residues more that
// no mapping uses, up to the 64 a header may have, each of two classifications without stages, that share a
// classbook added of 32768 entries of 15 dimensions, which gives each of them 32768 partition maps (a header of
// some 4.4 KB for a tone that sox encodes, for which the decoder builds two million maps); and every residue of
// `type` (0, 1 or 2), every stage codebook of it one added of 16 used entries of no dimensions with a lookup of
// type 2, which holds no values.
std::string with_residues_sharing_a_classbook(const std::string& setup);
std::string with_stage_codebooks_of_no_dimensions(const std::string& setup, uint32_t type);

// The setup header `setup` with residues more that no mapping uses, each of `classifications` classifications
// without stages, whose classbook (a codebook added, of `dimensions` dimensions and as many entries as the
// residues' partition maps) they share, as many as keep the set-up's steps (setup_count) below `steps`, 64
// residues in all at the most; then codebooks that no part uses, of one entry with a lookup of type 2 and up to
// 65535 values each, that make the steps exactly `steps`. Fails the test when the header's own steps leave no room.
std::string with_setup_steps(const std::string& setup, uint32_t classifications, uint32_t dimensions, uint64_t steps);

// As replace_comment, with `setup`, whatever bytes it holds, in place of the setup header too.
void replace_headers(const std::string& path, const std::string& comment, const std::string& setup,
                     CommentPages layout = CommentPages::own);

}  // namespace recomp::test
