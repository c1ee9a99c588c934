// The picture builder: one sprite-set file made from the pictures named in the tools dialog's list box, or from
// the characters of a font drawn through GDI. Each source picture is loaded or drawn, given the effect passes,
// trimmed to its content (which gives its anchor and makes its key colour transparent), appended to the output
// and shown in the dialog's preview.
//
// The set is written in two files: the header and the frame records go to the record file, the pixels to the
// pixel file, and at the end the pixel file is rewritten as the record file followed by its own bytes.
//
// A build that fails gives back what it took: the frame's block, the source and preview slots, the font and the
// two open files. The files keep what was written so far.
#include <algorithm>
#include <string>
#include <utility>

#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "mods/sprite_set.h"
#include "sporewake/dialogs/dialog_controls.h"
#include "sporewake/dialogs/picture_effects.h"
#include "sporewake/platform/platform_module.h"

namespace sporewake::dialogs {

using namespace recomp;

namespace {

using platform::kCloseFileHandle, platform::kFileConcat, platform::kFileDelete, platform::kFileOpenWrite,
    platform::kFileSize, platform::kFileWrite, platform::kTrackedAlloc, platform::kTrackedFree,
    platform::kSprintfSlot, platform::tracked_block;

// --- Neighbours ----------------------------------------------------------------------------------------------
constexpr uint32_t kGdiSlotCreate = 0x434340, kGdiSlotFree = 0x434530, kPaletteCreate = 0x4345f0,
                   kPaletteSetEntries = 0x4347a0, kPaletteSelect = 0x4347d0, kBmpReadHeader = 0x42b500,
                   kBmpLoadPalette = 0x42b5f0, kBmpLoadPixels = 0x42b800, kPaletteRemap = 0x463a00,
                   kTrimBounds = 0x447410, kFontSlotCreate = 0x47ec00, kFontSlotTextOut = 0x47ecd0,
                   kFontSlotDelete = 0x47ed40;
constexpr uint32_t kSetBkModeSlot = 0x525528, kSetTextAlignSlot = 0x52552c, kSetBkColorSlot = 0x525530,
                   kSetTextColorSlot = 0x525534, kStretchBltSlot = 0x525550;

// The GDI slots: 32-byte records, the pixels' address at +4 and the memory device context at +0x14.
constexpr uint32_t kGdiSlots = 0x4ff6f0, kGdiSlotSize = 32, kSlotPixels = 4, kSlotDc = 0x14;

// --- Texts ---------------------------------------------------------------------------------------------------
constexpr uint32_t kPixelSuffix = 0x4c2704, kRecordSuffix = 0x4c26fc, kGlyphFormat = 0x4c4054,
                   kFrameBlockTag = 0x4c5b44, kSourceFile = 0x4c5a3c;
constexpr uint32_t kSlotReport = 0x4c270c, kOpenReport = 0x4c26f0, kFileNameReport = 0x4c5ba4,
                   kWriteReport = 0x4bfcd8, kEmptyListReport = 0x4c5b88, kFolderEntryReport = 0x4c5b74,
                   kFontReport = 0x4c5b64, kHeaderReport = 0x4c4058, kPixelsReport = 0x4c5abc,
                   kTextOutReport = 0x4c5aac, kBlockReport = 0x4bf090, kSlotFreeReport = 0x4c5a9c,
                   kHeaderWriteReport = 0x4c5b38, kFontDeleteReport = 0x4c5b28, kJoinReport = 0x4c5b1c,
                   kDoneReport = 0x4c26e4, kOneFrameReport = 0x4c26a8, kFramesReport = 0x4c5ac8;

// --- ImageBuilderParams ----------------------------------------------------------------------------------------
struct Params {
    int32_t preview_width, preview_height;
    uint32_t base_path;
    bool trim;
    int32_t reference_x, reference_y;
    uint32_t round;
    int32_t key;
    PictureEffects effects;
    bool glyphs;
    int32_t first_code, last_code;
    uint32_t face, bold, italic;
    int32_t font_height, rows_below;
};
Params read_params(const CpuContext& ctx, uint32_t p) {
    Params r{};
    r.preview_width = read_i32(ctx, p + 0);
    r.preview_height = read_i32(ctx, p + 4);
    r.base_path = read32(ctx, p + 8);
    r.trim = read8(ctx, p + 12) == 1;
    r.reference_x = read_i32(ctx, p + 16);
    r.reference_y = read_i32(ctx, p + 20);
    r.round = read32(ctx, p + 24);
    r.key = read_i32(ctx, p + 28);
    r.effects = {read32(ctx, p + 32), read32(ctx, p + 36), read32(ctx, p + 40),
                 read32(ctx, p + 44), read32(ctx, p + 72), read32(ctx, p + 76)};
    r.glyphs = read32(ctx, p + 48) != 0;
    r.first_code = read_i32(ctx, p + 52);
    r.last_code = read_i32(ctx, p + 56);
    r.face = read32(ctx, p + 60);
    r.bold = read32(ctx, p + 64);
    r.italic = read32(ctx, p + 68);
    r.font_height = read_i32(ctx, p + 80);
    r.rows_below = read_i32(ctx, p + 84);
    return r;
}

// --- The build's locals ------------------------------------------------------------------------------------------
constexpr uint32_t kNameRoom = 264, kColours = 256, kPaletteSize = 4 + 4 * kColours, kGlyphTextRoom = 64,
                   kGlyphTextSize = 10;
constexpr uint32_t kPixelName = 0, kRecordName = kPixelName + kNameRoom, kPath = kRecordName + kNameRoom,
                   kEntry = kPath + kNameRoom, kPalette = kEntry + kNameRoom, kHeader = kPalette + kPaletteSize,
                   kRecord = kHeader + recomp::mods::kSpriteHeaderSize,
                   kGlyphText = kRecord + recomp::mods::kSpriteRecordSize, kFileHeader = kGlyphText + kGlyphTextRoom,
                   kInfoHeader = kFileHeader + 16, kPixelHandle = kInfoHeader + 40, kRecordHandle = kPixelHandle + 4,
                   kPreviewSlot = kRecordHandle + 4, kSourceSlot = kPreviewSlot + 4, kFontSlot = kSourceSlot + 4,
                   kBlock = kFontSlot + 4, kRecordFileSize = kBlock + 4, kPixelFileSize = kRecordFileSize + 4,
                   kBounds = kPixelFileSize + 4, kLocalsSize = kBounds + 6 * 4;

// Glyph pictures and the preview.
constexpr int32_t kGlyphWidth = 640, kGlyphHeight = 480, kPreviewWidth = 640, kPreviewHeight = 480;
constexpr uint32_t kSpriteMark = 255, kFrameKind = 2, kSrcCopy = 0xcc0020;
constexpr uint32_t kWhite = 0xffffff, kTransparentBk = 1, kBaselineAlign = 0x18;
constexpr int32_t kEmptyFrameSize = 5, kEmptyFrameAnchor = 3;
// The largest picture a GDI slot can hold here: its pixel count fits a signed 32-bit word.
constexpr uint64_t kMostPixels = 0x7fffffff;

constexpr uint32_t kHeaderSize = recomp::mods::kSpriteHeaderSize, kRecordSize = recomp::mods::kSpriteRecordSize;

// A picture: its pixels (rows of `width` bytes, top row first) in a GDI slot.
struct Picture {
    uint32_t pixels = 0;
    int32_t width = 0, height = 0;
    uint32_t count() const { return static_cast<uint32_t>(int64_t{width} * height); }
};

// The frame's rectangle in the source picture and its anchor.
struct Frame {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t anchor_x = 0, anchor_y = 0;
};

class Build {
public:
    Build(CpuContext& ctx, uint32_t here, uint32_t dc, uint32_t list, uint32_t params)
        : ctx_(ctx), here_(here), dc_(dc), list_(list), p_(read_params(ctx, params)), locals_(ctx, kLocalsSize) {
        fill_guest(ctx, locals_.at, 0, kLocalsSize);
    }

