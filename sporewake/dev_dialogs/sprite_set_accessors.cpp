// The accessors of a sprite set loaded whole into memory (header, 36-byte frame records, pixels): the frame
// comes first and the set second; no argument is checked, callers keep the frame in range. All sums wrap at
// 32 bits, so every read stays in guest memory.
#include "cpu/registration.h"

namespace sporewake::dev_dialogs {

using namespace recomp;

namespace {

constexpr uint32_t kFrameCountWord = 4, kRecordsOffsetWord = 12, kPixelsOffsetWord = 16;
constexpr uint32_t kRecordSize = 36;
constexpr uint32_t kWidthField = 4, kHeightField = 8, kPixelOffsetField = 16, kAnchorXField = 28,
                   kAnchorYField = 32;

uint32_t frame_record(CpuContext& ctx, uint32_t frame, uint32_t set) {
    return set + read32(ctx, set + kRecordsOffsetWord) + kRecordSize * frame;
}

uint32_t record_field(CpuContext& ctx, uint32_t field) {
    return read32(ctx, frame_record(ctx, arg(ctx, 0), arg(ctx, 1)) + field);
}

}  // namespace

// u8* __cdecl sprite_frame_pixels(int frame, SpriteSet* set)
GUEST_FUNCTION(0x446180, sprite_frame_pixels) {
    uint32_t set = arg(ctx, 1);
    uint32_t record = frame_record(ctx, arg(ctx, 0), set);
    return_cdecl(ctx, set + read32(ctx, set + kPixelsOffsetWord) + read32(ctx, record + kPixelOffsetField));
}

// u32 __cdecl sprite_set_count(SpriteSet* set)
GUEST_FUNCTION(0x4461a0, sprite_set_count) { return_cdecl(ctx, read32(ctx, arg(ctx, 0) + kFrameCountWord)); }

// u32 __cdecl sprite_set_first(SpriteSet* set): the header's first word, the set's mark.
GUEST_FUNCTION(0x4461b0, sprite_set_first) { return_cdecl(ctx, read32(ctx, arg(ctx, 0))); }

// int __cdecl sprite_frame_pixel_width(int frame, SpriteSet* set)
GUEST_FUNCTION(0x4461c0, sprite_frame_pixel_width) { return_cdecl(ctx, record_field(ctx, kWidthField)); }

// int __cdecl sprite_frame_pixel_height(int frame, SpriteSet* set)
GUEST_FUNCTION(0x4461e0, sprite_frame_pixel_height) { return_cdecl(ctx, record_field(ctx, kHeightField)); }

// int __cdecl sprite_frame_anchor_x(int frame, SpriteSet* set)
GUEST_FUNCTION(0x446200, sprite_frame_anchor_x) { return_cdecl(ctx, record_field(ctx, kAnchorXField)); }

// int __cdecl sprite_frame_anchor_y(int frame, SpriteSet* set)
GUEST_FUNCTION(0x446220, sprite_frame_anchor_y) { return_cdecl(ctx, record_field(ctx, kAnchorYField)); }

// SpriteFrameRecord* __cdecl sprite_frame_record(int frame, SpriteSet* set)
GUEST_FUNCTION(0x446240, sprite_frame_record) { return_cdecl(ctx, frame_record(ctx, arg(ctx, 0), arg(ctx, 1))); }

}  // namespace sporewake::dev_dialogs
