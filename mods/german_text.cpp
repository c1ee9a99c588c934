// The data-file open with the German text fallback: a German ".lcl" text file that lacks entries of its English
// counterpart is served from memory with those entries added before its end mark, and a German file that
// cannot be read is served from the English one. Every other open is the game's own.
#include "mods/german_text.h"

#include <string>
#include <unordered_set>

#include "cpu/registration.h"
#include "host/kernel32/files.h"
#include "host/mod/guest_string.h"
#include "mods/services.h"
#include "sporewake/platform/game_files.h"

namespace recomp::mods {
namespace {

// The complement of 0xFE is 0x01, so an inverted text starts with the byte 0x01 once decoded;
// line_id steps over that byte.
constexpr uint8_t kInvertedMark = 0xFE;

bool is_blank(uint8_t b) { return b == 9 || b == 10 || b == 12 || b == 13 || b == 32; }

// The mark is decoded like every other byte and stays in the result, so offsets match the stored
// text and complementing the bytes again restores the 0xFE. Empty input gives an empty result and
// inverted = false.
std::vector<uint8_t> decoded(std::span<const uint8_t> text, bool& inverted) {
    inverted = !text.empty() && text[0] == kInvertedMark;
    std::vector<uint8_t> out(text.begin(), text.end());
    if (inverted)
        for (uint8_t& b : out) b = static_cast<uint8_t>(~b);
    return out;
}

// The lines of a text split at LF: (offset, length without the LF).
struct Line {
    size_t offset, length;
    bool has_lf;
};
// Only LF splits, so a CR stays at the end of its line: "a\r\nb" gives (0, 2, true) and (3, 1,
// false). Even an empty text yields one line, of length 0 without LF.
std::vector<Line> lines_of(std::span<const uint8_t> text) {
    std::vector<Line> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lines.push_back({start, i - start, true});
            start = i + 1;
        }
    }
    lines.push_back({start, text.size() - start, false});  // after a final LF: the empty last line
    return lines;
}