    // 1 when the set was made; 0 at a failure, with everything the build took given back.
    uint32_t run() {
        uint32_t result = make();
        if (result == 0) release();
        return result;
    }

private:
    uint32_t at(uint32_t offset) const { return locals_.at + offset; }
    uint32_t word(uint32_t offset) const { return read32(ctx_, at(offset)); }
    uint32_t call_at(uint32_t target, std::initializer_list<uint32_t> args) {
        return call_cdecl_at(ctx_, target, here_, args);
    }
    void say(std::initializer_list<uint32_t> values) { report(ctx_, here_, values); }
    uint32_t fail(std::initializer_list<uint32_t> values) {
        say(values);
        return 0;
    }
    uint32_t fail_at(uint32_t text, uint32_t line) { return fail({text, line, kSourceFile}); }

    uint32_t make();
    bool name_files();
    uint32_t start();
    enum class Source { made, ended, failed };
    Source load_picture(Picture& picture);
    Source draw_glyph(Picture& picture);
    Frame frame_of(const Picture& picture);
    uint32_t store_frame(const Picture& picture, const Frame& frame);
    void load_palette();
    void preview(const Frame& frame, uint32_t block);
    bool next_source();
    uint32_t finish();
    void release();

    uint32_t slot_pixels(uint32_t slot) const { return read32(ctx_, kGdiSlots + kGdiSlotSize * slot + kSlotPixels); }
    uint32_t slot_dc(uint32_t slot) const { return read32(ctx_, kGdiSlots + kGdiSlotSize * slot + kSlotDc); }
    std::span<uint8_t> pixels_of(const Picture& picture) {
        return {guest_ptr(ctx_, picture.pixels), guest_room(picture.pixels, picture.count())};
    }
    bool ends_sources(uint32_t text) const {
        uint8_t first = read8(ctx_, text);
        return first == '[' || first == '.';
    }

