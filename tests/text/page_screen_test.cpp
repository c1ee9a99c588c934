// The page screen: labels, page buttons, string lists, picture and redraw, and its life.
#include <gtest/gtest.h>

#include <array>

#include "text/text_fixture.h"

namespace recomp::test {
namespace {

// Calls the page screen's routines by guest address and checks the records they write, the
// failures they report and the neighbours they call. The PageScreen fixture sets up memory
// handles, font handles and the page origin. PageButtons adds sprites and a label so that page
// buttons pass through the real button table, while PanelLife replaces the loaders and allocators
// to follow init, release and script runs. Handles and page fields are shared guest memory:
// routines turn a handle into an address, or a font index into a handle, before calling on, and
// the expected arguments show that result.
constexpr uint32_t kAreaDefine = 0x43c7d0, kAreaShow = 0x43c6e0, kAreaHide = 0x43c720, kAreaSetText = 0x43c760,
                   kAreaRecolour = 0x43c8b0, kAreaTextId = 0x43e6f0, kColourFromCode = 0x43e680,
                   kAreaRender = 0x43c940, kAreasRenderAll = 0x43ca20, kAreasClear = 0x43c6c0, kRectSet = 0x43c7a0;
constexpr uint32_t kButtonDefinePage = 0x43cd10, kStyleB = 0x43d110, kStyleD = 0x43d2b0, kLiteral = 0x43ced0,
                   kDrawAll = 0x43d4f0, kHover = 0x43c500, kHighlight = 0x43d5c0;
constexpr uint32_t kListCreate = 0x43d610, kListAdd = 0x43d6f0, kListCount = 0x43d7d0, kListGetText = 0x43d770;
constexpr uint32_t kPictureLoad = 0x43ca50, kPanelPictureLoad = 0x43caf0, kPictureDraw = 0x43cbf0,
                   kCopyRect = 0x43ccc0, kRedrawAll = 0x43c650, kPanelInit = 0x43bf30, kPanelRelease = 0x43c280,
                   kScriptFileRun = 0x43c450, kFontGetPage = 0x43e650, kSoundPlayPage = 0x43e5e0;
constexpr uint32_t kAreas = 0x50a008, kFonts = 0x50b26c, kSamples = 0x50b2a0, kTable = 0x508bc0;
constexpr uint32_t kDrawText = 0x439610, kButtonDefine = 0x439e40, kButtonDraw = 0x43a030;
constexpr uint32_t kScreen = 0x2D000000, kPicture = 0x2C000000, kColours = 0x2B000000, kPanelColours = 0x2B001000;

// The page's font handles: none equals its own index, so a template that keeps the index it was given instead of
// the handle the index names shows.
constexpr uint32_t kFontHandles[5] = {20, 21, 22, 23, 29};

// An area is 36 bytes, with its live flag in the first word, and numbers 0 to 29 are valid. Number
// 30 would land on 0x50a440, which holds other page data.
uint32_t area(uint32_t i) { return kAreas + 36 * i; }

class PageScreen : public TextTest {
protected:
    PageScreen() {
        // The four blocks are reached by handle: a screen with two bytes per pixel, a picture with
        // one, and two colour tables of 512 bytes.
        put_tracked(5, kScreen, 640 * 480 * 2);
        put_tracked(6, kPicture, 640 * 480);
        put_tracked(7, kColours, 512);
        put_tracked(8, kPanelColours, 512);
        // In order: picture handle, screen handle, width, height and bytes per screen row.
        put_words(0x50aa50, {6, 5, 640, 480, 1280});
        put_words(0x50b28c, {7, 8});
        put_words(kFonts, {kFontHandles[0], kFontHandles[1], kFontHandles[2], kFontHandles[3], kFontHandles[4]});
        // The page origin, which is added to every position checked below: an area at (30, 40) is
        // drawn at (40, 60).
        put_words(0x509ff8, {10, 20});
        stand_in<0x439be0>(3);
        stand_in<0x447b20>(4);
        stand_in<kDrawText>(10);
        // Gives each text number its own 64-byte place, so the address shows which text was asked
        // for: 14 gives 0x20400380.
        stand_in<0x470fe0>(1).effect = [](CpuContext& c) { return 0x20400000 + 0x40 * arg(c, 0); };
    }
    uint32_t define_area(uint32_t i, uint32_t code = 6) {
        // The four values from code on are colour codes; code 9 lies outside the table and comes
        // out white.
        return call_cdecl(kAreaDefine, {i, 2, 14, 30, 40, 0x1ff, code, 3, 0, 9, 1});
    }
};

TEST_F(PageScreen, ColourCodesGoThroughTheTableAndOthersAreWhite) {
    // Codes 0 to 8 have entries, and 9 shows the fallback. Code 0 is white by its own entry.
    const uint32_t expected[10] = {0xffff, 0xce59, 0xa514, 0x632c, 0x06e0, 0x0320, 0xf800, 0x6000, 0x3186, 0xffff};
    for (uint32_t code = 0; code < 10; ++code) EXPECT_EQ(call_cdecl(kColourFromCode, {code}), expected[code]) << code;
    EXPECT_EQ(call_cdecl(kColourFromCode, {255}), 0xffffu);
    EXPECT_EQ(call_cdecl(kColourFromCode, {0x101}), 0xce59u);  // the code is a byte
}

TEST_F(PageScreen, AreasAreDefinedShownAndRecoloured) {
    ASSERT_EQ(define_area(3), 1u);
    EXPECT_EQ(read16(ctx, area(3) + 24), 0xf800u);
    EXPECT_EQ(read16(ctx, area(3) + 26), 0x632cu);
    EXPECT_EQ(read16(ctx, area(3) + 30), 0xffffu);
    uint32_t result = 1;
    // A visible area is not overwritten; defining it again is refused.
    EXPECT_EQ(reports_of([&] { result = define_area(3); }), (std::vector<uint32_t>{717}));
    EXPECT_EQ(result, 0u);
    // Hiding gives up the slot: recolouring is then refused, and the same number can be defined
    // again.
    EXPECT_EQ(call_cdecl(kAreaHide, {3}), 1u);
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kAreaRecolour, {3, 1, 1, 1, 1}); }), (std::vector<uint32_t>{768}));
    EXPECT_EQ(define_area(3, 1), 1u);  // a hidden area is defined anew
    EXPECT_EQ(call_cdecl(kAreaRecolour, {3, 5, 5, 5, 5}), 1u);
    EXPECT_EQ(read16(ctx, area(3) + 28), 0x0320u);
    EXPECT_EQ(call_cdecl(kAreaSetText, {3, 22}), 1u);
    EXPECT_EQ(call_cdecl(kAreaTextId, {3}), 22u);
    struct Case {
        uint32_t target, line;
    };
    // Number 30 is the first one past the end, and each routine reports its own number for it.
    for (Case c : {Case{kAreaShow, 610}, Case{kAreaHide, 633}, Case{kAreaTextId, 3350}}) {
        EXPECT_EQ(reports_of([&] { result = call_cdecl(c.target, {30}); }), (std::vector<uint32_t>{c.line}));
        EXPECT_EQ(result, 0u);
    }
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kAreaSetText, {30, 1}); }), (std::vector<uint32_t>{657}));
    // The define routine reports the same 717 for a bad number as for one in use.
    EXPECT_EQ(reports_of([&] { result = define_area(30); }), (std::vector<uint32_t>{717}));
    EXPECT_EQ(call_cdecl(kAreaRender, {30}), 0u);
}