// Blanks may precede the mark and anything may follow it, but the capitals must match exactly.
bool marks_end(std::span<const uint8_t> line) {
    size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    std::string_view rest(reinterpret_cast<const char*>(line.data()) + i, line.size() - i);
    return rest.starts_with("[END]");
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

// The id is the decimal number straight after "%:", and whatever follows the digits is ignored:
// "%:007 text" gives 7. No digits, or a blank before them, gives nullopt.
std::optional<uint32_t> line_id(std::span<const uint8_t> line) {
    size_t i = 0;
    if (i < line.size() && line[i] == 0x01) ++i;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (line.size() - i < 2 || line[i] != '%' || line[i + 1] != ':') return std::nullopt;
    i += 2;
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (line[i] - '0');
        // Checked after each digit, so the 64-bit value cannot wrap however long the number is;
        // 4294967295 is the largest id accepted.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    return static_cast<uint32_t>(value);
}

// Works on decoded copies, so the two files may be stored differently; the result takes the German
// file's form. With German "%:1 a\r\n[END]\r\n" and English "%:1 x\r\n%:2 y\r\n[END]", only "%:2
// y\r\n" is added, at offset 7. nullopt means there is nothing to add.
std::optional<std::vector<uint8_t>> merge_german_text(std::span<const uint8_t> german_stored,
                                                      std::span<const uint8_t> english_stored) {
    bool german_inverted = false, english_inverted = false;
    std::vector<uint8_t> german = decoded(german_stored, german_inverted);
    std::vector<uint8_t> english = decoded(english_stored, english_inverted);

    std::vector<Line> german_lines = lines_of(german);
    std::unordered_set<uint32_t> german_ids;
    for (const Line& l : german_lines)
        if (std::optional<uint32_t> id = line_id(std::span(german).subspan(l.offset, l.length))) german_ids.insert(*id);

    std::vector<uint8_t> additions;
    if (!english.empty()) {
        for (const Line& l : lines_of(english)) {
            if (l.length == 0 && !l.has_lf) continue;  // nothing after the last LF
            std::span<const uint8_t> line = std::span(english).subspan(l.offset, l.length);
            std::optional<uint32_t> id = line_id(line);
            // Lines without an id are passed over, which also keeps the English end mark out of
            // the additions.
            if (!id || german_ids.contains(*id)) continue;
            additions.insert(additions.end(), line.begin(), line.end());
            if (l.has_lf) {
                additions.push_back('\n');
            } else {
                // A last English line without LF gets a line end here, or the German end mark
                // would run on from its text.
                additions.push_back('\r');
                additions.push_back('\n');
            }
        }
    }
    if (additions.empty()) return std::nullopt;

    // Without an end mark the additions go at the end of the text; with several, the last one
    // counts, as the loop does not stop at the first.
    size_t insert_at = german.size();
    for (const Line& l : german_lines)
        if (marks_end(std::span(german).subspan(l.offset, l.length))) insert_at = l.offset;

    std::vector<uint8_t> result(german.begin(), german.begin() + static_cast<std::ptrdiff_t>(insert_at));
    // The text before the insertion point may lack a final LF, and the first added entry must
    // start on its own line for its "%:" to be found.
    if (result.empty() || result.back() != '\n') {
        result.push_back('\r');
        result.push_back('\n');
    }
    result.insert(result.end(), additions.begin(), additions.end());
    result.insert(result.end(), german.begin() + static_cast<std::ptrdiff_t>(insert_at), german.end());
    if (german_inverted)
        for (uint8_t& b : result) b = static_cast<uint8_t>(~b);
    return result;
}

std::optional<std::string> english_path_of(std::string_view path) {
    constexpr std::string_view kGerman = "\\german\\";
    // Lowering changes only ASCII letters and keeps the length, so the offset found is valid in
    // the original path too: "data\German\a.lcl" becomes "data\English\a.lcl". The first match is
    // the one replaced.
    size_t at = lower_ascii(path).find(kGerman);
    if (at == std::string::npos) return std::nullopt;
    return std::string(path.substr(0, at)) + "\\English\\" + std::string(path.substr(at + kGerman.size()));
}

// int __cdecl open_text_german_fallback(u32* out, const char* path)
GUEST_REPLACEMENT(0x4389e0, open_text_german_fallback) {
    uint32_t out = arg(ctx, 0);
    std::string path = read_guest_cstr(ctx, arg(ctx, 1));
    std::optional<std::string> english_path = english_path_of(path);
    if (!english_path) return sporewake::platform::data_file_open(ctx);
    // A path that would lead outside the game folder is the game's own open to refuse.
    std::optional<std::string> german_host = mod_host_path(ctx, path);
    std::optional<std::string> english_host = mod_host_path(ctx, *english_path);
    if (!german_host || !english_host) return sporewake::platform::data_file_open(ctx);

    std::optional<std::vector<uint8_t>> english = read_host_file(*english_host);
    // Without a readable English file there is nothing to fall back on, so the German file is not
    // even read.
    if (!english) return sporewake::platform::data_file_open(ctx);
    std::optional<std::vector<uint8_t>> german = read_host_file(*german_host);
    std::optional<std::vector<uint8_t>> served;
    // This branch comes before the extension test, so an unreadable German file of any type is
    // replaced whole; merging is for ".lcl" only.
    if (!german) {
        served = std::move(english);
    } else {
        if (!lower_ascii(path).ends_with(".lcl")) return sporewake::platform::data_file_open(ctx);
        served = merge_german_text(*german, *english);
        if (!served) return sporewake::platform::data_file_open(ctx);
    }
    // The memory file goes by the German path even when its bytes are the English ones. The out
    // word is written here only on this served path.
    write32(ctx, out, open_memory_file(ctx, *german_host, std::move(*served)));
    return_cdecl(ctx, 1);
}

}  // namespace recomp::mods
