// A game description shaped like the program's (two renderers, two languages, one add-on, two options), with
// modules whose digests are those of small fixture files, and temporary folders for settings and game files.
#pragma once

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/video/sdl_api.h"
#include "loader/game_description.h"
#include "loader/startup.h"
#include "sys/sha256.h"
#include "support/checked_files.h"
#include "support/scoped_env.h"

namespace recomp::test {

namespace fs = std::filesystem;

inline std::string module_bytes(const std::string& name) { return "fixture module " + name; }

inline std::string digest_of(const std::string& text) {
    return sha256_hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

inline GameDescription launcher_description(std::string release_label = "Test release 1.0") {
    GameDescription d;
    d.title = "Testgame";
    d.version = "1.0";
    d.release = "the test release";
    d.add_ons = {{"--addon", 0x400FF0, "Extra"}};
    d.renderers = {{"-3dfx", "Glide"}, {"-directx", "Software"}};
    d.languages = {{"-english", "English"}, {"-german", "German"}};
    d.settings = {
        {"frame_limiter", "Frame rate", {"Original", "30", "60"}, 1, 0},
        {"give_up", "Ask before giving up", {"Off", "On"}, 1, 0},
    };
    d.modules = {{"Game.exe", digest_of(module_bytes("Game.exe")), release_label, 0x400000},
                 {"Lib.dll", digest_of(module_bytes("Lib.dll")), "", 0x11000000}};
    return d;
}

inline LaunchChoices default_choices(const GameDescription& d) {
    LaunchChoices c;
    c.add_ons.assign(d.add_ons.size(), false);
    for (const GameSetting& s : d.settings) c.option_values.push_back(s.default_choice);
    return c;
}

inline void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder below the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "launcher-test-XXXXXX").string();
        path_ = recomp::test::make_temp_folder(pattern);
    }
    ~TempFolder() {
        std::error_code error;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(path_, error);
    }
    const fs::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    fs::path path_;
};

// A variable set for the life of the object in this process's environment and in SDL's own copy of it. SDL copies
// the environment at its first look and takes the preference folder (XDG_DATA_HOME, HOME) from its copy: set in the
// process alone, a test's preference folder would be that of the test that looked first, which SDL makes again
// below that test's removed temporary folder.
class ScopedSdlEnv {
public:
    ScopedSdlEnv(const char* name, const std::string& value)
        : name_(name), sdl_old_(sdl_value(name)), process_(name, value) {
        set_in_sdl(value);
    }
    ~ScopedSdlEnv() { set_in_sdl(sdl_old_); }
    ScopedSdlEnv(const ScopedSdlEnv&) = delete;
    ScopedSdlEnv& operator=(const ScopedSdlEnv&) = delete;

private:
    static std::optional<std::string> sdl_value(const char* name) {
        void* lib = sdl_library();
        if (!lib) return std::nullopt;
        const char* value = SDL_ENTRY(lib, SDL_GetEnvironmentVariable)(SDL_ENTRY(lib, SDL_GetEnvironment)(), name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    void set_in_sdl(const std::optional<std::string>& value) const {
        void* lib = sdl_library();
        if (!lib) return;
        SDL_Environment* env = SDL_ENTRY(lib, SDL_GetEnvironment)();
        if (value) SDL_ENTRY(lib, SDL_SetEnvironmentVariable)(env, name_.c_str(), value->c_str(), true);
        else SDL_ENTRY(lib, SDL_UnsetEnvironmentVariable)(env, name_.c_str());
    }

    std::string name_;
    std::optional<std::string> sdl_old_;
    ScopedEnv process_;
};

// The launcher's settings places of a test's own, below a fresh temporary folder: the program's folder (APPIMAGE's
// folder, "program") and the preference folder (XDG_DATA_HOME, "data").
struct SettingsPlaces {
    TempFolder root;
    fs::path program = root.path() / "program";
    ScopedEnv appimage{"APPIMAGE", (root.path() / "program" / "app").string()};
    ScopedSdlEnv data_home{"XDG_DATA_HOME", (root.path() / "data").string()};
};

// The game's modules in a folder.
inline void lay_out_game(const fs::path& folder, const GameDescription& d) {
    for (const GameModule& m : d.modules) write_file(folder / m.file, module_bytes(m.file));
}

}  // namespace recomp::test