TEST_F(PageScreen, AnAreaDrawsItsTextAtThePageOrigin) {
    ASSERT_EQ(define_area(4), 1u);
    EXPECT_EQ(call_cdecl(kAreasRenderAll, {}), 1u);
    auto draws = calls_to(kDrawText);
    ASSERT_EQ(draws.size(), 1u);
    // The 0x1ff given at definition arrives as 0xff, since one byte of it is kept. The font index
    // 2 has become its handle, and the colour codes have become colours.
    EXPECT_EQ(draws[0].args, (std::vector<uint32_t>{kFontHandles[2], 0x20400000 + 0x40 * 14, 40, 60, 0xff, 0xf800,
                                                    0x632c, 0xffff, 0xffff, 1}));
    EXPECT_EQ(calls_to(0x439be0)[0].args, (std::vector<uint32_t>{kFontHandles[2], kScreen, 1280}));
    EXPECT_EQ(calls_to(0x447b20)[0].args, (std::vector<uint32_t>{0, 0, 640, 480}));
    // After clearing, rendering succeeds without a text draw, because empty slots are skipped.
    call_cdecl(kAreasClear, {});
    clear_calls();
    call_cdecl(kAreasRenderAll, {});
    EXPECT_TRUE(calls_to(kDrawText).empty());
    // Writes over the origin set by the fixture, so the first word changes from 10 to 1.
    call_cdecl(kRectSet, {1, 2, 3, 4});
    EXPECT_EQ(get_bytes(0x509ff8, 4), (std::vector<uint8_t>{1, 0, 0, 0}));
}

