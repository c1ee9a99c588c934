// Case folding of the texts the kernel services compare: ASCII folding for file names, and the lower-casing of
// Latin-1 text (A to Z and the accented capitals) for paths, registry keys and string comparison.
#pragma once

#include <string>
#include <string_view>

namespace recomp {

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

// Equal when A to Z are folded to a to z in both; every other byte compares as it is.
inline bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// The lower-case form of a character of the Latin-1 range (other characters stay as they are).
inline char32_t latin1_lower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

// UTF-8 text with every character lowered by latin1_lower.
std::string lower_text(std::string_view utf8);

}  // namespace recomp
