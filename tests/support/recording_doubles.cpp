/*
 * Keeps the log of calls made to the doubles, chooses each answer, and filters the log for a
 * test's checks.
 */
#include "support/recording_doubles.h"

#include "host/mod/guest_string.h"

namespace recomp::test {

void RecordingWorld::record(CpuContext& ctx, uint32_t address) {
    RecordedCall c{address, {}, {}};
    // Twelve arguments are read whatever the routine takes, so entries past its real ones hold
    // unrelated stack words.
    for (unsigned i = 0; i < c.args.size(); ++i) c.args[i] = arg(ctx, i);
    auto t = text_arg.find(address);
    // A null text pointer is not followed; the text stays empty.
    if (t != text_arg.end() && c.args[t->second] != 0) c.text = read_guest_cstr(ctx, c.args[t->second]);
    calls.push_back(c);
}

uint32_t RecordingWorld::answer(CpuContext& ctx, uint32_t address) {
    auto e = effects.find(address);
    if (e != effects.end()) return e->second(ctx);
    auto r = results.find(address);
    return r == results.end() ? 1 : r->second;
}

std::vector<RecordedCall> RecordingWorld::calls_to(uint32_t address) const {
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : calls)
        if (c.address == address) out.push_back(c);
    return out;
}

// An address listed twice is reported twice for each call.
std::vector<uint32_t> RecordingWorld::order_of(std::initializer_list<uint32_t> addresses) const {
    std::vector<uint32_t> out;
    for (const RecordedCall& c : calls)
        for (uint32_t a : addresses)
            if (c.address == a) out.push_back(a);
    return out;
}

}  // namespace recomp::test