// Page buttons over the real button table: the sprite library's frame n is 10 (n + 1) wide.
class PageButtons : public PageScreen {
protected:
    PageButtons() {
        constexpr uint32_t kSet = 0x2F000000;
        put32(kSet + 12, 32);
        // Only widths are set, since the checks here depend on face widths and not on heights.
        for (uint32_t n = 0; n < 40; ++n) put32(kSet + 32 + 36 * n + 4, 10 * (n + 1));
        put32(0x508bbc, kSet);
        put_text(0x20400000 + 0x40 * 14, "Play");
        put_text(0x4fa524, "");
    }
    // The label measures `width` pixels.
    void label_width(uint32_t width) {
        // The width is captured by value because the effect runs after this method has returned.
        stand_in<0x439c60>(3).effect = [width](CpuContext& c) {
            write32(c, arg(c, 2), width);
            return 1u;
        };
    }
};

TEST_F(PageButtons, ALabelTooWideForTheFaceTakesTheSmallFont) {
    // frames 0, 1 and two middle pieces of frame 2: 10 + 20 + 2 x 30 = 90 wide
    for (auto [width, font] : {std::pair{50u, 2u}, std::pair{51u, 3u}}) {
        // Frees number 6 for the second round; the button table refuses a number in use.
        call_cdecl(0x43a860, {6});
        label_width(width);
        ASSERT_EQ(call_cdecl(kButtonDefinePage, {6, 2, 14, 0, 100, 200, 4, 1}), 1u);
        uint32_t b = kTable + 119 * 6;
        EXPECT_EQ(calls_to(0x439c60).back().args[0], kFontHandles[2]);  // measured in the font asked for
        EXPECT_EQ(read32(ctx, b + 0x54), kFontHandles[font]) << width;
        // The page origin is added before the template reaches the button table: 100 + 10 across
        // and 200 + 20 down.
        EXPECT_EQ(read32(ctx, b + 4), 110u);
        EXPECT_EQ(read32(ctx, b + 8), 220u);
        EXPECT_EQ(read32(ctx, b + 0x0c), 90u);
        // Half the face plus three: 90 / 2 + 3.
        EXPECT_EQ(read32(ctx, b + 0x6f), 48u);
        EXPECT_EQ(read32(ctx, b + 0x73), 20u);
        EXPECT_EQ(read16(ctx, b + 0x58), 0xad34u);
        EXPECT_EQ(get_cstr(b + 0x14), "Play");
    }
    uint32_t result = 1;
    // The button table reports first, then the page routine reports that the define failed, so one
    // refusal gives two numbers in this order.
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kButtonDefinePage, {6, 2, 14, 0, 100, 200, 4, 1}); }),
              (std::vector<uint32_t>{144, 1165}));
    EXPECT_EQ(result, 0u);
}

