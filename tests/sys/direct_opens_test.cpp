// Every open of a path by the program goes through the shared open of regular files (sys/regular_file.h), which
// opens only a regular file, at once: a named pipe, a device or a socket at a name the user or the game folder
// supplies would otherwise hold the program (the open of a named pipe waits for its other end) or feed it without
// end. This test reads the program's sources (the runtime, the game adaptations, the program's entry and every
// translated module; not the tests, benchmarks and fuzz targets, which are not the program) for the calls that open
// a path, and each one it finds must be named below as an exception, with the reason it may open the path itself.
// A new direct open fails the test until it goes through the shared open or is named here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

// The top-level folders of the repository that hold the program's sources, each scanned whole.
const char* const kProgramFolders[] = {"runtime", "mods",    "program", "msvcrt", "msvcirt", "sporewake",
                                       "wendlock", "oskval", "engine",  "pyrvane", "holmrik"};
// The top-level folders with C or C++ sources that are not the program: a folder with sources that is in neither
// list fails the test, so that a new module's folder is not left out of the scan unseen.
const char* const kNotTheProgram[] = {"tests", "bench", "fuzz"};

// Places in the program that open a path themselves. file: the source's path from the repository's root; code: a
// piece of the line that picks out its lines; lines: how many lines of the file hold it (most often one), so that
// another open of the same kind in the same file is not taken for a named one.
struct DirectOpen {
    const char* file;
    const char* code;
    const char* reason;
    int lines = 1;
};

// The reasons shared by several places.
constexpr char kFolderListing[] =
    "lists a folder: a folder's open (O_DIRECTORY) refuses anything but a folder at once, and reads no file";
constexpr char kNewNameOnly[] =
    "creates a new file under a name of its own making, O_EXCL: it never opens a name that is there, a link "
    "included";
constexpr char kSystemFile[] = "reads a file of the system's own in /proc, which no user or game folder supplies";
constexpr char kImportsList[] =
    "the file RECOMP_IMPORTS names, which the person running the program gives for its output: whatever it names "
    "is written, as a shell writes to whatever a redirection names (/dev/stderr as well as a file), opened once for "
    "the run as a redirection opens it, and never read";
constexpr char kGameOwnOpen[] =
    "not an open of a host path: the translated BMP reader's own open, which calls the game's data-file open "
    "(through the kernel's CreateFileA, and so the shared open)";

const DirectOpen kExceptions[] = {
    {"runtime/src/sys/regular_file.cpp", "::open(",
     "the shared open of regular files itself: the look at the name, the open, the open of a file under a lease", 3},
    {"runtime/src/sys/sdl_library.cpp", "::dlopen(name.c_str()",
     "loads the SDL3 library by its name through the system's library search, as the system loads a library"},
    {"runtime/src/sys/sdl_library.cpp", "::dlopen(same_file.c_str()",
     "loads the SDL3 library of the program's folder as the file its shared open took (only a regular file): by "
     "the name /proc gives the open's descriptor, or, where /proc is not mounted, by its own name once that is seen "
     "to name the same file still"},
    {"runtime/src/host/kernel32/path_services.cpp", "O_DIRECTORY",
     "opens the folder of a renamed file to flush it: O_DIRECTORY refuses anything but a folder at once"},
    {"runtime/src/host/kernel32/paths.cpp", "opendir", kFolderListing},
    {"runtime/src/host/kernel32/finds.cpp", "opendir", kFolderListing},
    {"runtime/src/host/registry/registry.cpp", "O_DIRECTORY", kFolderListing},
    {"runtime/src/loader/game_files.cpp", "DIR* dir = ::opendir(directory.c_str())", kFolderListing},
    {"runtime/src/loader/game_files.cpp", "DIR* dir = ::opendir(folder.c_str())", kFolderListing},
    {"runtime/src/host/launcher/launcher_status.cpp", "opendir", kFolderListing},
    {"runtime/src/host/audio/cd_audio.cpp", "fs::directory_iterator(path.folder, ec)",
     "lists the music folder, for a track and for the count of tracks (a folder's open refuses anything but a "
     "folder); each track is opened through the shared open",
     2},
    {"runtime/src/host/script/png_writer.cpp", "O_EXCL", kNewNameOnly},
    {"runtime/src/host/script/functions_run.cpp", "O_EXCL", kNewNameOnly},
    {"runtime/src/host/launcher/launcher_settings.cpp", "mkostemp", kNewNameOnly},
    {"runtime/src/host/script/script_reports.cpp", "/proc/self/statm", kSystemFile},
    {"runtime/src/host/script/script_reports.cpp", "directory_iterator", kFolderListing},
    {"mods/start_mission.cpp", "/proc/self/cmdline", kSystemFile},
    {"runtime/src/loader/imports_list.cpp", "std::ofstream out;", kImportsList},
    {"sporewake/platform/bmp_reader.cpp", "return open(path) &&", kGameOwnOpen},
};

