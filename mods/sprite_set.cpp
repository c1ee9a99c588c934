/*
 * Reads and writes sprite sets as plain byte buffers. Reading goes in layers: the header gives the
 * offsets, a record is found from the header, and the pixels are found from both. read_sprite_set
 * runs these layers for every frame and gives up at the first failure, while other callers can use
 * a single layer on its own. write_sprite_set goes the other way, computing all sizes first
 * because the header and records come before the pixels they describe.
 */
#include "mods/sprite_set.h"

#include <algorithm>

namespace recomp::mods {
namespace {

// Doesn't check its range; callers make sure that four bytes are present at the offset.
uint32_t word_at(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

void put_word(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::optional<SpriteSetHeader> read_sprite_header(std::span<const uint8_t> file) {
    if (file.size() < kSpriteHeaderSize) return std::nullopt;
    // The fields are returned as found. Counts and offsets are only tested when they are used, so
    // a header alone proves nothing about the rest of the file.
    return SpriteSetHeader{word_at(file, 0), word_at(file, 4), word_at(file, 8), word_at(file, 12), word_at(file, 16)};
}

std::optional<SpriteFrameRecord> read_sprite_record(std::span<const uint8_t> file, const SpriteSetHeader& header,
                                                    uint32_t n) {
    // Offset and frame number can each be near 2^32, so the position is computed in 64 bits, where
    // it can't wrap back into the file.
    uint64_t at = uint64_t(header.records_offset) + uint64_t(kSpriteRecordSize) * n;
    if (at + kSpriteRecordSize > file.size()) return std::nullopt;
    std::span<const uint8_t> r = file.subspan(static_cast<size_t>(at), kSpriteRecordSize);
    auto s32 = [&](size_t off) { return static_cast<int32_t>(word_at(r, off)); };
    return SpriteFrameRecord{s32(0),          s32(4), s32(8),  word_at(r, 12), word_at(r, 16),
                             s32(20),         word_at(r, 24),  s32(28),        s32(32)};
}

std::optional<std::span<const uint8_t>> sprite_frame_pixels(std::span<const uint8_t> file,
                                                            const SpriteSetHeader& header,
                                                            const SpriteFrameRecord& record) {
    if (record.width < 0 || record.height < 0) return std::nullopt;
    // The size comes from width and height, not from the record's pixel_size; a caller that needs
    // the two to agree must compare them itself.
    uint64_t size = uint64_t(uint32_t(record.width)) * uint32_t(record.height);
    uint64_t at = uint64_t(header.pixels_offset) + record.pixel_offset;
    // The position is tested first so that the subtraction can't go below zero. A frame of size 0
    // is accepted even exactly at the end of the file.
    if (at > file.size() || size > file.size() - at) return std::nullopt;
    return file.subspan(static_cast<size_t>(at), static_cast<size_t>(size));
}

std::optional<SpriteSet> read_sprite_set(std::span<const uint8_t> file) {
    std::optional<SpriteSetHeader> header = read_sprite_header(file);
    if (!header) return std::nullopt;
    // Every record must lie inside the file, which bounds the count before anything is reserved.
    if (uint64_t(header->records_offset) + uint64_t(kSpriteRecordSize) * header->frame_count > file.size())
        return std::nullopt;
    SpriteSet set{*header, {}};
    set.frames.reserve(header->frame_count);
    for (uint32_t n = 0; n < header->frame_count; ++n) {
        std::optional<SpriteFrameRecord> record = read_sprite_record(file, *header, n);
        if (!record) return std::nullopt;
        std::optional<std::span<const uint8_t>> pixels = sprite_frame_pixels(file, *header, *record);
        if (!pixels) return std::nullopt;
        // The pixels are copied, so the set doesn't depend on the file buffer afterwards.
        set.frames.push_back({*record, std::vector<uint8_t>(pixels->begin(), pixels->end())});
    }
    return set;
}

std::vector<uint8_t> write_sprite_set(const std::vector<SpriteFrameImage>& frames) {
    const uint32_t count = static_cast<uint32_t>(frames.size());
    const uint32_t pixels_offset = kSpriteHeaderSize + kSpriteRecordSize * count;
    std::vector<uint32_t> sizes;
    uint32_t total = 0;
    for (const SpriteFrameImage& f : frames) {
        // A negative side counts as 0, so such a frame takes no pixel bytes.
        uint32_t size = uint32_t(std::max(f.width, 0)) * uint32_t(std::max(f.height, 0));
        sizes.push_back(size);
        total += size;
    }
    std::vector<uint8_t> out;
    out.reserve(pixels_offset + total);
    // The header words follow the order in which read_sprite_header reads them. Two frames of 3 x
    // 2 and 4 x 1 give pixels at 20 + 72 = 92 and a file size of 102.
    put_word(out, 255);
    put_word(out, count);
    put_word(out, pixels_offset + total);
    put_word(out, kSpriteHeaderSize);
    put_word(out, pixels_offset);
    uint32_t offset = 0;
    for (uint32_t n = 0; n < count; ++n) {
        const SpriteFrameImage& f = frames[n];
        // The nine words are one record of 36 bytes. In the two-frame example the pixel offsets
        // are 0 and 6.
        for (uint32_t v : {2u, uint32_t(f.width), uint32_t(f.height), 0u, offset, n, sizes[n], uint32_t(f.anchor_x),
                           uint32_t(f.anchor_y)})
            put_word(out, v);
        offset += sizes[n];
    }
    for (uint32_t n = 0; n < count; ++n) {
        const std::vector<uint8_t>& p = frames[n].pixels;
        // Each frame fills exactly its computed size: surplus bytes are cut off and missing ones
        // filled with zeros. Otherwise the offsets of the frames after it would be wrong.
        size_t copied = std::min<size_t>(p.size(), sizes[n]);
        out.insert(out.end(), p.begin(), p.begin() + static_cast<std::ptrdiff_t>(copied));
        out.insert(out.end(), sizes[n] - copied, 0);
    }
    return out;
}

}  // namespace recomp::mods
