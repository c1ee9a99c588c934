// Pictures saved for tests and documentation: uncompressed PNG files (stored deflate blocks), written without a
// compression library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recomp {

// Appends one chunk: length, type letters, data, CRC-32 of type and data (all big-endian).
void png_chunk(std::vector<uint8_t>& output, std::string_view type, const std::vector<uint8_t>& data);

// The whole file for an RGB picture of 3 bytes per pixel, rows top first. The pixels are cut into rows of
// width x 3 bytes (the last row may be shorter); the height goes to the header as given. A width of 0 stops
// the run.
std::vector<uint8_t> png_file_bytes(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels);

// Writes the bytes as the whole file at path, replacing any file of that name (a link is replaced, not followed),
// with every write, the close and the replacing checked. Answers the system's error text where one failed, and
// then no file of the bytes is left (neither the target nor a temporary) and a file that had the name before stays
// as it was; none when the file at path holds every byte.
std::optional<std::string> write_file_checked(const std::string& path, const void* data, size_t size);

// The line that says a file could not be written: "couldn't write {path}: {reason}" and a line feed.
std::string couldnt_write_line(const std::string& path, const std::string& problem);

// Writes the picture to path as write_file_checked does. A failure prints "couldn't write {path}: {reason}" on
// standard output and nothing else happens. True when the file was written.
bool png_write(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels);

// The checksums of the format: CRC-32 (reflected polynomial 0xEDB88320) and Adler-32.
uint32_t png_crc32(const uint8_t* bytes, size_t length, uint32_t crc = 0);
uint32_t adler32(const uint8_t* bytes, size_t length);

}  // namespace recomp
