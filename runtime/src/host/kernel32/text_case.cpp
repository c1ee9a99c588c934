/*
 * Lowers UTF-8 text, decoding it to characters only when some byte lies outside ASCII.
 */
#include "host/kernel32/text_case.h"

#include "host/mod/guest_string.h"

namespace recomp {

std::string lower_text(std::string_view utf8) {
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (ascii) return ascii_lower(utf8);
    std::u32string chars = utf8_decode(utf8);
    // U+00C9 becomes U+00E9, while U+00D7, the multiplication sign amid the capitals, stays.
    for (char32_t& c : chars) c = latin1_lower(c);
    return utf8_encode(chars);
}

}  // namespace recomp
