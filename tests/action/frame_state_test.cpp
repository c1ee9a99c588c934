// The frame state and the per-frame step.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "support/action_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kCreate = 0x40b4d0, kFree = 0x40b630, kRunFrame = 0x40b6f0, kRectA = 0x40b670,
                   kRectB = 0x40b6b0;
constexpr uint32_t kViewMode = 0x4fae80, kHandle = 0x4fae88, kSceneRect = 0x4fae8c, kRenderRect = 0x4fae9c,
                   kFastForward = 0x4faeac, kOrigin = 0x4faeb4, kMessageSkip = 0x4fcbd8, kInputSeen = 0x4fcbdc,
                   kLock = 0x4fcbe0, kDisplayPath = 0x512a78, kPitch = 0x512a9c, kTextInput = 0x523ff8,
                   kMouseLeft = 0x511b08, kMouseRight = 0x511b09;
// Entries lie 74 bytes apart and the handle is the index, so entry 7 starts 518 bytes into the
// table, at 0x50e056.
constexpr uint32_t kPictureHandle = 7, kEntry = 0x50de50 + 74 * kPictureHandle;

class FrameState : public ActionTest {
protected:
    FrameState() {
        frame_neighbours();
        // Plays the allocator: argument 0 receives the handle, and the handle's entry gets 1, the
        // picture's address at +4 and the size at +8. alloc_result is read when the call happens,
        // so a test can change it after the constructor. With 0 the handle and entry are still
        // written, and the return value alone tells of the failure.
        plan(0x44af30).effect = [this](CpuContext& c) {
            write32(c, arg(c, 0), kPictureHandle);
            write32(c, kEntry, 1);
            write32(c, kEntry + 4, kPicture);
            write32(c, kEntry + 8, arg(c, 1));
            return alloc_result;
        };
        // Fills the MSG structure the way PeekMessageA does: the message at +4, wParam at +8,
        // lParam at +12. A call takes one message off the front, and an empty queue answers 0 with
        // nothing written. The values 0x11 and 0x22 are there to be recognised in the arguments of
        // music_play_if_enabled.
        plan(0x525858).effect = [this](CpuContext& c) {
            if (queue.empty()) return 0u;
            write32(c, arg(c, 0) + 4, queue.front());
            write32(c, arg(c, 0) + 8, 0x11);
            write32(c, arg(c, 0) + 12, 0x22);
            queue.pop_front();
            return 1u;
        };
    }
    // The state that frame_state_create leaves, with a picture of pitch 520 x 2.
    void created(uint32_t path = 0) {
        // The path must be in memory before creation runs, because creation chooses the render
        // size by it.
        put32(kDisplayPath, path);
        // A failed ASSERT_EQ returns from this helper alone; the test that called it carries on.
        ASSERT_EQ(call_cdecl(kCreate, {}), 1u);
        // The frame tests meet 1040 again as the pitch passed along with kPicture, and 1280 as the
        // pitch passed along with kPixels.
        put32(kEntry + 20, 1040);
        put32(kPitch, 1280);
        // View 4 shows the status panel and one text page but draws no caption, which makes it the
        // base for kPlainFrame.
        put32(kViewMode, 4);
        calls().clear();
    }
    uint32_t alloc_result = 1;
    std::deque<uint32_t> queue;
};

