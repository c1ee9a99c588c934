// The object client's event handlers: the handler record, the end handler, and the text commands of the
// command handler; and the executable's _ftol stub that scales the projection distance.
#include <gtest/gtest.h>

#include <cmath>

#include "framework3/client_fixture.h"
#include "support/game_fixture_framework3.h"

namespace recomp::test {
namespace {

// The tests call guest code by address and check what it left in the client's fields and in the
// call log. The fixture makes one client and one event that passes the handler's type check, fills
// the lens tables and then empties the log, so a test sees only its own calls. Command texts
// travel as a guest list: each text becomes a string in a record, the record hangs on a node, and
// the whole list goes to the command handler in one call. Several results depend on fields the
// handler may leave alone, so tests write a telling start value first.
constexpr uint32_t kHandlerConstruct = 0x480760, kHandleCommands = 0x480300, kHandleEnd = 0x480730;
constexpr uint32_t kFtolStub = 0x4ae7b6;
constexpr uint32_t kEventType = 0x4c27e8;
// The eight 4-byte addresses at 0x480650 run right up to 0x480670, where the byte table begins, so
// a ninth address would overwrite the case number of lens 24.
constexpr uint32_t kLensCaseNumbers = 0x480670, kLensCaseBlocks = 0x480650;
// Entry k is the block of case k: case 0 gives 400, case 3 gives 877, case 6 gives 3500 and case 7
// gives 765.
constexpr uint32_t kLensCaseAddresses[] = {0x4804fe, 0x480505, 0x48050c, 0x480513,
                                           0x48051a, 0x480521, 0x480528, 0x48052f};
using Calls = std::vector<std::string>;

class ClientHandlers : public ClientTest {
protected:
    ClientHandlers() {
        client = make_client();
        event = guest_alloc(ctx, 16);
        // Lets the cast of this event to kEventType succeed. An event without such an entry counts
        // as one of another type.
        world().casts[{event, kEventType}] = event;
        // The lens tables: every number 24..200 to the case of 765, with the test's own exceptions.
        put_words(kLensCaseBlocks, {kLensCaseAddresses[0], kLensCaseAddresses[1], kLensCaseAddresses[2],
                                    kLensCaseAddresses[3], kLensCaseAddresses[4], kLensCaseAddresses[5],
                                    kLensCaseAddresses[6], kLensCaseAddresses[7]});
        // Index i stands for lens number 24 + i, so index 176 is lens 200.
        for (uint32_t i = 0; i <= 176; ++i) write8(ctx, kLensCaseNumbers + i, 7);
        clear_calls();
    }
    // A payload whose list holds one KeyedName per text.
    uint32_t payload(std::initializer_list<std::string> texts) {
        // The list object starts 4 bytes into the payload, so its constructor and the append both
        // take p + 4.
        uint32_t p = guest_alloc(ctx, 20);
        call_thiscall(0x110014d3, p + 4, {});
        for (const std::string& text : texts) {
            uint32_t record = guest_alloc(ctx, 12);
            write_f32(ctx, record, 0.5f);
            uint32_t raw = guest_alloc(ctx, static_cast<uint32_t>(text.size() + 1));
            put_cstr(raw, text);
            call_thiscall(0x11001118, record + 4, {raw, 1});
            uint32_t node = guest_alloc(ctx, 12);
            call_thiscall(0x110011d1, node, {});
            // The text is reached in two steps, the record at node + 8 and its string at record +
            // 4, so both are in place before the node joins the list.
            put32(node + 8, record);
            call_thiscall(0x110011ae, p + 4, {node});
        }
        return p;
    }
    // The handler answers 1 even for unknown or cut-off commands, so a test has to look at the
    // fields or the log to learn what a command did.
    void commands(std::initializer_list<std::string> texts) {
        EXPECT_EQ(call_thiscall(kHandleCommands, client, {event, payload(texts)}), 1u);
    }
    uint32_t field(uint32_t offset) { return read32(ctx, client + offset); }
    // The default projection 1234 is none of the eight lens distances, so an unscaled distance
    // can't be mistaken for it.
    void set_view(uint32_t half, uint32_t height, uint32_t projection = 1234) {
        put32(client + 0x0c, half);
        put32(client + 0x40, height);
        put32(client + 0x58, projection);
    }
    // _ftol of a double.
    int32_t truncated(double v) { return static_cast<int32_t>(std::trunc(v)); }

