// The button table, button drawing, hover and keyboard focus.
#include <gtest/gtest.h>

#include "text/text_fixture.h"

namespace recomp::test {
namespace {

// Calls the button routines by guest address and checks what they return, write to the button
// table and ask of their neighbours. The Buttons fixture builds a sprite library of known sizes
// and puts recording doubles in place of sprite, clip and text drawing, so layout can be read back
// as numbers. A test either fills a template and lets the define routine build the record, or
// writes a bare live record for hit and focus checks. Table, hot number and highlighted number are
// shared guest memory, so a slot in use must be reset before it is defined again.
constexpr uint32_t kDefine = 0x439e40, kDraw = 0x43a030, kHitTest = 0x43a650, kClear = 0x43a830,
                   kTrack = 0x43a8b0, kSetHighlight = 0x43a970, kFaceWidth = 0x43a9d0, kReset = 0x43a860,
                   kRemove = 0x43aaf0, kEnable = 0x43ab30, kFocusNext = 0x43abb0, kFocusPrevious = 0x43ac10,
                   kSetPosition = 0x43ac80, kPosition = 0x43acd0, kLoad = 0x43a720, kFree = 0x43a7c0;
// kHot is the number the focus walk moves, while kHighlighted remembers which button to redraw
// when the highlight leaves it; 0xFFFFFFFF means none in both.
constexpr uint32_t kTable = 0x508bc0, kHot = 0x509a30, kHighlighted = 0x509a34, kSprites = 0x508bbc;
constexpr uint32_t kSet = 0x2F000000, kTemplate = 0x2F100000, kBuffer = 0x2E000000, kOut = 0x2F200000;
constexpr uint32_t kSpriteDraw = 0x4475d0, kClipSet = 0x447b20, kFontTarget = 0x439be0, kDrawText = 0x439610;

// Records are packed 119 bytes apart, so many fields sit at odd addresses. Number 30 is the last
// one accepted: button(4) is kTable + 476.
uint32_t button(uint32_t i) { return kTable + 119 * i; }

class Buttons : public TextTest {
protected:
    Buttons() {
        // The sprite library: frame n is 10 * (n + 1) wide and n + 5 high.
        put32(kSet + 12, 32);
        for (uint32_t n = 0; n < 40; ++n) {
            put32(kSet + 32 + 36 * n + 4, 10 * (n + 1));
            put32(kSet + 32 + 36 * n + 8, n + 5);
        }
        put32(kSprites, kSet);
        call_cdecl(kClear, {});
        // Written after kClear so that each test starts with no hot button, whatever clearing left
        // there.
        put32(kHot, 0xFFFFFFFFu);
        stand_in<kSpriteDraw>(6);
        stand_in<kClipSet>(4);
        stand_in<kFontTarget>(3);
        stand_in<kDrawText>(10);
        // Answers indices 0 to 4. Entries 4 and 3 supply the 640 and 480 of the full-screen clip
        // that PictureAndLabelStyles expects.
        stand_in<0x461e90>(1).effect = [](CpuContext& c) {
            static const uint32_t values[] = {0, 0, 2, 480, 640};
            return values[arg(c, 0)];
        };
    }
    // A template: position, style, face and offsets.
    void put_template(int32_t x, int32_t y, uint8_t style, int32_t first_frame, uint8_t pieces, int32_t dx,
                      int32_t dy, const std::string& label = "Go") {
        // Zeroing the whole record keeps fields of an earlier template out of this one, because
        // several tests refill the same address.
        fill_guest(ctx, kTemplate, 0, 119);
        put32(kTemplate + 0x04, static_cast<uint32_t>(x));
        put32(kTemplate + 0x08, static_cast<uint32_t>(y));
        // This 40 by 20 size survives only without a face; with one, the define routine works out
        // width and height from the frames.
        put32(kTemplate + 0x0c, 40);
        put32(kTemplate + 0x10, 20);
        // The label goes in before the later fields on purpose. A 100-character label runs past
        // its 64 bytes at 0x14, and the writes from 0x54 on then restore the font, colours, style
        // and offsets.
        put_cstr(kTemplate + 0x14, label);
        put32(kTemplate + 0x54, 2);
        write16(ctx, kTemplate + 0x58, 0xffff);
        write16(ctx, kTemplate + 0x5a, 0x632c);
        write16(ctx, kTemplate + 0x60, 0x07e0);
        put_bytes(kTemplate + 0x63, {style});
        // A first frame of -1 means the button has no face.
        put32(kTemplate + 0x64, static_cast<uint32_t>(first_frame));
        put_bytes(kTemplate + 0x68, {pieces});
        put32(kTemplate + 0x6f, static_cast<uint32_t>(dx));
        put32(kTemplate + 0x73, static_cast<uint32_t>(dy));
    }
    uint32_t define(uint32_t i) { return call_cdecl(kDefine, {i, kTemplate}); }
    // A live rectangle or circle button without a face.
    void live(uint32_t i, int32_t x, int32_t y, uint32_t w, uint32_t h, uint8_t shape = 0) {
        // Bypasses the define routine, so no size is derived and no number is refused; the first
        // word is the live flag, followed by position and size.
        uint32_t b = button(i);
        put_words(b, {1, static_cast<uint32_t>(x), static_cast<uint32_t>(y), w, h});
        put_bytes(b + 0x62, {shape, 2});
    }
    std::vector<uint32_t> frames_drawn() const {
        std::vector<uint32_t> out;
        // The second argument of the sprite draw is the frame number; the order of the calls is
        // kept.
        for (const TextCall& c : calls_to(kSpriteDraw)) out.push_back(c.args[1]);
        return out;
    }
};

TEST_F(Buttons, DerivedLabelOffsetsComeFromTheFace) {
    struct Case {
        uint32_t first_frame;
        uint8_t pieces;
        uint32_t face, dx;
    };
    // frames f, f+1, f+2: widths 10(f+1), 10(f+2), 10(f+3)
    for (Case c : {Case{0, 2, 10 + 20, 18}, Case{0, 5, 10 + 20 + 3 * 30, 63}, Case{1, 1, 20 + 30, 28}}) {
        // Without the reset, the second round would be refused because number 4 is in use.
        call_cdecl(kReset, {4});
        put_template(5, 6, 3, static_cast<int32_t>(c.first_frame), c.pieces, -1, -1);
        ASSERT_EQ(define(4), 1u);
        EXPECT_EQ(read32(ctx, button(4) + 0x0c), c.face);
        EXPECT_EQ(read32(ctx, button(4) + 0x10), c.first_frame + 5);
        EXPECT_EQ(read32(ctx, button(4) + 0x6f), c.dx);
        // A vertical offset of -1 becomes the width of the first frame less 10, not its height:
        // frame 1 is 20 wide and gives 10.
        EXPECT_EQ(read32(ctx, button(4) + 0x73), 10 * (c.first_frame + 1) - 10);
    }
}

TEST_F(Buttons, TextDxOfMinusOneIsHalfTheFacePlusThree) {
    // faces 120 and 121 wide: a single piece of frame 11 (120) and one of a library frame made 121 wide
    put32(kSet + 32 + 36 * 12 + 4, 121);
    // The half is rounded down, so both widths give the same offset: 120 / 2 + 3 and 121 / 2 + 3
    // are 63.
    for (uint32_t frame : {11u, 12u}) {
        call_cdecl(kReset, {4});
        put_template(0, 0, 4, static_cast<int32_t>(frame), 0, -1, 0);
        put_bytes(kTemplate + 0x6d, {1});
        ASSERT_EQ(define(4), 1u);
        EXPECT_EQ(read32(ctx, button(4) + 0x6f), 63u) << frame;
    }
}

TEST_F(Buttons, ATemplateWithoutAFaceKeepsItsOwnSize) {
    put_template(5, 6, 6, -1, 0, 7, 8);
    ASSERT_EQ(define(30), 1u);
    EXPECT_EQ(read32(ctx, button(30) + 0x0c), 40u);
    EXPECT_EQ(read32(ctx, button(30) + 0x10), 20u);
    EXPECT_EQ(read32(ctx, button(30) + 0x64), 0xFFFFFFFFu);
    EXPECT_EQ(get_cstr(button(30) + 0x14), "Go");
}

TEST_F(Buttons, DefiningRefusesBadNumbersAndNumbersInUse) {
    put_template(5, 6, 6, -1, 0, 7, 8);
    // Starts at 1 so that the later check for 0 proves the refusal came from the routine.
    uint32_t result = 1;
    EXPECT_EQ(reports_of([&] { result = define(31); }), (std::vector<uint32_t>{134}));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(reports_of([&] { result = define(0xFFFFFFFFu); }), (std::vector<uint32_t>{134}));
    ASSERT_EQ(define(3), 1u);
    // The new x of 50 would show in the record if the refused define had written anything; x must
    // stay 5.
    put_template(50, 6, 6, -1, 0, 7, 8);
    EXPECT_EQ(reports_of([&] { result = define(3); }), (std::vector<uint32_t>{144}));
    EXPECT_EQ(read32(ctx, button(3) + 4), 5u);
}

TEST_F(Buttons, ALongLabelIsCutToTheRecord) {
    put_template(5, 6, 6, -1, 0, 7, 8, std::string(100, 'x'));
    // The label field ends where the font word begins, at 0x14 + 64 = 0x54. The check for 2 shows
    // that the define routine replaces this old byte and that no label byte spills over it.
    put_bytes(button(3) + 0x54, {0x77});
    ASSERT_EQ(define(3), 1u);
    EXPECT_EQ(get_cstr(button(3) + 0x14), std::string(63, 'x'));
    EXPECT_EQ(read32(ctx, button(3) + 0x54), 2u);
}

TEST_F(Buttons, AThreePartFaceIsDrawnPieceByPieceAndHotWithItsPressedLabel) {
    put_template(100, 50, 3, 0, 4, 5, 6);
    put32(kTemplate + 0x69, 1);
    ASSERT_EQ(define(2), 1u);
    clear_calls();
    EXPECT_EQ(call_cdecl(kDraw, {2, kBuffer, 1280}), 1u);
    // The left end comes first, then the middle frame twice, then the right end. Each piece starts
    // where the last one stops: 100, 110, 140 and 170.
    EXPECT_EQ(frames_drawn(), (std::vector<uint32_t>{0, 2, 2, 1}));
    auto draws = calls_to(kSpriteDraw);
    EXPECT_EQ(draws[1].args[4], 110u);
    EXPECT_EQ(draws[2].args[4], 140u);
    EXPECT_EQ(draws[3].args[4], 170u);
    // The clip is the face itself: 90 wide and 5 high, the height of frame 0.
    EXPECT_EQ(calls_to(kClipSet)[0].args, (std::vector<uint32_t>{100, 50, 10 + 20 + 2 * 30, 5}));
    EXPECT_EQ(calls_to(kDrawText)[0].args,
              (std::vector<uint32_t>{2, button(2) + 0x14, 105, 56, 0, 0xffff, 0x632c, 0, 0, 0}));
    put32(kHot, 2);
    clear_calls();
    call_cdecl(kDraw, {2, kBuffer, 1280});
    // A hot three-part face uses the three frames after the normal ones, so each number rises by
    // 3. The label drops by 2, from 56 to 58, and takes the hot colour.
    EXPECT_EQ(frames_drawn(), (std::vector<uint32_t>{3, 5, 5, 4}));
    EXPECT_EQ(calls_to(kDrawText)[0].args[3], 58u);
    EXPECT_EQ(calls_to(kDrawText)[0].args[5], 0x07e0u);
}

TEST_F(Buttons, PictureAndLabelStyles) {
    put_template(10, 20, 4, 6, 0, 0, 0);
    ASSERT_EQ(define(1), 1u);
    put_template(10, 20, 6, -1, 0, 3, 4);
    ASSERT_EQ(define(5), 1u);
    put32(kHot, 1);
    clear_calls();
    call_cdecl(kDraw, {1, kBuffer, 1280});
    call_cdecl(kDraw, {5, kBuffer, 1280});
    // A hot single picture moves on by one frame, from 6 to 7. The label style draws no frame, and
    // the picture style draws no text.
    EXPECT_EQ(frames_drawn(), (std::vector<uint32_t>{7}));
    EXPECT_EQ(calls_to(kDrawText).size(), 1u);
    EXPECT_EQ(calls_to(kDrawText)[0].args[3], 20u + 4 + 15);
    EXPECT_EQ(calls_to(kClipSet)[1].args, (std::vector<uint32_t>{0, 0, 640, 480}));
}

TEST_F(Buttons, RemovedButtonsDrawNothingAndBadNumbersReport) {
    put_template(10, 20, 4, 6, 0, 0, 0);
    ASSERT_EQ(define(1), 1u);
    call_cdecl(kRemove, {1});
    clear_calls();
    // Drawing a removed button counts as success, so a caller looping over the table need not skip
    // empty slots.
    EXPECT_EQ(call_cdecl(kDraw, {1, kBuffer, 1280}), 1u);
    EXPECT_TRUE(text_doubles().calls.empty());
    uint32_t result = 1;
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kDraw, {31, kBuffer, 1280}); }), (std::vector<uint32_t>{247}));
    EXPECT_EQ(result, 0u);
    // A refused text draw is reported, yet the button draw still returns 1, unlike a bad number.
    text_doubles().plans[kDrawText].result = 0;
    put_template(10, 20, 6, -1, 0, 3, 4);
    ASSERT_EQ(define(5), 1u);
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kDraw, {5, kBuffer, 1280}); }), (std::vector<uint32_t>{542}));
    EXPECT_EQ(result, 1u);
}

