// Nearest palette entries and pixel remapping.
#include <gtest/gtest.h>

#include "support/shell_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kNearest = 0x463930, kRemap = 0x463a00;
constexpr uint32_t kPalette = 0x20001000, kPixels = 0x20002000;

class PaletteMatch : public ShellTest {
protected:
    PaletteMatch() {
        // A grey ramp: entry i is (i, i, i); the entries 0 and 255 differ from their neighbours.
        for (uint32_t i = 0; i < 256; ++i) put_bytes(kPalette + 4 + 4 * i, {uint8_t(i), uint8_t(i), uint8_t(i), 0});
        set(0, 10, 10, 10);
        set(255, 200, 0, 0);
    }
    void set(uint32_t i, uint8_t r, uint8_t g, uint8_t b) { put_bytes(kPalette + 4 + 4 * i, {r, g, b, 0}); }
    int32_t nearest(uint32_t colour, uint32_t first, uint32_t last) {
        return static_cast<int32_t>(call_cdecl(kNearest, {colour, first, last, kPalette}));
    }
};

TEST_F(PaletteMatch, NearestEntries) {
    set(3, 40, 50, 60);
    set(7, 40, 50, 60);
    set(9, 40, 50, 60);
    set(20, 41, 50, 60);
    struct Case {
        uint32_t colour, first, last;
        int32_t expected;
    } cases[] = {{9, 0, 254, 3},   // the exact match of the lowest index wins
                 {20, 1, 254, 20}, {20, 21, 254, 50},
                 {255, 1, 254, 1}, // black: the darkest of 1 to 254
                 {0, 0, 255, 0}, {100, 100, 100, 100}, {5, 6, 5, -1}, {5, 200, 100, -1}};
    for (const Case& c : cases) EXPECT_EQ(nearest(c.colour, c.first, c.last), c.expected) << c.colour << " " << c.first;
}

TEST_F(PaletteMatch, RemapAvoidsTheFirstAndLastEntries) {
    put_bytes(kPixels, {0, 1, 128, 254, 255, 77});
    call_cdecl(kRemap, {kPalette, kPixels, 5});
    // 0 is (10, 10, 10) -> entry 10; 255 is black -> entry 1; the sixth pixel is beyond the count.
    EXPECT_EQ(get_bytes(kPixels, 6), (std::vector<uint8_t>{10, 1, 128, 254, 1, 77}));
    put_bytes(kPixels, {0, 255});
    call_cdecl(kRemap, {kPalette, kPixels, 0});
    EXPECT_EQ(get_bytes(kPixels, 2), (std::vector<uint8_t>{0, 255}));
}

}  // namespace
}  // namespace recomp::test
