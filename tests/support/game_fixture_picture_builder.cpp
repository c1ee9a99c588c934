/*
 * Runs the game's picture builder against doubles of its drawing slots, font, tracked memory,
 * bitmaps and files. The doubles keep their state in one BuilderWorld on the host, and write slot
 * and block records into guest memory as well, where the game's code can read them. The
 * constructor starts a new world and installs the doubles; build then lays out the parameters and
 * calls the game's routine, which reaches the doubles by address. Afterwards a test looks at the
 * world for files, drawn texts, previews and palettes. Failures are scripted by name and call
 * number through failing.
 */
#include "support/game_fixture_picture_builder.h"

#include <algorithm>

#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"

namespace recomp::test {

BuilderWorld& builder_world() {
    static BuilderWorld w;
    return w;
}

namespace {

BuilderWorld& w() { return builder_world(); }

// The game's tables the doubles keep, in the game's layout.
constexpr uint32_t kGdiSlots = 0x4ff6f0, kGdiSlotSize = 32, kLastGdiSlot = 10;
// Records are 74 bytes, not a multiple of 4, so their words are often unaligned: record 1 starts
// at 0x50de9a.
constexpr uint32_t kTrackedTable = 0x50de50, kTrackedRecordSize = 74, kLastTracked = 100;
constexpr uint32_t kFontSlot = 3;
// Bytes after a slot's pixels, which nothing may touch.
constexpr uint32_t kGuard = 16;
// The guard byte differs from both the ink and the 0 of a cleared pixel, so a stray write of
// either shows.
constexpr uint8_t kGuardByte = 0x77, kInk = 0xff;

// Counts the call and answers whether it is the one to fail, counting from 1: with fail_at 2 the
// first call passes, the second fails and the third passes again. Ask once per call, since asking
// counts; callers that combine it with other checks mostly put it first so that the call is
// counted whatever those say.
bool failing(const std::string& name) {
    unsigned n = ++w().counts[name];
    auto f = w().fail_at.find(name);
    return f != w().fail_at.end() && f->second == n;
}

uint32_t slot_record(uint32_t index) { return kGdiSlots + kGdiSlotSize * index; }

// Takes the lowest free index from 0 to 10. With eleven slots in use, or on a scripted failure, it
// answers 0 and leaves the out word as it was.
uint32_t gdi_slot_create(CpuContext& c) {
    uint32_t out = arg(c, 0), width = arg(c, 1), height = arg(c, 2);
    if (failing("gdi_slot_create")) return 0;
    uint32_t index = 0;
    while (index <= kLastGdiSlot && w().slots.count(index) != 0) ++index;
    if (index > kLastGdiSlot) return 0;
    // One byte per pixel with no row padding, so pixel (x, y) is at y * width + x. The guard
    // follows straight after the last pixel.
    uint32_t size = width * height, pixels = guest_alloc(c, size + kGuard);
    fill_guest(c, pixels, 0, size);
    fill_guest(c, pixels + size, kGuardByte, kGuard);
    // In order from +0: in use, pixels, size, width, height, device context. The other doubles
    // read these offsets back, so the order must hold. The context is the base plus the index,
    // which lets the drawing doubles find the slot by subtraction; slot 2's record is at 0x4ff730.
    const uint32_t fields[] = {1, pixels, size, width, height, kSlotDcBase + index};
    for (uint32_t i = 0; i < 6; ++i) write32(c, slot_record(index) + 4 * i, fields[i]);
    write32(c, out, index);
    w().slots.insert(index);
    return 1;
}

// A scripted failure is only reported: the slot is already released by then. An index not in use
// answers 0 and is not counted as a call.
uint32_t gdi_slot_free(CpuContext& c) {
    uint32_t index = arg(c, 0);
    if (w().slots.erase(index) == 0) return 0;
    uint32_t pixels = read32(c, slot_record(index) + 4), size = read32(c, slot_record(index) + 8);
    // Adds one for each changed guard byte, so one slot can add up to 16. The check runs at the
    // free, so a slot that is never freed is never checked.
    for (uint32_t i = 0; i < kGuard; ++i)
        if (read8(c, pixels + size + i) != kGuardByte) ++w().overruns;
    write32(c, slot_record(index), 0);
    guest_free(c, pixels);
    return failing("gdi_slot_free") ? 0 : 1;
}

uint32_t font_slot_create(CpuContext& c) {
    if (failing("font_slot_create")) return 0;
    write32(c, arg(c, 0), kFontSlot);
    w().font_held = true;
    return 1;
}

// Draws the character's test ink into the slot whose device context it is given.
uint32_t font_slot_text_out(CpuContext& c) {
    // Notes the text before looking at the slot or the ink, so a text that leaves no pixels is
    // still listed in drawn. A context below the base wraps to a huge index, which is in no slot,
    // and the call succeeds without drawing.
    uint32_t font = arg(c, 0), dc = arg(c, 1);
    if (failing("font_slot_text_out") || font != kFontSlot || !w().font_held) return 0;
    std::string text = read_guest_cstr(c, arg(c, 2));
    w().drawn.push_back(text);
    uint32_t index = dc - kSlotDcBase;
    if (text.empty() || w().slots.count(index) == 0) return 1;
    auto ink = w().inks.find(text[0]);
    if (ink == w().inks.end()) return 1;
    uint32_t pixels = read32(c, slot_record(index) + 4);
    // Signed, so that ink starting left of or above the slot is cut at 0. The right and bottom
    // bounds are exclusive: left 2 and right 5 ink columns 2, 3 and 4.
    int32_t width = read_i32(c, slot_record(index) + 12), height = read_i32(c, slot_record(index) + 16);
    for (int32_t y = std::max(ink->second.top, 0); y < std::min(ink->second.bottom, height); ++y)
        for (int32_t x = std::max(ink->second.left, 0); x < std::min(ink->second.right, width); ++x)
            write8(c, pixels + static_cast<uint32_t>(y * width + x), kInk);
    return 1;
}

// As with the slots, the font is let go even when the failure is scripted, so a second delete
// answers 0.
uint32_t font_slot_delete(CpuContext& c) {
    if (arg(c, 0) != kFontSlot || !w().font_held) return 0;
    w().font_held = false;
    return failing("font_slot_delete") ? 0 : 1;
}

// The pointer goes into the world's picture map and is null for a path without a picture.
const TestPicture* picture_at(CpuContext& c, uint32_t path) {
    auto p = w().pictures.find(read_guest_cstr(c, path));
    return p == w().pictures.end() ? nullptr : &p->second;
}

uint32_t bmp_read_header(CpuContext& c) {
    const TestPicture* p = picture_at(c, arg(c, 0));
    if (failing("bmp_read_header") || p == nullptr) return 0;
    write32(c, arg(c, 2) + 4, static_cast<uint32_t>(p->width));
    write32(c, arg(c, 2) + 8, static_cast<uint32_t>(p->height));
    return 1;
}

// Copies the whole picture in one piece, so the destination must have room for all its pixels.
uint32_t bmp_load_pixels(CpuContext& c) {
    const TestPicture* p = picture_at(c, arg(c, 0));
    if (failing("bmp_load_pixels") || p == nullptr) return 0;
    copy_to_guest(c, arg(c, 1), p->pixels.data(), static_cast<uint32_t>(p->pixels.size()));
    return 1;
}

// The preview's top-left corner at each stretch onto the dialog.
uint32_t stretch_blt(CpuContext& c) {
    // Argument 5 of StretchBlt is the source context. The corner is read from that slot because
    // nothing is drawn on the dialog. It is kept as 256 bytes, pixel (x, y) at 16 * y + x, and
    // needs a slot of at least 16 by 16.
    uint32_t index = arg(c, 5) - kSlotDcBase;
    uint32_t pixels = read32(c, slot_record(index) + 4), width = read32(c, slot_record(index) + 12);
    std::vector<uint8_t> corner;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) corner.push_back(read8(c, pixels + y * width + x));
    w().previews.push_back(std::move(corner));
    return 1;
}

uint32_t palette_create(CpuContext& c) {
    std::vector<uint32_t> entries;
    // The entries start 4 bytes in, so the last of the 256 is read at +1024.
    for (uint32_t i = 0; i < 256; ++i) entries.push_back(read32(c, arg(c, 0) + 4 + 4 * i));
    w().palettes.push_back(std::move(entries));
    return 1;
}

// Hands out the lowest free handle, so a freed one comes back: with 0 freed and 1 still held, the
// next is 0.
uint32_t tracked_alloc(CpuContext& c) {
    uint32_t out = arg(c, 0), size = arg(c, 1);
    if (failing("tracked_alloc")) return 0;
    uint32_t handle = 0;
    while (handle <= kLastTracked && w().blocks.count(handle) != 0) ++handle;
    uint32_t record = kTrackedTable + kTrackedRecordSize * handle, block = guest_alloc(c, size);
    write32(c, record, 1);
    write32(c, record + 4, block);
    write32(c, record + 8, size);
    write32(c, out, handle);
    w().blocks.insert(handle);
    return 1;
}

uint32_t tracked_free(CpuContext& c) {
    uint32_t handle = arg(c, 0);
    if (w().blocks.erase(handle) == 0) return 0;
    uint32_t record = kTrackedTable + kTrackedRecordSize * handle;
    // Clears the in-use word alone; the block's address at +4 stays, which is why it can still be
    // read for the free below.
    write32(c, record, 0);
    guest_free(c, read32(c, record + 4));
    return 1;
}

// --- Files: OPEN_ALWAYS opens, positioned writes, the join of two files into a third -----------------------------
uint32_t file_delete(CpuContext& c) {
    // The failure name is the one the constructor gives this address, not the function's own.
    // Deleting a file that does not exist answers 0.
    if (failing("file_call_by_name")) return 0;
    return w().files.erase(read_guest_cstr(c, arg(c, 0))) != 0 ? 1 : 0;
}

uint32_t file_open_write(CpuContext& c) {
    uint32_t out = arg(c, 0);
    std::string path = read_guest_cstr(c, arg(c, 1));
    if (failing("file_open_write")) {
        write32(c, out, 0xffffffffu);
        return 0;
    }
    // The lookup makes an empty file when the path is new and keeps the bytes of an existing one.
    w().files[path];
    // Handles go up by 4 and are not reused, so a closed handle stays unknown.
    w().next_handle += 4;
    w().handles[w().next_handle] = {path, 0};
    write32(c, out, w().next_handle);
    return 1;
}

uint32_t file_write(CpuContext& c) {
    auto h = w().handles.find(arg(c, 0));
    if (failing("file_write") || h == w().handles.end()) return 0;
    uint32_t from = arg(c, 1), count = arg(c, 2);
    std::vector<uint8_t>& bytes = w().files[h->second.path];
    size_t& at = h->second.position;
    // Grows the file but never shortens it: 4 bytes written at the start of a 10-byte file leave
    // 10. The position moves on, so the next write follows this one.
    if (bytes.size() < at + count) bytes.resize(at + count);
    copy_from_guest(c, bytes.data() + at, from, count);
    at += count;
    return 1;
}

uint32_t file_size(CpuContext& c) {
    auto h = w().handles.find(arg(c, 0));
    if (h == w().handles.end()) {
        write32(c, arg(c, 1), 0xffffffffu);
        return 0;
    }
    write32(c, arg(c, 1), static_cast<uint32_t>(w().files[h->second.path].size()));
    return 1;
}

// Forgets the handle and its position; the file's bytes stay in the world.
uint32_t close_file_handle(CpuContext& c) { return w().handles.erase(arg(c, 0)) != 0 ? 1 : 0; }

uint32_t file_join(CpuContext& c) {
    std::string to = read_guest_cstr(c, arg(c, 0)), first = read_guest_cstr(c, arg(c, 1)),
                second = read_guest_cstr(c, arg(c, 2));
    if (failing("file_join") || w().files.count(first) == 0 || w().files.count(second) == 0) return 0;
    // Joined in a copy before the target is touched, so the target may be one of the two sources.
    // Joining 3 and 2 bytes into an 8-byte file replaces its first 5 and keeps its last 3.
    std::vector<uint8_t> joined = w().files[first];
    joined.insert(joined.end(), w().files[second].begin(), w().files[second].end());
    std::vector<uint8_t>& out = w().files[to];  // opened to write: the bytes written replace the file's first bytes
    if (out.size() < joined.size()) out.resize(joined.size());
    std::copy(joined.begin(), joined.end(), out.begin());
    return 1;
}

}  // namespace