TEST_F(PageButtons, OtherStylesAndTheLiteralLabel) {
    // Style b takes number, frame and position. It has a single picture and no text, so its width
    // is that of frame 3, 10 * (3 + 1).
    ASSERT_EQ(call_cdecl(kStyleB, {1, 3, 5, 6}), 1u);
    uint32_t b = kTable + 119;
    EXPECT_EQ(read8(ctx, b + 0x63), 4u);
    EXPECT_EQ(read32(ctx, b + 0x0c), 40u);  // the single frame 3
    // Style d has no face, so the width of 70 passes through unchanged.
    ASSERT_EQ(call_cdecl(kStyleD, {2, 1, 14, 5, 6, 70, 12}), 1u);
    b = kTable + 119 * 2;
    EXPECT_EQ(read8(ctx, b + 0x63), 6u);
    EXPECT_EQ(read32(ctx, b + 0x0c), 70u);
    EXPECT_EQ(read32(ctx, b + 0x54), kFontHandles[1]);
    put_text(0x20500000, std::string(90, 'L'));
    // The label is given by address, not by text number, and is cut to 63 characters plus the NUL.
    // The last three arguments are the hot colour, the normal colour and the second colour, an
    // order that differs from the record's.
    ASSERT_EQ(call_cdecl(kLiteral, {3, 0, 0x20500000, 5, 6, 70, 12, 0x1111, 0x2222, 0x3333}), 1u);
    b = kTable + 119 * 3;
    EXPECT_EQ(get_cstr(b + 0x14), std::string(63, 'L'));
    EXPECT_EQ(read32(ctx, b + 0x54), kFontHandles[0]);
    EXPECT_EQ(read16(ctx, b + 0x60), 0x1111u);
    EXPECT_EQ(read16(ctx, b + 0x58), 0x2222u);
    EXPECT_EQ(read16(ctx, b + 0x5a), 0x3333u);
}

// Styles a, c and e keep in their template the handle of the page font that the index names (not the index), as the
// define routine, style d and the literal label do, each with its own look: a and c a three-part face of the
// sprites, e a label only.
TEST_F(PageButtons, StylesAAndCAndEKeepThePageFontsHandleWithTheirLooks) {
    constexpr uint32_t kStyleA = 0x43cff0, kStyleC = 0x43d190, kStyleE = 0x43d3d0;
    const struct {
        const char* name;
        uint32_t routine;
        std::array<uint32_t, 7> args;  // i, font, text_id, then first_frame, x, y, pieces or x, y, width, height
        uint8_t style;
        uint16_t text_colour, colour_2, colour_3, hot_text_colour;
        uint8_t text_align;
        uint32_t text_dy;
    } cases[] = {
        {"a", kStyleA, {4, 1, 14, 0, 100, 200, 4}, 3, 0x0780, 0x02c0, 0, 0xa7f4, 1, 22},
        {"c", kStyleC, {5, 3, 14, 0, 100, 200, 4}, 3, 0x0780, 0x02c0, 0, 0xa7f4, 0, 16},
        {"e", kStyleE, {7, 4, 14, 5, 6, 70, 12}, 6, 0xce59, 0x632c, 0x3186, 0xffff, 0, 0},
    };
    for (const auto& c : cases) {
        // Names the style in a failure message, since all three run through the same checks.
        SCOPED_TRACE(std::string("style ") + c.name);
        const auto& a = c.args;
        ASSERT_EQ(call_cdecl(c.routine, {a[0], a[1], a[2], a[3], a[4], a[5], a[6]}), 1u);
        const uint32_t b = kTable + 119 * c.args[0];
        // Index 1 must come out as handle 21, index 3 as 23 and index 4 as 29; a stored index
        // would fail here.
        EXPECT_EQ(read32(ctx, b + 0x54), kFontHandles[c.args[1]]);
        EXPECT_EQ(get_cstr(b + 0x14), "Play");
        EXPECT_EQ(read8(ctx, b + 0x63), c.style);
        EXPECT_EQ(read16(ctx, b + 0x58), c.text_colour);
        EXPECT_EQ(read16(ctx, b + 0x5a), c.colour_2);
        EXPECT_EQ(read16(ctx, b + 0x5c), c.colour_3);
        EXPECT_EQ(read16(ctx, b + 0x60), c.hot_text_colour);
        EXPECT_EQ(read8(ctx, b + 0x6e), c.text_align);
        EXPECT_EQ(read32(ctx, b + 0x73), c.text_dy);
    }
}

