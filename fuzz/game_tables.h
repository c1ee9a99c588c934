// The game executable's jump tables whose blocks its translations pick by rank (sporewake/jump_tables.h), laid
// down with this folder's values for the fuzz targets over the executable's code: entry i of a table of n blocks
// jumps to block min(i, n - 1). The game's own mapping of entries to blocks is its data, which a target has not;
// any mapping serves to run the blocks on fuzzed input.
#pragma once

#include <algorithm>
#include <cstdint>

#include "cpu/kit.h"
#include "sporewake/jump_tables.h"

namespace recomp::fuzz {

// Fills jump tables in guest memory with made-up block addresses, so that code which ranks a
// table's entries finds every block number in it. The second function passes each listed table in
// turn to the template, which takes the address, the entry count and the block count from the
// table's descriptor and writes 32-bit words through the context. The context therefore needs its
// guest memory before the call, and whatever else fills those addresses has to run earlier or it
// replaces these values. Nothing is kept between calls, so laying the tables again gives the same
// words.
template <typename Block>
void lay_jump_table(CpuContext& ctx, const JumpTable<Block>& table) {
    // The cast gives the count the same type as i, which std::min below needs to deduce a single
    // type.
    const uint32_t blocks = static_cast<uint32_t>(Block::count);
    // With fewer entries than blocks, some blocks could get no address of their own: 3 entries can
    // name at most 3 of 5 blocks. Such a table is left untouched, and the caller is not told.
    if (table.entries < blocks) return;
    // Addresses rise by 16 with the block number, so an address's rank among the distinct values
    // is its block number. With 6 entries and 4 blocks the words end in 00, 10, 20, 30, 30, 30
    // (hex) above 0x7A000000: the entries past the last block repeat it, and no extra rank
    // appears.
    for (uint32_t i = 0; i < table.entries; ++i)
        write32(ctx, table.address + 4 * i, 0x7A000000u + 16 * std::min(i, blocks - 1));
}

// Every table starts again at 0x7A000000, so the same address stands in many tables and means a
// block only together with the table it was read from.
inline void lay_game_jump_tables(CpuContext& ctx) {
    lay_jump_table(ctx, sporewake::kAnimationNameTable);
    lay_jump_table(ctx, sporewake::kAnimationSetUpTable);
    lay_jump_table(ctx, sporewake::kTableEBehaviourTable);
    lay_jump_table(ctx, sporewake::kEditDrawValueTable);
    lay_jump_table(ctx, sporewake::kScriptedSpawnTable);
    lay_jump_table(ctx, sporewake::kScriptedEmitTable);
    lay_jump_table(ctx, sporewake::kModeRequestTable);
    lay_jump_table(ctx, sporewake::kDiagonalSidesTable);
    lay_jump_table(ctx, sporewake::kDirectionStepTable);
    lay_jump_table(ctx, sporewake::kToolsCommandTable);
    lay_jump_table(ctx, sporewake::kDirectDrawErrorTable);
    lay_jump_table(ctx, sporewake::kInfoCommandTable);
    lay_jump_table(ctx, sporewake::kInfoKindTable);
    lay_jump_table(ctx, sporewake::kInfoSideTable);
    lay_jump_table(ctx, sporewake::kMissionDialogTable);
    lay_jump_table(ctx, sporewake::kTextEntryKeyTable);
    lay_jump_table(ctx, sporewake::kTextEntryOutcomeTable);
    lay_jump_table(ctx, sporewake::kPagePictureTable);
    lay_jump_table(ctx, sporewake::kPageColourTable);
    lay_jump_table(ctx, sporewake::kTintLetter555Table);
    lay_jump_table(ctx, sporewake::kTintLetter565Table);
    lay_jump_table(ctx, sporewake::kScriptCheckCommandTable);
    lay_jump_table(ctx, sporewake::kImageMessageTable);
    lay_jump_table(ctx, sporewake::kImageCommandTable);
    lay_jump_table(ctx, sporewake::kSavedGamesTitleTable);
    lay_jump_table(ctx, sporewake::kSavedGamesButtonTable);
    lay_jump_table(ctx, sporewake::kLanguageTable);
    lay_jump_table(ctx, sporewake::kDisplayInitTable);
    lay_jump_table(ctx, sporewake::kWindowScreenTable);
    lay_jump_table(ctx, sporewake::kScreen5ActionTable);
    lay_jump_table(ctx, sporewake::kScreen6ActionTable);
    lay_jump_table(ctx, sporewake::kScreen3ActionTable);
    lay_jump_table(ctx, sporewake::kScreenStepTable);
    lay_jump_table(ctx, sporewake::kMenuKeyTable);
    lay_jump_table(ctx, sporewake::kMenuButtonTable);
    lay_jump_table(ctx, sporewake::kCreditsStyleTable);
    lay_jump_table(ctx, sporewake::kGroupPaletteTable);
    lay_jump_table(ctx, sporewake::kResultKeyTable);
    lay_jump_table(ctx, sporewake::kResultKindTable);
    lay_jump_table(ctx, sporewake::kResultStatusTable);
    lay_jump_table(ctx, sporewake::kResultChoiceTable);
    lay_jump_table(ctx, sporewake::kResultStatusLabelTable);
    lay_jump_table(ctx, sporewake::kOptionsBackwardTable);
    lay_jump_table(ctx, sporewake::kOptionsForwardTable);
    lay_jump_table(ctx, sporewake::kOptionsHelpTable);
    lay_jump_table(ctx, sporewake::kDisplaySetupTable);
    lay_jump_table(ctx, sporewake::kDisplayLockTable);
    lay_jump_table(ctx, sporewake::kDisplayValueTable);
    lay_jump_table(ctx, sporewake::kDisplayLockAltTable);
    lay_jump_table(ctx, sporewake::kDataPathTable);
    lay_jump_table(ctx, sporewake::kFileListCommandTable);
    lay_jump_table(ctx, sporewake::kFileListRestoreTable);
    lay_jump_table(ctx, sporewake::kEntityListTable);
    lay_jump_table(ctx, sporewake::kEntityButtonTable);
    lay_jump_table(ctx, sporewake::kStartupFirstTable);
    lay_jump_table(ctx, sporewake::kStartupSecondTable);
    lay_jump_table(ctx, sporewake::kDirectionAngleTable);
    lay_jump_table(ctx, sporewake::kDirectionSwitchATable);
    lay_jump_table(ctx, sporewake::kDirectionSwitchBTable);
    lay_jump_table(ctx, sporewake::kEntityTurnTable);
    lay_jump_table(ctx, sporewake::kSpawnOffsetTable);
    lay_jump_table(ctx, sporewake::kStatRowFrameTable);
    lay_jump_table(ctx, sporewake::kCardModeIconTable);
    lay_jump_table(ctx, sporewake::kVoiceRuleTable);
    lay_jump_table(ctx, sporewake::kVoicePairTable);
    lay_jump_table(ctx, sporewake::kTurnInputTable);
    lay_jump_table(ctx, sporewake::kTurnViewerTable);
    lay_jump_table(ctx, sporewake::kTurnOutcomeTable);
    lay_jump_table(ctx, sporewake::kVirtualKeyTable);
    lay_jump_table(ctx, sporewake::kControlKeyTable);
    lay_jump_table(ctx, sporewake::kChatColourTable);
    // The list is kept by hand: a table newly declared in sporewake/jump_tables.h needs its own
    // line here, or its entries stay as guest memory holds them.
    lay_jump_table(ctx, sporewake::kNetEventTable);
}

}  // namespace recomp::fuzz
