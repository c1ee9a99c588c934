// The network messages of the mission and unit screens and the entity broadcast.
#include <gtest/gtest.h>

#include "text2/text2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kProcess = 0x4810c0, kBroadcast = 0x481490;
constexpr uint32_t kNetReceive = 0x435be0, kNetSend = 0x435b30, kNameGet = 0x436930, kPlayerValue = 0x4369a0,
                   kLineAdd = 0x481af0, kLineAddLeft = 0x481cb0, kMsgLog = 0x45f420, kScanAll = 0x47bc60,
                   kCheckC = 0x43b1f0, kCountA = 0x43b700, kOpL = 0x43b960, kMisbox = 0x45fdb0, kOrder = 0x472890,
                   kStrtabSelect = 0x471090, kStrtabGet = 0x470fe0;
constexpr uint32_t kBuffer = 0x5233a0, kFlag25 = 0x523ff0, kFlag32 = 0x523ff4, kLowEvent = 0x524004,
                   kEvent524008 = 0x524008, kStatus = 0x523dec, kByte261 = 0x509e1d, kCurrentTable = 0x514328;
// The entity table: 200 records of 91 bytes, a record being in use when its byte at +22 is not
// zero.
constexpr uint32_t kEntities = 0x2C000000;

// Lives outside the fixture so that sleep_double, a plain function, can reach it as well as the
// lambdas.
struct Incoming {
    bool waiting = true;
    std::vector<uint8_t> bytes;  // laid at the receive buffer
    std::vector<std::vector<uint8_t>> sent;
    std::vector<std::string> logged;
    std::vector<uint32_t> sleeps;
};
Incoming& in() {
    static Incoming i;
    return i;
}
// Records the pause and returns at once, so the broadcast's waits cost the test no time. It pops
// its one argument, as a stdcall import must.
void sleep_double(CpuContext& ctx) {
    in().sleeps.push_back(arg(ctx, 0));
    return_stdcall(ctx, 1, 0);
}

class NetMessages : public Text2Test {
protected:
    NetMessages() {
        // The static outlives each test, so messages and logs from the previous one have to be
        // dropped here.
        in() = Incoming{};
        bind_host_import(0x52584c, "user32.dll", "wsprintfA");
        bind_import(0x5255c4, sleep_double);
        stand_in<kNetReceive>(1, [](CpuContext& c) {
            if (!in().waiting) return 0u;
            for (size_t i = 0; i < in().bytes.size(); ++i) write8(c, arg(c, 0) + static_cast<uint32_t>(i), in().bytes[i]);
            return 1u;
        });
        // Copies the message at the time of the call, since the sender may reuse its buffer for
        // the next one. It takes 538 bytes whatever length is passed; the length itself is checked
        // through the recorded arguments.
        stand_in<kNetSend>(3, [](CpuContext& c) {
            std::vector<uint8_t> m(538);
            for (uint32_t i = 0; i < 538; ++i) m[i] = read8(c, arg(c, 1) + i);
            in().sent.push_back(m);
            return 1u;
        });
        stand_in<kNameGet>(2, [](CpuContext& c) {
            write_guest_cstr(c, arg(c, 1), "P" + std::to_string(arg(c, 0)));
            return arg(c, 0) < 4 ? 1u : 0u;
        });
        // Player n answers n + 10, so a scan called with 12 shows that the value of player 2 was
        // looked up and passed on, not the player number itself.
        stand_in<kPlayerValue>(1, [](CpuContext& c) { return arg(c, 0) + 10; });
        stand_in<kLineAdd>(4, [](CpuContext& c) {
            in().logged.push_back("line " + read_guest_cstr(c, arg(c, 0)) + "|" + read_guest_cstr(c, arg(c, 3)));
            return 0u;
        });
        stand_in<kLineAddLeft>(1);
        stand_in<kMsgLog>(1, [](CpuContext& c) {
            in().logged.push_back("log " + read_guest_cstr(c, arg(c, 0)));
            return 0u;
        });
        stand_in<kScanAll>(1);
        stand_in<kCheckC>(0, [](CpuContext&) { return 0u; });
        stand_in<kCountA>(0, [](CpuContext&) { return 2u; });
        stand_in<kOpL>(2);
        stand_in<kMisbox>(1, [](CpuContext& c) { return 70 + arg(c, 0); });
        stand_in<kOrder>(4);
        // Stores the selection as the current table, which lets a test check that the handler puts
        // back the table it found.
        stand_in<kStrtabSelect>(1, [](CpuContext& c) {
            write32(c, kCurrentTable, arg(c, 0));
            return 1u;
        });
        // All strings share one guest address, so a text holds only until the next lookup.
        stand_in<kStrtabGet>(1, [](CpuContext& c) {
            write_guest_cstr(c, 0x2F300000, "s" + std::to_string(arg(c, 0)));
            return 0x2F300000u;
        });
        put32(kCurrentTable, 1);
    }
    // A message of `kind` from `sender` with the body words laid from +6.
    void message(uint16_t kind, uint16_t sender, std::vector<uint8_t> body = {}) {
        // Only the low bytes of kind and sender are stored, the rest being zero. The body stops
        // before +534 so that a long one can't overwrite the sender.
        in().bytes.assign(538, 0);
        in().bytes[0] = static_cast<uint8_t>(kind);
        for (size_t i = 0; i < body.size() && 6 + i < 534; ++i) in().bytes[6 + i] = body[i];
        in().bytes[534] = static_cast<uint8_t>(sender);
    }
    static std::vector<uint8_t> le32(uint32_t v) {
        return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                static_cast<uint8_t>(v >> 24)};
    }
    // The subkind is the first body word, low byte first: 500 becomes F4 01 at +6 and +7.
    uint32_t event(uint16_t subkind, uint16_t sender = 2) {
        message(4, sender, {static_cast<uint8_t>(subkind), static_cast<uint8_t>(subkind >> 8)});
        return call_cdecl(kProcess, {});
    }
};

