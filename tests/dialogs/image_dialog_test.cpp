// The image dialog's procedure: its messages, the start-up with the palette picture, the eight commands, the
// pointer tracking over the preview and the anchor click, over sets laid down by the test.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <deque>
#include <optional>

#include "host/mod/guest_string.h"
#include "support/game_fixture_dialogs.h"

namespace sporewake::dialogs {
// Declared here so that ImageDialogDrawn can register the real helpers at their guest addresses;
// the other tests of the procedure put doubles there.
void image_dialog_preview(recomp::CpuContext& ctx);
void image_dialog_frame_info(recomp::CpuContext& ctx);
}  // namespace sporewake::dialogs

namespace recomp::test {
namespace {

constexpr uint32_t kProc = 0x444f80;
// This test's index bytes: ids of the eight commands.
constexpr uint32_t kOpenId = 1031, kReloadId = 1040, kPreviousId = 1050, kNextId = 1051, kExchangeId = 1100,
                   kRedrawId = 1200, kCloseId = 1279, kSaveId = 1060;
constexpr uint32_t kWmPaint = 0x0F, kWmDestroy = 0x02, kWmMouseMove = 0x200, kWmLButtonDown = 0x201;
// The path has 264 bytes before the frame index begins, so an overlong path copied unchecked would
// overwrite the frame and pointer words.
constexpr uint32_t kFrameIndex = 0x50c208, kPointerFrameY = 0x50c20c, kPointerFrameX = 0x50c210,
                   kSetHandle = 0x50c214, kPointerY = 0x50c218, kPointerX = 0x50c21c, kSetPath = 0x50c100;
constexpr uint32_t kTracked = 0x50de50, kBlocks = 0x200000;
// Stands for no frame, no set and no pointer position, and is also the -1 with which the dialog
// ends.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Lower case without a prefix, the form in which recorded calls show their arguments.
std::string hex(uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", value);
    return buf;
}
// The names of recorded calls, without their arguments.
std::vector<std::string> names(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    // A call without arguments has no space; find then gives npos and substr keeps the whole name.
    for (const std::string& c : calls) out.push_back(c.substr(0, c.find(' ')));
    return out;
}

// An entry is 74 bytes: the word at 0 is non-zero while the handle is in use, the block's address
// is at 4 and its size at 8. Handle 1 is at 0x50de9a.
constexpr uint32_t entry_of(uint32_t handle) { return kTracked + 74 * handle; }
// Blocks lie 0x1000 bytes apart, so a test set must stay below 4096 bytes or it runs into the next
// handle's block.
constexpr uint32_t block_of(uint32_t handle) { return kBlocks + 0x1000 * handle; }

struct FrameSpec {
    int32_t width, height, anchor_x, anchor_y;
};
// A set as the builder writes it: header, records, then the pixels of each frame (value = frame number + 1).
std::vector<uint8_t> make_set(const std::vector<FrameSpec>& frames) {
    uint32_t n = static_cast<uint32_t>(frames.size()), pixels = 0;
    for (const FrameSpec& f : frames) pixels += static_cast<uint32_t>(f.width * f.height);
    // The header words are 255, the frame count, the total size, the offset of the records and the
    // offset of the pixels. Frames of 4x4 and 2x2 give 20 pixel bytes, a size of 20 + 72 + 20 =
    // 112 and pixels from 92.
    std::vector<uint32_t> words = {255, n, 20 + 36 * n + pixels, 20, 20 + 36 * n};
    uint32_t offset = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const FrameSpec& f = frames[i];
        uint32_t size = static_cast<uint32_t>(f.width * f.height);
        // Tests address these words by byte offset: width 4, height 8, pixel offset 16, size 24,
        // anchor 28 and 32. The pixel offset counts from the start of the pixel section, so the
        // second of two frames after a 4x4 one has 16.
        for (uint32_t w : {2u, static_cast<uint32_t>(f.width), static_cast<uint32_t>(f.height), 0u, offset, i, size,
                           static_cast<uint32_t>(f.anchor_x), static_cast<uint32_t>(f.anchor_y)})
            words.push_back(w);
        offset += size;
    }
    std::vector<uint8_t> bytes;
    // Words are laid down low byte first, which is why tests can change a small count or size
    // through a single byte.
    for (uint32_t w : words)
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(w >> (8 * b)));
    for (uint32_t i = 0; i < n; ++i) bytes.insert(bytes.end(), static_cast<size_t>(frames[i].width * frames[i].height),
                                                  static_cast<uint8_t>(i + 1));
    return bytes;
}

