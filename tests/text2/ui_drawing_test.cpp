// The interface drawing of the unit screen and the status block: the Def67 card, the pip gauge and panel, the
// stat row and small elements, the entity status block, its item icons and the bottom strip.
#include <gtest/gtest.h>

#include "text2/text2_fixture.h"

namespace recomp::test {
namespace {

// Guest addresses of neighbours that the tests replace with recording doubles. kDrawText has to
// stay equal to kDrawTextAddress of the fixture header, because the recorder reads the drawn
// string out of argument 1 for that address alone.
constexpr uint32_t kClip = 0x447b20, kSprite = 0x4475d0, kPutPixel = 0x463c40, kRgb565 = 0x463c10,
                   kSetTarget = 0x439be0, kDrawText = 0x439610, kMeasure = 0x439c60, kStrtabSelect = 0x471090,
                   kStrtabGet = 0x470fe0, kCopyRect = 0x44b1b0, kDisplayValue = 0x461e90;
// Guest addresses of the drawing routines under test. StatusBlock puts doubles over several of
// them, since there the calls that the block makes to its elements are what is checked.
constexpr uint32_t kCard = 0x474220, kGauge = 0x474850, kPanel = 0x474dd0, kRow = 0x473ec0, kSet3 = 0x474150,
                   kBadge = 0x474af0, kLeft = 0x474bd0, kStatus = 0x474c40, kBlock = 0x4756d0, kStrip = 0x4758f0,
                   kIcons = 0x475a60;
constexpr uint32_t kStats[] = {0x475120, 0x475240, 0x4752a0, 0x475340, 0x475550, 0x475590};
constexpr uint32_t kDef67B = 0x475340, kDef67A = 0x4752a0;
constexpr uint32_t kTracked = 0x50de50, kBlitTable = 0x50c230, kTargetBuffer = 0x516768, kTargetPitch = 0x51676c;
// Indexed by slot, 1 to 5; element 0 is a filler so that a slot number serves as the index without
// a shift. The addresses can't be computed from the slot: in kTableWords slot 5 lies below slot 4.
constexpr uint32_t kSetWords[6] = {0, 0x517b98, 0x517b9c, 0x517ba0, 0x517ba4, 0x517ba8};
constexpr uint32_t kTableWords[6] = {0, 0x516b74, 0x516f7c, 0x517384, 0x517b94, 0x51778c};
// Set s begins at kSets + 0x10000 * s and table s at kTables + 0x1000 * s, so a recorded address
// tells its slot: 0x2E030000 is set 3.
constexpr uint32_t kSets = 0x2E000000, kTables = 0x2E800000, kBuffer = 0x2D000000, kPitch = 640;
constexpr uint32_t kRecord = 0x2F000000, kName = 0x2F100000, kDef67 = 0x51b2c0, kTypes = 0x51c020;

// A sprite of the recorded calls: set slot, frame, left, top.
struct Sprite {
    int slot;
    uint32_t frame;
    int32_t x, y;
    bool operator==(const Sprite&) const = default;
};
// A text of the recorded calls: text, x, y, colour, shadow, alignment.
struct Text {
    std::string text;
    int32_t x, y;
    uint32_t colour, shadow, alignment;
    bool operator==(const Text&) const = default;
};

// Lays out the guest memory that the drawing reads: five sprite sets, five tables, the handles
// that lead to them and a target buffer. Sprites, pixels and texts end in recorders, so the tests
// compare calls and their arguments, not pixels in the buffer.
class UiDrawing : public Text2Test {
protected:
    UiDrawing() {
        bind_host_import(0x52584c, "user32.dll", "wsprintfA");
        put_text(0x4ccb64, "%d/%d");
        put_text(0x4ccb60, "--");
        put_text(0x4c11cc, "%d");
        put_text(0x4ca958, "*");
        put_text(0x4c4884, "inf");
        stand_in<kClip>(4);
        stand_in<kSprite>(6);
        stand_in<kPutPixel>(6);
        // Packs like the game so that the colours passed on to the pixel calls can be checked: 5
        // bits of red, 6 of green, 5 of blue. (0, 232, 255) gives 0x740 + 31 = 0x75f.
        stand_in<kRgb565>(3, [](CpuContext& c) {
            return ((arg(c, 0) & 0xf8) << 8) + ((arg(c, 1) & ~3u) << 3) + (arg(c, 2) >> 3);
        });
        stand_in<kSetTarget>(3);
        stand_in<kDrawText>(10);
        // Every set has 40 frames; frame f is f + 10 wide and 30 high, with its origin at (2, 3); frame 8 of set 1
        // is 50 high.
        for (int slot = 1; slot <= 5; ++slot) {
            // A set is a 32-byte header and then frames of 36 bytes; +4 holds the frame count and
            // +12 the offset of the first frame. Forty frames end at 32 + 36 * 40 = 1472, well
            // inside the 0x10000 between two sets.
            uint32_t set = kSets + 0x10000 * slot;
            put32(set + 4, 40);
            put32(set + 12, 32);
            for (uint32_t f = 0; f < 40; ++f) {
                uint32_t frame = set + 32 + 36 * f;
                put32(frame + 4, f + 10);
                put32(frame + 8, slot == 1 && f == 8 ? 50 : 30);
                put32(frame + 0x1c, 2);
                put32(frame + 0x20, 3);
            }
            // The game's words hold handles, not addresses: 61 to 65 for the sets and 71 to 75 for
            // the tables. Both the entry and the word are needed before a routine can reach a set.
            tracked(60 + slot, set);
            tracked(70 + slot, kTables + 0x1000 * slot);
            put32(kSetWords[slot], 60 + slot);
            put32(kTableWords[slot], 70 + slot);
        }
        put32(kTargetBuffer, kBuffer);
        put32(kTargetPitch, kPitch);
    }
    // Writes the entry that turns a handle into an address; entries are 74 bytes apart. The
    // leading 1 marks the entry as in use, and the strip test clears that word to have a handle
    // refused. Only the strip test gives rows and pitch.
    void tracked(uint32_t handle, uint32_t block, uint32_t rows = 0, uint32_t pitch = 0) {
        uint32_t entry = kTracked + 74 * handle;
        put_words(entry, {1, block, 0, 0, rows, pitch});
    }
    static int slot_of(uint32_t set) { return static_cast<int>((set - kSets) / 0x10000); }
    // Reads back arguments 0, 1, 4 and 5 of the sprite calls in the order they were made.
    // Arguments 2 and 3, the target and its pitch, are left out here and checked in the icon
    // tests. Positions are signed, as an element may start left of its anchor.
    std::vector<Sprite> sprites() const {
        std::vector<Sprite> out;
        for (const Text2Call& c : calls_to(kSprite))
            out.push_back({slot_of(c.args[0]), c.args[1], static_cast<int32_t>(c.args[4]), static_cast<int32_t>(c.args[5])});
        return out;
    }
    // The string is the copy the recorder made during the call, so a guest buffer that is
    // formatted again for a later text can't change it.
    std::vector<Text> texts() const {
        std::vector<Text> out;
        for (const Text2Call& c : calls_to(kDrawText))
            out.push_back({c.text, static_cast<int32_t>(c.args[2]), static_cast<int32_t>(c.args[3]), c.args[5], c.args[6],
                           c.args[9]});
        return out;
    }
};

// --- The card -------------------------------------------------------------------------------------------------

class Card : public UiDrawing {
protected:
    static constexpr int32_t x = 100, y = 200;
    // Draws the card at (100, 200). charge and limit drive the bar, count and count_limit the text
    // such as "0/9", mode the icon and picture the frame of set 4. The fixed 12 comes back as the
    // text "12".
    uint32_t draw(uint32_t entry, uint32_t charge, uint32_t limit, uint32_t mode = 0, uint32_t count = 3,
                  uint32_t count_limit = 9, uint32_t picture = 4) {
        put_text(kName, "Lancer");
        return call_cdecl(kCard, {7, u(x), u(y), entry, picture, kName, count, count_limit, charge, limit, mode, 12,
                                  254, 0, 0});
    }
    void SetUp() override {
        // The word written here covers bytes +56 to +59, so byte +58 has to be set after it or the
        // 10 would be lost.
        put_words(kDef67 + 67 * 5 + 56, {0});  // entry 5: byte +58 = 0, +61 = 0, +66 = 0
        write8(ctx, kDef67 + 67 * 5 + 58, 10);
        write8(ctx, kDef67 + 67 * 5 + 66, 6);
    }
};

TEST_F(Card, AFullChargeDrawsThirtyColumnsRisingInHeightAndGreen) {
    EXPECT_EQ(draw(5, 20, 20), 1u);
    const int heights[30] = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 5, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Groups the pixels by their x; within a column the calls keep their order, which is what lets
    // the first and the last row be compared.
    std::map<int32_t, std::vector<int32_t>> columns;
    for (const Text2Call& c : calls_to(kPutPixel)) {
        EXPECT_EQ(c.args[0], kBuffer);
        EXPECT_EQ(c.args[4], kPitch);
        columns[static_cast<int32_t>(c.args[1])].push_back(static_cast<int32_t>(c.args[2]));
    }
    ASSERT_EQ(columns.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        std::vector<int32_t>& rows = columns[x + 43 + i];
        ASSERT_EQ(rows.size(), static_cast<size_t>(heights[i])) << "column " << i;
        // A column is drawn upwards from row 219. The last one, 16 high, ends at row 220 - 16 =
        // 204.
        EXPECT_EQ(rows.front(), y + 19);
        EXPECT_EQ(rows.back(), y + 20 - heights[i]);
    }
    // Byte +58 (10) is below the limit: blue, no red, green 8 a column.
    std::vector<Text2Call> packs = calls_to(kRgb565);
    ASSERT_EQ(packs.size(), 30u);
    for (uint32_t i = 0; i < 30; ++i) EXPECT_EQ(packs[i].args, (std::vector<uint32_t>{0, 8 * i, 255}));
}

// A charge short of its limit draws charge x 30 / limit columns (the remainder dropped), each as high as the
// schedule of the full bar has it there, green rising by 8 a column. The bar is blue (no red, blue 255) while the
// entry's byte +58 (10) is below the charge limit and red (red 255, no blue) when it is not.
TEST_F(Card, APartChargeDrawsItsShareOfTheColumnsBlueBelowTheLimitOfByte58AndRedElse) {
    const int heights[30] = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 5, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case {
        uint32_t charge, limit;
        int columns;
        uint32_t red, blue;
    } cases[] = {
        {7, 20, 10, 0, 255},   // 210 / 20; byte +58 below 20
        {3, 7, 12, 255, 0},    // 90 / 7; byte +58 not below 7
        {1, 29, 1, 0, 255},    // 30 / 29
        {6, 10, 18, 255, 0},   // byte +58 equal to the limit: not below it
        {19, 23, 24, 0, 255},  // 570 / 23
    };
    for (const Case& c : cases) {
        // Without this the pixels of the case before would fall into the same columns and make
        // them too high.
        text2_calls().clear();
        draw(5, c.charge, c.limit);
        const std::string what = std::to_string(c.charge) + "/" + std::to_string(c.limit);
        std::map<int32_t, std::vector<int32_t>> columns;
        for (const Text2Call& p : calls_to(kPutPixel)) columns[static_cast<int32_t>(p.args[1])].push_back(static_cast<int32_t>(p.args[2]));
        ASSERT_EQ(columns.size(), static_cast<size_t>(c.columns)) << what;
        for (int i = 0; i < c.columns; ++i) {
            ASSERT_EQ(columns[x + 43 + i].size(), static_cast<size_t>(heights[i])) << what << " column " << i;
            EXPECT_EQ(columns[x + 43 + i].front(), y + 19) << what << " column " << i;
        }
        std::vector<Text2Call> packs = calls_to(kRgb565);
        ASSERT_EQ(packs.size(), static_cast<size_t>(c.columns)) << what;
        for (uint32_t i = 0; i < packs.size(); ++i)
            EXPECT_EQ(packs[i].args, (std::vector<uint32_t>{c.red, 8 * i, c.blue})) << what << " column " << i;
        // Each pixel in its column's colour.
        for (const Text2Call& p : calls_to(kPutPixel)) {
            const uint32_t i = p.args[1] - (x + 43);
            // The colour must be the one packed for this very column. In column 9 of the 3/7 case,
            // red 255 gives 0xf800 and green 72 gives 0x240, so the pixel is 0xfa40.
            EXPECT_EQ(p.args[3], ((c.red & 0xf8) << 8) + ((8 * i & ~3u) << 3) + (c.blue >> 3)) << what;
        }
    }
}

TEST_F(Card, TheFullCardDrawsPicturesFrameNumbersArrowAndModeIcon) {
    // A charge of 0 leaves out the bar but nothing else. Count 0 turns the "0/9" red, and mode 3
    // brings the fifth sprite, frame 23. The set 3 picture is expected at its anchor less the
    // origin (2, 3), while frame 7 sits on the card's own corner.
    draw(5, 0, 20, 3, 0, 9, 40);
    EXPECT_TRUE(calls_to(kPutPixel).empty());
    // Pictures by their origins (set 4's frame 40 is past its last: frame 0), the frame, the arrow, the icon.
    EXPECT_EQ(sprites(), (std::vector<Sprite>{{3, 6, x + 31, y + 4}, {4, 0, x + 21, y + 24}, {1, 7, x, y},
                                              {1, 25, x - 22, y + 31}, {1, 23, x + 26, y + 24}}));
    EXPECT_EQ(texts(), (std::vector<Text>{{"Lancer", x + 17, y - 3, 0xffff, 0x18e3, 2},
                                          {"0/9", x + 10, y + 36, 0xf800, 0x6000, 2},
                                          {"12", x + 14, y + 36, 0xfca0, 0x6180, 2},
                                          {"*", x + 37, y + 36, 0xffff, 0x632c, 2}}));
    // The table of set 1 is left selected, as the last sprite drawn comes from that set.
    EXPECT_EQ(read32(ctx, kBlitTable), kTables + 0x1000);
}

TEST_F(Card, EntriesSeventeenToThirtySevenDrawTheNameAlone) {
    for (uint32_t entry : {17u, 20u, 37u}) {
        text2_calls().clear();
        // A full charge and mode 1 would bring a bar and an icon on a lower entry, so their
        // absence here is due to the entry number. Entry 16, just below the range, gets its four
        // texts again.
        draw(entry, 20, 20, 1);
        EXPECT_TRUE(sprites().empty()) << entry;
        EXPECT_TRUE(calls_to(kPutPixel).empty());
        ASSERT_EQ(texts().size(), 1u);
        EXPECT_EQ(texts()[0].text, "Lancer");
    }
    text2_calls().clear();
    draw(16, 0, 20);
    EXPECT_EQ(texts().size(), 4u);
}

TEST_F(Card, ModesPickTheirIconsThroughTheTableAndNoLimitShowsTheFixedText) {
    for (uint32_t mode = 0; mode <= 6; ++mode) {
        text2_calls().clear();
        // A count limit of 255 means no limit, so the text is "--" in white and not "1/255".
        draw(5, 0, 20, mode, 1, 255);
        std::vector<Sprite> drawn = sprites();
        // Modes 0 and 6 lie on either side of the five that have an icon. The icon is drawn last,
        // which is why back() finds it; mode 1 uses element 0 of the frame table.
        bool icon = mode >= 1 && mode <= 5;
        ASSERT_EQ(drawn.size(), icon ? 5u : 4u) << mode;
        if (icon) {
            EXPECT_EQ(drawn.back().frame, text2_data::kModeIconFrames[mode - 1]);
        }
        EXPECT_EQ(texts()[1].text, "--");
        EXPECT_EQ(texts()[1].colour, 0xffffu);
    }
}

TEST_F(Card, ABadChargeLimitGivesAFullBarAndNoMore) {
    // A limit of 0 can't be divided by, and 200 * 30 / 20 would be 300 columns. Both must end as
    // the 30 columns of a full bar.
    for (auto [charge, limit] : {std::pair{5u, 0u}, std::pair{200u, 20u}}) {
        text2_calls().clear();
        draw(5, charge, limit);
        EXPECT_EQ(calls_to(kRgb565).size(), 30u);
        // The height schedule summed by equal heights: five columns of 1, five of 2, four of 3,
        // three of 4, two of 5, then 6 to 16, which add up to 121. That makes 170 pixels.
        EXPECT_EQ(calls_to(kPutPixel).size(), 5u + 10 + 12 + 12 + 10 + (6 + 16) * 11 / 2 + 0u);
    }
}

// --- Gauge, panel and elements -----------------------------------------------------------------------------------

TEST_F(UiDrawing, GaugePipsStandFromTheBottomOfItsFrame) {
    // h8 is the height that the fixture gives frame 8 of set 1. Pips are placed from the bottom of
    // that frame, so changing one number without the other breaks the expected rows.
    constexpr int32_t x = 50, y = 60, h8 = 50;
    call_cdecl(kGauge, {u(x), u(y), 12, 0, 0, 0});
    EXPECT_EQ(sprites(), (std::vector<Sprite>{{1, 8, x, y}, {1, 9, x + 7, y + h8 - 4}}));
    text2_calls().clear();
    // An amount of 12 gave one pip; 200 gives twelve and no more, each 4 rows above the last, so
    // the top one is at y + 50 - 48. The two frame 18 marks and the three after them start at the
    // same spot and rise by 7 rows, the later ones drawn over the earlier.
    call_cdecl(kGauge, {u(x), u(y), 200, 11, 5, 2});
    std::vector<Sprite> drawn = sprites();
    ASSERT_EQ(drawn.size(), 1u + 12 + 2 + 3);
    EXPECT_EQ(drawn[12], (Sprite{1, 9, x + 7, y + h8 - 48}));
    EXPECT_EQ(std::vector<Sprite>(drawn.end() - 5, drawn.end()),
              (std::vector<Sprite>{{1, 18, x + 23, y + h8 - 24}, {1, 18, x + 23, y + h8 - 31},
                                   {1, 16, x + 23, y + h8 - 24}, {1, 15, x + 23, y + h8 - 31},
                                   {1, 14, x + 23, y + h8 - 38}}));
}

TEST_F(UiDrawing, PanelColumnsKindFrameTextsAndRow) {
    constexpr int32_t x = 70, y = 118;
    // The sprites come as one, a column of ten, the kind's frame, another ten and a row of two.
    // The 11 with its limit of 10 yields no eleventh pip. 5 of 10 is written in red, and a stock
    // of 255 as "inf".
    call_cdecl(kPanel, {3, u(x), u(y), 7, 5, 10, 11, 10, 255, 0, 2});
    std::vector<Sprite> drawn = sprites();
    ASSERT_EQ(drawn.size(), 1u + 10 + 1 + 10 + 2);
    EXPECT_EQ(drawn[10], (Sprite{1, 9, x + 14, y - 25}));
    EXPECT_EQ(drawn[11], (Sprite{1, 26, x + 26, y + 10}));
    EXPECT_EQ(drawn[21], (Sprite{1, 9, x + 42, y + 5}));
    EXPECT_EQ(drawn[23], (Sprite{1, 10, x + 44, y + 28}));
    EXPECT_EQ(texts(), (std::vector<Text>{{"inf", x + 53, y - 7, 0xffe0, 0x5ac0, 0}, {"5/10", x, y + 32, 0xf800, 0x9800, 0}}));
    for (auto [stock, colour] : {std::pair{1u, 0xf800u}, std::pair{2u, 0xffe0u}}) {
        text2_calls().clear();
        // A stock of 1 is red and 2 is already yellow; 6 of 10 is white where 5 of 10 was red.
        // With 0 and 0 for the first column no pip is drawn there, so the kind's frame moves up
        // from sprite 11 to sprite 1.
        call_cdecl(kPanel, {3, u(x), u(y), 1, 6, 10, 0, 0, stock, 0, 0});
        EXPECT_EQ(texts()[0], (Text{std::to_string(stock), x + 53, y - 7, colour, colour == 0xf800 ? 0x5800u : 0x5ac0u, 0}));
        EXPECT_EQ(texts()[1].colour, 0xffffu);
        EXPECT_EQ(sprites()[1].frame, 13u);
    }
}

TEST_F(UiDrawing, StatRowFillsLeftwardsAndEmptiesRightwards) {
    constexpr int32_t x = 340, y = 110;
    // Five and two give two frame 19 pips stepping left from x + 10, then three frame 10 pips
    // stepping right from x + 20, 5 apart.
    EXPECT_EQ(call_cdecl(kRow, {0, 3, u(x), u(y), 5, 2}), 1u);
    EXPECT_EQ(sprites(), (std::vector<Sprite>{{1, text2_data::kStatRowFrames[0], x, y}, {1, 19, x + 10, y + 30},
                                              {1, 19, x + 5, y + 30}, {1, 10, x + 20, y + 30},
                                              {1, 10, x + 25, y + 30}, {1, 10, x + 30, y + 30}}));
    for (uint32_t kind = 0; kind < 6; ++kind) {
        text2_calls().clear();
        // Here the second number, 4, exceeds the first, 1: four pips still follow the label and no
        // negative rest is drawn.
        call_cdecl(kRow, {kind, 3, u(x), u(y), 1, 4});
        EXPECT_EQ(sprites().size(), 5u);
        EXPECT_EQ(sprites()[0].frame, text2_data::kStatRowFrames[kind]);
    }
    text2_calls().clear();
    // Kind 6 is the first past the six label frames; the routine returns 0 before it draws
    // anything.
    EXPECT_EQ(call_cdecl(kRow, {6, 3, u(x), u(y), 5, 2}), 0u);
    EXPECT_TRUE(sprites().empty());
}

TEST_F(UiDrawing, PicturesFallBackToFrameZeroAndTheBadgeCentresItsNumber) {
    // Frame 39 is the last of the set's 40, so 40 is the first number that falls back to frame 0.
    // Both land at (98, 97), the anchor less the origin (2, 3).
    call_cdecl(kSet3, {100, 100, 40});
    call_cdecl(kSet3, {100, 100, 39});
    EXPECT_EQ(sprites(), (std::vector<Sprite>{{3, 0, 98, 97}, {3, 39, 98, 97}}));
    call_cdecl(kBadge, {4, 10, 20, 87});
    EXPECT_EQ(texts(), (std::vector<Text>{{"87", 21, 34, 0xffff, 0x7bef, 1}}));
}

// Adds doubles for text measuring and the string tables. Each string reads as "w" and its number,
// so a drawn text shows which one was asked for.
class StatusWord : public UiDrawing {
protected:
    StatusWord() {
        stand_in<kMeasure>(3, [](CpuContext& c) {
            // Each name measures 40 wide, written through the third argument. The word is then
            // expected at 60 + 40 + 4 = 104.
            write32(c, arg(c, 2), 40);
            return 1u;
        });
        stand_in<kStrtabSelect>(1, [](CpuContext& c) {
            // Keeps the selected table in the game's own word, so a test can see whether the
            // routine put the former table back.
            write32(c, 0x514328, arg(c, 0));
            return 1u;
        });
        stand_in<kStrtabGet>(1, [](CpuContext& c) {
            // Each string gets 16 bytes of its own, so fetching a second one doesn't overwrite the
            // first.
            uint32_t text = 0x2F200000 + 16 * arg(c, 0);
            write_guest_cstr(c, text, "w" + std::to_string(arg(c, 0)));
            return text;
        });
        put_text(kName, "Lancer");
    }
    std::vector<Text> word(uint32_t left, uint32_t mode, uint32_t count) {
        text2_calls().clear();
        EXPECT_EQ(call_cdecl(kStatus, {3, 60, 397, kName, left, mode, count}), 1u);
        return texts();
    }
};

TEST_F(StatusWord, TheWordFollowsTheStateInItsOrderOfTests) {
    put32(0x514328, 1);
    // The tests run in this order: mode 0 gives 70 whatever is left, mode 1 gives 71 even with
    // count 0, then count 0 gives 73 even with nothing left, then nothing left gives 72. 0x101 and
    // 0x100 show that only the low byte of mode and left is looked at.
    EXPECT_EQ(word(5, 0, 0), (std::vector<Text>{{"w70", 104, 397, 0xf800, 0x6000, 0}}));
    EXPECT_EQ(word(0, 0x101, 0), (std::vector<Text>{{"w71", 104, 397, 0x9980, 0x60e0, 0}}));
    EXPECT_EQ(word(0, 2, 0), (std::vector<Text>{{"w73", 104, 397, 0xf800, 0x6000, 0}}));
    EXPECT_EQ(word(0x100, 2, 3), (std::vector<Text>{{"w72", 104, 397, 0xfcc0, 0x61e0, 0}}));
    EXPECT_EQ(read32(ctx, 0x514328), 1u);
    EXPECT_TRUE(word(1, 2, 3).empty());
    // With 0xFFFFFFFF as the former table there is nothing to go back to, and table 3 stays
    // selected.
    put32(0x514328, 0xFFFFFFFFu);
    word(5, 0, 0);
    EXPECT_EQ(read32(ctx, 0x514328), 3u);
}

// --- The status block, icons and strip ------------------------------------------------------------------------

class StatusBlock : public UiDrawing {
protected:
    StatusBlock() {
        stand_in<0x475100>(2);
        // The block's elements are replaced as well, so this class checks which elements are
        // called, in what order and with what arguments, not what they draw.
        for (uint32_t routine : {kCard, kGauge, kPanel, kBadge, kLeft, kStatus, kIcons}) plan_routine(routine);
        plan_stat<0x475120>(4);
        plan_stat<0x475240>(15);
        plan_stat<0x4752a0>(9);
        plan_stat<0x475340>(3);
        plan_stat<0x475550>(2);
        plan_stat<0x475590>(1);
        std::string name = "Ranger";
        for (size_t i = 0; i <= name.size(); ++i) write8(ctx, kRecord + i, i < name.size() ? name[i] : 0);
        // Record fields by offset. Byte +22 must not be 0 or the block draws nothing, +63 picks
        // entry 5 filled below, and +76 picks type 3, whose kind type_kind sets.
        const std::pair<uint32_t, uint8_t> bytes[] = {{21, 33}, {22, 8}, {23, 50}, {24, 24}, {25, 2}, {54, 4}, {55, 6},
                                                      {56, 1}, {61, 7}, {62, 5}, {63, 5}, {64, 2}, {76, 3}};
        for (auto [offset, value] : bytes) write8(ctx, kRecord + offset, static_cast<uint8_t>(value));
        const std::pair<uint32_t, uint8_t> entry[] = {{49, 11}, {55, 12}, {59, 13}, {60, 14}, {65, 15}};
        for (auto [offset, value] : entry) write8(ctx, kDef67 + 67 * 5 + offset, value);
    }
    // stand_in takes the address as a template argument, so an address known only at run time has
    // to be mapped to its instantiation here. A routine added to the loop above needs a case too,
    // or it silently stays the real one.
    void plan_routine(uint32_t routine) {
        switch (routine) {
            case kCard: stand_in<kCard>(15); break;
            case kGauge: stand_in<kGauge>(6); break;
            case kPanel: stand_in<kPanel>(11); break;
            case kBadge: stand_in<kBadge>(4); break;
            case kLeft: stand_in<kLeft>(4); break;
            case kStatus: stand_in<kStatus>(7); break;
            case kIcons: stand_in<kIcons>(6); break;
        }
    }
    template <uint32_t Address>
    void plan_stat(uint32_t value) {
        stand_in<Address>(1, [value](CpuContext&) { return value; });
    }
    // Sets byte +121 of the 126-byte entry for type 3, the type that the record names in byte +76.
    uint32_t type_kind(uint8_t kind) {
        write8(ctx, kTypes + 126 * 3 + 121, kind);
        return kind;
    }
};

TEST_F(StatusBlock, TheFullBlockComposesItsElementsInOrder) {
    type_kind(0);
    call_cdecl(kBlock, {kRecord, kBuffer, kPitch, 60, 415, 0, 2, 9});
    // The value routines are recorded too, so the order covers the reads between the elements.
    // kDef67B appears twice, once before the status word and once for the card.
    EXPECT_EQ(order(), (std::vector<uint32_t>{0x475100, kLeft, kDef67B, kStatus, 0x475590, 0x475120, 0x475240, kPanel,
                                              0x475550, kGauge, kDef67B, kDef67A, kCard, kBadge, kIcons}));
    // The elements sit at fixed offsets from the block's (60, 415): this one and the status word
    // 18 rows above, the panel 10 below, the gauge at (+75, -10), the card at (+145, 0), the badge
    // at (+235, +15) and the icons at (+275, -10).
    EXPECT_EQ(calls_to(kLeft)[0].args, (std::vector<uint32_t>{2, 60, 397, kRecord}));
    // 254 is 3 - 5 cut to a byte: the 3 that kDef67B answers less the 5 in byte +62 of the record.
    EXPECT_EQ(calls_to(kStatus)[0].args, (std::vector<uint32_t>{2, 60, 397, kRecord, 254, 2, 7}));
    EXPECT_EQ(calls_to(kPanel)[0].args, (std::vector<uint32_t>{2, 60, 425, 0, 8, 15, 4, 6, 2, 4, 1}));
    EXPECT_EQ(calls_to(kGauge)[0].args, (std::vector<uint32_t>{135, 405, 50, 24, 1, 2}));
    // The name is read from the entry itself at +1, while 12, 14, 11, 13 and 15 are its bytes +55,
    // +60, +49, +59 and +65. The limits 9 and 3 come from the two value routines.
    EXPECT_EQ(calls_to(kCard)[0].args, (std::vector<uint32_t>{2, 205, 415, 5, 12, kDef67 + 67 * 5 + 1, 7, 9, 5, 3, 2,
                                                              14, 11, 13, 15}));
    EXPECT_EQ(calls_to(kBadge)[0].args, (std::vector<uint32_t>{9, 295, 430, 33}));
    EXPECT_EQ(calls_to(kIcons)[0].args, (std::vector<uint32_t>{kRecord, kBuffer, kPitch, 335, 405, 0}));
}

TEST_F(StatusBlock, CompactDrawsThePanelAloneAndKindOneHasNoCard) {
    type_kind(1);
    call_cdecl(kBlock, {kRecord, kBuffer, kPitch, 60, 415, 1, 2, 9});
    EXPECT_EQ(calls_to(kPanel).size(), 1u);
    EXPECT_TRUE(calls_to(kLeft).empty() && calls_to(kGauge).empty() && calls_to(kIcons).empty());
    text2_calls().clear();
    // The sixth argument is 0 again, so the missing card is due to kind 1 and not to the compact
    // form.
    call_cdecl(kBlock, {kRecord, kBuffer, kPitch, 60, 415, 0, 2, 9});
    EXPECT_TRUE(calls_to(kCard).empty());
    EXPECT_EQ(calls_to(kBadge).size(), 1u);
    EXPECT_EQ(calls_to(kIcons).size(), 1u);
    text2_calls().clear();
    // Byte +22 at 0 marks a free record: the block returns before its first call.
    write8(ctx, kRecord + 22, 0);
    call_cdecl(kBlock, {kRecord, kBuffer, kPitch, 60, 415, 0, 2, 9});
    EXPECT_TRUE(text2_calls().empty());
}

class ItemIcons : public UiDrawing {
protected:
    // Marks the given items as carried, draws the icons at (100, 200) into a target of its own and
    // returns the sprites. The flags are cleared first, so nothing stays from an earlier call, and
    // byte +22 is set because a free record draws nothing.
    std::vector<Sprite> icons(std::initializer_list<uint32_t> items, uint8_t refund, uint32_t layout) {
        for (uint32_t i = 0; i < 21; ++i) write8(ctx, kRecord + 33 + i, 0);
        for (uint32_t i : items) write8(ctx, kRecord + 33 + i, 1);
        write8(ctx, kRecord + 22, 5);
        write8(ctx, kRecord + 88, refund);
        text2_calls().clear();
        call_cdecl(kIcons, {kRecord, 0x2C000000, 320, 100, 200, layout});
        return sprites();
    }
};

TEST_F(ItemIcons, LayoutsPlaceTheIconsInTheirCells) {
    // Origins (2, 3) are taken off every anchor.
    EXPECT_EQ(icons({17, 9}, 0, 1), (std::vector<Sprite>{{2, 5, 174, 197}, {2, 11, 155, 212}}));
    EXPECT_EQ(icons({17, 9}, 0, 0), (std::vector<Sprite>{{2, 5, 134, 233}, {2, 11, 116, 233}}));
    EXPECT_EQ(icons({0, 1, 7}, 0, 0), (std::vector<Sprite>{{2, 0, 98, 197}, {2, 1, 98, 197}, {2, 10, 98, 233}}));
    EXPECT_EQ(read32(ctx, kTargetBuffer), 0x2C000000u);
    EXPECT_EQ(read32(ctx, kBlitTable), kTables + 0x2000);
    EXPECT_EQ(icons({3}, 1, 0), (std::vector<Sprite>{{2, 6, 98, 215}}));
    EXPECT_TRUE(icons({3}, 255, 0).empty());
    EXPECT_TRUE(icons({3}, 0, 0).empty());
    // Item 5 does have an icon, frame 2, but only a flag of exactly 1 draws it.
    write8(ctx, kRecord + 33 + 5, 2);  // carried for the setters, but no icon
    text2_calls().clear();
    call_cdecl(kIcons, {kRecord, 0x2C000000, 320, 100, 200, 0});
    EXPECT_TRUE(sprites().empty());
}

TEST_F(ItemIcons, EveryIconHasItsFrameAndItsCellInBothLayouts) {
    // Set 2's frames get origins of their own, so an icon placed by another frame's origin is seen.
    uint32_t set = kSets + 0x20000;
    // Frame f gets the origin (f + 1, 2f + 1), so no two frames share one; frame 11 has (12, 23).
    for (uint32_t f = 0; f < 12; ++f) {
        put32(set + 32 + 36 * f + 0x1c, f + 1);
        put32(set + 32 + 36 * f + 0x20, 2 * f + 1);
    }
    struct Case { uint32_t item, frame; int32_t column0, row0, column1, row1; };
    // The rows stand in the order in which the icons are drawn, which is neither item nor frame
    // order. Layout 0 fills a grid of three by three, layout 1 a row of five over a row of four.
    // Items 0 and 1, 3 and 4, and 15 and 16 share a cell in both.
    const Case cases[] = {{0, 0, 0, 0, 0, 0},  {1, 1, 0, 0, 0, 0},  {5, 2, 1, 0, 1, 0},   {14, 4, 2, 0, 2, 0},
                          {3, 6, 0, 1, 3, 0},  {4, 7, 0, 1, 3, 0},  {17, 5, 2, 2, 4, 0},  {6, 3, 1, 1, 0, 1},
                          {15, 8, 2, 1, 1, 1}, {16, 9, 2, 1, 1, 1}, {7, 10, 0, 2, 2, 1},  {9, 11, 1, 2, 3, 1}};
    // Works out the expected sprite from cell and origin. Item 9 in layout 1 is column 3, row 1,
    // frame 11: 100 + 57 - 12 = 145 and 200 + 15 - 23 = 192.
    auto icon = [](const Case& c, uint32_t layout) {
        int32_t across = layout == 0 ? 18 : 19, down = layout == 0 ? 18 : 15;
        int32_t column = layout == 0 ? c.column0 : c.column1, row = layout == 0 ? c.row0 : c.row1;
        return Sprite{2, c.frame, 100 + column * across - static_cast<int32_t>(c.frame + 1),
                      200 + row * down - static_cast<int32_t>(2 * c.frame + 1)};
    };
    for (uint32_t layout : {0u, 1u}) {
        std::vector<Sprite> all;
        for (const Case& c : cases) {
            EXPECT_EQ(icons({c.item}, 1, layout), (std::vector<Sprite>{icon(c, layout)}))
                << "item " << c.item << ", layout " << layout;
            for (const Text2Call& call : calls_to(kSprite)) {
                EXPECT_EQ(call.args[2], 0x2C000000u);
                EXPECT_EQ(call.args[3], 320u);
            }
            all.push_back(icon(c, layout));
        }
        // All carried: drawn in the table's order, the later icon of a shared cell over the earlier.
        EXPECT_EQ(icons({9, 7, 16, 15, 6, 17, 4, 3, 14, 5, 1, 0}, 1, layout), all) << "layout " << layout;
    }
    // Items without an icon draw nothing; items 3 and 4 need a refund value that is neither 0 nor 255.
    EXPECT_TRUE(icons({2, 8, 10, 11, 12, 13, 18, 19, 20}, 1, 0).empty());
    for (int refund : {0, 255}) EXPECT_TRUE(icons({3, 4}, static_cast<uint8_t>(refund), 1).empty()) << refund;
    EXPECT_EQ(icons({3, 4}, 254, 1).size(), 2u);
}

TEST_F(ItemIcons, AFreeRecordDrawsNothingAndKeepsTheTargetColoursAndClip) {
    for (uint32_t i = 0; i < 21; ++i) write8(ctx, kRecord + 33 + i, 1);
    write8(ctx, kRecord + 88, 1);
    write8(ctx, kRecord + 22, 0);
    // A value that belongs to no set, so that any selection of a table would show.
    put32(kBlitTable, 0x2A000000);
    text2_calls().clear();
    call_cdecl(kIcons, {kRecord, 0x2C000000, 320, 100, 200, 0});
    EXPECT_TRUE(text2_calls().empty());
    EXPECT_EQ(read32(ctx, kTargetBuffer), kBuffer);
    EXPECT_EQ(read32(ctx, kTargetPitch), kPitch);
    EXPECT_EQ(read32(ctx, kBlitTable), 0x2A000000u);
    // A live record of the same items sets all three.
    write8(ctx, kRecord + 22, 1);
    call_cdecl(kIcons, {kRecord, 0x2C000000, 320, 100, 200, 0});
    ASSERT_EQ(calls_to(kClip).size(), 1u);
    EXPECT_EQ(calls_to(kClip)[0].args, (std::vector<uint32_t>{0, 0, 640, 480}));
    EXPECT_EQ(read32(ctx, kTargetPitch), 320u);
    EXPECT_EQ(read32(ctx, kBlitTable), kTables + 0x2000);
}

TEST_F(UiDrawing, TheStripCoversTheBottomRowsInWholeWords) {
    stand_in<kCopyRect>(6);
    uint32_t bpp = 1;
    // Answers 1 for display value 2, the bytes per pixel, and 480 rows for any other request.
    stand_in<kDisplayValue>(1, [&bpp](CpuContext& c) { return arg(c, 0) == 2 ? bpp : 480u; });
    tracked(30, 0x2B000000, 65, 640);
    // Both values of y give the same copy: the row comes from the picture's height, 480 - 65 =
    // 415. The last argument 0 selects a width of 375 from the given left edge.
    for (uint32_t y : {0u, 415u}) {
        text2_calls().clear();
        call_cdecl(kStrip, {kBuffer, kPitch, 30, 60, y, 0});
        ASSERT_EQ(calls_to(kCopyRect).size(), 1u);
        EXPECT_EQ(calls_to(kCopyRect)[0].args,
                  (std::vector<uint32_t>{0x2B000000 + 60, kBuffer + 415 * kPitch + 60, 640, kPitch, 375, 65}));
    }
    // A picture taller than the display: its bottom 480 rows, from the buffer's first row.
    tracked(31, 0x2B000000, 500, 640);
    text2_calls().clear();
    call_cdecl(kStrip, {kBuffer, kPitch, 31, 505, 405, 1});
    // 500 rows are 20 too many, so the source starts 20 rows down and 480 are copied to row 0. The
    // last argument 1 narrows the strip to 90.
    EXPECT_EQ(calls_to(kCopyRect)[0].args,
              (std::vector<uint32_t>{0x2B000000 + 20 * 640 + 505, kBuffer + 505, 640, kPitch, 90, 480}));
    // Clears the in-use word of entry 32; the strip then copies nothing instead of using whatever
    // address the entry holds.
    put32(kTracked + 74 * 32, 0);
    text2_calls().clear();
    call_cdecl(kStrip, {kBuffer, kPitch, 32, 60, 415, 0});
    EXPECT_TRUE(calls_to(kCopyRect).empty());
}

}  // namespace
}  // namespace recomp::test
