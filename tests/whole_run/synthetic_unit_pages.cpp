// The synthetic executable's tables of the unit screen's group, refill and offer pages: which action each of the
// pages' text records carries out when the player activates it (the click dispatch's item tables), and the offer
// page's own tables.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "whole_run/scene_writer.h"
#include "whole_run/synthetic_model_mission.h"
#include "whole_run/synthetic_modules.h"

namespace whole_run {
namespace {

constexpr uint32_t kNoAction = 0x45bda3;

// The group page's items (0 to 21): 0 takes the listed entry, 1 and 2 step through the lists, 3 (the name box)
// renames the unit, 5 raises it, 6 and 7 open the refill page on the actions or on the items, 8 shows or hides
// the entry's picture, 17 leaves for the map page, 18 undoes the unit's changes, 19 keeps the name and goes back
// to the roster page, 20 and 21 choose the previous and the next unit; the others do nothing.
void put_group_page_items(ModuleImage& m) {
    constexpr uint32_t kApply = 0x45a970, kRename = 0x45abfb, kKeepName = 0x45ad2d, kRaise = 0x45adb9,
                       kPreviousEntry = 0x45af03, kNextEntry = 0x45b07b, kPreviousUnit = 0x45b1c0,
                       kNextUnit = 0x45b23e, kToActions = 0x45b2d6, kToItems = 0x45b3c9, kPictureToggle = 0x45b4bc,
                       kUndoUnit = 0x45b507, kLeave = 0x45b583;
    m.put_words(0x45be18, {kApply, kRename, kKeepName, kRaise, kPreviousEntry, kNextEntry, kPreviousUnit, kNextUnit,
                           kToActions, kToItems, kPictureToggle, kUndoUnit, kLeave, kNoAction});
    constexpr uint8_t kNone = 13;
    const uint8_t entries[22] = {0,     4,     5,     1,     kNone, 3,     8,     9,  10, kNone, kNone,
                                 kNone, kNone, kNone, kNone, kNone, kNone, 12,    11, 2,  6,     7};
    for (uint32_t item = 0; item < 22; ++item) m.put8(0x45be50 + item, entries[item]);
}

// The refill page's items (0 to 27): 0 switches between the two lists, 1 goes back to the group page without an
// entry, 4 and on are the list's rows (the page's text records of its entries); 2 and 3 do nothing.
void put_refill_page_items(ModuleImage& m) {
    constexpr uint32_t kSwitchList = 0x45b957, kChooseRow = 0x45b9b3;
    m.put_words(0x45bea8, {kSwitchList, kChooseRow, kNoAction, kNoAction, kNoAction, kNoAction});
    for (uint32_t item = 0; item < 28; ++item)
        m.put8(0x45bec0 + item, item == 0 ? 0 : item == 1 || item >= 4 ? 1 : 2);
}

// The group page shows the chosen unit's model, which only a unit whose type names a framework object has: the
// type of the base campaign's starting records (type 0) takes the side name builder's name block of the type
// switch's default, which names one of the object data files (f1). The file holds the scouts' model: an object
// group of one model, a runner's shape (the striders' body), whose scene node is the scene's instance.
void put_unit_model(SyntheticGame& game) {
    constexpr uint32_t kTypeCases = 0x42d788, kCaseBlocks = 0x42d71c, kDefaultName = 0x42d6ec;
    constexpr uint32_t kScoutType = 0;
    constexpr const char* kScoutModel = "f1";
    ModuleImage& m = game.module("Sporewake.exe");
    m.put8(kTypeCases + kScoutType, 1);
    m.put32(kCaseBlocks + 4, kDefaultName);
    SceneWriter w;
    w.model_group(kScoutModel, {{"body", kStriderBodyModel}}, {{"body", "<root>", 0.0f, 0.0f, 0.0f}});
    game.replace_file(std::string("dir12/obj/") + kScoutModel, std::move(w.bytes));
}

// The offer page's items (0 to 29): its five rows (0 to 4, the offers of the chosen category) buy the row's
// offer, 5 to 9 choose the categories 0 to 4; the others do nothing.
void put_offer_page_items(ModuleImage& m) {
    constexpr uint32_t kBuy = 0x45bb3f, kCategory0 = 0x45bc80, kCategory1 = 0x45bc14, kCategory2 = 0x45bc2f,
                       kCategory3 = 0x45bc4a, kCategory4 = 0x45bc65;
    m.put_words(0x45bedc, {kBuy, kCategory0, kCategory1, kCategory2, kCategory3, kCategory4, kNoAction, kNoAction});
    for (uint32_t item = 0; item < 30; ++item) m.put8(0x45befc + item, item <= 4 ? 0 : item <= 9 ? item - 4 : 6);
}

// The offer page's offers: category c lists the offers of the code block c and marks the category's place c
// (the five places from the top); the label beside a price and the price's format.
void put_offer_page_tables(ModuleImage& m) {
    m.put_words(0x456624, {0x4561d0, 0x456277, 0x456347, 0x4563f2, 0x4564c2});
    m.put_words(0x456610, {0x456031, 0x456038, 0x45603f, 0x456046, 0x45604d});
    put_new_text(m, 0x4ca868, "%s");
    // The offers' kinds in the order of the offer bodies: the 23 kinds that the categories list take the bodies
    // 0 to 22 in turn, every other kind the common end (entry 23).
    constexpr uint8_t kOfferedKinds[] = {0,  1,  2,  3,  10, 11, 12, 13, 14, 20, 21, 22,
                                         23, 30, 31, 32, 33, 35, 40, 41, 42, 43, 44};
    constexpr uint8_t kCommonEnd = 23;
    // (The table is the text fixture's too, which lays its own tests' bodies.)
    constexpr uint32_t kOfferBodies = 0x4776a8, kLastKind = 44;
    m.may_replace(kOfferBodies, kLastKind + 1, "the offers' bodies by kind, the text fixture's");
    for (uint32_t kind = 0; kind <= kLastKind; ++kind) {
        const uint8_t* offered = std::find(std::begin(kOfferedKinds), std::end(kOfferedKinds), kind);
        m.put8(kOfferBodies + kind,
               offered == std::end(kOfferedKinds) ? kCommonEnd : static_cast<uint8_t>(offered - kOfferedKinds));
    }
}

}  // namespace

void add_unit_pages(SyntheticGame& game) {
    ModuleImage& exe = game.module("Sporewake.exe");
    // The group page's panel picture: the unit screen's own.
    put_new_text(exe, 0x4cab64, "unit.bmp");
    put_group_page_items(exe);
    put_refill_page_items(exe);
    put_offer_page_items(exe);
    put_offer_page_tables(exe);
    put_unit_model(game);
}

}  // namespace whole_run