// What the doubles answer and saw.
struct World {
    std::string chosen = "C:\\sets\\units.spr";
    bool choose = true;
    std::vector<uint32_t> request;  // the 19 words of the last OPENFILENAMEA
    std::string palette_path;
    uint32_t palette_head = 0;
    // Set to 0 to make the palette loader report failure.
    uint32_t palette_result = 1;
    // Each load takes the next outcome: a set's bytes, or a failure (with or without taking a block first).
    struct Load {
        std::optional<std::vector<uint8_t>> bytes;
        bool takes_block = false;
    };
    // Queue one outcome before each command that loads; the double takes the front without
    // checking for an empty queue.
    std::deque<Load> loads;
    std::vector<std::string> loaded_paths;
    // Left, top, right and bottom on the screen: a preview of 100 x 100 at (100, 50).
    std::array<int32_t, 4> rect = {100, 50, 200, 150};
    int32_t mouse_x = 0, mouse_y = 0;
    std::string saved_path;
    std::vector<uint8_t> written;
    uint32_t write_result = 1;
};
// Shared through a function so that the capture-free effects can reach it; the fixture's
// constructor puts it back to the defaults for each test.
World& world() {
    static World w;
    return w;
}

// Takes the lowest handle whose first word is zero. The search has no upper bound and relies on a
// free entry. As the fixture occupies handle 0, the first set loaded gets 1.
uint32_t free_handle(CpuContext& c) {
    uint32_t h = 0;
    while (read32(c, entry_of(h)) != 0) ++h;
    return h;
}

