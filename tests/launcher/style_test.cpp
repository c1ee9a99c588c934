// The launcher's style text, window scale and folder lines.
#include <gtest/gtest.h>

#include "host/launcher/launcher_style.h"
#include "host/launcher/launcher_window.h"

namespace recomp {
namespace {

// Values match in any letter case (METAL), but keys do not: "Text=ffffff" in the loop below
// changes nothing. A colour takes exactly six hex digits after any "#", and an entry that breaks a
// rule leaves its default in place.
TEST(LauncherStyle, ParsedKeysAndDefaults) {
    LauncherStyle metal = parse_launcher_style("style=METAL;text=#ffffff");
    EXPECT_EQ(metal.kind, LauncherDecoration::metal);
    EXPECT_EQ(metal.text, (LauncherColour{255, 255, 255}));
    EXPECT_EQ(metal.panel, LauncherStyle{}.panel);
    for (const char* text : {"text=gggggg", "text=fff", "text=#1234567", "Text=ffffff", "text"}) {
        LauncherStyle s = parse_launcher_style(text);
        EXPECT_EQ(s.text, LauncherStyle{}.text) << text;
        EXPECT_EQ(s.kind, LauncherDecoration::plain) << text;
    }
    LauncherStyle game = parse_launcher_style(
        "style=leather;background=17161a;panel=1e1d21;selected=2e2c31;border=8e8882;text=cecace;value=f2ece4;"
        "good=46c85a;bad=e2503c;dim=7e7872");
    EXPECT_EQ(game.kind, LauncherDecoration::leather);
    EXPECT_EQ(game.background, (LauncherColour{0x17, 0x16, 0x1a}));
    EXPECT_EQ(game.dim, (LauncherColour{0x7e, 0x78, 0x72}));
    EXPECT_EQ(game.warning, LauncherStyle{}.warning);
    // Spaces around keys and values are dropped, and so is more than one leading "#".
    EXPECT_EQ(parse_launcher_style(" style = leather ; good = ##010203 ").good, (LauncherColour{1, 2, 3}));
}

TEST(LauncherStyle, Shades) {
    // Each channel is clamped on its own: 250 + 20 stops at 255, and in the next check 10 - 20
    // stops at 0.
    EXPECT_EQ(shade({10, 250, 100}, 20), (LauncherColour{30, 255, 120}));
    EXPECT_EQ(shade({10, 250, 100}, -20), (LauncherColour{0, 230, 80}));
    // Here the channels rise by 45, not 210: 10 to 55, 100 to 145, and 250 stops at 255.
    EXPECT_EQ(capped_shade({10, 250, 100}, 210, 45), (LauncherColour{55, 255, 145}));
}

TEST(LauncherWindowScale, FromUsableBounds) {
    using Bounds = std::optional<std::pair<int, int>>;
    struct Case {
        Bounds usable;
        int scale;
    };
    // The scale is the largest whole multiple of 320 x 240 that fits, held between 1 and 4. 1366 x
    // 768 gives 3 (960 x 720); 1600 x 1200 would hold 5 but stays at 4. Absent or zero bounds give
    // 2.
    for (Case c : {Case{std::pair{1920, 1080}, 4}, Case{std::pair{1366, 768}, 3}, Case{std::nullopt, 2},
                   Case{std::pair{0, 0}, 2}, Case{std::pair{3840, 2160}, 4}, Case{std::pair{300, 200}, 1},
                   Case{std::pair{1600, 1200}, 4}, Case{std::pair{800, 600}, 2}}) {
        EXPECT_EQ(launcher_window_scale(c.usable), c.scale);
    }
}

TEST(LauncherFolderLines, BrokenAfterASlashOrCut) {
    EXPECT_EQ(folder_lines("/games/sw"), (std::pair<std::string, std::string>{"/games/sw", ""}));
    const std::string long_path = "/home/someone/" + std::string(30, 'a') + "/" + std::string(30, 'b');
    // The break after the slash leaves 45 and 30 characters, both within 48.
    EXPECT_EQ(folder_lines(long_path), (std::pair<std::string, std::string>{"/home/someone/" + std::string(30, 'a') + "/",
                                                                           std::string(30, 'b')}));
    // No slash leaves both lines short enough: cut after the 48th character.
    const std::string deep = "/home/someone/" + std::string(40, 'a') + "/" + std::string(30, 'b');
    EXPECT_EQ(folder_lines(deep).first, deep.substr(0, 48));
    const std::string no_slash(60, 'c');
    EXPECT_EQ(folder_lines(no_slash), (std::pair<std::string, std::string>{std::string(48, 'c'), std::string(12, 'c')}));
    // 100 characters exceed the 96 that two lines hold, so "..." and the last 93 remain, split 48
    // and 48.
    std::string hundred = "/" + std::string(99, 'd');
    auto [first, second] = folder_lines(hundred);
    EXPECT_EQ(first + second, "..." + std::string(93, 'd'));
    EXPECT_EQ(first.size(), 48u);
}

}  // namespace
}  // namespace recomp
