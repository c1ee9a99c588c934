/*
 * Checks that the old iostream output operators, called by their decorated names with the stream
 * as this, gather text until a line ends or the process exits. A stream at an address the runtime
 * doesn't know must stop the run.
 */
#include <cstring>

#include "crt/crt_fixture.h"

namespace recomp::test {
namespace {

using CrtStreamTest = CrtTest;

TEST_F(CrtStreamTest, CoutWritesWholeLinesAtEndl) {
    uint32_t cout = fn("?cout@@3Vostream_withassign@@A");
    put_cstr(0x1000, "kind: ");
    put_cstr(0x1100, "message");
    testing::internal::CaptureStdout();
    // Each operator answers the stream itself, which is what lets guest code chain one << after
    // another.
    EXPECT_EQ(call_thiscall(fn("??6ostream@@QAEAAV0@PBD@Z"), cout, {0x1000}), cout);
    EXPECT_EQ(call_thiscall(fn("??6ostream@@QAEAAV0@PBD@Z"), cout, {0x1100}), cout);
    EXPECT_EQ(call_thiscall(fn("??6ostream@@QAEAAV0@H@Z"), cout, {static_cast<uint32_t>(-12)}), cout);
    double v = 0.5;
    uint32_t w[2];
    std::memcpy(w, &v, 8);
    EXPECT_EQ(call_thiscall(fn("??6ostream@@QAEAAV0@N@Z"), cout, {w[0], w[1]}), cout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // nothing until the line ends
    testing::internal::CaptureStdout();
    EXPECT_EQ(call_cdecl(fn("?endl@@YAAAVostream@@AAV1@@Z"), {cout}), cout);
    // Nothing is put between the pieces, so -12 followed by 0.5 reads as -120.5.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "kind: message-120.5\n");
    // The manipulator form calls endl through the function table.
    put_cstr(0x1000, "x");
    testing::internal::CaptureStdout();
    call_thiscall(fn("??6ostream@@QAEAAV0@PBD@Z"), cout, {0x1000});
    // The operand is the guest address of endl, which the operator has to call with the stream.
    call_thiscall(fn("??6ostream@@QAEAAV0@P6AAAV0@AAV0@@Z@Z"), cout, {fn("?endl@@YAAAVostream@@AAV1@@Z")});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "x\n");
}

struct Ended {};
// Replaces the end of the process, which must not return, with an exception the test can expect.
void end_run(CpuContext&, uint32_t) { throw Ended{}; }

TEST_F(CrtStreamTest, ExitSendsTextWaitingOnCout) {
    uint32_t cout = fn("?cout@@3Vostream_withassign@@A");
    put_cstr(0x1000, "no line end");
    state().process_exit = end_run;
    testing::internal::CaptureStdout();
    call_thiscall(fn("??6ostream@@QAEAAV0@PBD@Z"), cout, {0x1000});
    EXPECT_THROW(call_cdecl(fn("exit"), {0}), Ended);
    // The text had no line end, so it was still waiting when exit was called; it must be sent
    // before process_exit throws.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no line end");
}

TEST_F(CrtStreamTest, OtherStreamsStopTheRunClearly) {
    put_cstr(0x1000, "x");
    EXPECT_FAILURE(call_thiscall(fn("??6ostream@@QAEAAV0@PBD@Z"), 0x9000, {0x1000}),
                   "the stream library writes only to cout, cerr and clog, not to the stream at 0x00009000");
}

}  // namespace
}  // namespace recomp::test
