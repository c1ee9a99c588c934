// Shared pieces of the window-service tests: binding services by name and a recording window procedure.
#pragma once

#include <string>
#include <vector>

#include "host/mod/service_registry.h"
#include "support/guest_fixture.h"

namespace recomp::test {

struct SentMessage {
    uint32_t hwnd, message, wParam, lParam;
    bool operator==(const SentMessage&) const = default;
};

class WindowTest : public GuestTest {
protected:
    static constexpr uint32_t kWindowProc = 0x401000;
    static constexpr uint32_t kWndClass = 0x10000, kMsg = 0x10100, kScratch = 0x10200;

    static std::vector<SentMessage>& sent() {
        static std::vector<SentMessage> v;
        return v;
    }
    static uint32_t& proc_result() {
        static uint32_t r = 0;
        return r;
    }
    // Records its message, scribbles over every register a callee must keep, and answers proc_result().
    static void window_proc(CpuContext& c) {
        sent().push_back({arg(c, 0), arg(c, 1), arg(c, 2), arg(c, 3)});
        c.ebx = c.esi = c.edi = c.ebp = 0xDEADBEEF;
        return_stdcall(c, 4, proc_result());
    }

    WindowTest() {
        sent().clear();
        proc_result() = 0;
        register_function(kWindowProc, window_proc);
    }

    // Binds dll!name and calls it through the stdcall convention (balance and kept registers checked).
    uint32_t call(const char* dll, const char* name, std::initializer_list<uint32_t> args) {
        GuestFn fn = resolve_host_import(dll, name);
        EXPECT_NE(fn, nullptr) << dll << "!" << name;
        return call_stdcall(add_service(std::string(dll) + "!" + name, fn), args);
    }
    uint32_t user32(const char* name, std::initializer_list<uint32_t> args) { return call("user32.dll", name, args); }

    void register_class() {
        put32(kWndClass + 4, kWindowProc);
        EXPECT_EQ(user32("RegisterClassA", {kWndClass}), 1u);
    }
    HostState& host() { return ctx.host_state(); }
};

}  // namespace recomp::test
