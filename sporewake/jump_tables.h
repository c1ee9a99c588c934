// The game executable's jump tables whose blocks the translation picks by rank (cpu/jump_table.h): for each, its
// address and entry count, and the blocks it jumps to as an enum in rank order (ascending block address), ending
// in `count`. The table's entries are the game's and are read from its image at run time.
//
//   // the screen mode's step (0x0041c2a8, 7 entries)
//   enum class ScreenStepBlock { idle, menu, mission, count };
//   inline constexpr recomp::JumpTable<ScreenStepBlock> kScreenStep{0x0041c2a8, 7};
//
// Keep the tables in address order.
#pragma once

#include "cpu/jump_table.h"

namespace sporewake {

// The animation name builders of entity_animation_start (0x00405c80, 5 entries, index selector 0..4): the
// first name builder, the two entry points that lead to the second, then the copy of the fixed name.
enum class AnimationNameBlock { name_a, name_b_first, name_b_second, fixed, count };
inline constexpr recomp::JumpTable<AnimationNameBlock> kAnimationNameTable{0x00405c80, 5};

// The playback set-ups of entity_animation_start (0x00405c94, 5 entries, index selector 0..4): held (a long hold
// at twice the speed, the node switched on), timed (six times the speed, its length kept), random (a random
// start value), then no set-up.
enum class AnimationSetUpBlock { held, timed, random, none, count };
inline constexpr recomp::JumpTable<AnimationSetUpBlock> kAnimationSetUpTable{0x00405c94, 5};

// The table E behaviours of the full scene feed (0x004072cc, 5 entries, index kind - 1): the four per-frame
// changes E1 (a steady turn), E2 (two random angles), E3 (a random turn) and E4 (a turn by the speed class),
// assumed to lie in that order; every kind is taken to reach one of them.
enum class TableEBehaviourBlock { e1, e2, e3, e4, count };
inline constexpr recomp::JumpTable<TableEBehaviourBlock> kTableEBehaviourTable{0x004072cc, 5};

// The edit mode's draw values of the mission screen's frame (0x0041b6c4, 7 entries, index the edit tool 0..6):
// the blocks giving the draw values 0, 1, 2, 3, 4 and 5, assumed to lie in that order.
enum class EditDrawValueBlock { v0, v1, v2, v3, v4, v5, count };
inline constexpr recomp::JumpTable<EditDrawValueBlock> kEditDrawValueTable{0x0041b6c4, 7};

// The spawns of effects_spawn_scripted at placing time (0x0041e120, 7 entries, index source type 0..6): the
// kind-42, kind-41, kind-54, kind-55 and kind-57 model spawners, then the block that reports and answers 0,
// assumed to lie in that order.
enum class ScriptedSpawnBlock { k42, k41, k54, k55, k57, refused, count };
inline constexpr recomp::JumpTable<ScriptedSpawnBlock> kScriptedSpawnTable{0x0041e120, 7};

// The emissions of scripted_slot_update (0x0041e300, 7 entries, index source type - 1): the kind-10 sprite, the
// kind-58 sprite, the plain return of 1 and the block that reports and answers 0, assumed to lie in that order
// and all four to be named.
enum class ScriptedEmitBlock { k10, k58, idle, refused, count };
inline constexpr recomp::JumpTable<ScriptedEmitBlock> kScriptedEmitTable{0x0041e300, 7};

// The screen-mode switch's request table (0x0042e868, 14 entries, index request code - 4): the seven screen
// blocks in the order of their code (modes 8, 5, 6, 2, 4, 1, 3), then the restore block, then the block of
// unserved codes.
enum class ModeRequestBlock { screen8, screen5, screen6, screen2, screen4, screen1, screen3, restore, unserved, count };
inline constexpr recomp::JumpTable<ModeRequestBlock> kModeRequestTable{0x0042e868, 14};

// The diagonal step check's side pairs (0x004305d0, 4 entries, index direction - 4): the blocks testing the
// orthogonal directions (0, 1), (0, 3), (2, 1) and (2, 3), in block order.
enum class DiagonalSidesBlock { sides_0_1, sides_0_3, sides_2_1, sides_2_3, count };
inline constexpr recomp::JumpTable<DiagonalSidesBlock> kDiagonalSidesTable{0x004305d0, 4};

// The map's steps by direction (0x00430a20, 8 entries, index direction): the eight steps in the order the code
// lays them out: (x - 1, y), (x, y + 1), (x + 1, y), (x, y - 1), then the diagonals (x - 1, y + 1),
// (x - 1, y - 1), (x + 1, y - 1), (x + 1, y + 1).
enum class DirectionStepBlock { west, south, east, north, south_west, north_west, north_east, south_east, count };
inline constexpr recomp::JumpTable<DirectionStepBlock> kDirectionStepTable{0x00430a20, 8};

// The tools dialog's commands (target table 0x0043257c, 5 entries, picked through the 101-byte index table at
// 0x00432590 by id - 1014): choose a file name, open the image dialog, close, build, then the plain return,
// assumed in that block order.
enum class ToolsCommandBlock { choose_file, image_dialog, close, build, none, count };
inline constexpr recomp::JumpTable<ToolsCommandBlock> kToolsCommandTable{0x0043257c, 5};
inline constexpr uint32_t kToolsCommandIndex = 0x00432590, kToolsCommandIndexSize = 101;

// The DirectDraw result texts of 0x88760232 to 0x88760235 (0x004338f0, 4 entries, index result - 0x88760232):
// one block per text, assumed to lie in the order of the results (DirectDraw already created, no DirectDraw
// hardware, primary surface already exists, no emulation).
enum class DirectDrawErrorBlock { already_created, no_hardware, primary_exists, no_emulation, count };
inline constexpr recomp::JumpTable<DirectDrawErrorBlock> kDirectDrawErrorTable{0x004338f0, 4};

// The information dialog's commands (0x00433ba0, 7 entries, picked through the 212-byte index table at 0x00433bbc
// by control identifier - 1122), assumed to lie in this order: the memory-block listing, the byte dump, the
// progress listing, the entity listing, the display listing, the dialog's end, and no action.
enum class InfoCommandBlock { memory_blocks, block_bytes, progress, entities, display, end_dialog, none, count };
inline constexpr recomp::JumpTable<InfoCommandBlock> kInfoCommandTable{0x00433ba0, 7};
inline constexpr uint32_t kInfoCommandIndex = 0x00433bbc, kInfoCommandIndexSize = 212;

// The information dialog's game-kind line (0x00433fc8, 5 entries, index progress byte 464): one block per text,
// assumed to lie in the order of the kinds 0 to 4.
enum class InfoKindBlock { kind0, kind1, kind2, kind3, kind4, count };
inline constexpr recomp::JumpTable<InfoKindBlock> kInfoKindTable{0x00433fc8, 5};

// The information dialog's side lines (0x00433fdc, 6 entries, index side value 0 to 5): one block per text,
// assumed to lie in the order of the values.
enum class InfoSideBlock { value0, value1, value2, value3, value4, value5, count };
inline constexpr recomp::JumpTable<InfoSideBlock> kInfoSideTable{0x00433fdc, 6};

// The mission dialog's commands (target table 0x004384fc, 12 entries, picked through the 163-byte index table at
// 0x00438530 by id - 1315): close, new map, load mission, load table B, save table B, apply and save, choose
// scene, apply scene, edit the mission's file, edit the second file, check the script, then the plain return,
// assumed in that block order.
enum class MissionDialogBlock {
    close, new_map, load_mission, load_table_b, save_table_b, apply_and_save, choose_scene, apply_scene,
    edit_mission_file, edit_second_file, check_script, none, count
};
inline constexpr recomp::JumpTable<MissionDialogBlock> kMissionDialogTable{0x004384fc, 12};
inline constexpr uint32_t kMissionDialogIndex = 0x00438530, kMissionDialogIndexSize = 163;

// The text entry's key cases (0x004392bc, 5 entries, picked through the 12-byte index table at 0x004392d0 by key
// class - 1 for the classes 1 to 12), assumed to lie in this order: clear, delete, the first ending action, the
// second ending action, the typed character.
enum class TextEntryKeyBlock { clear, remove, first_ending, second_ending, typed, count };
inline constexpr recomp::JumpTable<TextEntryKeyBlock> kTextEntryKeyTable{0x004392bc, 5};
inline constexpr uint32_t kTextEntryKeyIndex = 0x004392d0;

// The text entry's outcomes by action 0 to 3 (0x00439428, 4 entries), assumed to lie in this order: show the text
// being edited, cancel (restore the text from before), accept.
enum class TextEntryOutcomeBlock { show, cancel, accept, count };
inline constexpr recomp::JumpTable<TextEntryOutcomeBlock> kTextEntryOutcomeTable{0x00439428, 4};

// The page picture's ways by display path 0 to 3 (0x0043ccac, 4 entries), assumed to lie in this order: the copy
// of the 8-bit paths, the conversion of the 16-bit paths.
enum class PagePictureBlock { copy, convert, count };
inline constexpr recomp::JumpTable<PagePictureBlock> kPagePictureTable{0x0043ccac, 4};

// The page labels' colour codes 1 to 8 (0x0043e6c4, 8 entries, index code - 1): the eight colours 0xce59, 0xa514,
// 0x632c, 0x06e0, 0x0320, 0xf800, 0x6000, 0x3186, whose blocks lie in this order.
enum class PageColourBlock { c1, c2, c3, c4, c5, c6, c7, c8, count };
inline constexpr recomp::JumpTable<PageColourBlock> kPageColourTable{0x0043e6c4, 8};

// The colour letters of the rectangle tint, RGB555 (0x0043f3c4, 7 entries, picked through the 24-byte index
// table at 0x0043f3e0 by letter - 'B'): red 0x7c00, green 0x03e0, cyan 0x03ff, yellow 0x7fe0, magenta 0x7c1f,
// assumed to lie in that order, then the block that keeps the value as it is.
enum class TintLetter555Block { red, green, cyan, yellow, magenta, unchanged, count };
inline constexpr recomp::JumpTable<TintLetter555Block> kTintLetter555Table{0x0043f3c4, 7};
inline constexpr uint32_t kTintLetter555Index = 0x0043f3e0;

// The same for RGB565 (0x0043f3f8, 7 entries, index table 0x0043f414): red 0xf800, green 0x07e0, blue 0x001f,
// cyan 0x07ff, yellow 0xffe0, magenta 0xf81f, then the block that keeps the value.
enum class TintLetter565Block { red, green, blue, cyan, yellow, magenta, unchanged, count };
inline constexpr recomp::JumpTable<TintLetter565Block> kTintLetter565Table{0x0043f3f8, 7};
inline constexpr uint32_t kTintLetter565Index = 0x0043f414;

// The script reader's blank classes (target table 0x00440274, 4 entries, picked through the 24-byte index table at
// 0x00440284 by character - 9). The block that ends the skipping is laid after the blocks that skip a blank, so
// the table's highest target means "not blank" and every lower target skips the character.
inline constexpr uint32_t kBlankClassTargets = 0x00440274, kBlankClassEntries = 4, kBlankClassIndex = 0x00440284;

// The script-check dialog's commands (0x00444de8, 4 entries, index control identifier - 0x560): the dialog's
// end, opening the script in the external program, the delete after a question and the creation of the notes
// file, assumed to lie in that order.
enum class ScriptCheckCommandBlock { close, edit, remove, create, count };
inline constexpr recomp::JumpTable<ScriptCheckCommandBlock> kScriptCheckCommandTable{0x00444de8, 4};

// The image dialog's messages (target table 0x00445a10, 5 entries, picked through the 242-byte index table at
// 0x00445a24 by message - 0x110): the start-up, the commands, the pointer tracking, the anchor click, then the
// plain return; and its commands (target table 0x00445b18, 9 entries, picked through the 249-byte index table at
// 0x00445b3c by id - 1031): open a set, reload it, previous frame, next frame, exchange frames, redraw, close,
// save, then the plain return; both assumed in that block order.
enum class ImageMessageBlock { start, command, pointer, anchor_click, none, count };
inline constexpr recomp::JumpTable<ImageMessageBlock> kImageMessageTable{0x00445a10, 5};
inline constexpr uint32_t kImageMessageIndex = 0x00445a24, kImageMessageIndexSize = 242;
enum class ImageCommandBlock { open, reload, previous, next, exchange, redraw, close, save, none, count };
inline constexpr recomp::JumpTable<ImageCommandBlock> kImageCommandTable{0x00445b18, 9};
inline constexpr uint32_t kImageCommandIndex = 0x00445b3c, kImageCommandIndexSize = 249;

// The saved-games screen's titles (0x00448410, 5 entries, index saved_games_mode 0..4): the blocks that choose
// string entries 10, 11, 12, 13 and 18, assumed to lie in that order.
enum class SavedGamesTitleBlock { entry10, entry11, entry12, entry13, entry18, count };
inline constexpr recomp::JumpTable<SavedGamesTitleBlock> kSavedGamesTitleTable{0x00448410, 5};

// The saved-games screen's mouse buttons (0x00448758, 5 entries, index message - 0x201): primary press, primary
// release, secondary press, secondary release, then the block of the message no case takes (0x203, the double
// click), which answers 0; assumed to lie in that order.
enum class SavedGamesButtonBlock { primary_press, primary_release, secondary_press, secondary_release, other, count };
inline constexpr recomp::JumpTable<SavedGamesButtonBlock> kSavedGamesButtonTable{0x00448758, 5};

// WinMain's language blocks (0x0044a4d8, 9 entries, index language code - 1): six blocks that each store one
// start-up text, in the order of their texts 0x4c605c, 0x4c5e88, 0x4c5e80, 0x4c5e78, 0x4c4144, 0x4c5e70, then
// the check block, which stores nothing and compares the start-up text with the check text.
enum class LanguageBlock { text1, text2, text3, text4, text5, text6, check, count };
inline constexpr recomp::JumpTable<LanguageBlock> kLanguageTable{0x0044a4d8, 9};

// WinMain's display set-up (0x0044a4fc, 4 entries, index display option): display modes 0, 3, 7 and 11.
enum class DisplayInitBlock { mode0, mode3, mode7, mode11, count };
inline constexpr recomp::JumpTable<DisplayInitBlock> kDisplayInitTable{0x0044a4fc, 4};

// The window procedure's screens (0x0044a8d4, 8 entries, index current mode - 1): the blocks of screens 1, 2,
// 3, 4, 5, 6 and 8, then the block without an input handler.
enum class WindowScreenBlock { screen1, screen2, screen3, screen4, screen5, screen6, screen8, none, count };
inline constexpr recomp::JumpTable<WindowScreenBlock> kWindowScreenTable{0x0044a8d4, 8};

// The saved-games screen's actions (target table 0x0044a8f4, 10 entries, picked through the 18-byte index table
// at 0x0044a91c by next - 4): each leaves the screen (and the one under it) and requests a code; the last block
// is the common tail, which takes no action.
enum class Screen5ActionBlock {
    request10, leave1_request16, request4, leave1_request7, leave3_request7, leave3_request5, leave1_request5,
    leave4_request5, leave4_request7, tail, count
};
inline constexpr recomp::JumpTable<Screen5ActionBlock> kScreen5ActionTable{0x0044a8f4, 10};
inline constexpr uint32_t kScreen5ActionIndex = 0x0044a91c, kScreen5ActionIndexSize = 18;

// The turn screen's actions (target table 0x0044a930, 6 entries, picked through the 14-byte index table at
// 0x0044a948 by next - 4): leave and request 17, 9, 7, 5 or 4, then the common tail.
enum class Screen6ActionBlock { request17, request9, request7, request5, request4, tail, count };
inline constexpr recomp::JumpTable<Screen6ActionBlock> kScreen6ActionTable{0x0044a930, 6};
inline constexpr uint32_t kScreen6ActionIndex = 0x0044a948, kScreen6ActionIndexSize = 14;

// The mission screen's actions (target table 0x0044a958, 6 entries, picked through the 14-byte index table at
// 0x0044a970 by next - 4): leave and request 11, 17, 4, 9 or 16, then the common tail.
enum class Screen3ActionBlock { request11, request17, request4, request9, request16, tail, count };
inline constexpr recomp::JumpTable<Screen3ActionBlock> kScreen3ActionTable{0x0044a958, 6};
inline constexpr uint32_t kScreen3ActionIndex = 0x0044a970, kScreen3ActionIndexSize = 14;

// The per-frame step of the current screen (0x0044ab4c, 8 entries, index current mode - 1): the steps of
// screens 1, 3, 2, 4, 5, 8 and 6, then the end block, which steps nothing.
enum class ScreenStepBlock { screen1, screen3, screen2, screen4, screen5, screen8, screen6, none, count };
inline constexpr recomp::JumpTable<ScreenStepBlock> kScreenStepTable{0x0044ab4c, 8};

// The main menu's key actions (target table 0x0044bc0c, 6 entries, picked through the 12-byte index table at
// 0x0044bc24 by key class 0 to 11): the four actions in the order focus previous, focus next, activate, nothing;
// assumed to number four distinct blocks.
enum class MenuKeyBlock { focus_previous, focus_next, activate, nothing, count };
inline constexpr recomp::JumpTable<MenuKeyBlock> kMenuKeyTable{0x0044bc0c, 6};
inline constexpr uint32_t kMenuKeyIndex = 0x0044bc24, kMenuKeyClasses = 12;

// The main menu's mouse buttons (0x0044bc30, 5 entries, index message - 0x201): left down, left up, right down,
// right up, then the block of the message no case takes (0x203, the double click), which answers 0.
enum class MenuButtonBlock { left_down, left_up, right_down, right_up, other, count };
inline constexpr recomp::JumpTable<MenuButtonBlock> kMenuButtonTable{0x0044bc30, 5};

// The credits lines' styles (0x0044c03c, 5 entries, index style character - '0'): two rules ('0'), one rule
// ('1'), the plain large text ('2' and '4' share it), and the end of the switch, which draws nothing ('3').
enum class CreditsStyleBlock { two_rules, one_rule, plain, nothing, count };
inline constexpr recomp::JumpTable<CreditsStyleBlock> kCreditsStyleTable{0x0044c03c, 5};

// The unit screen's tables (sporewake/unit_screen/). Those that name their blocks, on whose addresses the code
// dispatches: the key actions (0x00455824, 12 entries, picked through the byte table at 0x00455854 by key class),
// the mouse buttons (0x004558d0, 5 entries), the closing page's line kinds (0x00457410, 5 entries), the mission
// names (0x0045c538, 79 entries), the mission steps (0x0045cf2c, 24 entries, picked through the byte table at
// 0x0045cf8c by code - 1) and the camera presets (0x0045d354, 14 entries, picked through the byte table at
// 0x0045d38c by code - 59). The page drawings (0x00454f5c, 8 entries, index page - 1) are told apart by the
// table's own entries: pages 1, 2, 6 and 8 name their drawings, and of pages 3, 4, 5 and 7 the block that
// several name is the plain panel copy, a block that one alone names the direct text page. The click dispatch's
// page table (0x0045bdb0, 12 entries) and its item tables (0x0045bde0 to 0x0045bedc) name their handlers and
// actions too.

// The group page's palette-name formats (0x004594e4, 4 entries, index picture number - 13): the blocks choosing
// the formats at 0x004caa28, 0x004caa18, 0x004caa08 and 0x004ca9f8, assumed to lie in that order.
enum class GroupPaletteBlock { format_a28, format_a18, format_a08, format_9f8, count };
inline constexpr recomp::JumpTable<GroupPaletteBlock> kGroupPaletteTable{0x004594e4, 4};

// The mission result screen's key actions (target table 0x0045dc3c, 6 entries, picked through the 12-byte index
// table at 0x0045dc54 by key class 0 to 11): back to the menu, previous choice, next choice, activation, nothing,
// and the nothing that answers 0; assumed to lie in that order.
enum class ResultKeyBlock { menu, previous, next, activate, nothing, nothing_zero, count };
inline constexpr recomp::JumpTable<ResultKeyBlock> kResultKeyTable{0x0045dc3c, 6};
inline constexpr uint32_t kResultKeyIndex = 0x0045dc54, kResultKeyClasses = 12;

// The results page by game kind (0x0045ddf4, 4 entries, index kind - 1): the single-player block, then the block
// that kinds 2 to 4 share and that changes no record.
enum class ResultKindBlock { single_player, other, count };
inline constexpr recomp::JumpTable<ResultKindBlock> kResultKindTable{0x0045ddf4, 4};

// The results page by side 0's status (0x0045de04, 6 entries, index status 0..5): one block per status, assumed
// to lie in the order of the statuses.
enum class ResultStatusBlock { status0, status1, status2, status3, status4, status5, count };
inline constexpr recomp::JumpTable<ResultStatusBlock> kResultStatusTable{0x0045de04, 6};

// The results page's choices (0x0045ea50, 4 entries, index record 0..3): main menu, continue, play again, saved
// games, assumed to lie in that order.
enum class ResultChoiceBlock { main_menu, continue_next, play_again, saved_games, count };
inline constexpr recomp::JumpTable<ResultChoiceBlock> kResultChoiceTable{0x0045ea50, 4};

// The status labels (0x0045eafc, 5 entries, index status - 1): strings 14, 15, 16, 17, then the block that
// chooses 19 or 18; assumed to lie in that order.
enum class ResultStatusLabelBlock { string14, string15, string16, string17, string18_or_19, count };
inline constexpr recomp::JumpTable<ResultStatusLabelBlock> kResultStatusLabelTable{0x0045eafc, 5};

// The options panel's button messages (0x004606a4, 6 entries, index message - 0x201) name their blocks: the
// backward handler 0x460549, the forward handler 0x4605e6 and the plain return 0x46069d; the code dispatches on
// those addresses. The handlers' controls (0x004606bc backward, 0x004606dc forward, 8 entries each, index
// column): one block per control, assumed to lie in the order of the columns 0 to 7.
enum class OptionsControlBlock { column0, column1, column2, column3, column4, column5, column6, column7, count };
inline constexpr recomp::JumpTable<OptionsControlBlock> kOptionsBackwardTable{0x004606bc, 8};
inline constexpr recomp::JumpTable<OptionsControlBlock> kOptionsForwardTable{0x004606dc, 8};

// The options panel's help texts (0x00460eac, 8 entries, index column): one block per text number, assumed to
// lie in the order of the numbers 50, 51, 52, 54, 55, 56, 57, 58.
enum class OptionsHelpBlock { text50, text51, text52, text54, text55, text56, text57, text58, count };
inline constexpr recomp::JumpTable<OptionsHelpBlock> kOptionsHelpTable{0x00460eac, 8};

// display_init's set-ups (0x004616b0, 6 entries, picked through the 12-byte index table at 0x004616c8 by mode):
// the set-ups A to E, assumed to lie in that order, then the refusal.
enum class DisplaySetupBlock { setup_a, setup_b, setup_c, setup_d, setup_e, refused, count };
inline constexpr recomp::JumpTable<DisplaySetupBlock> kDisplaySetupTable{0x004616b0, 6};
inline constexpr uint32_t kDisplaySetupIndex = 0x004616c8, kDisplaySetupIndexSize = 12;

// The display lock by path (0x00461864 for display_begin, 0x00461fc4 for display_begin_alt, 4 entries each,
// index path): the blocks of path 0, of paths 1 and 2 together, and of path 3, assumed in that order.
enum class DisplayLockBlock { gdi, direct_draw, engine, count };
inline constexpr recomp::JumpTable<DisplayLockBlock> kDisplayLockTable{0x00461864, 4};

// display_value_by_index (0x00461ee8, 6 entries, index 0 to 5): one block per value, assumed in the order of the
// indexes: origin y, origin x, bytes per pixel, height, width, full-screen flag.
enum class DisplayValueBlock { origin_y, origin_x, bytes_per_pixel, height, width, fullscreen, count };
inline constexpr recomp::JumpTable<DisplayValueBlock> kDisplayValueTable{0x00461ee8, 6};

inline constexpr recomp::JumpTable<DisplayLockBlock> kDisplayLockAltTable{0x00461fc4, 4};

// The data-directory copy (0x00463268, 15 entries): one block per directory, 0 to 14.
enum class DataPathBlock {
    dir0, dir1, dir2, dir3, dir4, dir5, dir6, dir7, dir8, dir9, dir10, dir11, dir12, dir13, dir14, count
};
inline constexpr recomp::JumpTable<DataPathBlock> kDataPathTable{0x00463268, 15};

// line_draw's directions (0x00463e90, 4 entries, index direction) name their blocks: leftward 0x463d98,
// rightward 0x463dd8, upward 0x463e17, downward 0x463e53; the code dispatches on those addresses.

// The file-list dialog's commands (target table 0x00465068, 12 entries, picked through the 129-byte index table at
// 0x00465098 by id - 1380): the prefix types 0 to 6, the option modes 0 to 2, the enabling by check box 1503 and
// no action, assumed in that block order; and the restore of the last prefix type (0x0046511c, 7 entries, index
// type): types 0 to 6.
enum class FileListCommandBlock { type0, type1, type2, type3, type4, type5, type6, mode0, mode1, mode2, enable,
                                  none, count };
inline constexpr recomp::JumpTable<FileListCommandBlock> kFileListCommandTable{0x00465068, 12};
inline constexpr uint32_t kFileListCommandIndex = 0x00465098, kFileListCommandIndexSize = 129;
enum class FileListRestoreBlock { type0, type1, type2, type3, type4, type5, type6, count };
inline constexpr recomp::JumpTable<FileListRestoreBlock> kFileListRestoreTable{0x0046511c, 7};

// The entity dialog's list commands (target table 0x00468d54, 7 entries, picked through the 237-byte index table
// at 0x00468d70 by id - 1234): lists 1234, 1284, 1287, 1288, 1366, 1470, then the plain return; and its buttons
// (target table 0x00468e60, 15 entries, picked through the 157-byte index table at 0x00468e9c by id - 1209): OK,
// the sides 0, 1, 2, 3, 255, the directions 0 to 7, then the plain return; both assumed in that block order.
enum class EntityListBlock { type, def67, current_mode, restore_mode, def42, byte85, none, count };
inline constexpr recomp::JumpTable<EntityListBlock> kEntityListTable{0x00468d54, 7};
inline constexpr uint32_t kEntityListIndex = 0x00468d70, kEntityListIndexSize = 237;
enum class EntityButtonBlock {
    ok, side0, side1, side2, side3, side255,
    direction0, direction1, direction2, direction3, direction4, direction5, direction6, direction7,
    none, count
};
inline constexpr recomp::JumpTable<EntityButtonBlock> kEntityButtonTable{0x00468e60, 15};
inline constexpr uint32_t kEntityButtonIndex = 0x00468e9c, kEntityButtonIndexSize = 157;

// The start-up dialog's commands: ids 1000 to 1003 through 0x0046a234 (4 entries, index id - 1000) and ids 1325
// to 1339 through 0x0046a244 (7 entries, picked through the 15-byte index table at 0x0046a260 by id - 1325). The
// ten commands are assumed split in their listed order: first start, second start, cancel and fixed result 0x13
// behind the first table; fixed results 0x112, 0x1013, 0x1213, tools, system information, run program and the
// plain return behind the second.
enum class StartupFirstBlock { first_start, second_start, cancel, fixed_13, count };
inline constexpr recomp::JumpTable<StartupFirstBlock> kStartupFirstTable{0x0046a234, 4};
enum class StartupSecondBlock { fixed_112, fixed_1013, fixed_1213, tools, system_info, run_program, none, count };
inline constexpr recomp::JumpTable<StartupSecondBlock> kStartupSecondTable{0x0046a244, 7};
inline constexpr uint32_t kStartupSecondIndex = 0x0046a260, kStartupSecondIndexSize = 15;

// The direction switches (8 entries each, index direction code), one block per value, in block order:
// logic_table_512's world angles (0x0046a73c), logic_byte_switch_a's (0x0046a974) and logic_byte_switch_b's
// (0x0046a9e4) direction codes.
enum class DirectionAngleBlock { a1024, a2048, a3072, a512, a1536, a2560, a3584, a0, count };
inline constexpr recomp::JumpTable<DirectionAngleBlock> kDirectionAngleTable{0x0046a73c, 8};
enum class DirectionSwitchABlock { to6, to3, to4, to2, to7, to1, to5, to0, count };
inline constexpr recomp::JumpTable<DirectionSwitchABlock> kDirectionSwitchATable{0x0046a974, 8};
enum class DirectionSwitchBBlock { to5, to1, to7, to2, to4, to3, to6, to0, count };
inline constexpr recomp::JumpTable<DirectionSwitchBBlock> kDirectionSwitchBTable{0x0046a9e4, 8};

// The strike's aiming categories (0x0046c3d0, 4 entries, picked through the byte table at 0x0046c400 by striker
// type) name their blocks 0x46b76a, 0x46b771, 0x46b778, 0x46b77f, and its mark rules (0x0046c444, one entry per
// mark 0x50..0x55) the blocks of sporewake/rules/strike.cpp; the object cases of the cell ahead (0x0046e194, 18
// entries, picked through the byte table at 0x0046e1dc by kind - 11) name theirs in
// sporewake/rules/cell_ahead.cpp. The code dispatches on those addresses.

// The mishap roll's rules (0x0046d3c4, 4 entries, picked through the byte table at 0x0046d3d4 by roll 0..30) name
// the blocks 0x46d1fa, 0x46d29b, 0x46d2d8 and 0x46d3b8 of sporewake/rules/mishap_roll.cpp, which dispatches on
// them.

// logic_entity_turn's occasions (0x0046f7a0, 6 entries, index kind): the bodies replacement, growth, source
// test, refill and spawn, stat clearing, nothing, in block order; and the class-6 spawn's offset sets
// (0x0046f7b8, 8 entries, index direction) in block order (the cells relative to the spawner are in
// sporewake/rules/class_effects.cpp).
enum class EntityTurnBlock { replace, grow, source_test, refill_spawn, clear_stats, none, count };
inline constexpr recomp::JumpTable<EntityTurnBlock> kEntityTurnTable{0x0046f7a0, 6};
enum class SpawnOffsetBlock { set0, set1, set2, set3, set4, set5, set6, set7, count };
inline constexpr recomp::JumpTable<SpawnOffsetBlock> kSpawnOffsetTable{0x0046f7b8, 8};

// The stat row's first frames (0x00474068, 6 entries, index kind 0..5): the blocks that take frame 5, 1, 2, 0, 3
// and 4 of interface set 1, assumed to lie in that order.
enum class StatRowFrameBlock { frame5, frame1, frame2, frame0, frame3, frame4, count };
inline constexpr recomp::JumpTable<StatRowFrameBlock> kStatRowFrameTable{0x00474068, 6};

// The card's mode icons (0x00474830, 5 entries, index mode - 1): the blocks that draw frame 21, 22 and 23 of
// interface set 1, assumed to lie in that order.
enum class CardModeIconBlock { frame21, frame22, frame23, count };
inline constexpr recomp::JumpTable<CardModeIconBlock> kCardModeIconTable{0x00474830, 5};

// The voice choice rules by event kind (0x0047bc00, 10 entries, index kind 0..9): rules A to G, then the block of
// no rule, assumed to lie in that order.
enum class VoiceRuleBlock { a, b, c, d, e, f, g, none, count };
inline constexpr recomp::JumpTable<VoiceRuleBlock> kVoiceRuleTable{0x0047bc00, 10};

// The voice sets' name pairs (0x0047bc28, 12 entries, index voice set - 1): the ten pairs, assumed to lie in the
// order of their first strings' listing (sporewake/entities/entity_voices.cpp).
enum class VoicePairBlock { p0, p1, p2, p3, p4, p5, p6, p7, p8, p9, count };
inline constexpr recomp::JumpTable<VoicePairBlock> kVoicePairTable{0x0047bc28, 12};

// The turn screen's input: the action of each phase (0x0047d5e4, 7 entries, index phase 0..6): next screen,
// leave, advance (the hand-over), refuse, nothing, in block order.
enum class TurnInputBlock { next_screen, leave, advance, refuse, nothing, count };
inline constexpr recomp::JumpTable<TurnInputBlock> kTurnInputTable{0x0047d5e4, 7};

// The end of a turn: the viewer of the round's action sequence by game kind (0x0047d9dc, 4 entries, index kind
// - 1): 254, the local player's side, the opening argument, in block order; and the action of an outcome code
// (0x0047d9ec, 4 entries, index code 0..3): state 2, state 3, state 4, none, in block order.
enum class TurnViewerBlock { onlooker, local_player, opening, count };
inline constexpr recomp::JumpTable<TurnViewerBlock> kTurnViewerTable{0x0047d9dc, 4};
enum class TurnOutcomeBlock { state2, state3, state4, none, count };
inline constexpr recomp::JumpTable<TurnOutcomeBlock> kTurnOutcomeTable{0x0047d9ec, 4};

// The turn screen's tables that name their blocks (sporewake/turn_screen/ dispatches on the addresses): the
// phase drawings (0x0047d064), the caption colours (0x0047d080), the turn advance's branches (0x0047de78) and
// the network handlers (0x0047ea38).

// The virtual-key classes (target table 0x0047ef48, 12 entries, picked through the 31-byte index table at
// 0x0047ef78 by key - 16): one block per class written, then the default, which keeps the class 7 written
// before the switch.
enum class VirtualKeyBlock {
    class3, class4, class6, class7, class8, class9, class10, class11, class12, class13, class30, keep, count
};
inline constexpr recomp::JumpTable<VirtualKeyBlock> kVirtualKeyTable{0x0047ef48, 12};
inline constexpr uint32_t kVirtualKeyIndex = 0x0047ef78;

// The control-code classes (target table 0x0047f008, 6 entries, picked through the 20-byte index table at
// 0x0047f020 by code - 8): one block per class, then the default, which writes the code's own low byte.
enum class ControlKeyBlock { class0, class1, class2, class4, class5, own_code, count };
inline constexpr recomp::JumpTable<ControlKeyBlock> kControlKeyTable{0x0047f008, 6};
inline constexpr uint32_t kControlKeyIndex = 0x0047f020;

// The chat colours by sender side (0x00480d5c, 4 entries, index side - 1): red, blue, yellow and white, in the
// order in which the game lays out their blocks.
enum class ChatColourBlock { red, blue, yellow, white, count };
inline constexpr recomp::JumpTable<ChatColourBlock> kChatColourTable{0x00480d5c, 4};

// The game events of netmsg_process (target table 0x00481454, 7 entries, picked through the 18-byte index table
// at 0x00481470 by subkind - 25): the player event, the entity table request, a player's leaving, the event
// flag, the unit order and the default, assumed to lie in that order.
enum class NetEventBlock { player_event, table_request, player_left, event_flag, unit_order, none, count };
inline constexpr recomp::JumpTable<NetEventBlock> kNetEventTable{0x00481454, 7};
inline constexpr uint32_t kNetEventIndex = 0x00481470;

}  // namespace sporewake
