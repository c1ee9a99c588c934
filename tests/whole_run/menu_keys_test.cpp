// The main menu by the keyboard alone: the focus keys move the hot button over the page's buttons (the next one
// with Tab, the previous one with the synthetic game's previous key, backspace), the button in focus is drawn in
// its highlighted look, and Enter chooses it as a click would.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

constexpr const char* kHotButton = "509a30";          // the page's hot button, -1 for none
constexpr const char* kHighlightedButton = "509a34";  // the button drawn in its highlighted look
constexpr uint32_t kFocusNext = 0x43abb0, kFocusPrevious = 0x43ac10, kHighlight = 0x43d5c0;

TEST_F(WholeRun, TheFocusKeysWalkTheMainPagesButtonsAndEnterChoosesTheOneInFocus) {
    // The main page shows records 0 (campaign), 3 (load) and 5 (credits); from none in focus the previous key
    // takes the last, Tab from there wraps round to the first and then passes the hidden records to the load
    // button, and the previous key goes back over the first to the credits.
    std::string script = std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) +
                         expect_word(kHotButton, 0xffffffffu) + " profile key:8 frames:4" +
                         expect_word(kHotButton, 5) + expect_word(kHighlightedButton, 5) + " key:9 frames:4" +
                         expect_word(kHotButton, 0) + " key:9 frames:4" + expect_word(kHotButton, 3) +
                         " shot:focus key:8 frames:4 key:8 frames:4" + expect_word(kHotButton, 5) +
                         // Enter chooses the credits; on their page Tab walks to its second button, back.
                         " key:13" + until_page("f") + " key:9 frames:4 key:9 frames:4" +
                         expect_word(kHotButton, 1) + " key:13" + until_page("0") + " hits:400000 quit";
    RunResult r = run(script);
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kFocusNext], 4u);
    EXPECT_EQ(hits[kFocusPrevious], 3u);
    EXPECT_EQ(hits[kHighlight], 7u);
    // The load button in focus, drawn highlighted; the pointer is outside every button.
    expect_reference_picture(out_folder() + "/focus.png", "main_page_focus.png");
}

}  // namespace
}  // namespace whole_run
