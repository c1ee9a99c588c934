#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cpu/failure.h"
#include "host/video/sdl_api.h"
#include "loader/bounded_child.h"
#include "support/checked_files.h"
#include "support/file_kinds.h"
#include "support/guest_fixture.h"
#include "support/own_mounts.h"
#include "sys/regular_file.h"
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

namespace fs = std::filesystem;

constexpr char kNoChildWithoutProc[] =
    "this machine gives the test no child process without /proc (a mount of its own over it); the part with /proc ran";

// The path of the file the loader loaded for a library it finds by name, or none where it finds none.
std::optional<std::string> loaded_file_of(const char* name) {
    void* library = ::dlopen(name, RTLD_NOW);
    if (!library) return std::nullopt;
    link_map* loaded = nullptr;
    std::optional<std::string> path;
    if (::dlinfo(library, RTLD_DI_LINKMAP, &loaded) == 0 && loaded->l_name && loaded->l_name[0] == '/')
        path = loaded->l_name;
    ::dlclose(library);
    return path;
}

std::vector<uint8_t> bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> text_bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

template <class T>
void put(std::vector<uint8_t>& bytes, size_t at, const T& value) {
    if (bytes.size() < at + sizeof value) bytes.resize(at + sizeof value);
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// The header of a 64-bit shared library of the given machine, with one loadable segment that maps `mapped` bytes
// of the file from its start, in a file of `size` bytes.
std::vector<uint8_t> elf64_library(uint16_t machine, uint64_t mapped, size_t size) {
    std::vector<uint8_t> bytes(size);
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = machine;
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof header;
    header.e_ehsize = sizeof header;
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = 1;
    put(bytes, 0, header);
    Elf64_Phdr segment{};
    segment.p_type = PT_LOAD;
    segment.p_flags = PF_R;
    segment.p_filesz = mapped;
    segment.p_memsz = mapped;
    segment.p_align = 0x1000;
    put(bytes, sizeof header, segment);
    bytes.resize(size);
    return bytes;
}

// The header of a 32-bit shared library of the i386 machine, with no segments, in a file of 4096 bytes.
std::vector<uint8_t> elf32_i386_library() {
    std::vector<uint8_t> bytes(4096);
    Elf32_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS32;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = EM_386;
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof header;
    header.e_ehsize = sizeof header;
    header.e_phentsize = sizeof(Elf32_Phdr);
    put(bytes, 0, header);
    return bytes;
}

// The loader's own error for the file at path, loaded by that name, without the name it begins with.
std::string loaders_error(const fs::path& path) {
    void* library = ::dlopen(path.c_str(), RTLD_NOW);
    if (library) {
        ::dlclose(library);
        return "(loaded)";
    }
    std::string text = ::dlerror();
    const std::string named = path.string() + ": ";
    if (text.starts_with(named)) text.erase(0, named.size());
    return text;
}

// A search of the candidates in this process: the line it says and which library it loaded ("{loaded} loaded"
// for the library at that path, "none loaded", or "another library loaded").
std::string search_here(const std::vector<std::string>& candidates, void* system_library,
                        const std::string& system_name, const std::vector<std::string>& own_files = {}) {
    ::testing::internal::CaptureStderr();
    void* library = sdl_library_open_from(candidates);
    std::string text = ::testing::internal::GetCapturedStderr();
    if (!library) return text + "none loaded";
    if (library == system_library) return text + system_name + " loaded";
    for (const std::string& file : own_files)
        if (::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD) == library) return text + file + " loaded";
    return text + "another library loaded";
}