PictureBuilderTest::PictureBuilderTest() {
    // Comes first, so that counts, scripted failures and files of an earlier test do not carry
    // over. A test sets its own pictures and failures after this.
    builder_world() = BuilderWorld{};
    put_text(0x4c2704, kPixelSuffixText);
    put_text(0x4c26fc, kRecordSuffixText);
    put_text(0x4c4054, kGlyphFormatText);
    put_text(0x4c5b44, "frame");
    bind_crt_import(0x5256c0, "msvcrt.dll", "sprintf");
    import_at(0x525534, "SetTextColor", 2);
    import_at(0x525530, "SetBkColor", 2);
    import_at(0x525528, "SetBkMode", 2);
    import_at(0x52552c, "SetTextAlign", 2);
    import_at(0x525550, "StretchBlt", 11);
    // Effects are keyed by address: here the import's slot, in the table below the routine's own
    // entry.
    fake_dialog().effects[0x525550] = stretch_blt;
    const struct {
        uint32_t address;
        const char* name;
        unsigned args;
        uint32_t (*effect)(CpuContext&);
    } doubles[] = {{0x434340, "gdi_slot_create", 3, gdi_slot_create},
                   {0x434530, "gdi_slot_free", 1, gdi_slot_free},
                   {0x4345f0, "palette_create", 1, palette_create},
                   {0x4347a0, "palette_set_entries", 3, nullptr},
                   {0x4347d0, "palette_select", 1, nullptr},
                   {0x42b500, "bmp_read_header", 3, bmp_read_header},
                   {0x42b5f0, "bmp_load_palette", 4, nullptr},
                   {0x42b800, "bmp_load_pixels", 2, bmp_load_pixels},
                   {0x463a00, "picture_palette_remap", 3, nullptr},
                   {0x47ec00, "font_slot_create", 8, font_slot_create},
                   {0x47ecd0, "font_slot_text_out", 5, font_slot_text_out},
                   {0x47ed40, "font_slot_delete", 1, font_slot_delete},
                   {0x44af30, "tracked_alloc", 3, tracked_alloc},
                   {0x44b070, "tracked_free", 1, tracked_free},
                   {0x438970, "file_call_by_name", 1, file_delete},
                   {0x4389b0, "file_open_write", 2, file_open_write},
                   {0x438bf0, "file_write", 3, file_write},
                   {0x438b90, "file_size", 2, file_size},
                   {0x438c10, "file_join", 3, file_join},
                   {0x4041c0, "close_file_handle", 1, close_file_handle}};
    // A null effect leaves the call to what double_at does by itself.
    for (const auto& d : doubles) {
        double_at(d.address, d.name, d.args);
        if (d.effect != nullptr) fake_dialog().effects[d.address] = d.effect;
    }
}

