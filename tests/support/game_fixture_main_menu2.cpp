/*
 * Lays the set-up page's routing, the back targets, the mission rules, the message handlers and
 * the mission texts into guest memory.
 */
#include "support/game_fixture.h"
#include "support/game_fixture_main_menu2.h"

namespace recomp::test {

void GameTest::put_main_menu2_data() {
    using namespace main_menu2_data;
    // Both loops write the same values to the same addresses as put_main_menu_data(), so the two
    // fixtures can be laid in either order.
    for (uint32_t i = 0; i < 14; ++i) put32(0x44fc3c + 4 * i, kSetupTargets[i]);
    for (uint32_t item = 0; item < 23; ++item) write8(ctx, 0x44fc74 + item, kSetupItemTarget[item]);
    for (uint32_t kind = 0; kind < 4; ++kind) put32(0x44fc8c + 4 * kind, kBackTargets[kind]);
    put_words(0x44fccc, {0x44f758, 0x44f77f, 0x44f7a6, 0x44f7cd});
    for (uint32_t kind = 0; kind < 5; ++kind) put32(0x44d674 + 4 * kind, kRuleBlocks[kind]);
    for (uint32_t i = 0; i < 9; ++i) put32(0x4502c0 + 4 * i, kRosterHandlers[i]);
    // Byte i belongs to subtype i + 3: subtype 21 is byte 18, value 2, handler 0x44feb8.
    for (uint32_t i = 0; i < 28; ++i) write8(ctx, 0x4502e4 + i, kRosterHandlerOfSubtype[i]);
    put_text(0x4c1808, kMissionPathFormat);
    put_text(0x4c3da8, kMissionPattern);
    put_text(shared_texts::kFirstMissionBase, kFirstMissionBase);
    put_text(shared_texts::kFirstMissionAddOn, kFirstMissionAddOn);
    put_text(0x4ca42c, kDefaultSideName);
    put_text(0x4ca484, kNumberedFormat);
    put_text(0x4ca4e0, kSessionNameFormat);
}

}  // namespace recomp::test