// A file beside the program that is no library this program can load, or one cut short, is passed over with a
// line on standard error that says why, and the search goes on: the loader's own error for an empty file, a text,
// a library of the 32-bit i386 machine and one of another 64-bit machine; for a library cut short of what its
// segments map (a copy that stopped half way), that it is too short for them, since the loader maps it whole and the
// program died of the first read beyond the file's end (SIGBUS); a link to nothing is said to be one. Each search
// runs once where /proc is mounted, in a child process that is ended as soon as it waits in an open, and once in a
// child process where /proc is not mounted (a tmpfs over it), as in a container or a chroot. The next place here
// is the system's libm.so.6.
TEST(SdlLibrary, AFileBesideTheProgramThatDoesNotLoadIsPassedOverAndSaidWithWhy) {
    const fs::path folder = make_temp_folder((fs::temp_directory_path() / "recomp-sdl-XXXXXX").string());
    const fs::path name = folder / "libSDL3.so.0";
    const fs::path fixture = folder / "fixture.so";
    void* libm = ::dlopen("libm.so.6", RTLD_NOW);
    ASSERT_NE(libm, nullptr) << ::dlerror();
    const std::optional<std::string> sdl = loaded_file_of("libSDL3.so.0");
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        std::string why;  // empty: the loader's own error
        bool why_begins_only = false;  // only the beginning of why is known
    };
    std::vector<Case> cases = {
        {"an empty file", {}, ""},
        {"a text", text_bytes("A text of more bytes than the header of any library, and no library.\n"), ""},
        {"a library of the i386 machine", elf32_i386_library(), ""},
        {"a library of another 64-bit machine", elf64_library(EM_AARCH64, 4096, 4096), ""},
        {"a library cut short of its segment", elf64_library(EM_X86_64, 8192, 4096),
         "file too short (4096 bytes, where its contents need 8192)"},
    };
    if (sdl) {
        std::vector<uint8_t> third = bytes_of(*sdl);
        ASSERT_GT(third.size(), 3u);
        third.resize(third.size() / 3);
        cases.push_back(
            {"SDL cut at a third", third, "file too short (" + std::to_string(third.size()) + " bytes", true});
    }
    for (Case& c : cases) {
        write_whole_file(fixture, c.bytes.data(), c.bytes.size());
        if (c.why.empty()) c.why = loaders_error(fixture);
    }
    fs::remove(fixture);
    const std::vector<std::string> candidates = {name.string(), "libm.so.6"};
    bool refused = false;  // no child without /proc could be made
    // The line said, up to the length of the one expected where only its beginning is known, and what was loaded.
    auto heard = [](const std::string& text, const Case& c) {
        const size_t line_end = text.find('\n');
        if (line_end == std::string::npos) return "(no line) " + text;
        std::string line = text.substr(0, line_end);
        const size_t why = line.find(c.why);
        if (c.why_begins_only && why != std::string::npos) line.erase(why + c.why.size());
        return line + text.substr(line_end);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write_whole_file(name, c.bytes.data(), c.bytes.size());
        const std::string expected = name.string() + " can't be loaded: " + c.why + "\nlibm.so.6 loaded";
        EXPECT_EQ(heard(text_of_bounded_child([&] { return search_here(candidates, libm, "libm.so.6"); }), c),
                  expected);
        refused |= !on_own_tmpfs("/proc", "size=64k", [&] {
            EXPECT_EQ(heard(search_here(candidates, libm, "libm.so.6"), c), expected) << "without /proc";
        });
    }
    fs::remove(name);
    fs::create_symlink(folder / "removed.so", name);
    const std::string link_said = name.string() + " can't be loaded: Is a link to nothing\nlibm.so.6 loaded";
    EXPECT_EQ(text_of_bounded_child([&] { return search_here(candidates, libm, "libm.so.6"); }), link_said);
    refused |= !on_own_tmpfs("/proc", "size=64k",
                             [&] { EXPECT_EQ(search_here(candidates, libm, "libm.so.6"), link_said); });
    ::dlclose(libm);
    fs::remove_all(folder);
    if (refused) GTEST_SKIP() << kNoChildWithoutProc;
}