// Runs the real dialog procedure against doubles for files, palette, mouse and tracked blocks. The
// two drawing helpers are doubles as well, so a redraw is seen as a pair of recorded calls and not
// as pixels.
class ImageDialog : public DialogsTest {
protected:
    ImageDialog() {
        world() = World{};
        // Messages are looked up by their distance from 0x110. The 242 bytes reach exactly to
        // 0x201, the button press, and the filler 4 marks messages without a block. Paint and
        // destroy lie below 0x110 and have no byte here.
        put_jump_table(0x445a10, {0, 1, 2, 3, 4});
        fill_guest(ctx, 0x445a24, 4, 242);
        write8(ctx, 0x445a24 + 0, 0);
        write8(ctx, 0x445a24 + 1, 1);
        write8(ctx, 0x445a24 + (kWmMouseMove - 0x110), 2);
        write8(ctx, 0x445a24 + (kWmLButtonDown - 0x110), 3);
        // The 249 bytes cover the ids 1031 to 1279, and ids that are not commands get the filler
        // 8.
        put_jump_table(0x445b18, {0, 1, 2, 3, 4, 5, 6, 7, 8});
        fill_guest(ctx, 0x445b3c, 8, 249);
        const std::pair<uint32_t, uint8_t> picks[] = {{kOpenId, 0},     {kReloadId, 1},   {kPreviousId, 2},
                                                      {kNextId, 3},     {kExchangeId, 4}, {kRedrawId, 5},
                                                      {kCloseId, 6},    {kSaveId, 7}};
        for (auto [id, block] : picks) write8(ctx, 0x445b3c + id - 1031, block);
        put_text(0x4c4884, "no set");
        put_text(0x4c5944, "%d/%d");
        put_text(0x4c5a00, "%d,%d");
        // The semicolon tells the frame position in 1044 apart from the pointer position in 1043,
        // which uses a comma.
        put_text(0x4c59e4, "%d;%d");
        bind_crt_import(0x5256c0, "msvcrt.dll", "sprintf");

        import_at(0x525888, "GetOpenFileNameA", 1);
        // The request is copied word by word during the call so that tests can check it
        // afterwards. Word 7, at byte 28, is the buffer that receives the chosen path.
        fake_dialog().effects[0x525888] = [](CpuContext& c) {
            uint32_t request = arg(c, 0);
            world().request.clear();
            for (uint32_t i = 0; i < 19; ++i) world().request.push_back(read32(c, request + 4 * i));
            if (!world().choose) return 0u;
            write_guest_cstr(c, read32(c, request + 28), world().chosen);
            return 1u;
        };
        double_at(0x42b5f0, "bmp_load_palette", 4);
        fake_dialog().effects[0x42b5f0] = [](CpuContext& c) {
            world().palette_path = read_guest_cstr(c, arg(c, 0));
            // Reads what the caller had already put into the palette buffer when it called the
            // loader.
            world().palette_head = read32(c, arg(c, 1));
            return world().palette_result;
        };
        double_at(0x4345f0, "palette_create", 1);
        double_at(0x4347d0, "palette_select", 1);
        import_at(0x525808, "GetWindowDC", 1);
        fake_dialog().effects[0x525808] = [](CpuContext&) { return 0xdcu; };
        import_at(0x525828, "ReleaseDC", 2);
        double_at(0x4472f0, "load_resource_file", 2);
        // There are three outcomes: a set's bytes with result 1, a failure that leaves nothing
        // behind, and a failure that has already taken a block and stored its handle. In the last
        // case the caller has to free the block although the load returned 0.
        fake_dialog().effects[0x4472f0] = [](CpuContext& c) {
            world().loaded_paths.push_back(read_guest_cstr(c, arg(c, 0)));
            World::Load load = world().loads.front();
            world().loads.pop_front();
            if (!load.bytes && !load.takes_block) return 0u;
            uint32_t handle = free_handle(c);
            uint32_t size = load.bytes ? static_cast<uint32_t>(load.bytes->size()) : 64;
            write32(c, entry_of(handle), 1);
            write32(c, entry_of(handle) + 4, block_of(handle));
            write32(c, entry_of(handle) + 8, size + 1);  // one byte more than the file
            write32(c, arg(c, 1), handle);
            if (!load.bytes) return 0u;
            for (uint32_t i = 0; i < size; ++i) write8(c, block_of(handle) + i, (*load.bytes)[i]);
            return 1u;
        };
        double_at(0x44b070, "tracked_free", 1);
        // Answers 0 for a handle that is not in use. The bound of 100 keeps a handle such as -1
        // from reading memory far outside the table; the call is recorded all the same.
        fake_dialog().effects[0x44b070] = [](CpuContext& c) {
            uint32_t handle = arg(c, 0);
            if (handle > 100 || read32(c, entry_of(handle)) == 0) return 0u;
            write32(c, entry_of(handle), 0);
            return 1u;
        };
        double_at(0x4389b0, "file_open_write", 2);
        // The 0x44 stored here is the file handle that the close must name.
        fake_dialog().effects[0x4389b0] = [](CpuContext& c) {
            world().saved_path = read_guest_cstr(c, arg(c, 1));
            write32(c, arg(c, 0), 0x44);
            return 1u;
        };
        double_at(0x438bf0, "file_write", 3);
        fake_dialog().effects[0x438bf0] = [](CpuContext& c) {
            world().written.clear();
            for (uint32_t i = 0; i < arg(c, 2); ++i) world().written.push_back(read8(c, arg(c, 1) + i));
            return world().write_result;
        };
        double_at(0x4041c0, "close_file_handle", 1);
        // Does nothing, as the position comes from the two doubles below.
        double_at(0x45efb0, "mouse_get_cursor_pos", 0);
        double_at(0x45ef10, "mouse_x", 0);
        fake_dialog().effects[0x45ef10] = [](CpuContext&) { return static_cast<uint32_t>(world().mouse_x); };
        double_at(0x45ef20, "mouse_y", 0);
        fake_dialog().effects[0x45ef20] = [](CpuContext&) { return static_cast<uint32_t>(world().mouse_y); };
        import_at(0x52580c, "GetWindowRect", 2);
        fake_dialog().effects[0x52580c] = [](CpuContext& c) {
            for (uint32_t i = 0; i < 4; ++i) write32(c, arg(c, 1) + 4 * i, static_cast<uint32_t>(world().rect[i]));
            return 1u;
        };
        double_at(0x445db0, "image_dialog_preview", 4);
        double_at(0x446050, "image_dialog_frame_info", 3);
        // Handle 0 holds some other block of the game.
        write32(ctx, entry_of(0), 1);
        write32(ctx, entry_of(0) + 4, 0x1F0000);
        write32(ctx, entry_of(0) + 8, 16);
        // Leftover values on purpose: handle 0 names a live block and 0x55 is no frame of a set,
        // so start-up has to replace both before anything uses them.
        put32(kSetHandle, 0);
        put32(kFrameIndex, 0x55);
    }

    std::map<uint32_t, std::string>& texts() { return fake_dialog().texts; }
    // Queues the set, starts the dialog, opens the set and drops the calls made so far, so a test
    // sees just what follows. The returned handle is the one the dialog stored.
    uint32_t open_with(const std::vector<FrameSpec>& frames) {
        world().loads.push_back({make_set(frames), false});
        dialog_proc(kProc, 0x110, 0);
        command(kProc, kOpenId);
        take_calls();
        return read32(ctx, kSetHandle);
    }
    uint32_t frame() { return read32(ctx, kFrameIndex); }
    // Skips the 20-byte header and 36 bytes per frame; offset is a byte offset inside the record.
    uint32_t record_word(uint32_t handle, uint32_t frame, uint32_t offset) {
        return read32(ctx, block_of(handle) + 20 + 36 * frame + offset);
    }
    // "preview frame set view | info frame set" of the redraws made since the last look.
    std::vector<std::string> redraws() {
        std::vector<std::string> out;
        auto previews = calls_of("image_dialog_preview");
        auto infos = calls_of("image_dialog_frame_info");
        EXPECT_EQ(previews.size(), infos.size());
        // The cuts drop the helper's name and its window argument: 20 + 1 + 9 = 30 characters for
        // the preview, 23 + 1 + 9 = 33 for the frame line. Renaming a double means changing them.
        for (size_t i = 0; i < previews.size() && i < infos.size(); ++i)
            out.push_back(previews[i].substr(30) + " | " + infos[i].substr(33));
        return out;
    }
    // The message carries no position; the procedure asks the mouse doubles for screen
    // coordinates.
    void move_to(int32_t x, int32_t y) {
        world().mouse_x = x;
        world().mouse_y = y;
        EXPECT_EQ(dialog_proc(kProc, kWmMouseMove, 0), 0u);
    }
};