TEST_F(NetMessages, NoMessageGivesZeroAndChangesNothing) {
    in().waiting = false;
    EXPECT_EQ(call_cdecl(kProcess, {}), 0u);
    // A single recorded call proves that the handler stopped right after the empty receive.
    EXPECT_EQ(order(), (std::vector<uint32_t>{kNetReceive}));
}

TEST_F(NetMessages, LowSubkindsSetTheLowEventFlagAndOthersAreConsumed) {
    // 19 is the last subkind that raises the flag; 20, the first of the loop below, leaves it at
    // zero.
    EXPECT_EQ(event(19), 1u);
    EXPECT_EQ(read32(ctx, kLowEvent), 1u);
    put32(kLowEvent, 0);
    for (uint16_t subkind : {20, 24, 26, 43, 500}) {
        text2_calls().clear();
        EXPECT_EQ(event(subkind), 1u);
        EXPECT_EQ(read32(ctx, kLowEvent), 0u);
        EXPECT_EQ(order(), (std::vector<uint32_t>{kNetReceive})) << subkind;
    }
    // A kind other than those the tests above and below use still counts as handled and answers 1.
    message(9, 1);
    EXPECT_EQ(call_cdecl(kProcess, {}), 1u);
}

TEST_F(NetMessages, AnEntityTableRequestIsAnsweredFromTheReceiveBuffer) {
    put32(0x5229c4, kEntities);
    message(4, 3, {27, 0, 0xAB, 0xCD});
    // A byte far from the header, to show that the answer carries the rest of the request along
    // unchanged.
    in().bytes[100] = 0x5A;
    EXPECT_EQ(call_cdecl(kProcess, {}), 1u);
    ASSERT_EQ(in().sent.size(), 1u);  // no entity in use: only the answer
    // Subkind 27 comes back as 28 to its sender, 3, and every other byte is as received.
    std::vector<uint8_t> answer = in().bytes;
    answer[0] = 4;
    answer[6] = 28;
    answer[534] = 3;
    EXPECT_EQ(in().sent[0], answer);
    EXPECT_EQ(calls_to(kNetSend)[0].args, (std::vector<uint32_t>{3, kBuffer, 538}));
}

TEST_F(NetMessages, PlayerEventsSetTheirFlagOnceAndShowTheStatus) {
    EXPECT_EQ(event(25, 2), 1u);
    EXPECT_EQ(read32(ctx, kFlag25), 1u);
    EXPECT_EQ(read_guest_cstr(ctx, kStatus), "P2 s128 3");
    EXPECT_EQ(calls_to(kScanAll)[0].args[0], 12u);
    std::vector<std::vector<uint32_t>> ops;
    for (const Text2Call& c : calls_to(kOpL)) ops.push_back(c.args);
    EXPECT_EQ(ops, (std::vector<std::vector<uint32_t>>{{0, 5}, {0, 70}, {1, 5}, {1, 71}}));
    EXPECT_EQ(read32(ctx, kCurrentTable), 1u);
    text2_calls().clear();
    put_text(kStatus, "kept");
    // With the flag of event 25 still set, event 32 must neither raise its own flag nor touch the
    // status or scan again.
    event(32, 1);
    EXPECT_EQ(read32(ctx, kFlag32), 0u);
    EXPECT_EQ(read_guest_cstr(ctx, kStatus), "kept");
    EXPECT_TRUE(calls_to(kScanAll).empty());
}

