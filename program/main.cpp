/*
 * Hands the game's description and the command-line arguments to the loader and exits with its
 * result.
 */
#include <string>
#include <vector>

#include "description.h"
#include "host/video/sdl_message_box.h"
#include "loader/startup.h"

namespace {

int game_main(const std::vector<std::string>& args) {
    recomp::use_sdl_message_box();
    return recomp::run_program(recomp::sporewake_description(), args);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    // Skips argv[0], conventionally the program's name, so argc 1 leaves args empty.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return game_main(args);
}