    CpuContext& ctx_;
    const uint32_t here_, dc_, list_;
    const Params p_;
    GuestLocals locals_;
    // What the build holds at the moment.
    bool preview_held_ = false, source_held_ = false, font_held_ = false, block_held_ = false,
         pixel_file_open_ = false, record_file_open_ = false;
    uint32_t frames_ = 0, pixel_offset_ = 0, entry_ = 0;
    int32_t code_ = 0;
    int32_t anchor_x_ = 0, anchor_y_ = 0;
};

// Both file names: the base path and a suffix each. A base path too long for them is refused: cut, the two
// names could become one file.
bool Build::name_files() {
    std::string base = read_guest_cstr(ctx_, p_.base_path);
    for (auto [name, suffix] : {std::pair{kPixelName, kPixelSuffix}, std::pair{kRecordName, kRecordSuffix}}) {
        std::string full = base + read_guest_cstr(ctx_, suffix);
        if (full.size() > kNameRoom - 1) return false;
        write_guest_cstr(ctx_, at(name), full);
    }
    return true;
}

// Set-up: the preview, both files opened anew, a provisional header, the first source's entry and the font.
uint32_t Build::start() {
    if (!name_files()) return fail_at(kOpenReport, 530);
    if (call_at(kGdiSlotCreate, {at(kPreviewSlot), kPreviewWidth, kPreviewHeight}) == 0)
        return fail_at(kSlotReport, 510);
    preview_held_ = true;
    call_at(kFileDelete, {at(kPixelName)});
    call_at(kFileDelete, {at(kRecordName)});
    if (call_at(kFileOpenWrite, {at(kPixelHandle), at(kPixelName)}) == 0) {
        say({kOpenReport, 530, kSourceFile});
        return fail({kFileNameReport, at(kPixelName)});
    }
    pixel_file_open_ = true;
    if (call_at(kFileOpenWrite, {at(kRecordHandle), at(kRecordName)}) == 0) {
        say({kOpenReport, 537, kSourceFile});
        return fail({kFileNameReport, at(kRecordName)});
    }
    record_file_open_ = true;
    write32(ctx_, at(kHeader), kSpriteMark);
    write32(ctx_, at(kHeader) + 4, 0);
    if (call_at(kFileWrite, {word(kRecordHandle), at(kHeader), kHeaderSize}) == 0) return fail_at(kWriteReport, 553);
    code_ = p_.first_code;
    if (!p_.glyphs) {
        call_import(ctx_, kSendMessageASlot, here_, {list_, LB_SETCURSEL, 0, 0});
        uint32_t selected = call_import(ctx_, kSendMessageASlot, here_, {list_, LB_GETCURSEL, 0, 0});
        if (selected == LB_ERR) return fail_at(kEmptyListReport, 584);
        call_import(ctx_, kSendMessageASlot, here_, {list_, LB_GETTEXT, selected, at(kPath)});
        if (ends_sources(at(kPath))) return fail({kReportFormat, kFolderEntryReport, 592, kSourceFile});
    } else {
        uint32_t weight = p_.bold == 1 ? 700 : 400;
        if (call_at(kFontSlotCreate, {at(kFontSlot), static_cast<uint32_t>(p_.font_height), 0, weight, p_.italic, 0,
                                    0, p_.face}) == 0)
            return fail_at(kFontReport, 634);
        font_held_ = true;
    }
    return 1;
}

// A local LOGPALETTE, all entries zero, with the colours of the picture file at the path.
void Build::load_palette() {
    fill_guest(ctx_, at(kPalette), 0, kPaletteSize);
    write16(ctx_, at(kPalette), 0x300);
    write16(ctx_, at(kPalette) + 2, kColours);
    call_at(kBmpLoadPalette, {at(kPath), at(kPalette), 0, kColours - 1});
}

Build::Source Build::load_picture(Picture& picture) {
    if (call_at(kBmpReadHeader, {at(kPath), at(kFileHeader), at(kInfoHeader)}) == 0) {
        say({kHeaderReport, 664, kSourceFile});
        return Source::ended;
    }
    picture.width = read_i32(ctx_, at(kInfoHeader) + 4);
    picture.height = read_i32(ctx_, at(kInfoHeader) + 8);
    // A size no slot can hold (none, upside-down or too large) is refused like a slot that cannot be made.
    bool fits = picture.width > 0 && picture.height > 0 &&
                uint64_t(picture.width) * uint64_t(picture.height) <= kMostPixels;
    if (!fits || call_at(kGdiSlotCreate, {at(kSourceSlot), static_cast<uint32_t>(picture.width),
                                        static_cast<uint32_t>(picture.height)}) == 0) {
        fail_at(kSlotReport, 672);
        return Source::failed;
    }
    source_held_ = true;
    picture.pixels = slot_pixels(word(kSourceSlot));
    if (call_at(kBmpLoadPixels, {at(kPath), picture.pixels}) == 0) {
        fail_at(kPixelsReport, 678);
        return Source::failed;
    }
    load_palette();
    call_at(kPaletteRemap, {at(kPalette), picture.pixels, picture.count()});
    return Source::made;
}

// The current character drawn white on black at the pen on the baseline, then reduced to background and ink.
Build::Source Build::draw_glyph(Picture& picture) {
    if (call_at(kGdiSlotCreate, {at(kSourceSlot), kGlyphWidth, kGlyphHeight}) == 0) {
        fail_at(kSlotReport, 704);
        return Source::failed;
    }
    source_held_ = true;
    picture = {slot_pixels(word(kSourceSlot)), kGlyphWidth, kGlyphHeight};
    uint32_t dc = slot_dc(word(kSourceSlot));
    call_import(ctx_, kSetTextColorSlot, here_, {dc, kWhite});
    call_import(ctx_, kSetBkColorSlot, here_, {dc, 0});
    call_import(ctx_, kSetBkModeSlot, here_, {dc, kTransparentBk});
    call_import(ctx_, kSetTextAlignSlot, here_, {dc, kBaselineAlign});
    // The character's text is formatted with room to spare and kept to its 10 bytes.
    uint32_t text = at(kGlyphText);
    call_crt(ctx_, kSprintfSlot, here_,
             {text, kGlyphFormat, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(code_)))});
    write8(ctx_, text + kGlyphTextSize - 1, 0);
    if (call_at(kFontSlotTextOut, {word(kFontSlot), dc, text, kGlyphPenX, kGlyphBaseline}) == 0) {
        fail_at(kTextOutReport, 724);
        return Source::failed;
    }
    ink_glyph(pixels_of(picture));
    return Source::made;
}