TEST_F(Buttons, HitShapes) {
    live(0, 100, 0, 50, 10);
    live(1, 0, 100, 40, 20, 1);
    live(2, 300, 300, 10, 10, 7);
    struct Case {
        int32_t px, py;
        uint32_t hit;
    };
    // Rectangle edges count on both sides, so x from 100 to 150 hits at width 50. The circle takes
    // half the width as radius from the middle of the box: centre (20, 110), radius 20, so y = 130
    // hits and 131 misses. Shape 7 is not hit even at its centre.
    for (Case c : {Case{100, 5, 0}, Case{150, 10, 0}, Case{99, 5, 0xFFFFFFFFu}, Case{151, 5, 0xFFFFFFFFu},
                   Case{20, 130, 1}, Case{20, 131, 0xFFFFFFFFu}, Case{305, 305, 0xFFFFFFFFu}}) {
        EXPECT_EQ(call_cdecl(kHitTest, {static_cast<uint32_t>(c.px), static_cast<uint32_t>(c.py)}), c.hit)
            << c.px << "," << c.py;
    }
    live(3, 100, 0, 50, 10);  // overlapping: the lower number wins
    EXPECT_EQ(call_cdecl(kHitTest, {120, 5}), 0u);
}

TEST_F(Buttons, TheCircleOfTheFocusExample) {
    // The centre is (20, 10) and the radius 20, so the circle reaches 10 below the 20-high box.
    live(0, 0, 0, 40, 20, 1);
    EXPECT_EQ(call_cdecl(kHitTest, {20, 30}), 0u);
    EXPECT_EQ(call_cdecl(kHitTest, {20, 31}), 0xFFFFFFFFu);
}

