// The mission page: its two text parts, the sample, and the pictures, captions and frames of the markup keys.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/mod/guest_string.h"
#include "support/game_fixture_unit_screen2.h"

namespace recomp::test {
namespace {

// Runs the mission page's opener and its drawing routine over guest memory, while the routines
// they call are answered by the test and their arguments recorded. The constructor sets format
// strings, default answers and an empty sample slot; a test then adds markup keys or changes an
// answer, makes the call and checks what was recorded. Answers and guest memory outlast
// forget_calls, which clears the record so that the next counts start at zero.
constexpr uint32_t kOpen = 0x456cf0, kDraw = 0x456950;
constexpr uint32_t kReadD = 0x43eab0, kMark = 0x43ab30, kUnmark = 0x43aaf0, kTextSource = 0x45c200,
                   kAddOn = 0x43bee0, kSampleLoad = 0x436b60, kSamplePlay = 0x436ef0, kScan = 0x43de90,
                   kImageLoad = 0x4643e0, kWidth = 0x4647c0, kHeight = 0x4647d0, kExists = 0x438980,
                   kFrame = 0x463cc0, kDrawText = 0x439610, kViewRender = 0x455a40, kRedrawEntry = 0x454390,
                   kDataPath = 0x463150;
constexpr uint32_t kPictureFormat = 0x4ca8a4, kSampleFormat = 0x4ca8d8, kPart = 0x510bac, kSelected = 0x510c3c;

// Copies the leading n arguments so that they can be compared as one list while later ones stay
// open; n must not exceed the number of recorded arguments.
std::vector<uint32_t> first(const UnitCall& c, size_t n) { return {c.args.begin(), c.args.begin() + n}; }

class MissionPage : public UnitScreen2Test {
protected:
    MissionPage() {
        use_translation(kOpen);
        use_translation(kDraw);
        double_translation(kViewRender);
        double_translation(kRedrawEntry);
        bind_crt_import(0x5256c4, "msvcrt.dll", "atoi");
        put_text(kPictureFormat, "%s/%s");
        put_text(kSampleFormat, "%s/s%d");
        put_cstr(0x0e200000, "dir");
        answer(kDataPath, 0x0e200000);
        effect(kTextSource, [](CpuContext& c) {
            write_guest_cstr(c, arg(c, 1), "mission7");
            return arg(c, 1);
        });
        // Answers the markup scan from keys_: a known pair of characters writes its text to the
        // caller's buffer and returns 1, an unknown one returns 0 and leaves the buffer alone.
        // Capturing this lets a test fill keys_ after the constructor has run.
        effect(kScan, [this](CpuContext& c) -> uint32_t {
            auto it = keys_.find({static_cast<char>(arg(c, 1)), static_cast<char>(arg(c, 2))});
            if (it == keys_.end()) return 0;
            write_guest_cstr(c, arg(c, 3), it->second);
            return 1;
        });
        world().text_arg[kExists] = 0;
        world().text_arg[kSampleLoad] = 1;
        world().text_arg[kDrawText] = 1;
        answer(kWidth, 40);
        answer(kHeight, 20);
        put32(unit_at::mission_sample_slot, 0xFFFFFFFFu);
    }
    std::map<std::pair<char, char>, std::string> keys_;
};

TEST_F(MissionPage, EachPartReadsItsWindowAndMarksItsButton) {
    struct Case {
        uint32_t part, width, value, marked, unmarked;
    } cases[] = {{0, 280, 65, 2, 3}, {1, 230, 67, 3, 2}};
    for (const Case& c : cases) {
        put32(kPart, c.part);
        forget_calls();
        EXPECT_EQ(call_cdecl(kOpen, {}), 1u);
        auto read = calls_to(kReadD).at(0);
        EXPECT_EQ((std::vector<uint32_t>(read.args.begin() + 1, read.args.begin() + 8)),
                  (std::vector<uint32_t>{84, 77, c.width, 276, 0, c.value, 48}));
        EXPECT_EQ(calls_to(kMark).at(0).args[0], c.marked);
        EXPECT_EQ(calls_to(kUnmark).at(0).args[0], c.unmarked);
        EXPECT_EQ(read32(ctx, unit_at::page), 1u);
    }
    // A part that is neither 0 nor 1 still opens with 1, but reads no text, touches neither button
    // and loads no sample.
    put32(kPart, 7);
    forget_calls();
    EXPECT_EQ(call_cdecl(kOpen, {}), 1u);
    EXPECT_EQ(count(kReadD) + count(kMark) + count(kUnmark) + count(kSampleLoad), 0u);
}

TEST_F(MissionPage, TheSampleStartsOnceWithItsNumber) {
    put32(kSelected, 3);  // the 32-bit selection, as the screen state holds it
    world().text_arg[kReadD] = 0;
    for (uint32_t add_on : {0u, 1u}) {
        answer(kAddOn, add_on);
        // The load effect below leaves 5 in the slot; without this reset the second round would
        // find it held and load nothing.
        put32(unit_at::mission_sample_slot, 0xFFFFFFFFu);
        effect(kSampleLoad, [](CpuContext& c) {
            write32(c, arg(c, 0), 5);
            return 1u;
        });
        forget_calls();
        EXPECT_EQ(call_cdecl(kOpen, {}), 1u);
        EXPECT_EQ(calls_to(kReadD).at(0).text, "mission7");
        auto load = calls_to(kSampleLoad).at(0);
        // The number is the selection plus 0x31 (49) plus the add-on answer: selection 3 gives s52
        // without the add-on and s53 with it.
        EXPECT_EQ(load.text, "dir/s" + std::to_string(3 + 0x31 + add_on));
        EXPECT_EQ(load.args[0], unit_at::mission_sample_slot);
        EXPECT_EQ(load.args[4], 0xFFFFFFFFu);
        EXPECT_EQ(first(calls_to(kSamplePlay).at(0), 2), (std::vector<uint32_t>{5, 0}));
    }
    forget_calls();  // the slot is held: no new sample
    EXPECT_EQ(call_cdecl(kOpen, {}), 1u);
    EXPECT_EQ(count(kSampleLoad), 0u);

    put32(unit_at::mission_sample_slot, 0xFFFFFFFFu);
    answer(kSamplePlay, 0);
    EXPECT_EQ(call_cdecl(kOpen, {}), 0u);
}

TEST_F(MissionPage, ItemsDrawTheirPictureCaptionsAndFrames) {
    // The first character picks the item, the second its field: 0 the picture, 1 and 2 its x and
    // y, 3 and 4 the captions. Item 1 names a picture that does not exist, item 2 has no position,
    // and item 5 is drawn for part 1, so part 0 loads two pictures.
    keys_ = {{{'0', '0'}, "a.bmp"}, {{'0', '1'}, "100"}, {{'0', '2'}, "200"}, {{'0', '3'}, "one"},
             {{'0', '4'}, "two"},   {{'1', '0'}, "gone.bmp"}, {{'2', '0'}, "b.bmp"}, {{'5', '0'}, "c.bmp"}};
    effect(kExists, [](CpuContext& c) { return read_guest_cstr(c, arg(c, 0)) == "dir/gone.bmp" ? 0u : 1u; });
    put32(kPart, 0);
    call_cdecl(kDraw, {});
    auto loads = calls_to(kImageLoad);
    ASSERT_EQ(loads.size(), 2u);  // the missing picture draws nothing and the scan goes on
    EXPECT_EQ(first(loads[0], 6), (std::vector<uint32_t>{loads[0].args[0], unit_at::panel, unit_at::panel_pitch,
                                                         100, 200, 0xFFFFFFFEu}));
    EXPECT_EQ(first(loads[1], 6)[3], 1u);  // no x and y keys: (1, 1)
    EXPECT_EQ(first(loads[1], 6)[4], 1u);
    auto texts = calls_to(kDrawText);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "one");
    EXPECT_EQ(texts[1].text, "two");
    // The x of 120 is the picture's 100 plus half its width of 40; the y of 235 is 15 below its
    // lower edge at 200 + 20.
    EXPECT_EQ(first(texts[1], 10), (std::vector<uint32_t>{unit_at::font_base, texts[1].args[1], 120, 235, 0, 0xce59,
                                                          0x632c, 0, 0, 1}));
    auto frames = calls_to(kFrame);
    ASSERT_EQ(frames.size(), 3u);  // at (1, 1) the outer frame would leave the picture
    // The inner frame starts one pixel outside the picture and measures one more: 40 x 20 at (100,
    // 200) gives 41 x 21 at (99, 199). The outer one starts two outside and measures three more,
    // so for the picture at (1, 1) it would start at -1.
    EXPECT_EQ(first(frames[0], 7), (std::vector<uint32_t>{unit_at::panel, 99, 199, 41, 21, 0, unit_at::panel_pitch}));
    EXPECT_EQ(first(frames[1], 7),
              (std::vector<uint32_t>{unit_at::panel, 98, 198, 43, 23, 0x31a6, unit_at::panel_pitch}));
    EXPECT_EQ(first(frames[2], 6), (std::vector<uint32_t>{unit_at::panel, 0, 0, 41, 21, 0}));
    EXPECT_EQ(read8(ctx, 0x510c5f), 0u);

    put32(kPart, 1);
    forget_calls();
    call_cdecl(kDraw, {});
    ASSERT_EQ(count(kImageLoad), 1u);
    EXPECT_EQ(calls_to(kExists)[0].text, "dir/c.bmp");
}

TEST_F(MissionPage, FramesStayInsideThePanel) {
    keys_ = {{{'0', '0'}, "a.bmp"}, {{'0', '1'}, "610"}, {{'0', '2'}, "300"}};
    call_cdecl(kDraw, {});
    EXPECT_EQ(count(kFrame), 0u);  // 610 + 40 passes the right edge
    // The inner frame starts at 609 and measures 30, which sums to 639; the outer starts at 608
    // and measures 32, which sums to 640. At width 28 the outer sum is 608 + 31 = 639 and both
    // frames fit.
    answer(kWidth, 29);
    forget_calls();
    call_cdecl(kDraw, {});
    EXPECT_EQ(count(kFrame), 1u);  // the inner frame reaches column 639, the outer one 640: dropped
    answer(kWidth, 28);
    forget_calls();
    call_cdecl(kDraw, {});
    EXPECT_EQ(count(kFrame), 2u);
}

}  // namespace
}  // namespace recomp::test
