// Fixture for the multiplayer layer: the drawing fixture's doubles, the Windows formatter, lstrcatA and atoi
// bound to the real services, and fake DirectPlay objects (a lobby and a working interface) whose methods record
// their calls and answer scripted results or run effects (an effect may call the layer's callbacks).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/draw_fixture.h"

namespace recomp::test {

enum class ComTable : unsigned { lobby = 0, play = 1 };

struct ComCall {
    ComTable table;
    unsigned slot;
    std::vector<uint32_t> args;  // without the object
};

struct FakeCom {
    std::vector<ComCall> calls;
    std::map<std::pair<ComTable, unsigned>, std::deque<uint32_t>> results;       // answered in turn
    std::map<std::pair<ComTable, unsigned>, uint32_t> fallback;                  // then this (else 0)
    std::map<std::pair<ComTable, unsigned>, std::function<uint32_t(CpuContext&)>> effects;
};
FakeCom& fake_com();

// Made-up addresses of the fake objects.
inline constexpr uint32_t kFakeLobby = 0x7E500000, kFakePlay = 0x7E500100;

// DirectPlay method slots.
inline constexpr unsigned kQi = 0, kRelease = 2, kConnect = 3, kGetConnectionSettings = 8,
                          kSetConnectionSettings = 12, kClose = 4, kCreatePlayer = 6, kDestroyPlayer = 9,
                          kEnumPlayers = 12, kEnumSessions = 13, kGetPlayerData = 20, kGetSessionDesc = 22,
                          kOpen = 24, kReceive = 25, kSend = 26, kSetSessionDesc = 31;

// Globals of the layer.
inline constexpr uint32_t kProviderCount = 0x5043e0, kSessionCount = 0x5043e8, kLocalSlot = 0x5043ec,
                          kEnumerated = 0x5043f4, kErrorMsg = 0x5043f8, kDplayFirst = 0x5045f8, kDplay = 0x504600,
                          kLobby = 0x504604, kLobbyLaunched = 0x504608, kRole = 0x504614, kSlotSide = 0x504618,
                          kSideSlot = 0x504628, kLocalName = 0x504264;
inline constexpr uint32_t kSlots = 0x4ff97c, kSlotSize = 796;
inline constexpr uint32_t net_slot(uint32_t i) { return kSlots + kSlotSize * i; }
inline constexpr uint32_t kDefaultSlotName = 0x4c35ac, kUnknownErrorText = 0x4c363c, kGenericText = 0x4c3a00;

class NetTest : public DrawTest {
protected:
    NetTest();

    std::vector<ComCall> com_calls(ComTable table, unsigned slot) const;
    void script(ComTable table, unsigned slot, std::initializer_list<uint32_t> results) {
        auto& q = fake_com().results[{table, slot}];
        q.assign(results.begin(), results.end());
    }
    void effect(ComTable table, unsigned slot, std::function<uint32_t(CpuContext&)> f) {
        fake_com().effects[{table, slot}] = std::move(f);
    }
    // Makes the fake working interface current.
    void open_play() { put32(kDplay, kFakePlay); }
    // A slot in use with a player id and a short name.
    void use_slot(uint32_t i, uint32_t id, const std::string& short_name);
    std::string text_at(uint32_t address) const;
};

}  // namespace recomp::test