TEST_F(PageButtons, HoveringPansTheSoundByThePointer) {
    // Stands for the tracking routine: it says that the highlight changed, through its fifth
    // argument, and returns button 4.
    stand_in<0x43a8b0>(5).effect = [](CpuContext& c) {
        write32(c, arg(c, 4), 1);
        return 4u;
    };
    stand_in<0x436fd0>(3);
    stand_in<0x436ef0>(2);
    put32(kSamples, 9);
    put32(0x5129d8, 3);
    // The button needs a live record, because hovering looks at its style and label to decide
    // whether to play a sound.
    put32(kTable + 119 * 4, 1);
    put_bytes(kTable + 119 * 4 + 0x63, {3});
    // The pan is (320 - x) * 10 * 3, with the 3 placed at 0x5129d8 above. It is 9600 at the left
    // edge, 0 in the middle and -300 at 330, so it turns negative to the right.
    for (auto [x, pan] : {std::pair{0u, 3200u * 3}, std::pair{320u, 0u}, std::pair{330u, static_cast<uint32_t>(-300)}}) {
        clear_calls();
        // The pan follows this stored pointer x, not the x of 77 passed to the call, which goes to
        // the tracking routine.
        put32(0x511af8, x);
        EXPECT_EQ(call_cdecl(kHover, {77, 88}), 4u);
        EXPECT_EQ(calls_to(0x436fd0)[0].args, (std::vector<uint32_t>{1, 9, pan}));
        EXPECT_EQ(calls_to(0x436ef0)[0].args, (std::vector<uint32_t>{9, 0}));
        EXPECT_EQ(calls_to(0x43a8b0)[0].args[0], 77u);
    }
    // an empty label-only button is silent
    put_bytes(kTable + 119 * 4 + 0x63, {6});
    put_bytes(kTable + 119 * 4 + 0x14, {0});
    clear_calls();
    call_cdecl(kHover, {77, 88});
    EXPECT_TRUE(calls_to(0x436ef0).empty());
    // Hovering also makes the panel's colour table the current one.
    EXPECT_EQ(read32(ctx, 0x50c230), kPanelColours);
}

TEST_F(PageButtons, DrawAllCoversButtonsZeroToTwentyNineAndStopsAtARefusal) {
    stand_in<kButtonDraw>(3);
    EXPECT_EQ(call_cdecl(kDrawAll, {}), 1u);
    auto draws = calls_to(kButtonDraw);
    // The walk covers 30 buttons, so number 30, which the button table also accepts, is not drawn
    // here.
    ASSERT_EQ(draws.size(), 30u);
    EXPECT_EQ(draws[29].args, (std::vector<uint32_t>{29, kScreen, 1280}));
    // Refusing button 3 ends the loop at once: buttons 0 to 3 give four calls, and the routine
    // returns 0.
    text_doubles().plans[kButtonDraw].effect = [](CpuContext& c) { return arg(c, 0) == 3 ? 0u : 1u; };
    clear_calls();
    uint32_t result = 1;
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kDrawAll, {}); }), (std::vector<uint32_t>{1680}));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(calls_to(kButtonDraw).size(), 4u);
    stand_in<0x43a970>(3);
    EXPECT_EQ(call_cdecl(kHighlight, {5}), 1u);
    // The highlight call gets the screen's address and row size from the page fields; the caller
    // passes just the button number.
    EXPECT_EQ(calls_to(0x43a970)[0].args, (std::vector<uint32_t>{5, kScreen, 1280}));
}

TEST_F(PageScreen, StringListsAnswerAsTheWindowSystemDoes) {
    bind_host_import(0x5257f4, "user32.dll", "CreateWindowExA");
    bind_host_import(0x525820, "user32.dll", "SendMessageA");
    stand_in<0x20000000>(0);
    uint32_t result = 0;
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kListCount, {4}); }), (std::vector<uint32_t>{1935}));
    // A failed count is 0xFFFFFFFF and not 0, so it cannot be taken for an empty list.
    EXPECT_EQ(result, 0xFFFFFFFFu);
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kListAdd, {4, 0x20500000}); }), (std::vector<uint32_t>{1866}));
    EXPECT_EQ(result, 0u);
    // List number 2 is past the two handle words.
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kListCreate, {2, 0}); }), (std::vector<uint32_t>{1796}));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(read32(ctx, 0x50b288), 0u);  // no third handle word is written
}

