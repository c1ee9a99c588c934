// The record that ties the generic runtime to one game: its title and release, its modules with their fixed
// bases and digests, the translated functions, and what the user may choose before the game starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu/registration.h"
#include "loader/music_source.h"

namespace recomp {

struct AddOn {
    std::string flag;  // the command-line argument that chooses it
    uint32_t guest_address = 0;  // where the loader writes 1 when it is chosen
    std::string title;
};

struct RendererOption {
    std::string switch_;  // the word the game expects on its command line
    std::string name;
};
using LanguageOption = RendererOption;

struct GameSetting {
    std::string key;
    std::string label;
    std::vector<std::string> choices;
    uint64_t default_choice = 0;
    uint32_t advanced = 0;  // shown on the launcher's advanced page when set
};

struct GameModule {
    std::string file;  // searched for without regard to letter case under the game folder
    std::string sha256;  // 64 lower-case hexadecimal digits; empty when this build was made without it
    std::string release_label;
    uint64_t base = 0;
};

// A problem found before the start and what to do about it.
struct StartupWarning {
    std::string problem;
    std::string remedy;
};
using StartupCheck = std::optional<StartupWarning> (*)(const std::string& folder, const std::string& language);

struct GameDescription {
    std::string title;
    std::string version;
    std::string release;
    std::string default_command_line;
    std::vector<AddOn> add_ons;
    std::vector<RendererOption> renderers;
    std::vector<LanguageOption> languages;
    std::vector<GameSetting> settings;
    std::vector<StartupCheck> checks;
    std::vector<GameModule> modules;  // loading order; the first is the game executable
    std::vector<GuestFunctionEntry> functions;
    std::vector<uint8_t> icon;  // 64 x 64 RGBA
    std::vector<MusicSource> music;
    std::vector<std::pair<std::string, std::string>> registry_defaults;
    std::string disc_label;
    std::string launcher_style;
    // The DLLs whose entry points run at the start, in this order (file names); the others run theirs at their
    // first LoadLibraryA.
    std::vector<std::string> start_dlls;
};

struct LaunchChoices;

// The first warning of the description's checks for the choices' folder and language, or none.
std::optional<StartupWarning> run_checks(const GameDescription& description, const LaunchChoices& choices);

// Whether the arguments set the option, and to which choice index.
std::optional<uint64_t> find_mod_argument(const GameSetting& setting, const std::vector<std::string>& args);
std::optional<uint64_t> parse_setting_choice(const GameSetting& setting, std::string_view text);

// Helpers of the command line: ASCII letter case ignored; an unsigned decimal with an optional "+".
bool equals_ignoring_case(std::string_view a, std::string_view b);
std::optional<uint64_t> parse_unsigned(std::string_view text, uint64_t max);

}  // namespace recomp