// The frame's rectangle and anchor; with trimming, the key colour becomes transparent.
Frame Build::frame_of(const Picture& picture) {
    if (!p_.trim) return {0, 0, picture.width, picture.height, anchor_x_, anchor_y_};
    std::span<uint8_t> pixels = pixels_of(picture);
    uint8_t key = p_.key == -1 ? pixels[0] : static_cast<uint8_t>(p_.key);
    Frame f{0, 0, kEmptyFrameSize, kEmptyFrameSize, kEmptyFrameAnchor, kEmptyFrameAnchor};
    uint32_t b = at(kBounds);
    if (call_at(kTrimBounds, {picture.pixels, key, p_.round, 0, 0, static_cast<uint32_t>(picture.width),
                            static_cast<uint32_t>(picture.height), static_cast<uint32_t>(p_.reference_x),
                            static_cast<uint32_t>(p_.reference_y), b, b + 4, b + 8, b + 12, b + 16, b + 20}) != 0) {
        f = {read_i32(ctx_, b), read_i32(ctx_, b + 4), read_i32(ctx_, b + 8),
             read_i32(ctx_, b + 12), read_i32(ctx_, b + 16), read_i32(ctx_, b + 20)};
        if (p_.glyphs) {
            // Half the word's range keeps the sum with the baseline inside it; any such height is far too tall.
            GlyphRows rows = glyph_rows(f.y, std::clamp(p_.rows_below, INT32_MIN / 2, INT32_MAX / 2));
            f.height = rows.height;
            f.anchor_x = 0;
            f.anchor_y = rows.anchor_y;
        }
    }
    std::replace(pixels.begin(), pixels.end(), key, uint8_t{0});
    return f;
}