TEST_F(PageScreen, FontsAndSounds) {
    EXPECT_EQ(call_cdecl(kFontGetPage, {4}), kFontHandles[4]);
    // A bad index gives 0xFFFFFFFF without reading past the five handles.
    EXPECT_EQ(call_cdecl(kFontGetPage, {5}), 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(kFontGetPage, {0xFFFFFFFFu}), 0xFFFFFFFFu);
    // Playing is made to fail, so the next two calls tell a sound that is skipped from one that is
    // tried.
    stand_in<0x436ef0>(2, 0);
    put_words(kSamples, {11, 12, 13});
    // Sound 2 succeeds without being played, although a handle for it is in place.
    EXPECT_EQ(call_cdecl(kSoundPlayPage, {2}), 1u);
    EXPECT_TRUE(calls_to(0x436ef0).empty());
    uint32_t result = 1;
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kSoundPlayPage, {1}); }), (std::vector<uint32_t>{3225}));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(calls_to(0x436ef0)[0].args, (std::vector<uint32_t>{12, 0}));
}

TEST_F(PageScreen, ThePictureIsCopiedOrConvertedByTheDisplayPath) {
    stand_in<0x44b170>(3);
    stand_in<0x463b70>(7);
    // Handle records are 74 bytes apart and hold width, height and bytes per row from offset 12.
    // The picture has 640-byte rows, the screen 1280.
    put_words(0x50de50 + 74 * 6 + 12, {640, 480, 640});
    put_words(0x50de50 + 74 * 5 + 12, {640, 480, 1280});
    struct Case {
        uint32_t path;
        size_t copies, converts;
    };
    // Paths 0 and 1 copy the picture, and 2 and 3 convert it through the colour table. Path 4 does
    // neither, yet still returns 1.
    for (Case c : {Case{0, 1, 0}, Case{1, 1, 0}, Case{2, 0, 1}, Case{3, 0, 1}, Case{4, 0, 0}}) {
        clear_calls();
        put32(0x512a78, c.path);
        EXPECT_EQ(call_cdecl(kPictureDraw, {}), 1u);
        EXPECT_EQ(calls_to(0x44b170).size(), c.copies) << c.path;
        EXPECT_EQ(calls_to(0x463b70).size(), c.converts) << c.path;
    }
    EXPECT_EQ(calls_to(0x44b170).size(), 0u);
    put32(0x512a78, 2);
    call_cdecl(kPictureDraw, {});
    // Source, target and colour table are addresses found from their handles, followed by the two
    // row sizes, which differ because the screen has two bytes per pixel.
    EXPECT_EQ(calls_to(0x463b70)[0].args,
              (std::vector<uint32_t>{kPicture, kScreen, kColours, 640, 1280, 640, 480}));
    put32(0x512a78, 0);
    call_cdecl(kPictureDraw, {});
    // The copy path moves the whole screen as one block of 614400 bytes, with no row sizes.
    EXPECT_EQ(calls_to(0x44b170)[0].args, (std::vector<uint32_t>{kPicture, kScreen, 640 * 480 * 2}));
}

TEST_F(PageScreen, LoadingAPictureKeepsOrRebuildsTheColourTable) {
    stand_in<0x4632b0>(2, 0x513f3b);
    stand_in<0x42b800>(2);
    stand_in<0x42b5f0>(4);
    stand_in<0x461c20>(1);
    stand_in<0x463a60>(3);
    use_tracked_doubles();
    EXPECT_EQ(call_cdecl(kPictureLoad, {0x20500000}), 1u);
    // The page picture loader leaves the colour table as it is, with no rebuild.
    EXPECT_TRUE(calls_to(0x463a60).empty());
    EXPECT_EQ(calls_to(0x42b800)[0].args, (std::vector<uint32_t>{0x513f3b, kPicture}));
    EXPECT_EQ(calls_to(0x461c20)[0].args, (std::vector<uint32_t>{0x50aa64}));
    EXPECT_EQ(call_cdecl(kPanelPictureLoad, {0x20500000}), 1u);
    // The panel loader frees the old table, handle 7, and then has a new one built into the word
    // at 0x50b28c.
    EXPECT_EQ(calls_to(0x44b070)[0].args, (std::vector<uint32_t>{7}));
    EXPECT_EQ(calls_to(0x463a60)[0].args, (std::vector<uint32_t>{0x50aa64, 0x50b28c, read32(ctx, 0x512aa0)}));
    // Makes the picture read fail, which must come back as a report and a result of 0.
    text_doubles().plans[0x42b5f0].result = 0;
    uint32_t result = 1;
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kPictureLoad, {0x20500000}); }), (std::vector<uint32_t>{957}));
    EXPECT_EQ(result, 0u);
}