TEST_F(ImageDialog, OnlyPaintAnswersOneAndItRedrawsOnlyWithAFrame) {
    put32(kFrameIndex, kNone);
    EXPECT_EQ(dialog_proc(kProc, kWmPaint, 0), 1u);
    auto painted = take_calls();
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_TRUE(painted[0].starts_with("BeginPaint 4d0 "));
    EXPECT_TRUE(painted[1].starts_with("EndPaint 4d0 "));
    // 0x10F is just below the index table, 0x112 falls on its filler and 0x202 is one past its
    // end.
    for (uint32_t message : {0x100u, 0x10Fu, 0x112u, 0x202u, 0x1000u}) EXPECT_EQ(dialog_proc(kProc, message, 0), 0u);
    EXPECT_TRUE(take_calls().empty());
    uint32_t handle = open_with({{4, 4, 1, 1}});
    EXPECT_EQ(dialog_proc(kProc, kWmPaint, 0), 1u);
    auto calls = take_calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_TRUE(calls[0].starts_with("BeginPaint 4d0 "));
    // The windows 7e600411 and 7e60040c are controls 1041 and 1036. Both helpers must run between
    // BeginPaint and EndPaint.
    EXPECT_EQ(calls[1], "image_dialog_preview 7e600411 0 " + hex(block_of(handle)) + " 0");
    EXPECT_EQ(calls[2], "image_dialog_frame_info 7e60040c 0 " + hex(block_of(handle)));
    EXPECT_TRUE(calls[3].starts_with("EndPaint 4d0 "));
}

TEST_F(ImageDialog, StartUpCentresAsksForThePaletteAndMakesItTheGamesPalette) {
    EXPECT_EQ(dialog_proc(kProc, 0x110, 0), 0u);
    EXPECT_EQ(frame(), kNone);
    EXPECT_EQ(read32(ctx, kSetHandle), kNone);
    const std::vector<uint32_t>& r = world().request;
    ASSERT_EQ(r.size(), 19u);
    EXPECT_EQ((std::vector<uint32_t>{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[8], r[10], r[11], r[12], r[13]}),
              (std::vector<uint32_t>{76, 0x4d0, 0, 0x4c59cc, 0, 0, 0, 512, 512, 0x4c59bc, 0, 0x1808}));
    // Words 7 and 9 are buffer addresses that the procedure picks, so the test asks just that they
    // are not null.
    EXPECT_NE(r[7], 0u);
    EXPECT_NE(r[9], 0u);
    EXPECT_EQ(world().palette_path, "C:\\sets\\units.spr");
    // The low half is 0x300 and the high half 0x100, that is 256. The caller must fill in this
    // word before it calls the loader.
    EXPECT_EQ(world().palette_head, 0x01000300u);
    auto calls = take_calls();
    EXPECT_EQ(names(calls), (std::vector<std::string>{"center_window_on_screen", "GetOpenFileNameA",
                                                      "bmp_load_palette", "GetWindowDC", "palette_create",
                                                      "palette_select", "ReleaseDC"}));
    EXPECT_TRUE(calls[2].ends_with(" 0 ff"));
    EXPECT_EQ(calls[5], "palette_select dc");
    EXPECT_EQ(calls[6], "ReleaseDC 4d0 dc");
    EXPECT_EQ(texts()[1029], "no set");
}

// A failed read and a cancel differ: after the failure the palette is still created and 1029 is
// written, while the cancel ends the sequence right after the file choice.
TEST_F(ImageDialog, AnUnreadablePaletteStillMakesTheZeroPaletteAndACancelSkipsIt) {
    world().palette_result = 0;
    dialog_proc(kProc, 0x110, 0);
    EXPECT_EQ(calls_of("palette_create").size(), 1u);
    EXPECT_EQ(texts()[1029], "no set");
    take_calls();
    // Emptied so that a missing 1029 proves the cancelled start wrote no text.
    texts().clear();
    world().choose = false;
    dialog_proc(kProc, 0x110, 0);
    EXPECT_EQ(names(take_calls()), (std::vector<std::string>{"center_window_on_screen", "GetOpenFileNameA"}));
    EXPECT_EQ(texts().count(1029), 0u);
    EXPECT_EQ(frame(), kNone);
}

