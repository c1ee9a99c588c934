/*
 * Plays the user32 side of a dialog in memory: the message doubles read and change one shared
 * state, and a control's window number carries its identifier back to them. Neighbouring functions
 * get recording doubles instead, whose entry points look up a plan by key, log the call and answer
 * 1 or what a test's effect returns. The constructor empties the state, the plans and the
 * numbering before it declares its own doubles, so tests declare theirs and set effects after it
 * has run.
 */
#include "support/game_fixture_dialogs.h"

#include <array>
#include <cstdio>
#include <utility>

#include "host/mod/guest_string.h"

namespace recomp::test {

FakeDialog& fake_dialog() {
    static FakeDialog d;
    return d;
}

namespace {

FakeDialog& d() { return fake_dialog(); }

// `stdcall` decides who removes the `args` words from the guest stack on return: the double
// itself, or its caller for cdecl.
struct Plan {
    std::string name;
    unsigned args;
    bool stdcall;
};
// Keyed by what the double was declared under: a function address, an import slot or a service
// address.
std::map<uint32_t, Plan>& plans() {
    static std::map<uint32_t, Plan> p;
    return p;
}

// Undoes the addition in get_dlg_item: window 0x7E6003E9 is control 0x3E9.
uint32_t control_of(uint32_t window) { return window - kControlWindowBase; }

void get_dlg_item(CpuContext& ctx) { return_stdcall(ctx, 2, kControlWindowBase + arg(ctx, 1)); }

uint32_t list_message(CpuContext& ctx, uint32_t id, uint32_t message, uint32_t wparam, uint32_t lparam) {
    std::vector<std::string>& rows = d().rows[id];
    // A list seen for the first time starts at -1; operator[] would start it at 0, which reads as
    // row 0 selected. An existing selection stays.
    auto sel = d().selection.try_emplace(id, -1).first;
    const uint32_t err = 0xFFFFFFFFu;
    switch (message) {
        case 0x180: rows.push_back(read_guest_cstr(ctx, lparam)); return static_cast<uint32_t>(rows.size() - 1);
        case 0x181:
            // Both 0xFFFFFFFF and the row count append. With 3 rows, position 3 appends and
            // answers 3, while position 4 changes nothing and answers the error.
            if (wparam == err || wparam == rows.size()) rows.push_back(read_guest_cstr(ctx, lparam));
            else if (wparam < rows.size()) rows.insert(rows.begin() + wparam, read_guest_cstr(ctx, lparam));
            else return err;
            return wparam == err ? static_cast<uint32_t>(rows.size() - 1) : wparam;
        case 0x182:
            if (wparam >= rows.size()) return err;
            rows.erase(rows.begin() + wparam);
            return static_cast<uint32_t>(rows.size());
        case 0x184: rows.clear(); sel->second = -1; return 0;
        case 0x186:
            // A row out of range, 0xFFFFFFFF included, clears the selection and answers the error.
            sel->second = wparam < rows.size() ? static_cast<int32_t>(wparam) : -1;
            return wparam < rows.size() ? wparam : err;
        case 0x188: return static_cast<uint32_t>(sel->second);
        case 0x189:
            if (wparam >= rows.size()) return err;
            write_guest_cstr(ctx, lparam, rows[wparam]);
            return static_cast<uint32_t>(rows[wparam].size());
        default: return 0;
    }
}

void send_message(CpuContext& ctx) {
    uint32_t id = control_of(arg(ctx, 0)), message = arg(ctx, 1), wparam = arg(ctx, 2), lparam = arg(ctx, 3);
    uint32_t result = 0;
    if (message == 0x0C) {
        d().texts[id] = read_guest_cstr(ctx, lparam);
        result = 1;
    } else if (message == 0x0D) {
        // A copy, so that cutting it to the caller's buffer leaves the stored text whole.
        std::string t = d().texts[id];
        // Must come before the subtraction below: a capacity of 0 would wrap to 0xFFFFFFFF and the
        // text would be written uncut.
        if (wparam == 0) return return_stdcall(ctx, 4, 0);
        // The capacity counts the terminator: with wparam 4, "hello" is written as "hel" and the
        // answer is 3.
        if (t.size() > wparam - 1) t.resize(wparam - 1);
        write_guest_cstr(ctx, lparam, t);
        result = static_cast<uint32_t>(t.size());
    } else {
        result = list_message(ctx, id, message, wparam, lparam);
    }
    return_stdcall(ctx, 4, result);
}

void check_dlg_button(CpuContext& ctx) {
    d().ticks[arg(ctx, 1)] = arg(ctx, 2);
    return_stdcall(ctx, 3, 1);
}
// A control that was never ticked answers 0, the value a new map entry gets.
void is_dlg_button_checked(CpuContext& ctx) { return_stdcall(ctx, 2, d().ticks[arg(ctx, 1)]); }
void end_dialog_double(CpuContext& ctx) {
    d().ended.push_back(arg(ctx, 1));
    return_stdcall(ctx, 2, 1);
}
void enable_window(CpuContext& ctx) {
    d().disabled[control_of(arg(ctx, 0))] = arg(ctx, 1) == 0;
    return_stdcall(ctx, 2, 0);
}

template <uint32_t Key>
void recorder(CpuContext& ctx);

// Logs first, then runs the effect, then returns. The effect thus finds the arguments still in
// place on the guest stack and its own call already in the list. A one-argument double called with
// 0x4d0 logs its name and " 4d0".
void record_any(CpuContext& ctx, uint32_t key) {
    const Plan& plan = plans().at(key);
    std::string line = plan.name;
    char buf[16];
    for (unsigned i = 0; i < plan.args; ++i) {
        std::snprintf(buf, sizeof buf, " %x", arg(ctx, i));
        line += buf;
    }
    d().calls.push_back(line);
    auto e = d().effects.find(key);
    uint32_t result = e == d().effects.end() ? 1 : e->second(ctx);
    if (plan.stdcall) return_stdcall(ctx, plan.args, result);
    else return_cdecl(ctx, result);
}

// One recording entry point per double: the dispatcher hands a function no address, so each key gets its own.
constexpr uint32_t kMaxDoubles = 64;
// g_keys[N] is the key that entry point N records for; g_used is the next free number.
uint32_t g_keys[kMaxDoubles];
uint32_t g_used = 0;
template <uint32_t N>
void numbered(CpuContext& ctx) { record_any(ctx, g_keys[N]); }
template <uint32_t... N>
constexpr std::array<GuestFn, sizeof...(N)> make_table(std::integer_sequence<uint32_t, N...>) {
    return {numbered<N>...};
}
const auto kRecorders = make_table(std::make_integer_sequence<uint32_t, kMaxDoubles>{});

// Each declaration takes a new number, even for an address declared before, and kMaxDoubles is the
// limit between two constructions of the fixture.
GuestFn next_recorder(uint32_t key) {
    g_keys[g_used] = key;
    return kRecorders.at(g_used++);
}

}  // namespace

DialogsTest::DialogsTest() {
    d() = FakeDialog{};
    plans().clear();
    g_used = 0;
    // These six work on the dialog's state and leave no line in `calls`; the doubles declared
    // through import_at and double_at do.
    bind_import(0x52581c, get_dlg_item);
    bind_import(0x525820, send_message);
    bind_import(0x5257fc, check_dlg_button);
    bind_import(0x525810, is_dlg_button_checked);
    bind_import(0x525824, end_dialog_double);
    bind_import(0x5257f8, enable_window);
    bind_crt_import(0x525610, "msvcrt.dll", "_itoa");
    bind_crt_import(0x5256c4, "msvcrt.dll", "atoi");
    bind_host_import(0x52584c, "user32.dll", "wsprintfA");
    import_at(0x525830, "BeginPaint", 2);
    import_at(0x525834, "EndPaint", 2);
    double_at(0x47f040, "center_window_on_screen", 1);
}

void DialogsTest::double_at(uint32_t address, const std::string& name, unsigned args) {
    plans()[address] = Plan{name, args, false};
    register_function(address, next_recorder(address));
}

void DialogsTest::import_at(uint32_t slot, const std::string& name, unsigned args) {
    plans()[slot] = Plan{name, args, true};
    bind_import(slot, next_recorder(slot));
}

uint32_t DialogsTest::service_named(const std::string& import, unsigned args) {
    // The recorder needs its key before the service exists, so the address is worked out from the
    // number of host imports so far. This must happen before add_service, and the check below
    // confirms the result. A name without "!" is kept whole, because npos + 1 is 0.
    uint32_t key = kServiceBase + static_cast<uint32_t>(ctx.host_imports.size());
    plans()[key] = Plan{import.substr(import.find('!') + 1), args, true};
    uint32_t service = add_service(import, next_recorder(key));
    EXPECT_EQ(service, key);
    return service;
}

std::vector<std::string> DialogsTest::take_calls() {
    std::vector<std::string> out;
    out.swap(d().calls);
    return out;
}

std::vector<std::string> DialogsTest::calls_of(const std::string& name) {
    std::vector<std::string> out, rest;
    // Plain equality catches doubles without arguments; the space after the name keeps a longer
    // name with the same beginning out. Both lists keep the order of the calls.
    for (std::string& call : d().calls)
        (call == name || call.rfind(name + " ", 0) == 0 ? out : rest).push_back(std::move(call));
    d().calls.swap(rest);
    return out;
}

void DialogsTest::put_jump_table(uint32_t table, const std::vector<uint32_t>& entry_blocks) {
    // Block n stands at 0x7E700000 + 0x10 * n, so entries {2, 0} become 0x7E700020 and 0x7E700000.
    // Equal numbers share a block.
    for (size_t i = 0; i < entry_blocks.size(); ++i)
        write32(ctx, table + 4 * static_cast<uint32_t>(i), 0x7E700000 + 0x10 * entry_blocks[i]);
}

uint32_t DialogsTest::dialog_proc(uint32_t proc, uint32_t message, uint32_t wparam, uint32_t lparam) {
    return call_stdcall(proc, {kFakeDialog, message, wparam, lparam});
}

std::string DialogsTest::text_at(uint32_t address) const { return read_guest_cstr(ctx, address); }

}  // namespace recomp::test
