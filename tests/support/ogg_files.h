// Ogg Vorbis files that tests make with sox and oggenc (Debian's sox and vorbis-tools).
#pragma once

#include <string>

namespace recomp::test {

bool have_sox();
bool have_oggenc();

// Cuts the Ogg Vorbis file at path right behind its three header packets (at the end of the page on which the
// third one ends): it still opens as a stream, and has no packet of sound. Fails the test when the file holds no
// three header packets.
void cut_behind_headers(const std::string& path);

}  // namespace recomp::test
