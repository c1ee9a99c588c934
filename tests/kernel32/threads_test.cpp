/*
 * Checks the host's thread-local slots, event and mutex handles and interlocked counters through
 * guest calls, with the fixture's host state carrying slots, handles and the last error from one
 * call to the next.
 */
#include "host/kernel32/paths.h"
#include "kernel32/kernel_fixture.h"

namespace recomp::test {
namespace {

using ThreadTest = KernelTest;

TEST_F(ThreadTest, TlsSlotsGrowAndAreNeverReused) {
    EXPECT_EQ(k32("TlsAlloc", {}), 0u);
    EXPECT_EQ(k32("TlsAlloc", {}), 1u);
    EXPECT_EQ(k32("TlsAlloc", {}), 2u);
    // A stale error is planted because 0 is also what an unset slot holds: success has to clear
    // the error.
    ctx.host->last_error = 99;
    EXPECT_EQ(k32("TlsGetValue", {2}), 0u);
    EXPECT_EQ(last_error(), 0u);
    EXPECT_EQ(k32("TlsSetValue", {1, 0xCAFE}), 1u);
    EXPECT_EQ(k32("TlsGetValue", {1}), 0xCAFEu);
}

}  // namespace
}  // namespace recomp::test

namespace recomp::test {
namespace {

TEST_F(ThreadTest, UnknownTlsIndexesFail) {
    EXPECT_EQ(k32("TlsGetValue", {5}), 0u);
    EXPECT_EQ(last_error(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(k32("TlsSetValue", {5, 1}), 0u);
    k32("TlsAlloc", {});
    EXPECT_EQ(k32("TlsSetValue", {0, 1}), 1u);
}

TEST_F(ThreadTest, EventsAndMutexesAreHandlesWithoutState) {
    EXPECT_EQ(k32("CreateEventA", {0, 1, 0, 0}), 0x104u);
    ctx.host->last_error = 183;
    uint32_t name = text("SporewakeInstance");
    EXPECT_EQ(k32("CreateMutexA", {0, 1, name}), 0x108u);
    EXPECT_EQ(last_error(), 0u);
    ctx.host->last_error = 183;
    // The same name again gives a new handle, the next 4 up, and no error.
    EXPECT_EQ(k32("CreateMutexA", {0, 1, name}), 0x10Cu);
    EXPECT_EQ(last_error(), 0u);
    EXPECT_EQ(k32("CloseHandle", {0x108}), 1u);
}

TEST_F(ThreadTest, InterlockedCountersWrap) {
    uint32_t w = room(4);
    put32(w, 0);
    // The new value is returned: 0 less 1 wraps to 0xFFFFFFFF.
    EXPECT_EQ(k32("InterlockedDecrement", {w}), 0xFFFFFFFFu);
    EXPECT_EQ(read32(ctx, w), 0xFFFFFFFFu);
    EXPECT_EQ(k32("InterlockedIncrement", {w}), 0u);
    EXPECT_EQ(k32("InterlockedIncrement", {w}), 1u);
    EXPECT_EQ(read32(ctx, w), 1u);
}

}  // namespace
}  // namespace recomp::test
