// The emulated registry: values under lower-case paths, loaded at start from recomp-registry.txt in the game
// folder and written back whole whenever the game sets a value.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu/context.h"

namespace recomp {

struct RegistryValue {
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const RegistryValue&) const = default;
};

struct RegistryState {
    std::vector<std::string> created_keys;
    std::string file_path;
    std::map<uint32_t, std::string> open_keys;
    std::map<std::string, RegistryValue> values;
    // Something stood at the file's name and was not read (a file that cannot be read or is not UTF-8 text, one too
    // large, a link out of the game folder, anything that is no regular file): the next save first moves it to the
    // first free name of recomp-registry.txt.bad, .bad2, .bad3 ..., and fails where it cannot, so that it is never
    // replaced. Cleared once it is moved.
    bool keep_aside = false;
    bool loaded = false;  // set by load_registry_file; the services load on first use when the loader has not
    bool failed_save_said = false;  // a save that failed has been said on standard error (once a run)
    uint32_t temporaries_tried = 0;  // the names the saves' temporary files have tried (the n of their names)
};

// A registry default: a value path and its text (stored as a REG_SZ with its 0 byte).
using RegistryDefaults = std::vector<std::pair<std::string, std::string>>;

inline constexpr char kRegistryFileName[] = "recomp-registry.txt";
// The most of the file that is read. The game keeps a handful of values there, each a line of some tens of bytes:
// a file of a mebibyte would hold tens of thousands of them.
inline constexpr uint64_t kLargestRegistryFile = uint64_t(1) << 20;
// The most names a file is kept aside under: recomp-registry.txt.bad, then .bad2, .bad3 ... up to .bad1000. With
// every one taken, a save that must keep a file aside fails.
inline constexpr int kKeptAsideNames = 1000;

RegistryState load_registry_file(const std::string& game_folder, const RegistryDefaults& defaults);

// Called once by the loader before any game code runs: fills the host state's registry.
void registry_load(CpuContext& ctx, const RegistryDefaults& defaults = {});

// The file's text: one line per value in path order.
std::string registry_file_text(const RegistryState& registry);

// Writes the whole file (through a temporary file of the save's own renamed over it), first keeping aside what the
// load did not read. False when that fails, with why in why where given (the system's error, after what failed
// where that was the keep-aside); the store keeps its values.
bool save_registry_file(RegistryState& registry, std::string* why = nullptr);

// Removes from the game folder the temporary files that saves of processes that no longer run left there (a save
// killed before its rename): each regular file directly in the folder whose name is exactly one a save makes,
// recomp-registry.txt.<process id>-<n>.tmp, where no process with that id runs. Nothing else is touched: no link
// (nor what it leads to), no other kind of file, no name of another form, nothing below the folder, and no
// temporary of a process that runs, this one's or another's (a process id taken again by a new process keeps its
// name's files, which a later run removes). For the run that holds the game folder (the game's single-instance
// mutex, host/kernel32/folder_mutex.h), while which no other copy of the game saves there. Answers how many it
// removed.
int remove_dead_saves_temporaries(const std::string& game_folder);

// True when the value path can be written as a line of the file and read back as it is (no "=", no line feed).
bool registry_path_writable(std::string_view path);

// The key path of subkey (guest text) below the key handle.
std::string key_path(CpuContext& ctx, uint32_t handle, uint32_t subkey);
std::string value_path(CpuContext& ctx, uint32_t handle, uint32_t name);
bool key_exists(const RegistryState& registry, const std::string& path);

}  // namespace recomp