// The frame's rows copied into the preview's top-left corner, as far as they fit, and stretched onto the dialog.
void Build::preview(const Frame& frame, uint32_t block) {
    uint32_t slot = word(kPreviewSlot), target = slot_pixels(slot);
    uint32_t columns = static_cast<uint32_t>(std::clamp(frame.width, 0, kPreviewWidth));
    uint32_t rows = static_cast<uint32_t>(std::clamp(frame.height, 0, kPreviewHeight));
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t col = 0; col < columns; ++col)
            write8(ctx_, target + row * kPreviewWidth + col,
                   read8(ctx_, block + row * static_cast<uint32_t>(frame.width) + col));
    call_at(kPaletteSelect, {dc_});
    call_import(ctx_, kStretchBltSlot, here_,
                {dc_, 0, 0, static_cast<uint32_t>(p_.preview_width), static_cast<uint32_t>(p_.preview_height),
                 slot_dc(slot), 0, 0, static_cast<uint32_t>(frame.width), static_cast<uint32_t>(frame.height),
                 kSrcCopy});
}

// The frame's pixels to the pixel file, its record to the record file, the preview. A frame without rows (a glyph
// whose ink lies below the rows kept) is written with height 0 and no pixels.
uint32_t Build::store_frame(const Picture& picture, const Frame& given) {
    Frame frame = given;
    if (frame.width <= 0 || frame.height <= 0) frame.height = 0;
    uint64_t size = frame.height == 0 ? 0 : uint64_t(frame.width) * uint64_t(frame.height);
    uint32_t block = 0;
    if (size != 0) {
        if (size > 0xffffffffu ||
            call_at(kTrackedAlloc, {at(kBlock), static_cast<uint32_t>(size), kFrameBlockTag}) == 0)
            return fail_at(kBlockReport, 1278);
        block_held_ = true;
        block = tracked_block(ctx_, word(kBlock));
        // Rows step by the picture's width from the rectangle's corner; a row running past the picture's right
        // edge goes on into the next row, and nothing past the picture's last pixel is read.
        uint64_t count = picture.count();
        for (uint32_t row = 0; row < static_cast<uint32_t>(frame.height); ++row) {
            uint64_t from = (uint64_t(frame.y) + row) * uint64_t(picture.width) + uint64_t(frame.x);
            uint32_t to = block + row * static_cast<uint32_t>(frame.width);
            uint64_t inside = from < count ? std::min<uint64_t>(count - from, uint64_t(frame.width)) : 0;
            copy_from_guest(ctx_, guest_ptr(ctx_, to), picture.pixels + static_cast<uint32_t>(from),
                            static_cast<uint32_t>(inside));
            fill_guest(ctx_, to + static_cast<uint32_t>(inside), 0,
                       static_cast<uint32_t>(uint64_t(frame.width) - inside));
        }
        if (call_at(kFileWrite, {word(kPixelHandle), block, static_cast<uint32_t>(size)}) == 0)
            return fail_at(kWriteReport, 1334);
    }

    // The preview's palette: the picture file's colours, or grey steps with ink and the effect colours pure.
    if (!p_.glyphs) {
        load_palette();
    } else {
        fill_guest(ctx_, at(kPalette), 0, kPaletteSize);
        write16(ctx_, at(kPalette), 0x300);
        write16(ctx_, at(kPalette) + 2, kColours);
        uint32_t entries = at(kPalette) + 4;
        for (uint32_t i = 0; i < kColours - 1; ++i) write32(ctx_, entries + 4 * i, i * 0x010101u);
        const uint32_t pure[] = {0x0000ff, 0x00ff00, 0xff0000, 0xff00ff, 0xffff00};  // red, green, blue, magenta, cyan
        for (uint32_t i = 0; i < 5; ++i) write32(ctx_, entries + 4 * (i + 1), pure[i]);
    }
    call_at(kPaletteCreate, {at(kPalette)});
    call_at(kPaletteSetEntries, {word(kPreviewSlot), 0, kColours - 1});
    preview(frame, block);

    uint32_t r = at(kRecord);
    const uint32_t fields[][2] = {{0, kFrameKind},
                                  {4, static_cast<uint32_t>(frame.width)},
                                  {8, static_cast<uint32_t>(frame.height)},
                                  {16, pixel_offset_},
                                  {20, frames_},
                                  {24, static_cast<uint32_t>(size)},
                                  {28, static_cast<uint32_t>(frame.anchor_x)},
                                  {32, static_cast<uint32_t>(frame.anchor_y)}};
    for (const auto& f : fields) write32(ctx_, r + f[0], f[1]);
    if (call_at(kFileWrite, {word(kRecordHandle), r, kRecordSize}) == 0) return fail_at(kWriteReport, 1452);
    anchor_x_ = frame.anchor_x;
    anchor_y_ = frame.anchor_y;
    pixel_offset_ += static_cast<uint32_t>(size);
    if (block_held_) {
        call_at(kTrackedFree, {word(kBlock)});
        block_held_ = false;
    }
    source_held_ = false;
    if (call_at(kGdiSlotFree, {word(kSourceSlot)}) == 0) return fail_at(kSlotFreeReport, 1475);
    ++frames_;
    return 1;
}