TEST_F(FrameState, CreationSetsTheRectanglesAndAZeroedPictureForEachPath) {
    struct Case {
        uint32_t path, bpp, render_w, render_h;
    };
    // Path 3 renders at the full 520 x 340, while 0 and 1 render at half of it in both directions.
    // The block is full size on each path: 2 x 520 x 340 = 353600 bytes, or 176800 at one byte a
    // pixel.
    for (Case c : {Case{0, 2, 260, 170}, Case{3, 2, 520, 340}, Case{1, 1, 260, 170}}) {
        calls().clear();
        plan(0x461e90).result = c.bpp;
        put32(kDisplayPath, c.path);
        uint32_t size = c.bpp * 520 * 340;
        // The fill runs four bytes past the block, so the zeros found later must come from
        // creation and a write beyond the end would show.
        fill_guest(ctx, kPicture, 0xAA, size + 4);
        // Nonzero values go in first; otherwise the zeros expected after creation could simply be
        // untouched memory.
        for (uint32_t w : {0x4fcec0u, 0x4fcec8u, 0x4fceccu, 0x4fc018u, 0x4fc01cu}) put32(w, 9);
        put32(kLock, 1);
        EXPECT_EQ(call_cdecl(kCreate, {}), 1u);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(read32(ctx, kSceneRect + 4 * i), (std::vector<uint32_t>{60, 34, 520, 340}[i]));
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(read32(ctx, kRenderRect + 4 * i), (std::vector<uint32_t>{0, 0, c.render_w, c.render_h}[i]));
        EXPECT_EQ(read32(ctx, kOrigin), 60u);
        EXPECT_EQ(read32(ctx, kOrigin + 4), 34u);
        EXPECT_EQ(read8(ctx, kMessageSkip), 5u);
        EXPECT_EQ(read32(ctx, kFastForward), 0u);
        EXPECT_EQ(read32(ctx, kLock), 0u);
        for (uint32_t w : {0x4fcec0u, 0x4fcec8u, 0x4fc018u, 0x4fc01cu}) EXPECT_EQ(read32(ctx, w), 0u);
        EXPECT_EQ(names(), (std::vector<std::string>{"display_value_by_index", "tracked_alloc", "tracked_set_dims"}));
        EXPECT_EQ(calls_named("tracked_alloc")[0].args, (std::vector<uint32_t>{kHandle, size, 0x4c0d74}));
        EXPECT_EQ(calls_named("tracked_set_dims")[0].args,
                  (std::vector<uint32_t>{kPictureHandle, 520, 340, 520 * c.bpp}));
        // One byte more than the block is read. The count leaves that last byte out, and the check
        // after it wants the 0xAA still there.
        std::vector<uint8_t> block = get_bytes(kPicture, size + 1);
        EXPECT_EQ(std::count(block.begin(), block.end() - 1, 0), static_cast<long>(size));
        EXPECT_EQ(block.back(), 0xAA) << "nothing past the block";
    }
}

// With the allocator answering 0, creation reports and stops before tracked_set_dims.
TEST_F(FrameState, AFailedAllocationIsReportedAndAnswersZero) {
    alloc_result = 0;
    EXPECT_EQ(call_cdecl(kCreate, {}), 0u);
    EXPECT_EQ(names(), (std::vector<std::string>{"display_value_by_index", "tracked_alloc", "report 411"}));
    EXPECT_EQ(calls_named("report")[0].args[2], 0x4c0d38u);
}

// Free answers 1 even when tracked_free returns 0; the failure shows in the report and not in the
// return value.
TEST_F(FrameState, FreeReleasesThePictureAndReportsAFailure) {
    put32(kHandle, 4);
    EXPECT_EQ(call_cdecl(kFree, {}), 1u);
    EXPECT_EQ(calls_named("tracked_free")[0].args, (std::vector<uint32_t>{4}));
    calls().clear();
    plan(0x44b070).result = 0;
    EXPECT_EQ(call_cdecl(kFree, {}), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"tracked_free", "report 448"}));
}

// The second setter stores just its size in the render rectangle, whose x and y stay 0; its 30 and
// 40 go to the origin. It is called last, so the origin ends with its values and not with the 10
// and 20 of the first.
TEST_F(FrameState, TheRectSettersMoveTheOrigin) {
    call_cdecl(kRectA, {10, 20, 300, 200});
    call_cdecl(kRectB, {30, 40, 150, 100});
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(read32(ctx, kSceneRect + 4 * i), (std::vector<uint32_t>{10, 20, 300, 200}[i]));
        EXPECT_EQ(read32(ctx, kRenderRect + 4 * i), (std::vector<uint32_t>{0, 0, 150, 100}[i]));
    }
    EXPECT_EQ(read32(ctx, kOrigin), 30u);
    EXPECT_EQ(read32(ctx, kOrigin + 4), 40u);
}

