// Sprite-set files: a 20-byte header, 36-byte frame records and the frames' 8-bit pixels (index 0 transparent),
// all numbers little-endian. The game loads a set whole and works on that image in place, so the file and the
// set in memory are the same bytes; offsets count from the first byte.
//
// The reader takes files the user supplies: every offset and size is checked against the file before a byte
// is read, and sums are taken wide, so no input reads outside it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace recomp::mods {

inline constexpr uint32_t kSpriteHeaderSize = 20, kSpriteRecordSize = 36;

struct SpriteSetHeader {
    uint32_t mark = 0;
    uint32_t frame_count = 0;
    uint32_t file_size = 0;
    uint32_t records_offset = 0;
    uint32_t pixels_offset = 0;
};

struct SpriteFrameRecord {
    int32_t frame_kind = 0;
    int32_t width = 0;   // pixels per row
    int32_t height = 0;  // rows
    uint32_t reserved = 0;
    uint32_t pixel_offset = 0;  // from pixels_offset
    int32_t frame_index = 0;
    uint32_t pixel_size = 0;
    int32_t anchor_x = 0;
    int32_t anchor_y = 0;
};

struct SpriteFrame {
    SpriteFrameRecord record;
    std::vector<uint8_t> pixels;  // height rows of width bytes, top row first
};

struct SpriteSet {
    SpriteSetHeader header;
    std::vector<SpriteFrame> frames;
};

// The header; none for a file shorter than 20 bytes.
std::optional<SpriteSetHeader> read_sprite_header(std::span<const uint8_t> file);
// Frame n's record; none when it does not lie inside the file.
std::optional<SpriteFrameRecord> read_sprite_record(std::span<const uint8_t> file, const SpriteSetHeader& header,
                                                    uint32_t n);
// The width x height pixel bytes of a frame; none when the size is negative or they do not lie inside the file.
std::optional<std::span<const uint8_t>> sprite_frame_pixels(std::span<const uint8_t> file,
                                                            const SpriteSetHeader& header,
                                                            const SpriteFrameRecord& record);
// The whole set; none when the header, a record or a frame's pixels do not lie inside the file.
std::optional<SpriteSet> read_sprite_set(std::span<const uint8_t> file);

// One frame to write: its size, anchor and width x height pixels (missing bytes are written as 0).
struct SpriteFrameImage {
    int32_t width = 0, height = 0;
    int32_t anchor_x = 0, anchor_y = 0;
    std::vector<uint8_t> pixels;
};
// A set as the picture builder writes it: mark 255, records at 20, pixels after the records, frame kind 2,
// frame N numbered N, the frames' pixels one after another in frame order.
std::vector<uint8_t> write_sprite_set(const std::vector<SpriteFrameImage>& frames);

}  // namespace recomp::mods
