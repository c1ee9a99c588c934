#include <gtest/gtest.h>

#include "cpu/failure.h"
#include "host/video/sdl_api.h"
#include "support/guest_fixture.h"
#include "sys/sdl_library.h"

namespace recomp::test {
namespace {

// This loader was asked to prefer a "./libSDL3.so.0" in the current directory. That directory is wherever the
// player starts the program from, and a library found there is code the program runs: whoever can leave a file in
// that folder could have it run. So the current directory is never searched, not even when no program folder is
// known; the program's own folder, where a packaged program keeps its SDL3, comes first instead.
TEST(SdlLibrary, SearchesTheProgramsFolderThenTheSystemNeverTheCurrentDirectory) {
    EXPECT_EQ(sdl_library_candidates(std::string("/opt/game")),
              (std::vector<std::string>{"/opt/game/libSDL3.so.0", "libSDL3.so.0", "libSDL3.so"}));
    EXPECT_EQ(sdl_library_candidates(std::nullopt), (std::vector<std::string>{"libSDL3.so.0", "libSDL3.so"}));
    for (const auto& folder : {std::optional<std::string>("/opt/game"), std::optional<std::string>()})
        for (const std::string& name : sdl_library_candidates(folder))
            EXPECT_FALSE(name.starts_with("./") || name.starts_with("../")) << name << ": the current directory";
}

TEST(SdlLibrary, OpensTheFirstCandidateThatLoads) {
    void* library = sdl_library_open_from({"/nonexistent/libSDL3.so.0", "libm.so.6", "libc.so.6"});
    ASSERT_NE(library, nullptr);
    EXPECT_NE(sdl_symbol(library, "cos"), nullptr);
    EXPECT_EQ(sdl_symbol(library, "SDL_NoSuchEntry"), nullptr);
    EXPECT_EQ(sdl_symbol(nullptr, "cos"), nullptr);
    EXPECT_EQ(sdl_library_open_from({"/nonexistent/a.so", "libnothing-here.so.9"}), nullptr);
}

TEST(SdlLibrary, MissingEntryPointStopsTheRun) {
    void* library = sdl_library_open_from({"libm.so.6"});
    ASSERT_NE(library, nullptr);
    EXPECT_NE(sdl_require(library, "cos"), nullptr);
    EXPECT_FAILURE(sdl_require(library, "SDL_CreateWindow"), "this SDL3 has no SDL_CreateWindow");
}

}  // namespace
}  // namespace recomp::test