// SDL's library beside the program, a copy of a real SDL3 there, loads where /proc is not mounted (a container, a
// chroot) as where it is, without a word: it was passed over unsaid without /proc, and SDL was looked for in the
// system's places only. The library loaded is the copy beside the program, not another SDL3 of the system's.
TEST(SdlLibrary, TheLibraryBesideTheProgramLoadsWithoutProc) {
    const std::optional<std::string> sdl = loaded_file_of("libSDL3.so.0");
    if (!sdl) GTEST_SKIP() << "no SDL3 library here";
    const fs::path folder = make_temp_folder((fs::temp_directory_path() / "recomp-sdl-XXXXXX").string());
    const std::string copy = (folder / "libSDL3.so.0").string();
    fs::copy_file(*sdl, copy);
    const std::string expected = copy + " loaded";
    EXPECT_EQ(text_of_bounded_child([&] { return search_here({copy}, nullptr, "", {copy, *sdl}); }), expected);
    const bool ran = on_own_tmpfs("/proc", "size=64k", [&] {
        EXPECT_FALSE(fs::exists("/proc/self/fd"));
        EXPECT_EQ(search_here({copy}, nullptr, "", {copy, *sdl}), expected);
        void* library = sdl_library_open_from({copy});
        EXPECT_NE(sdl_symbol(library, "SDL_GetVersion"), nullptr);
    });
    fs::remove_all(folder);
    if (!ran) GTEST_SKIP() << kNoChildWithoutProc;
}

// What stands at the name when the library file's header is read, as the look at the file reads it: another
// file is put at the name then, once.
fs::path g_swap_from, g_swap_to;
void put_another_file_at_the_name() {
    if (g_swap_from.empty()) return;
    const fs::path from = g_swap_from;
    g_swap_from.clear();
    fs::rename(from, g_swap_to);
}