TEST_F(ImageDialog, OpeningASetShowsItsPathAndLinesAndDrawsFrameZero) {
    world().loads.push_back({make_set({{4, 4, 1, 1}, {2, 3, 0, 0}, {5, 5, 2, 2}}), false});
    dialog_proc(kProc, 0x110, 0);
    take_calls();
    // The tick of 1111 is handed on as the view, the last number of the preview call in the redraw
    // below.
    fake_dialog().ticks[1111] = 1;
    EXPECT_EQ(command(kProc, kOpenId), 0u);
    const std::vector<uint32_t>& r = world().request;
    // Filter and initial directory differ from those of the palette request; the flags are the
    // same.
    EXPECT_EQ((std::vector<uint32_t>{r[3], r[11], r[13]}), (std::vector<uint32_t>{0x4c5968, 0x4c595c, 0x1808}));
    EXPECT_EQ(world().loaded_paths, std::vector<std::string>{"C:\\sets\\units.spr"});
    EXPECT_EQ(text_at(kSetPath), "C:\\sets\\units.spr");
    EXPECT_EQ(texts()[1029], "C:\\sets\\units.spr");
    EXPECT_EQ(texts()[1035], "255/3");
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(read32(ctx, kSetHandle), 1u);  // handle 0 is taken
    std::string block = hex(block_of(1));
    EXPECT_EQ(redraws(), std::vector<std::string>{"0 " + block + " 1 | 0 " + block});
}

TEST_F(ImageDialog, AnOpenThatFailsLeavesTheOpenSetAndItsPath) {
    uint32_t handle = open_with({{4, 4, 1, 1}, {2, 2, 0, 0}});
    // Moves to frame 1 first, so a failed open that reset the frame to 0 would be noticed.
    command(kProc, kNextId);
    take_calls();
    for (bool takes_block : {false, true}) {
        world().chosen = "C:\\sets\\broken.spr";
        world().loads.push_back({std::nullopt, takes_block});
        command(kProc, kOpenId);
        EXPECT_EQ(read32(ctx, kSetHandle), handle);
        EXPECT_EQ(text_at(kSetPath), "C:\\sets\\units.spr");
        EXPECT_EQ(texts()[1029], "C:\\sets\\units.spr");
        EXPECT_EQ(frame(), 1u);
        EXPECT_TRUE(redraws().empty());
        EXPECT_EQ(calls_of("tracked_free").size(), takes_block ? 1u : 0u);
        // The next handle is where a failed load puts its block, as the open set still holds its
        // own.
        EXPECT_EQ(read32(ctx, entry_of(handle + 1)), 0u);  // a block the failed load took is free again
        take_calls();
    }
    // A cancelled choice, and a path too long for the set's path, load nothing.
    world().choose = false;
    command(kProc, kOpenId);
    world().choose = true;
    world().chosen = std::string(300, 'x');
    command(kProc, kOpenId);
    // The opening load and the two failures make three; neither the cancel nor the 300-character
    // path reached the loader.
    EXPECT_EQ(world().loaded_paths.size(), 3u);
    EXPECT_EQ(text_at(kSetPath), "C:\\sets\\units.spr");
    EXPECT_EQ(read32(ctx, kSetHandle), handle);
}

TEST_F(ImageDialog, ReloadTakesTheSetAgainFromFrameZeroAndLeavesThePathLine) {
    uint32_t first = open_with({{4, 4, 1, 1}, {2, 2, 0, 0}});
    command(kProc, kNextId);
    take_calls();
    // A marker: the open command writes this line, and the reload must not.
    texts()[1029] = "kept";
    world().loads.push_back({make_set({{3, 3, 0, 0}}), false});
    command(kProc, kReloadId);
    EXPECT_EQ(world().loaded_paths.back(), "C:\\sets\\units.spr");
    uint32_t second = read32(ctx, kSetHandle);
    // A new handle shows that the fresh set was loaded while the old one still held its entry, so
    // a failing reload has a set to fall back on.
    EXPECT_NE(second, first);
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(texts()[1035], "255/1");
    EXPECT_EQ(texts()[1029], "kept");
    std::string block = hex(block_of(second));
    EXPECT_EQ(redraws(), std::vector<std::string>{"0 " + block + " 0 | 0 " + block});
    world().loads.push_back({std::nullopt, true});
    command(kProc, kReloadId);
    EXPECT_EQ(read32(ctx, kSetHandle), second);
    EXPECT_TRUE(redraws().empty());
}

