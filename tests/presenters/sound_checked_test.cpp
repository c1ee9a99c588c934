// The checked sample calls against the sample slots' own operations, and against doubles of them.
#include <gtest/gtest.h>

#include "support/action_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kLoadChecked = 0x4176c0, kPlayChecked = 0x417710, kFreeChecked = 0x417750;
// The source file's name text the reports point at, and each wrapper's line.
constexpr uint32_t kSourceText = 0x4c0d38, kLoadLine = 13873, kPlayLine = 13896, kFreeLine = 13918;
constexpr uint32_t kSwitch = 0x505594, kSlots = 0x50491c, kSlotSize = 152, kHandle = 0x20001000,
                   kPath = 0x20001100;

class SoundChecked : public ActionTest {
protected:
    uint32_t load() { return call_cdecl(kLoadChecked, {kHandle, kPath, 2, static_cast<uint32_t>(-300), 70}); }
    // The reports made, each as (expression text, line, source text).
    std::vector<std::vector<uint32_t>> reports() const {
        std::vector<std::vector<uint32_t>> out;
        for (const ActionCall& c : calls_named("report")) out.push_back(c.args);
        return out;
    }
    static std::vector<uint32_t> report_at(uint32_t line) { return {0, line, kSourceText}; }
};

TEST_F(SoundChecked, SoundOffAnswersOneAndLeavesTheHandle) {
    put32(kSwitch, 2);
    put32(kHandle, 0x1234);
    EXPECT_EQ(load(), 1u);
    EXPECT_EQ(read32(ctx, kHandle), 0x1234u);
    EXPECT_EQ(call_cdecl(kPlayChecked, {0x1234, 1}), 1u);
    EXPECT_EQ(call_cdecl(kFreeChecked, {0x1234}), 1u);
    EXPECT_EQ(count("report"), 0u);
}

TEST_F(SoundChecked, AllTwentySlotsBusyAnswerZeroAndNoHandle) {
    put32(kSwitch, 1);
    // The slot operations' loader also takes the record behind the twenty (index 20): every one is in use.
    for (uint32_t i = 0; i <= 20; ++i) put32(kSlots + kSlotSize * i, 1);
    put32(kHandle, 0x1234);
    EXPECT_EQ(load(), 0u);
    EXPECT_EQ(read32(ctx, kHandle), 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(kPlayChecked, {0xFFFFFFFFu, 0}), 0u);
    EXPECT_EQ(call_cdecl(kFreeChecked, {0xFFFFFFFFu}), 0u);
    // Each failure is reported at its wrapper's own line of the source file.
    EXPECT_EQ(reports(), (std::vector<std::vector<uint32_t>>{report_at(kLoadLine), report_at(kPlayLine),
                                                             report_at(kFreeLine)}));
}

TEST_F(SoundChecked, ReleasingAFreeSlotAnswersZero) {
    put32(kSwitch, 1);
    put32(kSlots + kSlotSize * 3, 0);  // released already
    EXPECT_EQ(call_cdecl(kFreeChecked, {3}), 0u);
    EXPECT_EQ(reports(), (std::vector<std::vector<uint32_t>>{report_at(kFreeLine)}));
}

// Any answer but 0 of the slot operation is success, made exactly 1; 0 is a reported failure.
TEST_F(SoundChecked, AnswersAreMadeExactlyOneOrZero) {
    struct Case {
        uint32_t answer, expected;
    };
    for (Case c : {Case{7, 1}, Case{1, 1}, Case{0xFFFFFFFFu, 1}, Case{0, 0}}) {
        calls().clear();
        stand_in<0x436b60>("sound_sample_load", 5, c.answer);
        stand_in<0x436ef0>("sound_sample_play", 2, c.answer);
        stand_in<0x4370d0>("sound_sample_free", 1, c.answer);
        EXPECT_EQ(load(), c.expected) << c.answer;
        EXPECT_EQ(call_cdecl(kPlayChecked, {4, 1}), c.expected) << c.answer;
        EXPECT_EQ(call_cdecl(kFreeChecked, {4}), c.expected) << c.answer;
        std::vector<std::vector<uint32_t>> expected_reports;
        if (c.expected == 0) expected_reports = {report_at(kLoadLine), report_at(kPlayLine), report_at(kFreeLine)};
        EXPECT_EQ(reports(), expected_reports) << c.answer;
        // The arguments go on unchanged.
        auto load_call = calls_named("sound_sample_load").at(0);
        EXPECT_EQ(load_call.args, (std::vector<uint32_t>{kHandle, kPath, 2, static_cast<uint32_t>(-300), 70}));
        EXPECT_EQ(calls_named("sound_sample_play").at(0).args, (std::vector<uint32_t>{4, 1}));
        EXPECT_EQ(calls_named("sound_sample_free").at(0).args, (std::vector<uint32_t>{4}));
    }
}

}  // namespace
}  // namespace recomp::test
