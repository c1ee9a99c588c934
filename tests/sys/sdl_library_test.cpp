#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cpu/failure.h"
#include "host/video/sdl_api.h"
#include "loader/bounded_child.h"
#include "support/checked_files.h"
#include "support/file_kinds.h"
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

// The program's folder is the game folder, where the player puts the program, and anything may stand at the name
// libSDL3.so.0 there. Only a regular file is loaded: anything else is passed over with a line on standard error
// that says what it is, and the search goes on to the next place. A named pipe held the start in the load's open,
// without a word, until something wrote to it; the other kinds were passed over unsaid. Each search runs in a child
// process that is ended as soon as it waits in an open. The next place here is the system's libm.so.6, and the
// regular file there a link to that library.
TEST(SdlLibrary, ANameInTheProgramsFolderThatIsNoRegularFileIsPassedOverAndSaid) {
    namespace fs = std::filesystem;
    const fs::path folder = make_temp_folder((fs::temp_directory_path() / "recomp-sdl-XXXXXX").string());
    const fs::path name = folder / "libSDL3.so.0";
    void* libm = ::dlopen("libm.so.6", RTLD_NOW);
    ASSERT_NE(libm, nullptr) << ::dlerror();
    // What the search gives: the line it says, and which library it loaded.
    auto searched = [&](const std::vector<std::string>& candidates) {
        return text_of_bounded_child([&] {
            ::testing::internal::CaptureStderr();
            void* library = sdl_library_open_from(candidates);
            std::string text = ::testing::internal::GetCapturedStderr();
            return text + (library == libm ? "libm.so.6 loaded" : library ? "another library loaded" : "none loaded");
        });
    };
    for (OtherKind kind : kOtherKinds) {
        SCOPED_TRACE(other_kind_label(kind));
        make_other_kind(name, kind);
        EXPECT_EQ(searched({name.string(), "libm.so.6"}),
                  name.string() + " can't be loaded: " + other_kind_refusal(kind) + "\nlibm.so.6 loaded");
        EXPECT_EQ(fs::symlink_status(name).type(), other_kind_type(kind));
    }
    // A regular file there is loaded, through a link as well, without a word; none there is passed over unsaid.
    link_map* loaded = nullptr;
    ASSERT_EQ(::dlinfo(libm, RTLD_DI_LINKMAP, &loaded), 0) << ::dlerror();
    fs::remove_all(name);
    fs::create_symlink(loaded->l_name, name);
    EXPECT_EQ(searched({name.string(), "libc.so.6"}), "libm.so.6 loaded");
    fs::remove_all(name);
    EXPECT_EQ(searched({name.string(), "libm.so.6"}), "libm.so.6 loaded");
    ::dlclose(libm);
    fs::remove_all(folder);
}

TEST(SdlLibrary, MissingEntryPointStopsTheRun) {
    void* library = sdl_library_open_from({"libm.so.6"});
    ASSERT_NE(library, nullptr);
    EXPECT_NE(sdl_require(library, "cos"), nullptr);
    EXPECT_FAILURE(sdl_require(library, "SDL_CreateWindow"), "this SDL3 has no SDL_CreateWindow");
}

}  // namespace
}  // namespace recomp::test