    uint32_t client = 0, event = 0;
};

TEST_F(ClientHandlers, TheHandlerRecordHoldsItsClientAndFunction) {
    uint32_t block = guest_alloc(ctx, 12);
    EXPECT_EQ(call_thiscall(kHandlerConstruct, block, {client, kHandleEnd}), block);
    EXPECT_EQ(read32(ctx, block), 0x4b16bcu);
    EXPECT_EQ(read32(ctx, block + 4), client);
    EXPECT_EQ(read32(ctx, block + 8), kHandleEnd);
}

TEST_F(ClientHandlers, TheEndHandlerFinishesWhateverTheEvent) {
    // Cleared first, so the 1 read afterwards must come from the handler.
    put32(client + 0x30, 0);
    EXPECT_EQ(call_thiscall(kHandleEnd, client, {0x1234, 0}), 1u);
    EXPECT_EQ(field(0x30), 1u);
}

TEST_F(ClientHandlers, AnEventOfAnotherTypeLeavesThePayloadUnread) {
    uint32_t other = guest_alloc(ctx, 16);
    EXPECT_EQ(call_thiscall(kHandleCommands, client, {other, 0}), 1u);  // a payload of 0 is never touched
    EXPECT_TRUE(calls().empty());
}

TEST_F(ClientHandlers, LensNumbersOutside24To200Give765BeforeScaling) {
    write8(ctx, kLensCaseNumbers + 0, 0);    // 24 -> 400
    write8(ctx, kLensCaseNumbers + 176, 6);  // 200 -> 3500
    write8(ctx, kLensCaseNumbers + 76, 3);   // 100 -> 877
    struct Lens {
        const char* text;
        uint32_t distance;
    };
    set_view(0, 480);
    // 23, 201 and -5 miss the table and give 765 by the range check; 150 is inside the range and
    // gives 765 because its byte is still 7.
    for (Lens l : {Lens{"lens 23", 765}, Lens{"lens 201", 765}, Lens{"lens -5", 765}, Lens{"lens 24", 400},
                   Lens{"lens 200", 3500}, Lens{"lens 100", 877}, Lens{"lens 150", 765}}) {
        put32(client + 0x58, 1);
        commands({l.text});
        EXPECT_EQ(field(0x58), l.distance) << l.text;
    }
}

TEST_F(ClientHandlers, EveryCaseOfTheLensTableHasItsDistance) {
    const uint32_t distances[] = {400, 500, 613, 877, 1477, 2350, 3500, 765};
    set_view(0, 480);
    for (uint32_t k = 0; k < 8; ++k) {
        // Lens 74 reads index 50 (74 - 24), which is pointed at each case in turn. With half 0 and
        // height 480 the distance comes out unscaled.
        write8(ctx, kLensCaseNumbers + 50, static_cast<uint8_t>(k));
        commands({"lens 74"});
        EXPECT_EQ(field(0x58), distances[k]) << k;
    }
}

TEST_F(ClientHandlers, TheDistanceIsScaledToTheView) {
    using namespace client_data;
    double k1 = kHalfScaleValue, k2 = kHalfLineScaleValue, k3 = kFullLineScaleValue;
    int32_t half = truncated(765 * k1);
    struct View {
        uint32_t half, height;
        int32_t distance;
    };
    // With half set, the distance is scaled and truncated once, and height 240 needs no more.
    // Height 200 scales that already truncated integer and truncates again, so folding both
    // factors into one product could differ by 1.
    for (View v : {View{1, 240, half}, View{1, 200, truncated(half * (200 * k2))}, View{0, 480, 765},
                   View{0, 306, truncated(765 * (306 * k3))}}) {
        set_view(v.half, v.height);
        commands({"lens 23"});
        EXPECT_EQ(static_cast<int32_t>(field(0x58)), v.distance) << v.half << " " << v.height;
    }
}

TEST_F(ClientHandlers, AScaledDistanceOf0LeavesTheProjection) {
    // Height 0 makes the scale factor 0, and a distance of 0 is not stored.
    set_view(0, 0, 777);
    commands({"lens 23"});
    EXPECT_EQ(field(0x58), 777u);
}

TEST_F(ClientHandlers, TheMixerKeepsPercentOutside0To100AndStillSetsValue18) {
    struct Mix {
        const char* text;
        uint32_t percent, value_18;
    };
    // "mixes" runs as the mixer command, so at most the first four letters of this keyword are
    // compared.
    for (Mix m : {Mix{"mixer 101 5", 100, 5}, Mix{"mixer -1 6", 100, 6}, Mix{"mixer 0 7", 0, 7},
                  Mix{"mixer 100 8", 100, 8}, Mix{"mixes 40 9", 40, 9}}) {
        put32(client + 0x14, 100);
        commands({m.text});
        EXPECT_EQ(field(0x14), m.percent) << m.text;
        EXPECT_EQ(field(0x18), m.value_18) << m.text;
    }
}

TEST_F(ClientHandlers, ValueCommandsPassANameAndANumberToTheDerivedClient) {
    // These keywords match by prefix: "first_namex" still counts as first_name, while "first_nam"
    // is too short and logs nothing.
    commands({"first_name hull 7", "next_name sail -3", "first_namex keel 2", "first_nam mast 1"});
    EXPECT_EQ(calls(), (Calls{"client.value_a hull 7", "client.value_b sail -3", "client.value_a keel 2"}));
}

TEST_F(ClientHandlers, TheViewKeywordMatchesOnlyItsOwnToken) {
    commands({"viewpos 3"});
    EXPECT_EQ(field(0x04), 3u);
    commands({"viewposx 5", "viewpo 6"});
    EXPECT_EQ(field(0x04), 3u);
}

TEST_F(ClientHandlers, SeveralCommandsOfOneNameRunInTurn) {
    set_view(0, 480);
    // A space, a comma and a semicolon all separate tokens here.
    commands({"viewpos 2 lens 23,mixer 50 9;first_name rudder 4"});
    EXPECT_EQ(field(0x04), 2u);
    EXPECT_EQ(field(0x58), 765u);
    EXPECT_EQ(field(0x14), 50u);
    EXPECT_EQ(field(0x18), 9u);
    EXPECT_EQ(calls(), (Calls{"client.value_a rudder 4"}));
}

TEST_F(ClientHandlers, TheTestsAfterAKeywordSeeTheLastTokenItTook) {
    commands({"next_name lens viewpos 5"});  // the number token "viewpos" is then tested as a keyword
    // "lens" was consumed as the name, so it doesn't run as a command, and "viewpos" read as a
    // number gives 0.
    EXPECT_EQ(calls(), (Calls{"client.value_b lens 0"}));
    EXPECT_EQ(field(0x04), 5u);
}

TEST_F(ClientHandlers, AKeywordWithoutItsTokensEndsTheCommand) {
    put32(client + 0x04, 9);
    put32(client + 0x58, 555);
    // "mixer 20" changes neither field, so the percent is not stored until the second number has
    // been found.
    commands({"viewpos", "lens", "first_name", "next_name onlyname", "mixer 20", "mixer"});
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(field(0x04), 9u);
    EXPECT_EQ(field(0x58), 555u);
    EXPECT_EQ(field(0x14), 100u);
    EXPECT_EQ(field(0x18), 1u);
    commands({"viewpos 4"});  // the next event's commands still run
    EXPECT_EQ(field(0x04), 4u);
}

TEST_F(ClientHandlers, TheFtolStubTruncatesTowardZero) {
    // The negative values tell truncation from rounding down: -2.75 must give -2, not -3, and -0.5
    // must give 0.
    for (double v : {2.75, -2.75, 765 * 0.55, -0.5}) {
        fpu_push(ctx, v);
        EXPECT_EQ(static_cast<int32_t>(call_cdecl(kFtolStub, {})), truncated(v)) << v;
    }
}

}  // namespace
}  // namespace recomp::test