TEST_F(ImageDialog, StepsStayWithinTheSetAndNothingMovesBeforeOne) {
    dialog_proc(kProc, 0x110, 0);
    // A valid number, so the exchange is refused for want of a frame and not because of the text.
    texts()[1278] = "0";
    for (uint32_t id : {kNextId, kPreviousId, kRedrawId, kExchangeId}) command(kProc, id);
    EXPECT_EQ(frame(), kNone);
    EXPECT_TRUE(redraws().empty());
    open_with({{4, 4, 1, 1}, {2, 2, 0, 0}, {3, 3, 1, 1}});
    struct Step {
        uint32_t id, frame;
        bool redrawn;
    } steps[] = {{kPreviousId, 0, false}, {kNextId, 1, true},     {kNextId, 2, true},
                 {kNextId, 2, false},     {kPreviousId, 1, true}, {kRedrawId, 1, true}};
    for (const Step& s : steps) {
        command(kProc, s.id);
        EXPECT_EQ(frame(), s.frame) << s.id;
        EXPECT_EQ(redraws().size(), s.redrawn ? 1u : 0u) << s.id;
    }
}

TEST_F(ImageDialog, ExchangeSwapsTheWholeRecordsAndKeepsTheFrameNumber) {
    uint32_t handle = open_with({{4, 4, 1, 1}, {2, 3, 0, 0}, {5, 5, 2, 2}});
    // All nine words are compared, so a swap that missed the pixel offset or the anchor would
    // fail.
    auto record = [&](uint32_t f) {
        std::vector<uint32_t> words;
        for (uint32_t i = 0; i < 9; ++i) words.push_back(record_word(handle, f, 4 * i));
        return words;
    };
    auto first = record(0), third = record(2);
    texts()[1278] = "2";
    command(kProc, kExchangeId);
    EXPECT_EQ(record(0), third);
    EXPECT_EQ(record(2), first);
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(redraws().size(), 1u);
    struct Case {
        const char* number;
        bool redrawn;
    } cases[] = {{"0", true}, {"abc", true}, {"3", false}, {"-1", false}};
    for (const Case& c : cases) {
        texts()[1278] = c.number;
        command(kProc, kExchangeId);
        EXPECT_EQ(record(0), third) << c.number;
        EXPECT_EQ(record(2), first) << c.number;
        EXPECT_EQ(redraws().size(), c.redrawn ? 1u : 0u) << c.number;
    }
}

TEST_F(ImageDialog, CloseEndsTheDialogWithMinusOne) {
    EXPECT_EQ(command(kProc, kCloseId), 0u);
    EXPECT_EQ(fake_dialog().ended, std::vector<uint32_t>{kNone});
}

TEST_F(ImageDialog, SaveWritesTheSetsBytesOverItsFile) {
    std::vector<uint8_t> bytes = make_set({{4, 4, 1, 1}, {2, 2, 0, 0}});
    uint32_t handle = open_with({{4, 4, 1, 1}, {2, 2, 0, 0}});
    write32(ctx, block_of(handle) + 20 + 28, 3);  // an anchor moved
    // The word is little-endian and small, so its low byte alone gives the expected file.
    bytes[20 + 28] = 3;
    command(kProc, kSaveId);
    EXPECT_EQ(world().saved_path, "C:\\sets\\units.spr");
    EXPECT_EQ(world().written, bytes);  // the file's bytes, not the byte the load added after them
    EXPECT_EQ(calls_of("close_file_handle"), std::vector<std::string>{"close_file_handle 44"});
    world().write_result = 0;
    command(kProc, kSaveId);
    EXPECT_TRUE(calls_of("close_file_handle").empty());
}

TEST_F(ImageDialog, SaveWithNoSetOpenTouchesNoFile) {
    dialog_proc(kProc, 0x110, 0);  // the game's block under handle 0 is not this opening's set
    command(kProc, kSaveId);
    EXPECT_TRUE(calls_of("file_open_write").empty());
    EXPECT_TRUE(calls_of("file_write").empty());
}

TEST_F(ImageDialog, APointerOnThePreviewsRightEdgeIsInsideOneBeyondGivesMinusOne) {
    open_with({{10, 5, 0, 0}});  // the preview is 100 x 100 at (100, 50), the view stretched
    struct Case {
        int32_t x, y;
        uint32_t pointer_x, pointer_y, frame_x, frame_y;
        const char* line;
    } cases[] = {
        {200, 150, 100, 100, 10, 5, "100,100"},  // the right and bottom edges are inside
        {100, 50, 0, 0, 0, 0, "0,0"},
        {150, 100, 50, 50, 5, 2, "50,50"},
        {201, 100, kNone, kNone, kNone, kNone, "-1,-1"},
        {150, 151, kNone, kNone, kNone, kNone, "-1,-1"},
        {99, 100, kNone, kNone, kNone, kNone, "-1,-1"},
        {150, 49, kNone, kNone, kNone, kNone, "-1,-1"},
    };
    for (const Case& c : cases) {
        // Removed before each move, so its absence shows that no frame position was written this
        // time.
        texts().erase(1044);
        move_to(c.x, c.y);
        EXPECT_EQ(read32(ctx, kPointerX), c.pointer_x) << c.x << "," << c.y;
        EXPECT_EQ(read32(ctx, kPointerY), c.pointer_y) << c.x << "," << c.y;
        EXPECT_EQ(read32(ctx, kPointerFrameX), c.frame_x) << c.x << "," << c.y;
        EXPECT_EQ(read32(ctx, kPointerFrameY), c.frame_y) << c.x << "," << c.y;
        EXPECT_EQ(texts()[1043], c.line);
        if (c.frame_x != kNone)
            EXPECT_EQ(texts()[1044], std::to_string(c.frame_x) + ";" + std::to_string(c.frame_y));
        else
            EXPECT_EQ(texts().count(1044), 0u);
    }
}

