// German text files that lack entries of their English counterparts: the merge of the two texts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace recomp::mods {

// The id of a line ("%:" and decimal digits after an optional 0x01 byte and blanks), or none.
std::optional<uint32_t> line_id(std::span<const uint8_t> line);

// The German text with every entry line that only the English text has added before the German text's last
// "[END]" line (or at its end), both texts decoded from and the result encoded back to the German text's
// storage (inverted when its first byte is 0xFE); none when the German text lacks nothing.
std::optional<std::vector<uint8_t>> merge_german_text(std::span<const uint8_t> german, std::span<const uint8_t> english);

// The English path of a path in a German text folder ("\german\" in any case of letters, replaced by
// "\English\"), or none for any other path.
std::optional<std::string> english_path_of(std::string_view path);

}  // namespace recomp::mods
