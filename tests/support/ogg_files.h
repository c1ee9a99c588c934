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

}  // namespace recomp::test