TEST_F(ImageDialog, WithoutAFrameThePointerHasNoFramePosition) {
    dialog_proc(kProc, 0x110, 0);
    // Old values that the move must replace with -1; otherwise the click below would act on a
    // stale position.
    put32(kPointerFrameX, 7);
    put32(kPointerFrameY, 7);
    move_to(150, 100);
    EXPECT_EQ(texts()[1043], "50,50");
    EXPECT_EQ(read32(ctx, kPointerFrameX), kNone);
    EXPECT_EQ(read32(ctx, kPointerFrameY), kNone);
    EXPECT_EQ(texts().count(1044), 0u);
    dialog_proc(kProc, kWmLButtonDown, 0);
    EXPECT_TRUE(redraws().empty());
}

TEST_F(ImageDialog, AClickSetsTheFramesAnchorToThePointersFramePosition) {
    uint32_t handle = open_with({{10, 5, 0, 0}, {4, 4, 1, 1}});
    move_to(150, 100);  // frame position (5, 2)
    take_calls();
    EXPECT_EQ(dialog_proc(kProc, kWmLButtonDown, 0), 0u);
    EXPECT_EQ(record_word(handle, 0, 28), 5u);
    EXPECT_EQ(record_word(handle, 0, 32), 2u);
    // The second frame keeps its anchor, as the click changes the current frame's record alone.
    EXPECT_EQ(record_word(handle, 1, 28), 1u);
    EXPECT_EQ(redraws().size(), 1u);
    move_to(300, 100);  // off the preview: no frame position, no click
    take_calls();
    dialog_proc(kProc, kWmLButtonDown, 0);
    EXPECT_EQ(record_word(handle, 0, 28), 5u);
    EXPECT_TRUE(redraws().empty());
}

TEST_F(ImageDialog, DestroyFreesOnlyTheSetThisOpeningLoaded) {
    dialog_proc(kProc, 0x110, 0);
    dialog_proc(kProc, kWmDestroy, 0);
    EXPECT_EQ(read32(ctx, entry_of(0)), 1u);  // the game's block under handle 0 is left alone
    uint32_t handle = open_with({{4, 4, 1, 1}});
    EXPECT_EQ(dialog_proc(kProc, kWmDestroy, 0), 0u);
    EXPECT_EQ(calls_of("tracked_free"), std::vector<std::string>{"tracked_free " + hex(handle)});
    EXPECT_EQ(read32(ctx, entry_of(handle)), 0u);
    // The stored handle is reset along with the free, so it no longer names an entry that another
    // load may take.
    EXPECT_EQ(read32(ctx, kSetHandle), kNone);
}

TEST_F(ImageDialog, ASetWhoseHeaderGivesMoreBytesThanItsBlockIsNoSet) {
    std::vector<uint8_t> bytes = make_set({{4, 4, 1, 1}, {2, 2, 0, 0}});
    // The true size is 112 and the block has 113 bytes, so a size of 200 claims data beyond the
    // block.
    bytes[8] = 200;  // the size word: past the block
    world().loads.push_back({bytes, false});
    dialog_proc(kProc, 0x110, 0);
    command(kProc, kOpenId);
    uint32_t handle = read32(ctx, kSetHandle);
    EXPECT_EQ(texts().count(1035), 0u);
    // The load itself succeeded, so the frame becomes 0 and a redraw is asked for, but the helpers
    // receive 0 as the set. The next, exchange, move and click commands must then leave the block
    // as it was.
    EXPECT_EQ(redraws(), std::vector<std::string>{"0 0 0 | 0 0"});
    command(kProc, kNextId);
    EXPECT_EQ(frame(), 0u);
    texts()[1278] = "1";
    command(kProc, kExchangeId);
    EXPECT_EQ(record_word(handle, 0, 4), 4u);
    move_to(150, 100);
    EXPECT_EQ(read32(ctx, kPointerFrameX), kNone);
    dialog_proc(kProc, kWmLButtonDown, 0);
    EXPECT_EQ(record_word(handle, 0, 28), 1u);
    EXPECT_TRUE(redraws().empty());
}

