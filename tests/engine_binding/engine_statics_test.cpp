// The binding's two global objects: the object list and the error-report handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "support/game_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kList = 0x4fae20, kListVtable = 0x4b1174, kHandler = 0x4fa82c, kHandlerVtable = 0x4b1184;
constexpr uint32_t kStyleTable = 0x4b1160;

// answer and atexit_result are set by a test and returned by the doubles; the other fields are
// what the doubles saw. A test that checks several cases clears calls between them.
struct Seen {
    std::vector<std::string> calls;  // "name this"
    uint32_t answer = 1;             // MessageBoxA's
    uint32_t atexit_result = 0;
    uint32_t style = 0, text = 0, caption = 0;
    std::string body_text, caption_text;
};
Seen& seen(CpuContext& ctx) { return ctx.host_state().group<Seen>(); }
// Values are written in decimal, so a window handle of 0x77 appears as "box 119".
void note(CpuContext& ctx, const char* name, uint32_t value) {
    seen(ctx).calls.push_back(std::string(name) + " " + std::to_string(value));
}

// Member functions get their object in ecx. A constructor also returns it, which callers may rely
// on.
void list_construct(CpuContext& ctx) {
    note(ctx, "list", ctx.ecx);
    return_stdcall(ctx, 0, ctx.ecx);
}
// The label tells whether the list's own function table was in place when the clearing began; the
// exit test needs this to check the order of the destructor's steps.
void list_clear(CpuContext& ctx) {
    note(ctx, read32(ctx, ctx.ecx) == kListVtable ? "clear-with-table" : "clear", ctx.ecx);
    return_stdcall_void(ctx, 0);
}
void list_destroy(CpuContext& ctx) {
    note(ctx, "~list", ctx.ecx);
    return_stdcall_void(ctx, 0);
}
void handler_construct(CpuContext& ctx) {
    note(ctx, "handler", ctx.ecx);
    return_stdcall(ctx, 0, ctx.ecx);
}
void handler_destroy(CpuContext& ctx) {
    note(ctx, "~handler", ctx.ecx);
    return_stdcall_void(ctx, 0);
}
void atexit_double(CpuContext& ctx) {
    note(ctx, "atexit", arg(ctx, 0));
    return_cdecl(ctx, seen(ctx).atexit_result);
}
void operator_delete(CpuContext& ctx) {
    note(ctx, "delete", arg(ctx, 0));
    return_cdecl_void(ctx);
}

// Each text gets a new guest block with a byte for the terminator. The doubles leave old blocks
// alone, so a pointer taken earlier still reads the same text.
uint32_t new_text(CpuContext& ctx, const std::string& s) {
    uint32_t at = guest_alloc(ctx, static_cast<uint32_t>(s.size()) + 1);
    write_guest_cstr(ctx, at, s);
    return at;
}
// The result object's address comes as the first stack argument and is returned as well. All
// string doubles here agree on one layout: the pointer to the characters is at offset 4.
void describe(CpuContext& ctx) {
    uint32_t result = arg(ctx, 0);
    write32(ctx, result, 0);
    write32(ctx, result + 4, new_text(ctx, "it broke"));
    return_stdcall(ctx, 2, result);
}
void string_from_text(CpuContext& ctx) {
    write32(ctx, ctx.ecx + 4, new_text(ctx, read_guest_bytes(ctx, arg(ctx, 0))));
    return_stdcall(ctx, 2, ctx.ecx);
}
// Reads both strings through their pointers at offset 4 and gives the object in ecx a new, joined
// text; the appended string is left as it was.
void string_append(CpuContext& ctx) {
    std::string joined =
        read_guest_bytes(ctx, read32(ctx, ctx.ecx + 4)) + read_guest_bytes(ctx, read32(ctx, arg(ctx, 0) + 4));
    write32(ctx, ctx.ecx + 4, new_text(ctx, joined));
    return_stdcall(ctx, 2, ctx.ecx);
}
void string_destroy(CpuContext& ctx) {
    note(ctx, "~string", ctx.ecx);
    return_stdcall_void(ctx, 0);
}
void kind_name(CpuContext& ctx) {
    uint32_t object = guest_alloc(ctx, 8);
    write32(ctx, object + 4, new_text(ctx, "kind " + std::to_string(arg(ctx, 0))));
    return_stdcall(ctx, 1, object);
}
// The tools library's text operation: the string's own characters.
void copy_chars(CpuContext& ctx) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + 4)); }
// A fixed address that is not otherwise used here, so the test can tell that decline was called on
// the object this returned.
void current(CpuContext& ctx) { return_cdecl(ctx, 0x7E3D0000); }
void decline(CpuContext& ctx) {
    note(ctx, "decline", ctx.ecx);
    return_stdcall_void(ctx, 0);
}
void active_window(CpuContext& ctx) { return_stdcall(ctx, 0, 0x77); }
// The arguments are MessageBoxA's: owner window, text, caption, style. The texts are copied out
// during the call, before the strings behind them are destroyed.
void message_box(CpuContext& ctx) {
    Seen& s = seen(ctx);
    s.body_text = read_guest_bytes(ctx, arg(ctx, 1));
    s.caption_text = read_guest_bytes(ctx, arg(ctx, 2));
    s.style = arg(ctx, 3);
    s.text = arg(ctx, 1);
    s.caption = arg(ctx, 2);
    note(ctx, "box", arg(ctx, 0));
    return_stdcall(ctx, 4, s.answer);
}