// The library loaded is the very file looked at, never another put at its name in between: where /proc is mounted
// the looked-at file is loaded whatever the name holds by then, and where it is not, the file now at the name is not
// loaded, since it is not the one looked at; that is said, and the search goes on. Both files are copies of the
// system's libm.so.6, the one looked at named also looked-at.so, the other other.so until it takes the name.
TEST(SdlLibrary, TheLibraryLoadedIsTheFileLookedAt) {
    const std::optional<std::string> libm_file = loaded_file_of("libm.so.6");
    ASSERT_TRUE(libm_file);
    const fs::path folder = make_temp_folder((fs::temp_directory_path() / "recomp-sdl-XXXXXX").string());
    const fs::path name = folder / "libSDL3.so.0";
    const fs::path looked_at = folder / "looked-at.so";
    const fs::path other = folder / "other.so";
    void* libc = ::dlopen("libc.so.6", RTLD_NOW);
    ASSERT_NE(libc, nullptr) << ::dlerror();
    const std::vector<std::string> candidates = {name.string(), "libc.so.6"};
    const std::vector<std::string> own = {looked_at.string(), name.string()};
    auto lay_down = [&] {
        fs::remove(name);
        fs::remove(looked_at);
        fs::copy_file(*libm_file, name);
        fs::create_hard_link(name, looked_at);
        fs::copy_file(*libm_file, other, fs::copy_options::overwrite_existing);
        g_swap_from = other;
        g_swap_to = name;
    };
    lay_down();
    EXPECT_EQ(text_of_bounded_child([&] {
                  set_regular_file_pause(&put_another_file_at_the_name);
                  return search_here(candidates, libc, "libc.so.6", own);
              }),
              looked_at.string() + " loaded");
    lay_down();
    const bool ran = on_own_tmpfs("/proc", "size=64k", [&] {
        set_regular_file_pause(&put_another_file_at_the_name);
        EXPECT_EQ(search_here(candidates, libc, "libc.so.6", own),
                  name.string() + " can't be loaded: it changed while it was looked at\nlibc.so.6 loaded");
        set_regular_file_pause(nullptr);
        EXPECT_EQ(::dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    });
    g_swap_from.clear();
    ::dlclose(libc);
    fs::remove_all(folder);
    if (!ran) GTEST_SKIP() << kNoChildWithoutProc;
}

// The length a library file must have is the end of the last byte its loadable segments map from it; a file that is
// no 64-bit ELF file of this machine's byte order, or whose headers cannot be read whole, has none.
TEST(SdlLibrary, TheLengthALibraryFileNeedsIsTheEndOfItsLastMappedByte) {
    auto length_of = [](const std::vector<uint8_t>& bytes) {
        return elf_mapped_length([&](uint64_t offset, void* into, size_t size) {
            if (offset > bytes.size() || bytes.size() - offset < size) return false;
            std::memcpy(into, bytes.data() + offset, size);
            return true;
        });
    };
    // Three segments, the one that ends last not the last one listed, and beyond them all a segment that is no
    // loadable one and a loadable one that maps nothing of the file (its memory all zeros).
    std::vector<uint8_t> three = elf64_library(EM_X86_64, 0x2000, 0x1000);
    Elf64_Ehdr header{};
    std::memcpy(&header, three.data(), sizeof header);
    header.e_phnum = 5;
    put(three, 0, header);
    const struct {
        uint32_t type;
        uint64_t offset, size;
    } segments[] = {
        {PT_LOAD, 0, 0x2000},     {PT_LOAD, 0x5000, 0x3700}, {PT_LOAD, 0x3000, 0x1200},
        {PT_NOTE, 0x9000, 0x40}, {PT_LOAD, 0x20000, 0}};
    for (size_t i = 0; i < std::size(segments); ++i) {
        Elf64_Phdr segment{};
        segment.p_type = segments[i].type;
        segment.p_offset = segments[i].offset;
        segment.p_filesz = segments[i].size;
        put(three, sizeof header + i * sizeof segment, segment);
    }
    EXPECT_EQ(length_of(three), std::optional<uint64_t>(0x5000 + 0x3700));
    EXPECT_EQ(length_of(elf64_library(EM_X86_64, 0x2000, 0x1000)), std::optional<uint64_t>(0x2000));
    // No such file: too short for its header, not ELF, 32-bit, of the other byte order; program headers that end
    // beyond the file; a segment that ends beyond any length.
    EXPECT_EQ(length_of({}), std::nullopt);
    EXPECT_EQ(length_of(std::vector<uint8_t>(three.begin(), three.begin() + 40)), std::nullopt);
    EXPECT_EQ(length_of(std::vector<uint8_t>(4096, 'x')), std::nullopt);
    EXPECT_EQ(length_of(elf32_i386_library()), std::nullopt);
    std::vector<uint8_t> other_order = three;
    other_order[EI_DATA] = ELFDATA2MSB;
    EXPECT_EQ(length_of(other_order), std::nullopt);
    std::vector<uint8_t> cut_headers(three.begin(), three.begin() + sizeof header + 2 * sizeof(Elf64_Phdr));
    EXPECT_EQ(length_of(cut_headers), std::nullopt);
    std::vector<uint8_t> endless = elf64_library(EM_X86_64, ~uint64_t(0), 0x1000);
    Elf64_Phdr far{};
    std::memcpy(&far, endless.data() + sizeof header, sizeof far);
    far.p_offset = 0x1000;
    put(endless, sizeof header, far);
    EXPECT_EQ(length_of(endless), std::nullopt);
}

TEST(SdlLibrary, MissingEntryPointStopsTheRun) {
    void* library = sdl_library_open_from({"libm.so.6"});
    ASSERT_NE(library, nullptr);
    EXPECT_NE(sdl_require(library, "cos"), nullptr);
    EXPECT_FAILURE(sdl_require(library, "SDL_CreateWindow"), "this SDL3 has no SDL_CreateWindow");
}

}  // namespace
}  // namespace recomp::test