TEST_F(ImageDialog, FramesWhoseRecordsLeaveTheBlockAreNotTouched) {
    std::vector<uint8_t> bytes = make_set({{4, 4, 1, 1}});
    // The block holds 20 + 36 + 16 = 72 bytes of set. Record 1 would span bytes 56 to 91, past
    // that end, although the header counts it.
    bytes[4] = 9;  // nine frames counted, one record in the block
    uint32_t handle = 0;
    {
        world().loads.push_back({bytes, false});
        dialog_proc(kProc, 0x110, 0);
        command(kProc, kOpenId);
        handle = read32(ctx, kSetHandle);
    }
    EXPECT_EQ(texts()[1035], "255/9");
    command(kProc, kNextId);  // frame 1 is counted, so the number moves
    EXPECT_EQ(frame(), 1u);
    take_calls();
    texts()[1278] = "0";
    command(kProc, kExchangeId);  // the current frame's record is outside
    move_to(150, 100);
    EXPECT_EQ(read32(ctx, kPointerFrameX), kNone);
    dialog_proc(kProc, kWmLButtonDown, 0);
    EXPECT_TRUE(redraws().empty());
    command(kProc, kPreviousId);
    take_calls();
    texts()[1278] = "5";  // frame 0 with a record outside: refused
    command(kProc, kExchangeId);
    EXPECT_TRUE(redraws().empty());
    EXPECT_EQ(record_word(handle, 0, 4), 4u);
    EXPECT_EQ(record_word(handle, 0, 28), 1u);
}

// The real drawing helpers behind the procedure.
class ImageDialogDrawn : public ImageDialog {
protected:
    // The base constructor has already put doubles at both helper addresses; registering the real
    // functions afterwards replaces them, so this order matters.
    ImageDialogDrawn() {
        register_function(0x445db0, sporewake::dialogs::image_dialog_preview);
        register_function(0x446050, sporewake::dialogs::image_dialog_frame_info);
        double_at(0x434340, "gdi_slot_create", 3);
        fake_dialog().effects[0x434340] = [](CpuContext& c) {
            // Reports slot 1 and fills its 32-byte record: the pixel address at 4 and, at 0x14,
            // the value that StretchBlt later gets as its source.
            write32(c, arg(c, 0), 1);
            write32(c, 0x4ff6f0 + 32 + 4, kBitmap);
            write32(c, 0x4ff6f0 + 32 + 0x14, 0x3dc);
            return 1u;
        };
        double_at(0x434530, "gdi_slot_free", 1);
        double_at(0x4347a0, "palette_set_entries", 3);
        import_at(0x5257f0, "GetDC", 1);
        fake_dialog().effects[0x5257f0] = [](CpuContext&) { return 0xdcu; };
        import_at(0x525550, "StretchBlt", 11);
        put_text(0x4c5a5c, "%d: %d %d %dx%d at %d,%d");
        // The filler makes bytes that the drawing does not touch visible, such as the padding at a
        // row's end.
        fill_guest(ctx, kBitmap, 0xEE, 64);
    }
    static constexpr uint32_t kBitmap = 0x300000;
};

TEST_F(ImageDialogDrawn, AFiveWideFrameMakesAnEightWideBitmap) {
    world().loads.push_back({make_set({{5, 5, 2, 2}}), false});
    dialog_proc(kProc, 0x110, 0);
    take_calls();
    command(kProc, kOpenId);
    auto created = calls_of("gdi_slot_create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_TRUE(created[0].ends_with(" 8 5"));
    // Arguments are recorded in hex, so the 100 x 100 preview shows as 64 64. The source is 8 wide
    // because the row of 5 is rounded up to a multiple of four bytes.
    EXPECT_EQ(calls_of("StretchBlt"), std::vector<std::string>{"StretchBlt dc 0 0 64 64 3dc 0 0 8 5 cc0020"});
    // The frame's pixels are all 1. Column 2 holds the cross through the anchor (2, 2), and the
    // three padding columns keep the filler.
    const uint8_t row0[] = {1, 1, 255, 1, 1, 0xEE, 0xEE, 0xEE};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(read8(ctx, kBitmap + i), row0[i]) << i;
    // Row 2, column 2 of the 8-wide bitmap is the anchor itself, which has a colour of its own
    // within the cross.
    EXPECT_EQ(read8(ctx, kBitmap + 2 * 8 + 2), 0xAA);
    EXPECT_EQ(texts()[1036], "0: 0 2 5x5 at 2,2");
}

}  // namespace
}  // namespace recomp::test
