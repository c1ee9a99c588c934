/*
 * Warns at start-up when the interface texts kept under English turn out to be German. It reads
 * the head of one text file, undoes its simple encoding where marked, and searches for a telltale
 * word; a missing or unreadable file gives no warning.
 */
#include "host/launcher/english_check.h"

#include <fcntl.h>
#include <unistd.h>

#include "host/mod/guest_string.h"
#include "loader/game_files.h"
#include "sys/regular_file.h"

namespace recomp {
namespace {

constexpr size_t kLooked = 400;

// Up to count bytes from the start of a regular file, or none when it cannot be read.
std::optional<std::string> read_head(const std::string& path, size_t count) {
    const int fd = open_regular_file(path, O_RDONLY).fd;
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes(std::in_place);
    // Each read asks for all that is left of count, so count must not exceed kLooked + 1.
    char buffer[kLooked + 1];
    while (bytes->size() < count) {
        ssize_t n = ::read(fd, buffer, count - bytes->size());
        if (n < 0) {
            bytes.reset();
            break;
        }
        if (n == 0) break;
        bytes->append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace

std::optional<StartupWarning> check_english_texts(const std::string& folder, const std::string& language) {
    if (!equals_ignoring_case(language, "English")) return std::nullopt;
    auto path = find_game_file(folder, "DATA/TXT/English/GUI/Txtmod_a.lcl");
    if (!path) return std::nullopt;
    // One byte more than is searched: a leading 0xFE marker uses up the first and leaves 400 of
    // text.
    auto head = read_head(*path, kLooked + 1);
    if (!head) return std::nullopt;
    std::string looked;
    if (!head->empty() && static_cast<uint8_t>((*head)[0]) == 0xFE) {
        // Behind the marker each byte is stored inverted: 0xBB turns into 0x44, a 'D'.
        for (size_t i = 1; i < head->size(); ++i) looked += static_cast<char>(~static_cast<uint8_t>((*head)[i]));
    } else {
        looked = head->substr(0, kLooked);
    }
    if (utf8_encode(utf8_decode(looked)).find("Deutsch") == std::string::npos) return std::nullopt;
    return StartupWarning{"English texts are German here", "Copy Tallowmere's DATA/TXT/English"};
}

}  // namespace recomp
