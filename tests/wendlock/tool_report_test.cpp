// ToolException, the reporter and its handlers, the description and the diagnostic line, and the string
// conversions, comparisons and stream output.
#include <gtest/gtest.h>

#include <cstring>

#include "wendlock/tool_fixture.h"

namespace recomp::test {
namespace {

// Drives errors from construction to output: guest strings become a 24-byte exception, the
// reporter passes it to its current handler, and the description turns it into a line for the
// stream. Host functions stand behind the stream and the handlers' slot 1, so the tests read the
// results from g_cout and g_handled. The fixture must write the format and kind texts into the
// image before any guest routine uses them. The remaining tests cover conversions, comparisons and
// the exit routines of function-local statics.
constexpr uint32_t kExceptionConstruct = 0x110011bd, kExceptionConstructAt = 0x1100109b,
                   kExceptionCopy = 0x110012bc, kExceptionAssign = 0x110013e8, kExceptionDestruct = 0x11001055,
                   kExceptionDeleteVector = 0x11001000, kDescribe = 0x1100147e, kLogMessage = 0x110010c3,
                   kKindEntry = 0x110010dc, kKindNamesInit = 0x11003209, kKindNamesDestroy = 0x11003267,
                   kInstance = 0x11001244, kReport = 0x110012df, kSetLevel = 0x1100140b, kSuppress = 0x1100107d,
                   kResume = 0x1100113b, kHandlerConstruct = 0x11001046, kHandlerCopy = 0x1100117c,
                   kHandlerDestruct = 0x1100131b, kPlainConstruct = 0x11001028, kPlainDestruct = 0x11001032,
                   kFromInt = 0x110011d6, kFromIntB = 0x110014bf, kFromDouble = 0x110011e5, kFromChar = 0x11001267,
                   kFormat = 0x110012f3, kConcat = 0x1100134d, kAppendInt = 0x11001366,
                   kAppendDouble = 0x11001140, kEqualsCdecl = 0x110012b2, kCompareZero = 0x1100121c,
                   kCompareDiffers = 0x110013b1, kCompareSame = 0x1100138e, kCompareOne = 0x1100123a,
                   kStreamWrite = 0x11001451;

std::string g_cout;
std::vector<uint32_t> g_handled;
// A member function of the stream: the object arrives in ecx and is returned, so that the guest
// can chain the next output onto it. The text is read from guest memory byte by byte up to its
// zero.
void cout_write(CpuContext& ctx) {
    uint32_t p = arg(ctx, 0);
    for (uint8_t b; (b = read8(ctx, p)) != 0; ++p) g_cout += char(b);
    return_stdcall(ctx, 1, ctx.ecx);
}
// Takes the stream as an ordinary stack argument and returns it, unlike the member function above.
void cout_endl(CpuContext& ctx) {
    g_cout += "\n";
    return_cdecl(ctx, arg(ctx, 0));
}
// Keeps the first word of the exception, its code, so a test can tell by number which reports got
// through and in what order.
void handle(CpuContext& ctx) {
    g_handled.push_back(read32(ctx, arg(ctx, 0)));
    return_stdcall_void(ctx, 1);
}

// Sets up the image's texts, stream and handler vtables for each test and offers helpers for
// building and describing an exception.
class Reports : public ToolTest {
protected:
    Reports() {
        g_cout.clear();
        g_handled.clear();
        register_function(0x7f400000, cout_write);
        register_function(0x7f400010, cout_endl);
        register_function(0x7f400020, handle);
        cout = guest_alloc(ctx, 16);
        // The guest reaches the stream and its two functions through these three words, so filling
        // them redirects its output into g_cout.
        put32(0x1100e1d4, cout);
        put32(0x1100e1dc, 0x7f400000);
        put32(0x1100e1d8, 0x7f400010);
        // The library's texts, as a test chooses them.
        put_cstr(0x1100d56c, "%d");
        put_cstr(0x1100d570, "%u");
        put_cstr(0x1100d574, "%g");
        put_cstr(0x1100d578, "Info");
        put_cstr(0x1100d580, "Error");
        put_cstr(0x1100d58c, "Fatal");
        put_cstr(0x1100d5e8, ")");
        put_cstr(0x1100d5ec, " of ");
        put_cstr(0x1100d5f8, " (line ");
        put_cstr(0x1100d604, ": ");
        // The handler classes' vtables: slot 1 handles.
        for (uint32_t vtable : {0x11007084u, 0x11007094u, 0x110070a4u}) put32(vtable + 4, 0x7f400020);
        // Has to follow the texts above, since the kind names are built from them. They form an
        // array of 8-byte strings indexed by code: 0 is Fatal, 1 Error and 2 Info.
        call_cdecl(kKindNamesInit, {});
    }
    uint32_t exception(const std::string& message, uint32_t code) {
        uint32_t e = guest_alloc(ctx, 24);
        call_thiscall(kExceptionConstruct, e, {make_string(message), code});
        return e;
    }
    // The description is returned through a hidden pointer, passed as first argument and answered
    // again. The object is 0 because the routine works without one.
    std::string describe(uint32_t e) {
        uint32_t result = guest_alloc(ctx, 8);
        EXPECT_EQ(call_thiscall(kDescribe, 0, {result, e}), result);
        return text_of(result);
    }
    uint32_t cout = 0;
};

TEST_F(Reports, ExceptionLayoutAndCopies) {
    uint32_t e = exception("broken", 1);
    // The layout the tests rely on: code at +0, message string at +4, location string at +12, line
    // at +20. Each string is a vtable pointer followed by its text pointer, which puts the buffers
    // at +8 and +16.
    EXPECT_EQ(read32(ctx, e), 1u);
    EXPECT_EQ(text_of(e + 4), "broken");
    EXPECT_EQ(text_of(e + 12), "");
    EXPECT_EQ(read32(ctx, e + 20), 0u);
    uint32_t at = guest_alloc(ctx, 24);
    call_thiscall(kExceptionConstructAt, at, {make_string("m"), make_string("file.dat"), 12, 2});
    EXPECT_EQ(read32(ctx, at), 2u);
    EXPECT_EQ(read32(ctx, at + 20), 12u);
    EXPECT_EQ(text_of(at + 12), "file.dat");
    uint32_t copy = guest_alloc(ctx, 24);
    call_thiscall(kExceptionCopy, copy, {at});
    EXPECT_EQ(text_of(copy + 12), "file.dat");
    // Equal text in a different buffer: the copy owns its location and can be destroyed without
    // touching the original.
    EXPECT_NE(read32(ctx, copy + 16), read32(ctx, at + 16));
    call_thiscall(kExceptionAssign, e, {at});
    EXPECT_EQ(text_of(e + 4), "m");
    EXPECT_EQ(read32(ctx, e + 20), 12u);

    // The buffer addresses are read before the destructor runs. It frees the members in reverse
    // order, location first and message second.
    uint32_t message = read32(ctx, copy + 8), location = read32(ctx, copy + 16);
    heap_log() = {};
    call_thiscall(kExceptionDestruct, copy, {});
    EXPECT_EQ(heap_log().freed, (std::vector<uint32_t>{location, message}));
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);
}

// The element count stands in the word before the array, so the block takes 4 + 2 x 24 = 52 bytes.
// The routine gets the array's address but must free the block, 4 bytes lower.
TEST_F(Reports, VectorDeleteFreesTheCountedBlock) {
    uint32_t block = guest_alloc(ctx, 4 + 2 * 24);
    put32(block, 2);
    uint32_t array = block + 4;
    for (uint32_t i = 0; i < 2; ++i) call_thiscall(kExceptionConstruct, array + 24 * i, {make_string("x"), 0});
    heap_log() = {};
    EXPECT_EQ(call_thiscall(kExceptionDeleteVector, array, {2}), array);
    // Two strings for each of the two exceptions, plus the block itself, which goes last because
    // its elements are still needed until then.
    EXPECT_EQ(heap_log().freed.size(), 5u);
    EXPECT_EQ(heap_log().freed.back(), block);
}

TEST_F(Reports, DescriptionAndDiagnosticLine) {
    uint32_t plain = exception("Cannot open", 0);
    EXPECT_EQ(describe(plain), "Cannot open");
    uint32_t at = guest_alloc(ctx, 24);
    call_thiscall(kExceptionConstructAt, at, {make_string("Bad value"), make_string("units.dat"), 12, 1});
    EXPECT_EQ(describe(at), "Bad value (line 12 of units.dat)");
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);

