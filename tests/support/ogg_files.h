// Ogg Vorbis files that tests make with sox and oggenc (Debian's sox and vorbis-tools).
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace recomp::test
