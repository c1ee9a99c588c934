// Questions without a window: the script's answer (true at start) is printed and nothing is saved.
#include <gtest/gtest.h>

#include "cpu/context.h"
#include "host/dialog/question_dialog.h"
#include "host/script/script_state.h"
#include "host/video/video_output.h"

namespace recomp {
namespace {

// The third case shows that the stored answer counts even while no script is active.
TEST(QuestionWithoutWindow, PrintsTheScriptsAnswer) {
    struct Case {
        bool active, answer;
        const char* line;
    };
    // The printed line ends with the label of the button chosen: the first label for true, the
    // second for false.
    for (const Case& c : {Case{true, true, "question: Leave Yes\n"}, Case{true, false, "question: Leave No\n"},
                          Case{false, true, "question: Leave Yes\n"}}) {
        CpuContext ctx;
        // Makes sure that there is no video output, the condition under which the question is
        // answered without a window.
        ASSERT_FALSE(video_output(ctx.host_state()));
        ScriptState& script = ctx.host_state().group<ScriptState>();
        script.active = c.active;
        script.answer = c.answer;
        script.out_folder = "/nonexistent-dialog-out";
        testing::internal::CaptureStdout();
        EXPECT_EQ(ask_question(ctx, "Leave", "Really?", "Yes", "No"), c.answer);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    }
}

// The script state is left untouched, so its initial answer picks the first label, "A".
TEST(QuestionWithoutWindow, AnswersTrueByDefault) {
    CpuContext ctx;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ask_question(ctx, "T", "", "A", "B"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "question: T A\n");
}

// Unlike ask_question, run_dialog prints no line of its own, and saving the picture without an
// output is silent too.
TEST(QuestionWithoutWindow, DialogWithoutOutputTakesTheScriptsAnswer) {
    CpuContext ctx;
    ctx.host_state().group<ScriptState>().answer = false;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(run_dialog(ctx, "T", "x", "A", "B"));
    save_question_picture(ctx, "T", "x", "A", "B");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace recomp