// Binds a double to each import the two objects use, and writes the ending that a report adds to
// its text. The tests then check the exact sequence of calls.
class EngineStatics : public GameTest {
protected:
    EngineStatics() {
        bind_import(0x52574c, list_construct);
        bind_import(0x525750, list_clear);
        bind_import(0x525754, list_destroy);
        bind_import(0x525744, handler_construct);
        bind_import(0x525758, handler_destroy);
        bind_import(0x525710, describe);
        bind_import(0x525714, string_from_text);
        bind_import(0x525718, string_append);
        bind_import(0x52571c, string_destroy);
        bind_import(0x525720, kind_name);
        bind_import(0x525724, copy_chars);
        bind_import(0x525728, current);
        bind_import(0x525748, decline);
        bind_import(0x525850, message_box);
        bind_import(0x525854, active_window);
        register_function(0x4ae7f0, atexit_double);
        register_function(0x4ae7a0, operator_delete);
        put_text(0x4bfee8, " - go on?");
    }
    std::vector<std::string>& calls() { return seen(ctx).calls; }
};

TEST_F(EngineStatics, TheObjectListLivesFromStartToExit) {
    // Two different atexit results show that the start routine passes on what it is given, failure
    // included.
    for (uint32_t result : {0u, 0xFFFFFFFFu}) {
        calls().clear();
        seen(ctx).atexit_result = result;
        EXPECT_EQ(call_cdecl(0x404450, {}), result);
        EXPECT_EQ(read32(ctx, kList), kListVtable);
        EXPECT_EQ(calls(),
                  (std::vector<std::string>{"list " + std::to_string(kList), "atexit " + std::to_string(0x404480)}));
    }
    calls().clear();
    // Wiped so that "clear-with-table" can appear only if the exit routine stores the table again
    // before it clears the list.
    put32(kList, 0);
    uint32_t chain = read_fs32(ctx, 0);
    call_cdecl(0x404480, {});
    EXPECT_EQ(read_fs32(ctx, 0), chain);
    EXPECT_EQ(calls(), (std::vector<std::string>{"clear-with-table " + std::to_string(kList),
                                                 "~list " + std::to_string(kList)}));
}

TEST_F(EngineStatics, TheHandlerIsMadeAndDestroyed) {
    EXPECT_EQ(call_cdecl(0x404610, {}), 0u);
    EXPECT_EQ(read32(ctx, kHandler), kHandlerVtable);
    call_cdecl(0x404640, {});
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"handler " + std::to_string(kHandler), "atexit " + std::to_string(0x404640),
                                        "~handler " + std::to_string(kHandler)}));
    // Bit 0 of the flags asks for the memory to be freed after the destructor: 1 deletes, 0 and 2
    // do not. The object's address is returned in each case.
    struct Case {
        uint32_t flags;
        std::vector<std::string> expected;
    } cases[] = {{0, {"~handler 4000"}}, {1, {"~handler 4000", "delete 4000"}}, {2, {"~handler 4000"}}};
    for (const Case& c : cases) {
        calls().clear();
        EXPECT_EQ(call_thiscall(0x404680, 4000, {c.flags}), 4000u);
        EXPECT_EQ(calls(), c.expected);
    }
}

TEST_F(EngineStatics, AReportAsksYesOrNoWithItsKindsStyle) {
    // One style for each kind. The report adds 0x10004, a yes-or-no box brought to the front, by
    // OR: 0x30 becomes 0x10034, and kind 2, which has both bits already, stays 0x10004 where a sum
    // would give 0x20008.
    put_words(kStyleTable, {0x10, 0x30, 0x10004});
    uint32_t report = guest_alloc(ctx, 8);
    struct Case {
        uint32_t kind, answer, style;
        bool declined;
    } cases[] = {{1, 1, 0x10034, false}, {2, 7, 0x10004, true}, {0, 6, 0x10014, false}};
    for (const Case& c : cases) {
        calls().clear();
        seen(ctx).answer = c.answer;
        put32(report, c.kind);
        uint32_t chain = read_fs32(ctx, 0);
        call_thiscall(0x404510, kHandler, {report});
        EXPECT_EQ(read_fs32(ctx, 0), chain);
        EXPECT_EQ(seen(ctx).style, c.style);
        EXPECT_EQ(seen(ctx).body_text, "it broke - go on?");
        EXPECT_EQ(seen(ctx).caption_text, "kind " + std::to_string(c.kind));
        // One string is destroyed before the box is shown and another after the answer has been
        // dealt with, so a decline falls between the box and the last destruction.
        std::vector<std::string> expected = {"~string", "box 119"};
        if (c.declined) expected.push_back("decline " + std::to_string(0x7E3D0000));
        expected.push_back("~string");
        std::vector<std::string> got = calls();
        // The strings' addresses are not part of what is checked, so they are cut off and only the
        // order of the calls is compared.
        for (std::string& s : got)
            if (s.rfind("~string", 0) == 0) s = "~string";
        EXPECT_EQ(got, expected);
    }
}

}  // namespace
}  // namespace recomp::test