TEST_F(Buttons, TrackingThePointerRedrawsWhatChanges) {
    live(3, 0, 0, 10, 10);
    live(5, 100, 0, 10, 10);
    stand_in<kDraw>(3);
    // Button 3 was highlighted before, so it must be redrawn plain before button 5 is drawn hot.
    put32(kHighlighted, 3);
    EXPECT_EQ(call_cdecl(kTrack, {105, 5, kBuffer, 1280, kOut}), 5u);
    EXPECT_EQ(read32(ctx, kOut), 1u);
    ASSERT_EQ(calls_to(kDraw).size(), 2u);
    EXPECT_EQ(calls_to(kDraw)[0].args[0], 3u);
    EXPECT_EQ(calls_to(kDraw)[1].args[0], 5u);
    clear_calls();
    // Moving within the same button writes 0 to the output word and draws nothing.
    EXPECT_EQ(call_cdecl(kTrack, {106, 5, kBuffer, 1280, kOut}), 5u);
    EXPECT_EQ(read32(ctx, kOut), 0u);
    EXPECT_TRUE(calls_to(kDraw).empty());
    EXPECT_EQ(call_cdecl(kTrack, {300, 5, kBuffer, 1280, kOut}), 0xFFFFFFFFu);
    EXPECT_EQ(calls_to(kDraw)[0].args[0], 5u);
    EXPECT_EQ(read32(ctx, kHot), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, kHighlighted), 0xFFFFFFFFu);
    put32(0x5057f0, 1);  // the text entry has the keyboard
    // The 9 proves that tracking leaves the output word alone while the text entry is active.
    put32(kOut, 9);
    EXPECT_EQ(call_cdecl(kTrack, {105, 5, kBuffer, 1280, kOut}), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, kOut), 9u);
    EXPECT_EQ(call_cdecl(kFocusNext, {}), 0xFFFFFFFFu);
}