    uint32_t handler = guest_alloc(ctx, 4);
    call_thiscall(kLogMessage, handler, {at});
    call_thiscall(kLogMessage, handler, {plain});
    EXPECT_EQ(g_cout, "Error: Bad value (line 12 of units.dat)\nFatal: Cannot open\n");
    // The entries are 8 bytes apart, so code 2 is found at 0x1100d8d0 + 16 = 0x1100d8e0, the
    // string read below.
    for (uint32_t code : {0u, 1u, 2u}) EXPECT_EQ(call_thiscall(kKindEntry, 0, {code}), 0x1100d8d0u + 8 * code);
    EXPECT_EQ(text_of(0x1100d8e0), "Info");
}

// The fixture has built the three names, and the first call frees their three buffers. The second
// must free nothing, or each buffer would be released twice.
TEST_F(Reports, KindNamesAreDestroyedOnce) {
    heap_log() = {};
    call_cdecl(kKindNamesDestroy, {});
    EXPECT_EQ(heap_log().freed.size(), 3u);
    call_cdecl(kKindNamesDestroy, {});
    EXPECT_EQ(heap_log().freed.size(), 3u);
}

// A report reaches the handler when its code isn't above the level, reporting isn't suppressed and
// a handler is registered. The reporter is a single static object with its level at +0 and the
// current handler at +8.
TEST_F(Reports, ReporterLevelsSuppressionAndHandlers) {
    uint32_t reporter = call_cdecl(kInstance, {});
    EXPECT_EQ(reporter, 0x1100d8f0u);
    EXPECT_EQ(call_cdecl(kInstance, {}), reporter);
    EXPECT_EQ(read32(ctx, reporter), 2u);

    uint32_t e0 = exception("a", 0), e1 = exception("b", 1), e2 = exception("c", 2);
    call_thiscall(kReport, reporter, {e0});  // no handler: dropped
    EXPECT_TRUE(g_handled.empty());

    uint32_t a = guest_alloc(ctx, 4), b = guest_alloc(ctx, 4);
    // Constructing a handler is enough to register it; no separate call is made.
    call_thiscall(kHandlerConstruct, a, {});
    EXPECT_EQ(read32(ctx, reporter + 8), a);
    for (uint32_t e : {e0, e1, e2}) call_thiscall(kReport, reporter, {e});
    EXPECT_EQ(g_handled, (std::vector<uint32_t>{0, 1, 2}));

    g_handled.clear();
    call_thiscall(kSetLevel, reporter, {1});
    for (uint32_t e : {e0, e1, e2}) call_thiscall(kReport, reporter, {e});
    EXPECT_EQ(g_handled, (std::vector<uint32_t>{0, 1}));
    // Levels are cut to 3 from above but not from below. 0xFFFFFFFF stays as it is and then holds
    // back even code 0, so it counts as -1: an unsigned comparison would have let every code pass.
    call_thiscall(kSetLevel, reporter, {7});
    EXPECT_EQ(read32(ctx, reporter), 3u);
    call_thiscall(kSetLevel, reporter, {0xFFFFFFFFu});
    EXPECT_EQ(read32(ctx, reporter), 0xFFFFFFFFu);
    g_handled.clear();
    call_thiscall(kReport, reporter, {e0});
    EXPECT_TRUE(g_handled.empty());

    // The level must go back to 2 first. At -1 the report would be dropped anyway and the
    // suppression would prove nothing.
    call_thiscall(kSetLevel, reporter, {2});
    call_thiscall(kSuppress, reporter, {});
    call_thiscall(kReport, reporter, {e0});
    EXPECT_TRUE(g_handled.empty());
    call_thiscall(kResume, reporter, {});
    call_thiscall(kReport, reporter, {e0});
    EXPECT_EQ(g_handled.size(), 1u);

    uint32_t copy = guest_alloc(ctx, 4);
    // A copied handler doesn't register itself: the reporter still points to the first one.
    call_thiscall(kHandlerCopy, copy, {a});
    EXPECT_EQ(read32(ctx, reporter + 8), a);
    call_thiscall(kPlainConstruct, b, {});
    EXPECT_EQ(read32(ctx, b), 0x110070a4u);
    EXPECT_EQ(read32(ctx, reporter + 8), b);
    // Destroying the current handler leaves the reporter without one; the earlier handler isn't
    // put back. Word 0 ends up with the vtable 0x11007084 instead of the 0x110070a4 it was
    // constructed with.
    call_thiscall(kPlainDestruct, b, {});
    EXPECT_EQ(read32(ctx, reporter + 8), 0u);
    EXPECT_EQ(read32(ctx, b), 0x11007084u);
    call_thiscall(kHandlerDestruct, a, {});
    EXPECT_EQ(read32(ctx, reporter + 8), 0u);
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);
}