TEST_F(PageScreen, RedrawDrawsEverythingInOrderAndCopies) {
    stand_in<kPictureDraw>(0);
    stand_in<kAreasRenderAll>(0);
    stand_in<kDrawAll>(0);
    stand_in<0x43dfb0>(0);
    stand_in<0x7e200000>(0);
    stand_in<0x44b1b0>(6);
    // An optional page callback, held as a guest address; it runs after the picture and before the
    // areas, so it draws over one and under the other.
    put32(0x50b294, 0x7e200000);
    EXPECT_EQ(call_cdecl(kRedrawAll, {}), 1u);
    std::vector<uint32_t> order;
    // Takes in every recorded call, so an extra neighbour call would fail the test as well as a
    // wrong order.
    for (const TextCall& c : text_doubles().calls) order.push_back(c.address);
    EXPECT_EQ(order, (std::vector<uint32_t>{kPictureDraw, 0x7e200000, kAreasRenderAll, kDrawAll, 0x43dfb0}));
    EXPECT_EQ(read32(ctx, 0x50c230), kPanelColours);
    // A null callback is skipped rather than called.
    put32(0x50b294, 0);
    clear_calls();
    call_cdecl(kRedrawAll, {});
    EXPECT_TRUE(calls_to(0x7e200000).empty());
    put32(0x50aa4c, 0x2A000000);
    put32(0x512a9c, 0x500);
    EXPECT_EQ(call_cdecl(kCopyRect, {}), 1u);
    // Copies from the page screen to the address at 0x50aa4c, 480 rows of 1280 bytes each; 0x500
    // is the row size set above.
    EXPECT_EQ(calls_to(0x44b1b0)[0].args, (std::vector<uint32_t>{kScreen, 0x2A000000, 1280, 0x500, 1280, 480}));
}

// The page screen's life over doubles of its neighbours.
class PanelLife : public PageScreen {
protected:
    PanelLife() {
        stand_in<0x4632b0>(2, 0x513f3b);
        // Each sample's handle is 20 plus its slot, so a handle shows which slot was filled:
        // kSamples + 8 gets 22.
        stand_in<0x436b60>(5).effect = [](CpuContext& c) {
            write32(c, arg(c, 0), 20 + (arg(c, 0) - kSamples) / 4);
            return 1u;
        };
        stand_in<0x43d610>(2);
        // Returns its own argument, so the first two font slots come out as 0 and 1.
        stand_in<0x439e20>(1).effect = [](CpuContext& c) { return arg(c, 0); };
        // A loaded font gets 6 plus its slot, which makes slots 2 and 3 hold 8 and 9.
        stand_in<0x439440>(5).effect = [](CpuContext& c) {
            write32(c, arg(c, 0), 6 + (arg(c, 0) - kFonts) / 4);
            return 1u;
        };
        use_tracked_doubles();
        stand_in<0x44b110>(4);
        stand_in<kPictureLoad>(1);
        stand_in<0x463a60>(3);
        stand_in<0x42b5f0>(4);
        // Two bytes per pixel for any index asked; the init test later lowers it to 1.
        stand_in<0x461e90>(1, 2);
        stand_in<kPictureDraw>(0);
    }
};