TEST_F(Buttons, FocusWalksWrapAround) {
    live(1, 0, 0, 1, 1);
    live(5, 0, 0, 1, 1);
    put32(kHot, 3);
    EXPECT_EQ(call_cdecl(kFocusNext, {}), 5u);
    EXPECT_EQ(call_cdecl(kFocusNext, {}), 1u);
    EXPECT_EQ(call_cdecl(kFocusNext, {}), 5u);
    EXPECT_EQ(call_cdecl(kFocusPrevious, {}), 1u);
    EXPECT_EQ(call_cdecl(kFocusPrevious, {}), 5u);
    // The value that loading leaves behind also starts the walk from the beginning, and button 1
    // is the first live one.
    put32(kHot, 0xFFFFFFFEu);
    EXPECT_EQ(call_cdecl(kFocusNext, {}), 1u);
    call_cdecl(kRemove, {5});
    EXPECT_EQ(call_cdecl(kFocusNext, {}), 0xFFFFFFFFu);  // the only enabled button stays hot
    EXPECT_EQ(read32(ctx, kHot), 1u);
    // Removing the hot button clears the hot number as well; removing button 5 above left it at 1.
    call_cdecl(kRemove, {1});
    EXPECT_EQ(read32(ctx, kHot), 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(kFocusNext, {}), 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(kFocusPrevious, {}), 0xFFFFFFFFu);
    // With nothing hot, the backward walk starts at the end of the table and includes its last
    // slot.
    live(30, 0, 0, 1, 1);
    EXPECT_EQ(call_cdecl(kFocusPrevious, {}), 30u);
}