TEST_F(Reports, NumberAndCharacterTexts) {
    uint32_t r = guest_alloc(ctx, 8);
    // The same word is read as signed by one conversion and as unsigned by the other: 0xFFFFFFF6
    // is -10 or 4294967286.
    EXPECT_EQ(call_cdecl(kFromInt, {r, 0xFFFFFFF6u}), r);
    EXPECT_EQ(text_of(r), "-10");
    call_cdecl(kFromIntB, {r, 0xFFFFFFF6u});
    EXPECT_EQ(text_of(r), "4294967286");
    double v = 2.5;
    uint32_t words[2];
    // A double takes two stack words, the low one first, which is the order memcpy yields on a
    // little-endian host.
    std::memcpy(words, &v, 8);
    call_cdecl(kFromDouble, {r, words[0], words[1]});
    EXPECT_EQ(text_of(r), "2.5");
    // Only the low byte counts: 0x4141 gives one A. A zero byte gives the empty text.
    call_cdecl(kFromChar, {r, 0x4141});
    EXPECT_EQ(text_of(r), "A");
    call_cdecl(kFromChar, {r, 0});
    EXPECT_EQ(text_of(r), "");
    call_cdecl(kFormat, {r, 8, text("%s=%d"), text("x"), 5});
    EXPECT_EQ(text_of(r), "x=5");
    call_cdecl(kFormat, {r, 0, text("%d"), 5});
    EXPECT_EQ(text_of(r), "");
    // The second argument is the room in characters, without the terminator: 123456 in a room of 3
    // keeps 123.
    call_cdecl(kFormat, {r, 3, text("%d"), 123456});
    EXPECT_EQ(text_of(r), "123");
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);
}

