// Fixture for the unit screen's pages, lists and click dispatch: the part-one fixture, with recording doubles at
// the further neighbours these call and at every page function of this part (a test puts the translation it tests
// back with use_translation), and the test values of the click dispatch's tables.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "support/game_fixture_unit_screen.h"

namespace recomp::test {

namespace unit2_at {
// The click dispatch's tables.
inline constexpr uint32_t page_table = 0x45bdb0, hub_items = 0x45bde0, kind_table = 0x45bdf8,
                          mission_items = 0x45be08, group_bytes = 0x45be50, group_words = 0x45be18,
                          roster_bytes = 0x45be88, roster_words = 0x45be68, refill_bytes = 0x45bec0,
                          refill_words = 0x45bea8, offer_bytes = 0x45befc, offer_words = 0x45bedc;
// Its handlers, in page order as our page table lays them: 0 progress, 1 mission, 2 group, 3 hub, 4 roster,
// 5 refill, 6 map, 7 hub, 8 model scene, 9 offer, 10 progress, 11 end.
inline constexpr uint32_t hub = 0x45a78e, mission = 0x45a84f, group = 0x45a951, roster = 0x45b663,
                          refill = 0x45b938, scene = 0x45ba6f, offer = 0x45bb20, map = 0x45bc9b,
                          progress_handler = 0x45bd23, end = 0x45bd3f, no_action = 0x45bda3;
// The records the actions change.
inline constexpr uint32_t entity_store = 0x51f2a0, group_size = 2821, record_size = 91, def67 = 0x51b2c0,
                          def42 = 0x517bb0, unit_backup = 0x510e00, group_backup = 0x510e5b, page9_codes = 0x510a14,
                          unit_copy = 0x510d4c, text_records = 0x508bc0, empty_text = 0x4fa524;
inline constexpr uint32_t text_of(uint32_t record) { return text_records + 119 * record + 0x14; }
}  // namespace unit2_at

class UnitScreen2Test : public UnitScreenTest {
protected:
    UnitScreen2Test();

    // The translation at one of this part's addresses in place of its double.
    void use_translation(uint32_t address);
    // The click tables: the page table as above; the hub items 0..5 the actions in the order game-kind step,
    // leave A, leave B, leave to the menu, overview, none; the game-kind table the leave A, leave B, overview
    // and leave to the menu; the mission items back, part 1, part 0, start; the group items 0..12 its thirteen
    // actions in the game's address order and 13..21 none; the roster items 0..8 choose, 9 scroll up, 10..18
    // dismiss, 19 scroll down, 20 recruit, 21 undo, 22 leave, 23..29 none; the refill items 0 switch, 1..27
    // choose row; the offer items 0..4 buy, 5..9 categories 1, 2, 3, 4, 0, 10..29 none.
    void put_click_tables();
    // The unit record of the current group's row; text record n's text.
    uint32_t unit_at(uint32_t row) const;
    void put_record_text(uint32_t record, const std::string& text);
    // Runs screen2_click(item, &next) with next 0 first; answers the result, next in `next`.
    uint32_t click(uint32_t item, uint32_t& next);
    uint32_t click(uint32_t item) {
        uint32_t next = 0;
        return click(item, next);
    }
};

}  // namespace recomp::test
