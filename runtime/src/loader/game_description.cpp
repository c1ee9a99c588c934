/*
 * Turns what the user typed or chose into checked values: setting choices from arguments, numbers
 * from text, and the first start-up warning for a folder and language. Nothing here keeps state,
 * and text that can't be used gives an empty result rather than an error.
 */
#include "loader/game_description.h"

#include "host/mod/guest_string.h"
#include "loader/startup.h"

namespace recomp {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string trim_white_space(std::string_view text) {
    // Trimming works on code points, since a space such as U+3000 takes three bytes in UTF-8 and
    // no single byte of it could be tested.
    std::u32string chars = utf8_decode(text);
    size_t first = 0, last = chars.size();
    while (first < last && is_white_space(chars[first])) ++first;
    while (last > first && is_white_space(chars[last - 1])) --last;
    return utf8_encode(std::u32string_view(chars).substr(first, last - first));
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

std::optional<uint64_t> parse_unsigned(std::string_view text, uint64_t max) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so value never passes max or wraps. With max 255 and "256",
        // value is 25 at the last digit and (255 - 6) / 10 is 24, so it is refused; "255" gives 25
        // against 25 and passes.
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<StartupWarning> run_checks(const GameDescription& description, const LaunchChoices& choices) {
    // An index past the end of the languages gives the checks an empty name.
    std::string language =
        choices.language < description.languages.size() ? description.languages[choices.language].name : "";
    for (StartupCheck check : description.checks) {
        if (auto warning = check(choices.folder, language)) return warning;
    }
    return std::nullopt;
}

std::optional<uint64_t> parse_setting_choice(const GameSetting& setting, std::string_view text) {
    std::string trimmed = trim_white_space(text);
    // Names are tried before indexes: with the choices "30" and "60", both "60" and "1" give 1,
    // but with "1" and "0", "1" gives 0.
    for (size_t i = 0; i < setting.choices.size(); ++i)
        if (equals_ignoring_case(trimmed, setting.choices[i])) return i;
    auto number = parse_unsigned(trimmed, UINT64_MAX);
    if (number && *number < setting.choices.size()) return number;
    return std::nullopt;
}

std::optional<uint64_t> find_mod_argument(const GameSetting& setting, const std::vector<std::string>& args) {
    constexpr std::string_view kMod = "--mod=", kOff = "--mod-off=", kOn = "--mod-on=";
    for (const std::string& arg : args) {
        if (!arg.starts_with(kMod)) continue;
        std::string_view rest = std::string_view(arg).substr(kMod.size());
        size_t colon = rest.find(':');
        if (colon == std::string_view::npos) continue;
        if (!equals_ignoring_case(rest.substr(0, colon), setting.key)) continue;
        // An argument whose choice can't be parsed is passed over, so a later one for the same key
        // can still decide.
        if (auto choice = parse_setting_choice(setting, rest.substr(colon + 1))) return choice;
    }
    auto names_key = [&](std::string_view prefix) {
        for (const std::string& arg : args)
            if (arg.starts_with(prefix) && equals_ignoring_case(std::string_view(arg).substr(prefix.size()), setting.key))
                return true;
        return false;
    };
    // Reached only when no --mod= argument decided; off wins over on, whatever their order.
    if (names_key(kOff)) return 0;
    if (names_key(kOn)) return 1;
    return std::nullopt;
}

}  // namespace recomp