// The C library's calls that open a path (or load one, or list a folder): found where they are called as the
// global function (unqualified, or through :: or std::), not where a class of the program has a member of the
// name (OggTrackReader::open, file.open) or declares one.
const std::set<std::string> kOpenCalls = {
    "open", "open64", "openat", "openat64", "openat2", "creat", "creat64", "fopen", "fopen64", "freopen", "freopen64",
    "mkstemp", "mkstemp64", "mkstemps", "mkostemp", "mkostemps", "tmpfile", "tmpfile64", "popen", "dlopen", "opendir",
    "name_to_handle_at", "open_by_handle_at"
};
// Names whose every use opens a path: the file streams (their constructor or open), the folder walks and the copy
// of std::filesystem, and the SDL calls that open, load, copy or list by path (called through the loaded
// library's table, as sdl.SDL_LoadFile).
const std::set<std::string> kOpeningNames = {
    "ifstream", "ofstream", "fstream", "wifstream", "wofstream", "wfstream", "basic_ifstream", "basic_ofstream",
    "basic_fstream", "filebuf", "basic_filebuf", "copy_file", "directory_iterator", "recursive_directory_iterator",
    "SDL_IOFromFile", "SDL_LoadFile", "SDL_SaveFile", "SDL_LoadBMP", "SDL_SaveBMP", "SDL_LoadWAV", "SDL_LoadPNG",
    "SDL_CopyFile", "SDL_LoadObject", "SDL_OpenFileStorage", "SDL_OpenTitleStorage", "SDL_OpenUserStorage",
    "SDL_EnumerateDirectory", "SDL_GlobDirectory"
};
// Words after which a name with a bracket is called, not declared.
const std::set<std::string> kBeforeACall = {"return", "co_return", "throw", "case", "else", "do",
                                            "and",    "or",        "not",   "co_await"};

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The source with its comments, string and character literals and #include lines blanked (the line breaks kept),
// so that only code is looked at.
std::string code_only(const std::string& text) {
    std::string out = text;
    size_t i = 0;
    const size_t n = text.size();
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    bool line_start = true;
    while (i < n) {
        const char c = text[i];
        if (line_start) {
            size_t k = i;
            while (k < n && (text[k] == ' ' || text[k] == '\t')) ++k;
            if (k < n && text[k] == '#') {
                size_t word = k + 1;
                while (word < n && (text[word] == ' ' || text[word] == '\t')) ++word;
                if (text.compare(word, 7, "include") == 0) {
                    const size_t end = std::min(text.find('\n', word), n);
                    blank(i, end);
                    i = end;
                    continue;
                }
            }
        }
        line_start = c == '\n';
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            const size_t end = std::min(text.find('\n', i), n);
            blank(i, end);
            i = end;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const size_t close = text.find("*/", i + 2);
            const size_t end = close == std::string::npos ? n : close + 2;
            blank(i, end);
            i = end;
        } else if (c == '"' && i > 0 && text[i - 1] == 'R' && (i < 2 || !name_char(text[i - 2]) ||
                                                                text[i - 2] == '8' || text[i - 2] == 'L' ||
                                                                text[i - 2] == 'u' || text[i - 2] == 'U')) {
            const size_t open = text.find('(', i);
            const std::string delimiter = text.substr(i + 1, open - i - 1);
            const size_t close = text.find(")" + delimiter + "\"", open);
            const size_t end = close == std::string::npos ? n : close + delimiter.size() + 2;
            blank(i, end);
            i = end;
        } else if (c == '"' || (c == '\'' && (i == 0 || !name_char(text[i - 1])))) {
            // A quote after a digit or letter is a digit separator (16'667'000), not a character literal.
            size_t k = i + 1;
            while (k < n && text[k] != c && text[k] != '\n') k += text[k] == '\\' ? 2 : 1;
            const size_t end = std::min(k + 1, n);
            blank(i, end);
            i = end;
        } else {
            ++i;
        }
    }
    return out;
}