TEST_F(NetMessages, LeavingEventFlagAndUnitOrders) {
    event(text2_data::kSubkindPlayerLeft, 1);
    EXPECT_EQ(calls_to(kLineAddLeft)[0].args[0], 1u);
    EXPECT_EQ(calls_to(kScanAll)[0].args[0], 11u);
    // A nonzero byte here holds the event flag back; the same event sets it once the byte is zero.
    write8(ctx, kByte261, 1);
    event(text2_data::kSubkindEventFlag);
    EXPECT_EQ(read32(ctx, kEvent524008), 0u);
    write8(ctx, kByte261, 0);
    event(text2_data::kSubkindEventFlag);
    EXPECT_EQ(read32(ctx, kEvent524008), 1u);
    std::vector<uint8_t> body = {42, 0};
    for (uint32_t v : {5u, 6u, 7u}) {
        std::vector<uint8_t> w = le32(v);
        body.insert(body.end(), w.begin(), w.end());
    }
    message(4, 0, body);
    // x at +8, y at +12, direction at +16 (body offsets 2, 6, 10)
    call_cdecl(kProcess, {});
    // The third argument points at +48 of the receive buffer, where the broadcast below places its
    // copy of the entity record.
    EXPECT_EQ(calls_to(kOrder)[0].args, (std::vector<uint32_t>{5, 6, kBuffer + 48, 7}));
}

TEST_F(NetMessages, ChatAndLogTextsAreBoundedAndLoggedLiterally) {
    message(2, 1);
    // This also overwrites the sender at +534, so both texts must be ended by their own limits,
    // 511 and 7 characters, and not by a terminator in the message.
    for (uint32_t i = 6; i < 538; ++i) in().bytes[i] = 'c';  // no NUL anywhere
    call_cdecl(kProcess, {});
    ASSERT_EQ(in().logged.size(), 1u);
    EXPECT_EQ(in().logged[0], "line " + std::string(511, 'c') + "|" + std::string(7, 'c'));
    in().logged.clear();
    std::vector<uint8_t> body = le32(7);
    // The body of kind 3 is a code, a player slot and then the text; 99 is no valid slot, yet the
    // text is logged.
    std::vector<uint8_t> slot = le32(99);
    body.insert(body.end(), slot.begin(), slot.end());
    for (char c : std::string("50% off %s")) body.push_back(static_cast<uint8_t>(c));
    message(3, 1, body);
    call_cdecl(kProcess, {});
    // Each percent sign is doubled, so a logger that treats the text as a format prints it
    // literally and reads no arguments for %s.
    EXPECT_EQ(in().logged, (std::vector<std::string>{"log 50%% off %%s"}));
}

TEST_F(NetMessages, LogCodesSetTheStatusOrScanThePlayer) {
    std::vector<uint8_t> body = le32(49);
    message(3, 1, body);
    call_cdecl(kProcess, {});
    EXPECT_EQ(read32(ctx, kFlag25), 1u);
    EXPECT_EQ(read_guest_cstr(ctx, kStatus), "s199 49");
    put32(kFlag25, 0);
    write8(ctx, kByte261, 1);
    // Code 33 scans only for slot 2 here; 99 and 7 are refused, but the message is logged once in
    // every case.
    for (auto [slot, scans] : {std::pair{2u, 1u}, std::pair{99u, 0u}, std::pair{7u, 0u}}) {
        text2_calls().clear();
        body = le32(33);
        std::vector<uint8_t> s = le32(slot);
        body.insert(body.end(), s.begin(), s.end());
        message(3, 1, body);
        call_cdecl(kProcess, {});
        EXPECT_EQ(calls_to(kScanAll).size(), scans) << slot;
        EXPECT_EQ(calls_to(kMsgLog).size(), 1u);
    }
}

TEST_F(NetMessages, TheBroadcastSendsEveryEntityInUseAndPauses) {
    put32(0x5229c4, kEntities);
    // Clears byte +22 of every record, so that just the two set up below are in use.
    for (uint32_t b = 0; b < 200 * 91; ++b) write8(ctx, kEntities + b, 0);
    for (uint32_t i : {3u, 150u}) {
        uint32_t r = kEntities + 91 * i;
        write8(ctx, r + 22, 4);
        write8(ctx, r + 66, static_cast<uint8_t>(i));
        write8(ctx, r + 67, 9);
        write8(ctx, r + 70, 5);
    }
    call_cdecl(kBroadcast, {});
    ASSERT_EQ(in().sent.size(), 2u);
    EXPECT_EQ(in().sleeps, (std::vector<uint32_t>{200, 200}));
    // The second message belongs to record 150: its bytes +66, +67 and +70 arrive widened at +8,
    // +12 and +16, the places an order of subkind 42 is read from, and the whole record follows
    // from +48.
    const std::vector<uint8_t>& m = in().sent[1];
    EXPECT_EQ(m[0], 4);
    EXPECT_EQ(m[6], 42);
    EXPECT_EQ(m[8], 150);
    EXPECT_EQ(m[12], 9);
    EXPECT_EQ(m[16], 5);
    EXPECT_EQ(m[48 + 22], 4);
    EXPECT_EQ(m[2], 0);
    EXPECT_EQ(calls_to(kNetSend)[0].args[0], 0x223eeu);
}

}  // namespace
}  // namespace recomp::test
