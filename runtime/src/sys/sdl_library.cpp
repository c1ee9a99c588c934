#include "sys/sdl_library.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cpu/failure.h"

#include "sys/program_folder.h"
#include "sys/regular_file.h"

namespace recomp {

namespace {

bool is_same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The loader's text of its last error, without the name it was given where it begins with it ("{name}: file too
// short"): the line names the candidate itself. An error of another file (a library it needs) keeps its name.
std::string loader_error(const std::string& name) {
    const char* error = ::dlerror();
    std::string text = error ? error : "the loader gave no reason";
    if (text.starts_with(name + ": ")) text.erase(0, name.size() + 2);
    return text;
}

void say_not_loaded(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "%s can't be loaded: %s\n", path.c_str(), why.c_str());
}

// Why a regular file there cannot be loaded, seen before the loader maps it, or none: a file cut short of what its
// loadable segments map. The loader maps each segment as the file's header gives it, whatever the file holds, and
// the program would end (SIGBUS) at the loader's first read of a page beyond the file's end.
std::optional<std::string> seen_unloadable(int fd, const struct stat& file) {
    const auto read_at = [fd](uint64_t offset, void* into, size_t size) {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = as_file_call(
                [&] { return ::pread(fd, static_cast<char*>(into) + done, size - done, off_t(offset + done)); });
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    };
    const std::optional<uint64_t> needed = elf_mapped_length(read_at);
    if (!needed || *needed <= uint64_t(file.st_size)) return std::nullopt;
    return "file too short (" + std::to_string(file.st_size) + " bytes, where its contents need " +
           std::to_string(*needed) + ")";
}

// A candidate given as a path (the program's folder's): only a regular file (a link followed to one) is loaded,
// and the very file looked at, so that nothing put at the name in between is loaded. The folder is the game folder
// where the player puts the program, and anything may stand at the name: a named pipe would hold the load in its
// open without a word until something wrote to it. The loader takes a file only by a name, never by a descriptor:
// where /proc is mounted, the name is the one the system gives the descriptor of the look, which names the file
// looked at whatever happens to the candidate's name; where it is not (a container, a chroot), the candidate's own
// name, once it is seen to name still the file looked at (held open meanwhile, so that its number on the disk
// cannot pass to another file). Only a file put at the name in the moment between that last look and the loader's
// own open would be loaded in its place, as by any program that loads a library by its name.
//
// Anything there that is not loaded is passed over, said on standard error with why: what it is where it is no
// regular file, the loader's own error where the loader refused it. None there at all is the common case, and
// passed over without a word.
void* open_library_file(const std::string& path) {
    const OpenedFile file = open_regular_file(path, O_RDONLY);
    if (file.fd < 0) {
        struct stat link {};
        if (file.refusal.error != ENOENT)
            say_not_loaded(path, file.refusal.text());
        else if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            say_not_loaded(path, "Is a link to nothing");
        return nullptr;
    }
    void* handle = nullptr;
    struct stat looked {};
    if (::fstat(file.fd, &looked) != 0) {
        say_not_loaded(path, std::strerror(errno));
    } else if (auto why = seen_unloadable(file.fd, looked)) {
        say_not_loaded(path, *why);
    } else {
        std::string same_file = "/proc/self/fd/" + std::to_string(file.fd);
        struct stat named {};
        if (::stat(same_file.c_str(), &named) != 0 || !is_same_file(named, looked)) {
            same_file = path;
            if (::stat(same_file.c_str(), &named) != 0 || !is_same_file(named, looked)) same_file.clear();
        }
        if (same_file.empty()) {
            say_not_loaded(path, "it changed while it was looked at");
        } else {
            handle = ::dlopen(same_file.c_str(), RTLD_NOW);
            if (!handle) say_not_loaded(path, loader_error(same_file));
        }
    }
    ::close(file.fd);
    return handle;
}

}  // namespace

std::optional<uint64_t> elf_mapped_length(const ElfReadAt& read_at) {
    Elf64_Ehdr header {};
    if (!read_at(0, &header, sizeof header)) return std::nullopt;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != (std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB) ||
        header.e_phentsize != sizeof(Elf64_Phdr))
        return std::nullopt;
    uint64_t length = 0;
    for (uint32_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment {};
        if (header.e_phoff > UINT64_MAX - uint64_t(i) * sizeof segment ||
            !read_at(header.e_phoff + uint64_t(i) * sizeof segment, &segment, sizeof segment))
            return std::nullopt;
        if (segment.p_type != PT_LOAD || segment.p_filesz == 0) continue;
        if (segment.p_offset > UINT64_MAX - segment.p_filesz) return std::nullopt;
        length = std::max(length, segment.p_offset + segment.p_filesz);
    }
    return length;
}

// Never "./libSDL3.so.0": a library in the current directory would be run from whatever folder the player starts
// in (see the header).
std::vector<std::string> sdl_library_candidates(const std::optional<std::string>& own_folder) {
    std::vector<std::string> names;
    if (own_folder) names.push_back(*own_folder + "/libSDL3.so.0");
    names.emplace_back("libSDL3.so.0");
    names.emplace_back("libSDL3.so");
    return names;
}

void* sdl_library_open_from(const std::vector<std::string>& candidates) {
    for (const std::string& name : candidates) {
        // A name without a folder is looked for in the system's library places, which are the system's own.
        void* handle = name.find('/') == std::string::npos ? ::dlopen(name.c_str(), RTLD_NOW) : open_library_file(name);
        if (handle) return handle;
    }
    return nullptr;
}

void* sdl_library_open() { return sdl_library_open_from(sdl_library_candidates(program_folder())); }

void* sdl_symbol(void* library, const char* name) { return library ? ::dlsym(library, name) : nullptr; }

void* sdl_require(void* library, const char* name) {
    void* entry = sdl_symbol(library, name);
    if (!entry) fail(std::string("this SDL3 has no ") + name);
    return entry;
}

}  // namespace recomp