// The record holds guest addresses for the path and the typeface, so both texts are copied into
// guest memory first, each with a byte for its terminator. The record is 22 words, 88 bytes, and
// the table fills each of them. Signed values go in as their bit pattern, so -1 becomes
// 0xffffffff. Answers the routine's eax.
uint32_t PictureBuilderTest::build(const BuilderParams& p) {
    uint32_t base = guest_alloc(ctx, static_cast<uint32_t>(p.base_path.size() + 1));
    put_text(base, p.base_path);
    uint32_t face = guest_alloc(ctx, static_cast<uint32_t>(p.face.size() + 1));
    put_text(face, p.face);
    uint32_t record = guest_alloc(ctx, 88);
    fill_guest(ctx, record, 0, 88);
    const uint32_t words[][2] = {{0, static_cast<uint32_t>(p.preview_width)},
                                 {4, static_cast<uint32_t>(p.preview_height)},
                                 {8, base},
                                 {12, p.trim},
                                 {16, static_cast<uint32_t>(p.reference_x)},
                                 {20, static_cast<uint32_t>(p.reference_y)},
                                 {24, p.round},
                                 {28, static_cast<uint32_t>(p.key)},
                                 {32, p.outline},
                                 {36, p.colour1},
                                 {40, p.colour2},
                                 {44, p.colour3},
                                 {48, p.glyphs},
                                 {52, static_cast<uint32_t>(p.first_code)},
                                 {56, static_cast<uint32_t>(p.last_code)},
                                 {60, face},
                                 {64, p.bold},
                                 {68, p.italic},
                                 {72, p.corners},
                                 {76, p.edge},
                                 {80, static_cast<uint32_t>(p.font_height)},
                                 {84, static_cast<uint32_t>(p.rows_below)}};
    for (const auto& word : words) write32(ctx, record + word[0], word[1]);
    return call_cdecl(0x446260, {kBuilderDc, kBuilderListWindow, record});
}

// Gives a copy. A missing file and an empty one look the same here; ask the world's file map to
// tell them apart.
std::vector<uint8_t> PictureBuilderTest::file(const std::string& path) const {
    auto f = builder_world().files.find(path);
    return f == builder_world().files.end() ? std::vector<uint8_t>{} : f->second;
}

}  // namespace recomp::test