TEST_F(Reports, NumberTextsLongerThanTheirRoomKeepWhatFitted) {
    // The formatting answers -1 for a text longer than the room (20 characters for integers, 40 for doubles);
    // the result keeps the characters that fitted.
    double v = 2.5;
    uint32_t words[2];
    std::memcpy(words, &v, 8);
    // The widths are chosen around the room. %025d turns 7 into 24 zeros and the 7, of which the
    // first 20 characters are all zeros, while %020d fits exactly and keeps its last digit.
    struct Case {
        uint32_t routine, format_slot;
        const char* format;
        std::vector<uint32_t> value;
        std::string expected;
    } cases[] = {
        {kFromInt, 0x1100d56c, "%025d", {7}, std::string(20, '0')},
        {kFromInt, 0x1100d56c, "%020d", {7}, std::string(19, '0') + "7"},  // exactly the room
        {kFromIntB, 0x1100d570, "%030u", {7}, std::string(20, '0')},
        {kFromDouble, 0x1100d574, "%045.1f", {words[0], words[1]}, std::string(40, '0')},
        {kFromDouble, 0x1100d574, "%040.1f", {words[0], words[1]}, std::string(37, '0') + "2.5"},
    };
    for (const Case& c : cases) {
        // The format slots lie 4 bytes apart and these formats are longer, so each one runs into
        // the next slot. Writing the slot right before its call keeps the cases independent of
        // their order.
        put_cstr(c.format_slot, c.format);
        uint32_t r = guest_alloc(ctx, 8);
        heap_log() = {};
        if (c.value.size() == 1)
            call_cdecl(c.routine, {r, c.value[0]});
        else
            call_cdecl(c.routine, {r, c.value[0], c.value[1]});
        EXPECT_EQ(text_of(r), c.expected) << c.format;
        // 41 is the larger room of 40 plus the terminator; no allocation may grow with the
        // untruncated text.
        for (uint32_t size : heap_log().allocated) EXPECT_LE(size, 41u) << c.format;
        EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);
    }
    uint32_t s = make_string("n=");
    // Written again because the cases above replaced this format, and the slot after it too.
    put_cstr(0x1100d56c, "%025d");
    call_thiscall(kAppendInt, s, {7});
    EXPECT_EQ(text_of(s), "n=" + std::string(20, '0'));
}