// The lines of the code (numbered from 1) that open a path by one of the calls or names above.
std::map<int, std::string> opening_lines(const std::string& text) {
    const std::string code = code_only(text);
    std::map<int, std::string> found;
    std::vector<size_t> line_starts = {0};
    for (size_t k = 0; k < code.size(); ++k)
        if (code[k] == '\n') line_starts.push_back(k + 1);
    auto line_of = [&](size_t at) {
        return int(std::upper_bound(line_starts.begin(), line_starts.end(), at) - line_starts.begin());
    };
    auto skip_back_blanks = [&](size_t at) {  // the index just past the last non-blank before at
        while (at > 0 && std::isspace(static_cast<unsigned char>(code[at - 1]))) --at;
        return at;
    };
    for (size_t i = 0; i < code.size();) {
        if (!name_char(code[i]) || (i > 0 && name_char(code[i - 1]))) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < code.size() && name_char(code[end])) ++end;
        const std::string name = code.substr(i, end - i);
        size_t after = end;
        while (after < code.size() && std::isspace(static_cast<unsigned char>(code[after]))) ++after;
        const bool called = after < code.size() && code[after] == '(';
        // What stands before the name: a member access, a qualification (by a name, or :: alone), or a word.
        const size_t before = skip_back_blanks(i);
        const bool member = (before >= 1 && code[before - 1] == '.') ||
                            (before >= 2 && code[before - 2] == '-' && code[before - 1] == '>');
        std::string qualifier;
        bool qualified = false;
        std::string word_before;
        if (before >= 2 && code[before - 2] == ':' && code[before - 1] == ':') {
            qualified = true;
            size_t q_end = skip_back_blanks(before - 2), q = q_end;
            while (q > 0 && name_char(code[q - 1])) --q;
            qualifier = code.substr(q, q_end - q);
        } else {
            size_t w = before;
            while (w > 0 && name_char(code[w - 1])) --w;
            word_before = code.substr(w, before - w);
        }
        bool opens = false;
        if (name.starts_with("SDL_")) {
            opens = kOpeningNames.count(name) != 0;
        } else if (kOpeningNames.count(name) != 0) {
            opens = !member;
        } else if (name == "copy" && called && qualified && (qualifier == "fs" || qualifier == "filesystem")) {
            opens = true;
        } else if (kOpenCalls.count(name) != 0 && called && !member) {
            const bool global = !qualified || qualifier.empty() || qualifier == "std";
            const bool declared = !qualified &&
                                  ((!word_before.empty() && kBeforeACall.count(word_before) == 0 &&
                                    !std::isdigit(static_cast<unsigned char>(word_before[0]))) ||
                                   (before >= 1 && (code[before - 1] == '>' || code[before - 1] == '~')));
            opens = global && !declared;
        }
        if (opens) {
            const int line = line_of(i);
            const size_t from = line_starts[size_t(line - 1)];
            size_t to = text.find('\n', from);
            if (to == std::string::npos) to = text.size();
            std::string shown = text.substr(from, to - from);
            shown.erase(0, shown.find_first_not_of(" \t"));
            found[line] = shown;
        }
        i = end;
    }
    return found;
}