TEST_F(PanelLife, InitAtSixteenBitsMakesAScreenOf1280ByteRows) {
    EXPECT_EQ(call_cdecl(kPanelInit, {0x20500000}), 1u);
    EXPECT_EQ(read32(ctx, 0x50aa60), 1280u);
    auto allocs = calls_to(0x44af30);
    ASSERT_EQ(allocs.size(), 2u);
    // The picture takes one byte per pixel, 640 * 480, and the screen two, 640 * 480 * 2.
    EXPECT_EQ(allocs[0].args[1], 307200u);
    EXPECT_EQ(allocs[1].args[1], 614400u);
    EXPECT_EQ(calls_to(0x44b110)[1].args, (std::vector<uint32_t>{read32(ctx, 0x50aa54), 640, 480, 1280}));
    EXPECT_EQ(get_bytes(kFonts, 16), (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0}));
    EXPECT_EQ(calls_to(0x439440)[0].args, (std::vector<uint32_t>{kFonts + 8, 0x513f3b, 15, 5, 1}));
    EXPECT_EQ(calls_to(0x436b60)[0].args[2], 2u);
    EXPECT_EQ(calls_to(0x436b60)[0].args[4], 96u);
    EXPECT_EQ(calls_to(kPictureDraw).size(), 1u);
    // With one byte per pixel the screen row shrinks to 640 bytes, so the row size follows the
    // display depth.
    text_doubles().plans[0x461e90].result = 1;
    call_cdecl(kPanelInit, {0x20500000});
    EXPECT_EQ(read32(ctx, 0x50aa60), 640u);
}

TEST_F(PanelLife, AFailingThirdSampleStopsBeforeTheLists) {
    // Fails only the sample in slot 2. Init must stop there, before it creates lists or allocates
    // memory, so those doubles record no call.
    text_doubles().plans[0x436b60].effect = [](CpuContext& c) { return arg(c, 0) == kSamples + 8 ? 0u : 1u; };
    uint32_t result = 1;
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kPanelInit, {0x20500000}); }), (std::vector<uint32_t>{158}));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(calls_to(0x436b60).size(), 3u);
    EXPECT_TRUE(calls_to(0x43d610).empty());
    EXPECT_TRUE(calls_to(0x44af30).empty());
}

TEST_F(PanelLife, ReleaseGoesOnPastFailures) {
    // Every sample release is refused, giving three reports, but release still frees the four
    // memory handles and both fonts and returns 1.
    stand_in<0x4370d0>(1, 0);
    stand_in<0x43d680>(1);
    stand_in<0x439550>(1);
    EXPECT_EQ(reports_of([&] { EXPECT_EQ(call_cdecl(kPanelRelease, {}), 1u); }),
              (std::vector<uint32_t>{306, 308, 310}));
    EXPECT_EQ(calls_to(0x44b070).size(), 4u);
    EXPECT_EQ(calls_to(0x439550).size(), 2u);
}

TEST_F(PanelLife, AScriptFileEmptiesThePageAndBuildsItAgain) {
    // Marks one button, one area and one entry of the table at 0x50a440 as live, so that the
    // emptying can be seen in all three.
    put32(kTable + 119 * 2, 1);
    put32(area(5), 1);
    put32(0x50a440 + 4, 1);
    // Opening the script hands back handle 40 through the first argument.
    stand_in<0x43f540>(2).effect = [](CpuContext& c) {
        write32(c, arg(c, 0), 40);
        return 1u;
    };
    // The script run itself fails, yet the page has already been emptied by then: all three marks
    // are gone although the call returns 0.
    stand_in<0x43f6e0>(1, 0);
    uint32_t result = 1;
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kScriptFileRun, {0x20500000}); }), (std::vector<uint32_t>{409}));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(read32(ctx, kTable + 119 * 2), 0u);
    EXPECT_EQ(read32(ctx, area(5)), 0u);
    EXPECT_EQ(read32(ctx, 0x50a440 + 4), 0u);
    // The button table is left as after loading, with the hot number at 0xFFFFFFFE.
    EXPECT_EQ(read32(ctx, 0x509a30), 0xFFFFFFFEu);
    EXPECT_TRUE(calls_to(0x44b070).empty());
    text_doubles().plans[0x43f6e0].result = 1;
    EXPECT_EQ(call_cdecl(kScriptFileRun, {0x20500000}), 1u);
    // After a successful run the script's handle 40 is released.
    EXPECT_EQ(calls_to(0x44b070)[0].args, (std::vector<uint32_t>{40}));
}

}  // namespace
}  // namespace recomp::test
