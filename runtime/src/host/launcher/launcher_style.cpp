/*
 * Reads a "key=value;key=value" text into colours and a decoration kind, and does the clamped
 * colour arithmetic for highlights and shadows. use_launcher_style stores the parsed result in a
 * function-local static that starts empty, and launcher_style reads it, or a separate set of
 * defaults while it is empty. Only the first use_launcher_style call has an effect, so it must
 * come before the first drawing that should show the style.
 */
#include "host/launcher/launcher_style.h"

#include <algorithm>
#include <optional>
#include <string>

namespace recomp {
namespace {

std::string_view trim(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// Drops any leading '#', then wants exactly six hex digits of either case, red first: "#17161a"
// gives v = 0x17161a and the channels 0x17, 0x16, 0x1a. Anything else gives no colour.
std::optional<LauncherColour> parse_colour(std::string_view value) {
    while (!value.empty() && value.front() == '#') value.remove_prefix(1);
    if (value.size() != 6) return std::nullopt;
    uint32_t v = 0;
    for (char c : value) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        v = v * 16 + static_cast<uint32_t>(digit);
    }
    return LauncherColour{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

uint8_t clamp_channel(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

std::optional<LauncherStyle>& kept_style() {
    static std::optional<LauncherStyle> style;
    return style;
}

}  // namespace

LauncherStyle parse_launcher_style(std::string_view text) {
    LauncherStyle style;
    while (true) {
        size_t semicolon = text.find(';');
        std::string_view part = text.substr(0, semicolon);
        size_t equals = part.find('=');
        if (equals != std::string_view::npos) {
            std::string_view key = trim(part.substr(0, equals));
            std::string_view value = trim(part.substr(equals + 1));
            if (key == "style") {
                std::string lower(value);
                for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                // An unknown name selects plain, even after an earlier valid style key.
                style.kind = lower == "leather" ? LauncherDecoration::leather
                             : lower == "metal" ? LauncherDecoration::metal
                                                : LauncherDecoration::plain;
            }
            struct Slot {
                std::string_view name;
                LauncherColour* colour;
            };
            for (Slot slot : {Slot{"background", &style.background}, Slot{"panel", &style.panel},
                              Slot{"selected", &style.selected}, Slot{"border", &style.border}, Slot{"text", &style.text},
                              Slot{"value", &style.value}, Slot{"good", &style.good}, Slot{"bad", &style.bad},
                              Slot{"dim", &style.dim}, Slot{"warning", &style.warning}}) {
                if (key != slot.name) continue;
                // A malformed colour leaves the slot as it was; a repeated key overwrites the
                // earlier value.
                if (auto colour = parse_colour(value)) *slot.colour = *colour;
            }
        }
        // This must come before the removal below: npos + 1 wraps to 0, which would remove nothing
        // and loop forever.
        if (semicolon == std::string_view::npos) break;
        text.remove_prefix(semicolon + 1);
    }
    return style;
}

const LauncherStyle& launcher_style() {
    static const LauncherStyle defaults;
    return kept_style() ? *kept_style() : defaults;
}

void use_launcher_style(std::string_view text) {
    if (!kept_style()) kept_style() = parse_launcher_style(text);
}

LauncherColour shade(LauncherColour c, int n) {
    return {clamp_channel(c.r + n), clamp_channel(c.g + n), clamp_channel(c.b + n)};
}

LauncherColour capped_shade(LauncherColour c, int most, int n) {
    // Capping first leaves room for the raise: with most 244 and n 11, a channel of 250 becomes
    // 244 + 11 = 255.
    return {clamp_channel(std::min<int>(c.r, most) + n), clamp_channel(std::min<int>(c.g, most) + n),
            clamp_channel(std::min<int>(c.b, most) + n)};
}

}  // namespace recomp