bool source_file(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".cpp" || ext == ".cc" || ext == ".cxx" || ext == ".c" || ext == ".h" || ext == ".hpp" ||
           ext == ".inc";
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const fs::path kRoot = RECOMP_SOURCE_DIR;

// The scan itself, over small pieces of code: calls of the global functions and uses of the streams count, in code
// only; members and declarations of a name, other namespaces' functions of the name, comments and strings do not.
TEST(DirectOpens, TheScanFindsTheOpensOfCodeAndNothingElse) {
    struct Case {
        const char* code;
        bool opens;
    };
    const Case cases[] = {
        {"int fd = ::open(path, O_RDONLY);", true},
        {"int fd = open(path, O_RDONLY);", true},
        {"if (open (path, 0) < 0) return;", true},
        {"return open(path) && read();", true},
        {"FILE* f = std::fopen(name, \"r\");", true},
        {"FILE* f = fopen(name, \"r\");", true},
        {"std::ifstream in(path);", true},
        {"std::ofstream out;", true},
        {"for (const auto& e : fs::directory_iterator(folder)) {}", true},
        {"ok = fs::copy_file(from, to, ec);", true},
        {"fs::copy(from, to);", true},
        {"void* h = dlopen(name, RTLD_NOW);", true},
        {"DIR* d = opendir(name);", true},
        {"SDL_IOStream* io = sdl.SDL_IOFromFile(path, \"rb\");", true},
        {"int fd = ::mkostemp(temp.data(), O_CLOEXEC);", true},
        {"auto r = OggTrackReader::open(path);", false},
        {"static std::unique_ptr<OggTrackReader> open(const std::string& path);", false},
        {"bool open(uint32_t path) {", false},
        {"file.open(path);", false},
        {"reader->open(path);", false},
        {"const int fd = open_regular_file(path, O_RDONLY).fd;", false},
        {"bool open = read32(ctx, kEngineOpen) == 1;", false},
        {"uint32_t handle = service(ctx, build, Service::open, here, {path});", false},
        {"// int fd = ::open(path, O_RDONLY);", false},
        {"/* std::ifstream in(path); */", false},
        {"CRT_EXPORT(\"msvcrt.dll\", \"fopen\", crt_fopen);", false},
        {"const char* s = R\"(open(x))\";", false},
        {"#include <fstream>", false},
        {"long long n = 1'000'000; int fd = open(p, 0);", true},
        {"char c = '\"'; int fd = 0;", false},
    };
    for (const Case& c : cases) EXPECT_EQ(!opening_lines(c.code).empty(), c.opens) << c.code;
    // The line found is the one of the call, shown as it stands.
    EXPECT_EQ(opening_lines("int a;\n/* x\n */\n  int fd = ::open(p, 0);\n"),
              (std::map<int, std::string>{{4, "int fd = ::open(p, 0);"}}));
}

// Every source folder of the repository is either the program's, and scanned, or named as no part of it.
TEST(DirectOpens, EveryFolderOfSourcesIsScannedOrNamedAsNotTheProgram) {
    std::set<std::string> named(std::begin(kProgramFolders), std::end(kProgramFolders));
    named.insert(std::begin(kNotTheProgram), std::end(kNotTheProgram));
    for (const char* folder : kProgramFolders) EXPECT_TRUE(fs::is_directory(kRoot / folder)) << folder;
    for (const fs::directory_entry& entry : fs::directory_iterator(kRoot)) {
        const std::string name = entry.path().filename().string();
        // The build's own folders (build, build-release...) and hidden ones hold no source of the project's.
        if (!entry.is_directory() || name.starts_with(".") || name.starts_with("build") || named.count(name)) continue;
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(entry.path()))
            EXPECT_FALSE(file.is_regular_file() && source_file(file.path()))
                << file.path().string() << " is in a folder that is neither scanned nor named as not the program";
    }
}

TEST(DirectOpens, EveryOpenOfAPathGoesThroughTheSharedOpenOrIsNamedWithItsReason) {
    std::map<const DirectOpen*, int> used;
    std::vector<std::string> unnamed;
    size_t files = 0;
    for (const char* folder : kProgramFolders) {
        std::vector<fs::path> sources;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kRoot / folder))
            if (entry.is_regular_file() && source_file(entry.path())) sources.push_back(entry.path());
        std::sort(sources.begin(), sources.end());
        for (const fs::path& path : sources) {
            ++files;
            const std::string file = path.lexically_relative(kRoot).generic_string();
            for (const auto& [line, shown] : opening_lines(read_all(path))) {
                const DirectOpen* named = nullptr;
                for (const DirectOpen& e : kExceptions)
                    if (file == e.file && shown.find(e.code) != std::string::npos) named = &e;
                if (named) ++used[named];
                else unnamed.push_back(file + ":" + std::to_string(line) + ": " + shown);
            }
        }
    }
    EXPECT_GT(files, 100u) << "the program's sources were not found under " << kRoot;
    std::string said;
    for (const std::string& site : unnamed) said += "\n  " + site;
    EXPECT_TRUE(unnamed.empty())
        << "opens of a path that do not go through the shared open of regular files (sys/regular_file.h): open "
           "them with open_regular_file or read_regular_file, or name each in kExceptions with its reason:"
        << said;
    for (const DirectOpen& e : kExceptions) {
        EXPECT_NE(std::string(e.reason), "");
        EXPECT_NE(std::string(e.code), "");
        const int count = used.count(&e) ? used[&e] : 0;
        EXPECT_EQ(count, e.lines) << e.file << " \"" << e.code << "\" is named for " << e.lines
                                  << " line(s) that open a path, and holds " << count
                                  << ": take out what opens nothing any more, give a new open its own entry";
    }
}

}  // namespace
}  // namespace recomp::test
