/*
 * Stands in for two COM objects in guest memory, so that the multiplayer code can call through
 * their vtables as usual. Each vtable entry leads to an instance of one template function, which
 * records the call in a shared FakeCom, picks an answer and returns in the stdcall way. Tests
 * script those answers before they call the game code and read the recorded calls afterwards. The
 * constructor has to run first, because it empties the shared record and builds the objects.
 */
#include "draw2/net_fixture.h"

#include <utility>

#include "host/mod/guest_string.h"

namespace recomp::test {

FakeCom& fake_com() {
    // The doubles are plain functions without a pointer to the running test, so they reach their
    // script through this single instance.
    static FakeCom f;
    return f;
}

namespace {

// Stack words of each method, the object included.
unsigned word_count(ComTable table, unsigned slot) {
    // The table has to be told apart first because slot numbers overlap: slot 12 takes 4 words on
    // the lobby but 5 on the play interface. The count also decides how much stack the double
    // pops, so a method that takes arguments needs a case here before game code calls it.
    if (table == ComTable::lobby) {
        switch (slot) {
            case kQi: return 3;
            case kConnect:
            case kGetConnectionSettings:
            case kSetConnectionSettings: return 4;
            default: return 1;
        }
    }
    switch (slot) {
        case kQi: return 3;
        case kCreatePlayer: return 7;
        case kDestroyPlayer: return 2;
        case kEnumPlayers: return 5;
        case kEnumSessions:
        case kReceive:
        case kSend: return 6;
        case kGetPlayerData: return 5;
        case kGetSessionDesc:
        case kOpen:
        case kSetSessionDesc: return 3;
        default: return 1;
    }
}

template <unsigned Table, unsigned Slot>
void com_double(CpuContext& ctx) {
    ComTable table = static_cast<ComTable>(Table);
    unsigned n = word_count(table, Slot);
    ComCall call{table, Slot, {}};
    // Counting starts at 1 to leave out the object, so args[0] of a record is what an effect reads
    // as arg(c, 1).
    for (unsigned i = 1; i < n; ++i) call.args.push_back(arg(ctx, i));
    FakeCom& f = fake_com();
    // The call is recorded before its effect runs, so calls made from inside a callback come after
    // it in the list.
    f.calls.push_back(call);
    std::pair<ComTable, unsigned> key{table, Slot};
    uint32_t result = 0;
    // An effect hides any scripted results for the same method. Without one, queued results are
    // used up in turn, then the fallback answers, and last of all 0.
    if (auto e = f.effects.find(key); e != f.effects.end()) {
        result = e->second(ctx);
    } else if (auto q = f.results.find(key); q != f.results.end() && !q->second.empty()) {
        result = q->second.front();
        q->second.pop_front();
    } else if (auto d = f.fallback.find(key); d != f.fallback.end()) {
        result = d->second;
    }
    return_stdcall(ctx, n, result);
}

// The methods of one table live at 0x7E510000 + 0x100 * table + 4 * slot.
template <unsigned Table, size_t... Slots>
void register_table(std::index_sequence<Slots...>, const std::function<void(uint32_t, GuestFn)>& reg) {
    (reg(0x7E510000 + 0x100 * Table + 4 * Slots, com_double<Table, static_cast<unsigned>(Slots)>), ...);
}

}  // namespace

NetTest::NetTest() {
    fake_com() = {};
    bind_service(0x52584c, "user32.dll", "wsprintfA");
    bind_service(0x5255d8, "kernel32.dll", "lstrcatA");
    bind_crt_import(0x5256c4, "msvcrt.dll", "atoi");
    auto reg = [this](uint32_t address, GuestFn fn) { register_function(address, fn); };
    // 32 slots reach up to kSetSessionDesc, the highest one named, which is 31.
    register_table<0>(std::make_index_sequence<32>{}, reg);
    register_table<1>(std::make_index_sequence<32>{}, reg);
    for (unsigned table = 0; table < 2; ++table) {
        uint32_t object = table == 0 ? kFakeLobby : kFakePlay;
        // The vtable takes 128 bytes from offset 0x40, so the lobby's ends at 0x7E5000C0, before
        // the play object at 0x7E500100. Entry 26 of the play table, for instance, holds
        // 0x7E510168.
        uint32_t vtable = object + 0x40;
        put32(object, vtable);
        for (unsigned slot = 0; slot < 32; ++slot) put32(vtable + 4 * slot, 0x7E510000 + 0x100 * table + 4 * slot);
    }
    put_text(kDefaultSlotName, "Slot");
    put_text(kUnknownErrorText, "unknown");
    put_text(kGenericText, "generic");
    put_text(0x4fa524, "");
}

std::vector<ComCall> NetTest::com_calls(ComTable table, unsigned slot) const {
    std::vector<ComCall> out;
    for (const ComCall& c : fake_com().calls)
        if (c.table == table && c.slot == slot) out.push_back(c);
    return out;
}

void NetTest::use_slot(uint32_t i, uint32_t id, const std::string& short_name) {
    put32(net_slot(i), 1);
    put_text(net_slot(i) + 4, short_name);
    put32(net_slot(i) + 776, id);
}

std::string NetTest::text_at(uint32_t address) const { return read_guest_cstr(ctx, address); }

}  // namespace recomp::test