TEST_F(Buttons, SetHighlightDrawsTheOldAndTheNew) {
    stand_in<kDraw>(3);
    put32(kHighlighted, 2);
    call_cdecl(kSetHighlight, {4, kBuffer, 1280});
    ASSERT_EQ(calls_to(kDraw).size(), 2u);
    EXPECT_EQ(read32(ctx, kHot), 4u);
    EXPECT_EQ(read32(ctx, kHighlighted), 4u);
    // A null buffer is refused before the hot number changes.
    EXPECT_EQ(reports_of([&] { call_cdecl(kSetHighlight, {6, 0, 1280}); }), (std::vector<uint32_t>{839}));
    EXPECT_EQ(read32(ctx, kHot), 4u);
}

TEST_F(Buttons, PositionsEnableAndTheTableLife) {
    live(4, 10, 20, 1, 1);
    // A coordinate of 0xFFFFFFFF means keep the old one, so x stays 10 while y becomes 200.
    EXPECT_EQ(call_cdecl(kSetPosition, {4, 0xFFFFFFFFu, 200}), 1u);
    EXPECT_EQ(call_cdecl(kPosition, {4, kOut, kOut + 4}), 1u);
    EXPECT_EQ(read32(ctx, kOut), 10u);
    EXPECT_EQ(read32(ctx, kOut + 4), 200u);
    call_cdecl(kRemove, {4});
    EXPECT_EQ(call_cdecl(kPosition, {4, kOut, kOut + 4}), 0u);
    // Enabling is enough to bring a removed button back; it need not be defined again.
    call_cdecl(kEnable, {4});
    EXPECT_EQ(call_cdecl(kPosition, {4, kOut, kOut + 4}), 1u);
    EXPECT_EQ(call_cdecl(kSetPosition, {31, 1, 1}), 0u);
    EXPECT_EQ(call_cdecl(kReset, {31}), 0u);

    use_tracked_doubles();
    stand_in<0x4472f0>(2).effect = [](CpuContext& c) {
        write32(c, arg(c, 1), 12);
        return 1u;
    };
    put_tracked(12, kSet, 100);
    // Cleared first, so that finding kSet here later proves that loading stored the address behind
    // handle 12.
    put32(kSprites, 0);
    EXPECT_EQ(call_cdecl(kLoad, {0x4ca1ec}), 1u);
    // Loading sets the hot number to 0xFFFFFFFE but the highlighted one to 0xFFFFFFFF, so the two
    // must not be compared as one kind of none.
    EXPECT_EQ(read32(ctx, kHot), 0xFFFFFFFEu);
    EXPECT_EQ(read32(ctx, kHighlighted), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, kSprites), kSet);
    EXPECT_EQ(read32(ctx, button(4)), 0u);
    // An empty record is not all zero: its style byte is 2.
    EXPECT_EQ(read8(ctx, button(4) + 0x63), 2u);
    EXPECT_EQ(calls_to(0x44af30)[0].args[1], 5000u);
    EXPECT_EQ(call_cdecl(kFree, {}), 1u);
    free_refused = true;
    EXPECT_EQ(reports_of([&] { call_cdecl(kFree, {}); }), (std::vector<uint32_t>{694}));
}

}  // namespace
}  // namespace recomp::test