// Moves to the next source: the next list-box entry unless it is past the last or a folder or drive, or the next
// character up to the last code. A last code below the first ends with the first character.
bool Build::next_source() {
    ++entry_;
    if (p_.glyphs) {
        if (code_ >= p_.last_code) return false;
        ++code_;
        return true;
    }
    call_import(ctx_, kSendMessageASlot, here_, {list_, LB_SETCURSEL, entry_, 0});
    uint32_t selected = call_import(ctx_, kSendMessageASlot, here_, {list_, LB_GETCURSEL, entry_, 0});
    if (selected == LB_ERR) return false;
    call_import(ctx_, kSendMessageASlot, here_, {list_, LB_GETTEXT, selected, at(kEntry)});
    if (ends_sources(at(kEntry))) return false;
    copy_text_cut(ctx_, at(kPath), at(kEntry), kNameRoom);
    return true;
}

// The final header before the records, the two files joined into the set, the record file deleted.
uint32_t Build::finish() {
    call_at(kFileSize, {word(kRecordHandle), at(kRecordFileSize)});
    call_at(kFileSize, {word(kPixelHandle), at(kPixelFileSize)});
    uint32_t total = word(kRecordFileSize) + word(kPixelFileSize);
    call_at(kCloseFileHandle, {word(kRecordHandle)});
    record_file_open_ = call_at(kFileOpenWrite, {at(kRecordHandle), at(kRecordName)}) != 0;
    const uint32_t header[] = {kSpriteMark, frames_, total, kHeaderSize, kHeaderSize + kRecordSize * frames_};
    for (uint32_t i = 0; i < 5; ++i) write32(ctx_, at(kHeader) + 4 * i, header[i]);
    if (call_at(kFileWrite, {word(kRecordHandle), at(kHeader), kHeaderSize}) == 0)
        return fail_at(kHeaderWriteReport, 1548);
    preview_held_ = false;
    call_at(kGdiSlotFree, {word(kPreviewSlot)});
    if (font_held_) {
        font_held_ = false;
        if (call_at(kFontSlotDelete, {word(kFontSlot)}) == 0) say({kFontDeleteReport, 1566, kSourceFile});
    }
    record_file_open_ = pixel_file_open_ = false;
    call_at(kCloseFileHandle, {word(kRecordHandle)});
    call_at(kCloseFileHandle, {word(kPixelHandle)});
    if (call_at(kFileConcat, {at(kPixelName), at(kRecordName), at(kPixelName)}) == 0)
        return fail_at(kJoinReport, 1583);
    call_at(kFileDelete, {at(kRecordName)});
    if (frames_ < 2)
        say({kDoneReport, kOneFrameReport, at(kPath)});
    else
        say({kDoneReport, kFramesReport, at(kPath), p_.base_path, frames_, total});
    return 1;
}

