// Every routine the game's Wendlock import slots reach is translated: a module exporting the routines under
// names, and a program importing those names at the slots, are loaded and bound; each slot then holds an entry
// that the guest function table serves.
#include <gtest/gtest.h>

#include "loader/module_loader.h"
#include "wendlock/tool_fixture.h"

namespace recomp::test {
namespace {

struct SlotRoutine {
    uint32_t slot;
    const char* name;  // an export name standing for the user's
    uint32_t entry;
};
// The game's 50 slots (0x5256e0 .. 0x5257a4) and the routine each reaches; slot 0x525764 is a data export.
constexpr SlotRoutine kSlots[] = {
    {0x5256e0, "iter_to_first", 0x110010b9},   {0x5256e4, "list_append", 0x110011ae},
    {0x5256e8, "string_assign", 0x110013a2},   {0x5256ec, "string_empty", 0x1100132f},
    {0x5256f0, "exception_dtor", 0x11001055},  {0x5256f4, "reporter_report", 0x110012df},
    {0x5256f8, "exception_ctor", 0x110011bd},  {0x5256fc, "list_assign", 0x110010f0},
    {0x525700, "string_assign_text", 0x110014ba}, {0x525704, "node_ctor", 0x110011d1},
    {0x525708, "cursor_dtor", 0x11001276},     {0x52570c, "remove_current", 0x11001483},
    {0x525710, "describe", 0x1100147e},        {0x525714, "string_from_text", 0x11001118},
    {0x525718, "string_append", 0x11001145},   {0x52571c, "string_dtor", 0x11001087},
    {0x525720, "kind_entry", 0x110010dc},      {0x525724, "string_text", 0x110010f5},
    {0x525728, "reporter_instance", 0x11001244}, {0x52572c, "string_compare", 0x1100108c},
    {0x525730, "string_copy", 0x110011ea},     {0x525734, "iter_next", 0x110011f4},
    {0x525738, "cursor_ctor", 0x110011a9},     {0x52573c, "iter_at_end", 0x110014b5},
    {0x525740, "string_c_str", 0x110013fc},    {0x525744, "handler_ctor", 0x11001046},
    {0x525748, "reporter_suppress", 0x1100107d}, {0x52574c, "list_ctor", 0x110014d3},
    {0x525750, "list_clear", 0x11001172},      {0x525754, "list_dtor", 0x1100132a},
    {0x525758, "handler_dtor", 0x1100131b},    {0x52575c, "from_int", 0x110011d6},
    {0x525760, "string_length", 0x110010a5},   {0x525764, "terminator", 0x1100d5e0},
    {0x525768, "string_is_empty", 0x11001019}, {0x52576c, "iter_assign", 0x110013a7},
    {0x525770, "iter_to_end", 0x1100145b},     {0x525774, "iter_equal", 0x1100105f},
    {0x525778, "iter_copy", 0x1100139d},       {0x52577c, "cursor_assign", 0x110010e6},
    {0x525780, "iter_previous", 0x11001406},   {0x525784, "iter_not_equal", 0x11001131},
    {0x525788, "string_mid", 0x1100101e},      {0x52578c, "list_count", 0x110011b3},
    {0x525790, "list_remove_first", 0x11001424}, {0x525794, "list_take_all", 0x110013ca},
    {0x525798, "iter_dtor", 0x11001221},       {0x52579c, "list_is_empty", 0x1100110e},
    {0x5257a0, "from_unsigned", 0x110014bf},   {0x5257a4, "list_copy_from", 0x1100148d},
};
// The other choices the slots allow.
constexpr uint32_t kAlternatives[] = {0x11001028, 0x11001032};

using Exports = ToolTest;

TEST_F(Exports, EverySlotOfTheGameBindsToATranslation) {
    ASSERT_EQ(std::size(kSlots), 50u);
    PeImage library;
    library.image.assign(0x1000, 0);
    library.image_base = 0x11000000;
    library.is_dll = true;
    PeImage game;
    game.image.assign(0x125800, 0);
    game.image_base = 0x400000;
    uint32_t ordinal = 1;
    for (const SlotRoutine& s : kSlots) {
        library.exports.push_back(PeExport{s.name, s.entry, ordinal++});
        game.imports.push_back(PeImport{"wendlock.dll", s.name, s.slot, 0});
    }
    std::vector<LoadedModule> modules{{"sporewake.exe", game}, {"wendlock.dll", library}};
    place_and_bind(ctx, modules);
    EXPECT_TRUE(ctx.host_imports.empty());
    for (const SlotRoutine& s : kSlots) {
        EXPECT_EQ(read32(ctx, s.slot), s.entry) << s.name;
        if (s.slot != 0x525764) {
            EXPECT_TRUE(ctx.guest_functions.contains(read32(ctx, s.slot))) << s.name;
        }
    }
    for (uint32_t entry : kAlternatives) EXPECT_TRUE(ctx.guest_functions.contains(entry));
}

}  // namespace
}  // namespace recomp::test