TEST_F(Reports, ConcatAppendAndComparisons) {
    uint32_t r = guest_alloc(ctx, 8);
    uint32_t a = make_string("left"), b = make_string("right");
    EXPECT_EQ(call_cdecl(kConcat, {r, a, b}), r);
    EXPECT_EQ(text_of(r), "leftright");
    EXPECT_EQ(text_of(a), "left");
    EXPECT_EQ(call_thiscall(kAppendInt, a, {42}), a);
    double v = 0.5;
    uint32_t words[2];
    std::memcpy(words, &v, 8);
    EXPECT_EQ(call_thiscall(kAppendDouble, a, {words[0], words[1]}), a);
    EXPECT_EQ(text_of(a), "left420.5");

    // The same text as b in another buffer, so a comparison of addresses would fail here.
    uint32_t same = make_string("right");
    // Two of the routines ignore the texts: kCompareZero answers 0 and kCompareOne answers 1 for
    // equal and for different strings alike.
    struct Case {
        uint32_t routine, other, expected;
    } cases[] = {{kEqualsCdecl, same, 1}, {kEqualsCdecl, a, 0},    {kCompareZero, same, 0}, {kCompareZero, a, 0},
                 {kCompareOne, same, 1},  {kCompareOne, a, 1},     {kCompareSame, same, 1}, {kCompareSame, a, 0},
                 {kCompareDiffers, same, 0}, {kCompareDiffers, a, 1}};
    for (const Case& c : cases) {
        size_t allocations = heap_log().allocated.size();
        EXPECT_EQ(call_cdecl(c.routine, {b, c.other}), c.expected);
        // These four allocate exactly once per call, even where the answer is constant. The count
        // is taken just before the call so that earlier allocations don't matter.
        if (c.routine != kEqualsCdecl) {
            EXPECT_EQ(heap_log().allocated.size(), allocations + 1);
        }
    }

    EXPECT_EQ(call_cdecl(kStreamWrite, {cout, b}), cout);
    EXPECT_EQ(g_cout, "right");
}

}  // namespace
}  // namespace recomp::test

namespace recomp::test {
namespace {

std::vector<uint32_t> g_registered;
// Replaces the guest's exit registration: it notes the routine's address and answers 0, which the
// C convention for atexit takes as success.
void record_exit_registration(CpuContext& ctx) {
    g_registered.push_back(arg(ctx, 0));
    return_cdecl(ctx, 0);
}

using ExitRegistration = ToolTest;

TEST_F(ExitRegistration, FunctionLocalStaticsRegisterTheirExitRoutineOnce) {
    g_registered.clear();
    // Must come before the first call below, because each static registers its exit routine only
    // while it is being built.
    register_function(0x11005f00, record_exit_registration);
    call_cdecl(0x11001244, {});
    call_cdecl(0x11001244, {});
    call_cdecl(0x11001159, {5});
    call_cdecl(0x11001159, {0});
    // Two calls to each accessor leave one entry apiece, in the order in which the statics were
    // first used.
    EXPECT_EQ(g_registered, (std::vector<uint32_t>{0x11003190, 0x11005770}));
}

}  // namespace
}  // namespace recomp::test