// The whole call log of a frame in view 4 with no message, full detail and no button held. It is
// compared as one list, so an added, lost or moved call fails the tests that use it.
const std::vector<std::string> kPlainFrame = {
    "PeekMessageA",          "limit_frame_rate",       "display_begin",   "options_value_fc", "scene_frame_step",
    "bitmap_font_get",       "bitmap_font_set_target", "bitmap_font_get", "bitmap_font_set_target",
    "clip_set_xywh",         "screen3_status_panel",   "text_page_show",  "options_draw_b",
    "bitmap_font_get",       "options_draw_a",         "display_end",     "display_present"};

TEST_F(FrameState, AFrameWithoutAMessageStepsDrawsAndPresents) {
    created();
    EXPECT_EQ(call_cdecl(kRunFrame, {}), 1u);
    EXPECT_EQ(names(), kPlainFrame);
    EXPECT_EQ(read8(ctx, kMessageSkip), 0u) << "the 5 of creation is cleared by the first frame";
    EXPECT_EQ(calls_named("limit_frame_rate")[0].args, (std::vector<uint32_t>{10, 20}));
    // The arguments are target, pitch, x, y, width, height and, at index 6, whether to draw. At
    // full detail the scene goes straight to kPixels at the scene rectangle, without passing
    // through the picture.
    EXPECT_EQ(calls_named("scene_frame_step")[0].args, (std::vector<uint32_t>{kPixels, 1280, 60, 34, 520, 340, 1, 1}));
    EXPECT_EQ(calls_named("bitmap_font_set_target")[1].args, (std::vector<uint32_t>{21, kPixels, 1280}));
    EXPECT_EQ(calls_named("clip_set_xywh")[0].args, (std::vector<uint32_t>{60, 34, 520, 340}));
    EXPECT_EQ(calls_named("text_page_show")[0].args, (std::vector<uint32_t>{kPixels, 1280, 1}));
    EXPECT_EQ(calls_named("options_draw_a")[0].args, (std::vector<uint32_t>{kPixels, 1280, 20}));
    EXPECT_EQ(calls_named("display_present")[0].args, (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(read32(ctx, kInputSeen), 0u);
}

// From 3 the frames leave 2, 1 and 0 and do not look at the queue; the fourth frame is the first
// to call PeekMessageA. The 5 left by creation does not count down like this: one frame clears it.
TEST_F(FrameState, AMessageSkipOfOneToThreeCountsDownWithoutTakingAMessage) {
    created();
    write8(ctx, kMessageSkip, 3);  // a byte of the frame state
    queue = {0x100};
    for (uint32_t expected : {2u, 1u, 0u}) {
        call_cdecl(kRunFrame, {});
        EXPECT_EQ(read8(ctx, kMessageSkip), expected);
    }
    EXPECT_EQ(count("PeekMessageA"), 0u);
    call_cdecl(kRunFrame, {});
    EXPECT_EQ(count("PeekMessageA"), 1u);
}

TEST_F(FrameState, OneMessagePerFrameAndTheInputMessagesSetTheInputWord) {
    created();
    struct Case {
        uint32_t message, input_seen, left, right;
        std::vector<std::string> extra;  // calls after music_play_if_enabled
        uint32_t lock = 0;
    };
    // A 9 in the left or right column means the button byte was not touched. The input word is set
    // by key down, character and button down, and not by releases, double clicks or moves. The row
    // with lock 1 shows a right press ignored: neither its byte nor the input word changes.
    const Case cases[] = {
        {0x100, 1, 9, 9, {}},
        {0x102, 1, 9, 9, {}},
        {0x201, 1, 1, 9, {}},
        {0x202, 0, 0, 9, {"cursor_select"}},
        {0x203, 0, 9, 9, {}},
        {0x204, 1, 9, 1, {}},
        {0x204, 0, 9, 9, {}, 1},
        {0x205, 0, 9, 0, {}},
        {0x206, 0, 9, 9, {}},
        {0x200, 0, 9, 9, {}},
        {0x3B9, 0, 9, 9, {}},
    };
    for (const Case& c : cases) {
        calls().clear();
        write8(ctx, kMouseLeft, 9);
        write8(ctx, kMouseRight, 9);
        put32(kLock, c.lock);
        // The 0x100 waits behind the message under test. If the frame took it as well, the queue
        // would be empty and the input word would be 1 in the rows that expect 0.
        queue = {c.message, 0x100};
        call_cdecl(kRunFrame, {});
        EXPECT_EQ(queue.size(), 1u) << "one message per frame";
        EXPECT_EQ(read32(ctx, kInputSeen), c.input_seen) << std::hex << c.message;
        EXPECT_EQ(read8(ctx, kMouseLeft), c.left) << std::hex << c.message;
        EXPECT_EQ(read8(ctx, kMouseRight), c.right) << std::hex << c.message;
        std::vector<std::string> n = names();
        ASSERT_GE(n.size(), 2u);
        EXPECT_EQ(n[1], "music_play_if_enabled");
        EXPECT_EQ(calls_named("music_play_if_enabled")[0].args, (std::vector<uint32_t>{c.message, 0x11, 0x22}));
        // After PeekMessageA and music_play_if_enabled, as many names are compared as the row
        // lists.
        EXPECT_EQ(std::vector<std::string>(n.begin() + 2, n.begin() + 2 + c.extra.size()), c.extra);
    }
}

TEST_F(FrameState, TheLeftReleaseSelectsTheCursorByTheMissionViewWord) {
    created();
    for (uint32_t word : {0u, 1u}) {
        calls().clear();
        put32(0x5106cc, word);
        queue = {0x202};
        call_cdecl(kRunFrame, {});
        EXPECT_EQ(calls_named("cursor_select")[0].args, (std::vector<uint32_t>{word != 0 ? 10u : 0u}));
    }
}

// The second word of the message table is the one that 0x203 selects. It is pointed at an address
// that is not one of the table's blocks, and the run has to stop with that address, in decimal, in
// the message.
TEST_F(FrameState, AMessageTableBlockOutsideTheFourStopsTheRun) {
    created();
    put32(0x40bd58 + 4, 0x40b7c0);
    queue = {0x203};
    EXPECT_FAILURE(call_cdecl(kRunFrame, {}),
                   "the frame step's message table names a block it doesn't have: " + std::to_string(0x40b7c0));
}

// The button byte stays 1 because no message arrives to clear it. Frames 0 to 9 step the scene
// without drawing, frame 10 draws, and the next drawn one is 11 frames later, at 21.
TEST_F(FrameState, HoldingTheRightButtonPresentsOneFrameInEleven) {
    created();
    write8(ctx, kMouseRight, 1);
    std::vector<uint32_t> presented;
    for (int frame = 0; frame < 22; ++frame) {
        calls().clear();
        call_cdecl(kRunFrame, {});
        EXPECT_EQ(count("limit_frame_rate"), 0u);
        EXPECT_EQ(read32(ctx, 0x4faeb0), 2u);
        // The draw argument is 0 or 1, so it also serves as the expected number of presents and of
        // scalings in the same frame.
        uint32_t draw = calls_named("scene_frame_step")[0].args[6];
        EXPECT_EQ(count("display_present"), draw);
        EXPECT_EQ(count("scale_rect_2x"), draw);
        if (draw) presented.push_back(static_cast<uint32_t>(frame));
        EXPECT_EQ(calls_named("scene_frame_step")[0].args[0], kPicture);
    }
    EXPECT_EQ(presented, (std::vector<uint32_t>{10, 21}));
    // Released: back to the frame wait at once.
    write8(ctx, kMouseRight, 0);
    calls().clear();
    call_cdecl(kRunFrame, {});
    EXPECT_EQ(names(), kPlainFrame);
}

// Path 3 does not use the picture here: the scene is drawn directly to kPixels in each of the
// frames, and the second argument of display_present is 0 in place of the usual 3.
TEST_F(FrameState, OnThe3dfxPathTheRightButtonPresentsEveryFrameWithoutWaiting) {
    created(3);
    write8(ctx, kMouseRight, 1);
    for (int frame = 0; frame < 3; ++frame) {
        calls().clear();
        call_cdecl(kRunFrame, {});
        EXPECT_EQ(count("limit_frame_rate"), 0u);
        EXPECT_EQ(calls_named("scene_frame_step")[0].args[0], kPixels);
        EXPECT_EQ(calls_named("display_present")[0].args, (std::vector<uint32_t>{0, 0}));
    }
}

TEST_F(FrameState, TheFastForwardLockIgnoresTheRightButtonAndSkipsTheWait) {
    created();
    put32(kLock, 1);
    write8(ctx, kMouseRight, 1);
    call_cdecl(kRunFrame, {});
    EXPECT_EQ(count("limit_frame_rate"), 0u);
    EXPECT_EQ(count("display_present"), 1u);
    EXPECT_EQ(calls_named("scene_frame_step")[0].args[0], kPixels);
}

TEST_F(FrameState, AnActiveTextFieldStepsTheSceneAndDrawsOnlyTheSettingsPanel) {
    created();
    put32(kTextInput, 1);
    for (uint32_t view : {0u, 3u, 5u}) {
        calls().clear();
        put32(kViewMode, view);
        // In view 0 these two words would bring up floating texts. They are set so that their
        // absence from the call list is due to the text field.
        put32(0x4faed8, 2);
        put32(0x4fc0a0, 10);
        call_cdecl(kRunFrame, {});
        EXPECT_EQ(names_without({"bitmap_font_get", "options_value_fc"}),
                  (std::vector<std::string>{"PeekMessageA", "display_begin", "scene_frame_step",
                                            "bitmap_font_set_target", "bitmap_font_set_target", "clip_set_xywh",
                                            "options_draw_b", "options_draw_a", "display_end", "display_present"}))
            << view;
        // The scene is stepped with draw 0 into the half-size picture, yet the frame still ends
        // with display_present.
        EXPECT_EQ(calls_named("scene_frame_step")[0].args, (std::vector<uint32_t>{kPicture, 1040, 0, 0, 260, 170, 0, 1}));
    }
}

TEST_F(FrameState, TheLowDetailSceneIsRenderedAtHalfSizeAndDoubled) {
    created();
    plan(0x4604f0).result = 1;
    call_cdecl(kRunFrame, {});
    EXPECT_EQ(calls_named("scene_frame_step")[0].args, (std::vector<uint32_t>{kPicture, 1040, 0, 0, 260, 170, 1, 1}));
    // The target address is the scene's corner on the surface: 34 rows of 1280 bytes plus 60
    // pixels of 2 bytes, 43640 bytes past kPixels.
    EXPECT_EQ(calls_named("scale_rect_2x")[0].args,
              (std::vector<uint32_t>{kPicture, kPixels + 34 * 1280 + 60 * 2, 1040, 1280, 520, 170}));
    // The frame limiter's word (which the game only ever clears) set: stepped, not drawn, not presented.
    calls().clear();
    put32(0x522eec, 1);
    call_cdecl(kRunFrame, {});
    EXPECT_EQ(calls_named("scene_frame_step")[0].args[6], 0u);
    EXPECT_EQ(count("display_present"), 0u);
}

TEST_F(FrameState, FloatingTextsRiseFadeAndStopAfterTheFifteenth) {
    created();
    put32(kViewMode, 0);
    put32(0x4faed8, 20);
    // Twenty entries are filled, five more than the step handles. Texts are 30 bytes apart, x and
    // y are dwords, the kind is a byte and the colour a word. Entries 2 and 3 get kinds 4 and 5,
    // which are not drawn.
    for (uint32_t i = 0; i < 20; ++i) {
        write_guest_cstr(ctx, 0x4faedc + 30 * i, "t" + std::to_string(i));
        put32(0x4fbe90 + 4 * i, 10 * i);
        put32(0x4fbf08 + 4 * i, 100);
        write8(ctx, 0x4fbff8 + i, static_cast<uint8_t>(i == 2 ? 4 : i == 3 ? 5 : 0));
        write16(ctx, 0x4fbe18 + 2 * i, 0x1234);
    }
    struct Case {
        int32_t fade_before;
        uint16_t colour;
    };
    // fade 8 -> 7: full white; fade 5 -> 4: 4 x 255 / 7 = 145.
    for (Case c : {Case{8, 0xFFFF}, Case{5, static_cast<uint16_t>(((145 & 0xF8) << 8) | ((145 & 0xFC) << 3) | (145 >> 3))}}) {
        calls().clear();
        put32(0x4fc0a0, static_cast<uint32_t>(c.fade_before));
        call_cdecl(kRunFrame, {});
        std::vector<ActionCall> texts = calls_named("bitmap_font_draw_text");
        ASSERT_EQ(texts.size(), 1u + 13u) << "the caption and entries 0..14 but 2 and 3";
        EXPECT_EQ(texts[0].args, (std::vector<uint32_t>{21, 0x4fc020, 80, 54, 0, 0xFFFF, 0x632C, 0, 0, 0}));
        EXPECT_EQ(texts[1].text, "t0");
        EXPECT_EQ(texts[2].text, "t1");
        EXPECT_EQ(texts[3].text, "t4");
        EXPECT_EQ(texts[13].text, "t14");
        EXPECT_EQ(texts[3].args[2], 60u + 40u);
        EXPECT_EQ(texts[3].args[5], c.colour);
        EXPECT_EQ(texts[3].args[6], 0x1234u);
        EXPECT_EQ(texts[3].args[9], 1u);
    }
    EXPECT_EQ(read_i32(ctx, 0x4fbf08 + 4 * 4), 96) << "two frames, two pixels each";
    EXPECT_EQ(read_i32(ctx, 0x4fbf08 + 4 * 2), 100) << "kind 4 does not move";
    EXPECT_EQ(read_i32(ctx, 0x4fbf08 + 4 * 15), 100) << "past the fifteenth";
    // The log still holds the second frame. It drew entry 4 at 96 and not at 98, so the text moves
    // before it is drawn.
    EXPECT_EQ(calls_named("bitmap_font_draw_text")[3].args[3], 34u + 96u);
    // The fade counter at 1 goes to 0: no floating text any more.
    calls().clear();
    put32(0x4fc0a0, 1);
    call_cdecl(kRunFrame, {});
    EXPECT_EQ(count("bitmap_font_draw_text"), 1u);
    // A count of -1: none.
    calls().clear();
    put32(0x4fc0a0, 10);
    // The word has to be treated as signed: taken as unsigned, -1 would be a huge count and not an
    // empty list.
    put32(0x4faed8, 0xFFFFFFFF);
    call_cdecl(kRunFrame, {});
    EXPECT_EQ(count("bitmap_font_draw_text"), 1u);
}

TEST_F(FrameState, TheViewModeChoosesTheOverlayAndSixOrEightLeaveOutTheStatusPanel) {
    created();
    write16(ctx, 0x4fcbd4, 0xAAAA);
    write16(ctx, 0x4fcbd6, 0xBBBB);
    struct Case {
        uint32_t view;
        size_t texts, pages, panels;
    };
    // View 3 adds a caption, view 5 a second text page, and views 6 and 8 drop the status panel.
    // Views 4 and 7 do none of these.
    for (Case c : {Case{3, 1, 1, 1}, Case{5, 0, 2, 1}, Case{6, 0, 1, 0}, Case{8, 0, 1, 0}, Case{4, 0, 1, 1},
                   Case{7, 0, 1, 1}}) {
        calls().clear();
        put32(kViewMode, c.view);
        call_cdecl(kRunFrame, {});
        EXPECT_EQ(count("bitmap_font_draw_text"), c.texts) << c.view;
        EXPECT_EQ(count("text_page_show"), c.pages) << c.view;
        EXPECT_EQ(count("screen3_status_panel"), c.panels) << c.view;
        if (c.view == 3) {
            // The caption stands at 60 + 260 and 34 + 50, measured from the scene's corner, with
            // its two colours read from the words set above.
            EXPECT_EQ(calls_named("bitmap_font_draw_text")[0].args,
                      (std::vector<uint32_t>{21, 0x4fcb54, 320, 84, 0, 0xAAAA, 0xBBBB, 0, 0, 1}));
        }
    }
}

}  // namespace
}  // namespace recomp::test
