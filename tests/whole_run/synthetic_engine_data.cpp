// The synthetic game's engine data (data directory 10): for each data name a mission names, the maths tables,
// the resource database (the model file and its name index) and the texture directory, in the folders the
// executable's formats give them ("<name>\math", "<name>\res", "<name>\tex").
#include <cmath>
#include <string>
#include <vector>

#include "engine_binding/startup_files.h"
#include "whole_run/synthetic_modules.h"

namespace whole_run {
namespace {

using recomp::test::append32;

// The sine table: 5120 signed 16-bit values of 16384 sin(2 pi k / 4096) (a full turn and a quarter, so that a
// cosine is read a quarter further on); the arctangent table: 1025 values of atan(k / 1024) in 4096ths of a turn.
std::string sine_table() {
    const double pi = std::acos(-1.0);
    std::string out;
    for (uint32_t k = 0; k < 5120; ++k) {
        const auto v = static_cast<uint16_t>(static_cast<int16_t>(std::lround(16384.0 * std::sin(2 * pi * k / 4096.0))));
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>(v >> 8);
    }
    return out;
}
std::string arctangent_table() {
    const double pi = std::acos(-1.0);
    std::string out;
    for (uint32_t k = 0; k <= 1024; ++k) {
        const auto v = static_cast<uint16_t>(std::lround(std::atan(k / 1024.0) * 4096.0 / (2 * pi)));
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>(v >> 8);
    }
    return out;
}

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace

void add_engine_data(SyntheticGame& game) {
    const std::string folder = "dir10/syn/";
    game.add_file(folder + "math/sine.tab", bytes_of(sine_table()));
    game.add_file(folder + "math/arc.tab", bytes_of(arctangent_table()));
    game.add_file(folder + "res/models.bin", bytes_of(std::string(0x40, '\0')));
    game.add_file(folder + "res/models.idx", bytes_of(recomp::test::index_file({{"cell", 0}, {"beacon", 0}})));
    game.add_file(folder + "tex/tex.dir", bytes_of(recomp::test::directory_file({}, 0)));
    // The scenery of the missions' scene "scene": its title word, no objects, the end word.
    game.add_file("dir10/syn_scene.sce", "SCENERY\r\nEND_FILE\r\n");
}

}  // namespace whole_run