uint32_t Build::make() {
    if (start() == 0) return 0;
    for (;;) {
        Picture picture;
        Source source = p_.glyphs ? draw_glyph(picture) : load_picture(picture);
        if (source == Source::failed) return 0;
        if (source == Source::ended) break;
        apply_effects(pixels_of(picture), static_cast<uint32_t>(picture.width), p_.effects);
        if (store_frame(picture, frame_of(picture)) == 0) return 0;
        if (!next_source()) break;
    }
    return finish();
}

// What a failed build still holds, given back; results are not looked at.
void Build::release() {
    if (block_held_) call_at(kTrackedFree, {word(kBlock)});
    if (source_held_) call_at(kGdiSlotFree, {word(kSourceSlot)});
    if (preview_held_) call_at(kGdiSlotFree, {word(kPreviewSlot)});
    if (font_held_) call_at(kFontSlotDelete, {word(kFontSlot)});
    if (record_file_open_) call_at(kCloseFileHandle, {word(kRecordHandle)});
    if (pixel_file_open_) call_at(kCloseFileHandle, {word(kPixelHandle)});
    block_held_ = source_held_ = preview_held_ = font_held_ = record_file_open_ = pixel_file_open_ = false;
}

}  // namespace

// int __cdecl image_builder(HDC preview, HWND list, ImageBuilderParams* params)
GUEST_FUNCTION(0x446260, image_builder) {
    uint32_t result = Build(ctx, here, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)).run();
    return_cdecl(ctx, result);
}

}  // namespace sporewake::dialogs
