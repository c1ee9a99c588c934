/*
 * Finds a mission name among the process's arguments and the words of RECOMP_COMMAND, and puts it
 * in place of the name the game looks up. mission_argument does the search once and keeps the
 * answer, also when there is none. The replacement at the end passes that answer to
 * start_mission_lookup, which lets the game's own lookup run first and then overwrites its text.
 */
#include "mods/start_mission.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cpu/kit.h"
#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/unit_screen/text_source.h"

namespace recomp::mods {
namespace {

constexpr size_t kLongestName = 12;

// Compares plain ASCII ranges, so the result doesn't depend on the locale, and dots, slashes and
// blanks are refused.
bool is_mission_name(std::string_view name) {
    if (name.empty() || name.size() > kLongestName) return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// The process's own arguments, without the program's name.
std::vector<std::string> process_arguments() {
    // Linux gives the arguments here as one block, each ended by a zero byte; if it can't be
    // opened, the list is simply empty.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> args;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        // A last argument without its zero byte runs to the end of the block.
        if (end == std::string::npos) end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    if (!args.empty()) args.erase(args.begin());
    return args;
}

}  // namespace

std::optional<std::string> find_mission_argument(const std::vector<std::string>& arguments, std::string_view command) {
    std::vector<std::string> candidates = arguments;
    std::istringstream words{std::string(command)};
    // Words are split at white space only; quotes have no special meaning.
    for (std::string word; words >> word;) candidates.push_back(word);

    std::optional<std::string> found;
    for (const std::string& candidate : candidates) {
        std::string_view rest = candidate;
        while (rest.starts_with('-')) rest.remove_prefix(1);
        // "--mission=_C_105" loses its dashes and then its key, leaving "_C_105". The key is
        // matched in lower case only.
        constexpr std::string_view kKey = "mission=";
        if (rest.starts_with(kKey)) found = std::string(rest.substr(kKey.size()));
    }
    // Only the last match is tested. When it is bad the result is none, even if an earlier
    // candidate was a good name.
    if (found && !is_mission_name(*found)) {
        std::string line = "ignoring --mission=" + *found + ": a mission is a name such as _C_105\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        return std::nullopt;
    }
    return found;
}

const std::optional<std::string>& mission_argument() {
    // The static is set on the first call, so later changes to the environment have no effect.
    static const std::optional<std::string> mission = [] {
        const char* command = std::getenv("RECOMP_COMMAND");
        std::string text = command != nullptr && is_valid_utf8(command) ? command : "";
        return find_mission_argument(process_arguments(), text);
    }();
    return mission;
}

void start_mission_lookup(CpuContext& ctx, GuestFn game_lookup, const std::optional<std::string>& mission) {
    uint32_t out = arg(ctx, 1);  // read before the lookup takes the return address
    game_lookup(ctx);
    // This must come after the lookup, which would otherwise write its own name over the mission.
    if (mission) write_guest_cstr(ctx, out, *mission);
}

// int __cdecl set_start_mission(int code, char* text): the unit screen's mission-name lookup, whose text is
// then the mission named on the command line when there is one.
GUEST_REPLACEMENT(0x45c200, set_start_mission) {
    start_mission_lookup(ctx, sporewake::screen2_text_source, mission_argument());
}

}  // namespace recomp::mods
