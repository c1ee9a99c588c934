// The parts of the synthetic game, one per module and one for the data files.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "whole_run/synthetic_game.h"

namespace whole_run {

void add_executable(SyntheticGame& game);      // Sporewake.exe (synthetic_executable.cpp)
void add_tools_library(SyntheticGame& game);   // Wendlock.dll (synthetic_libraries.cpp)
void add_c_runtime(SyntheticGame& game);       // MSVCRT.DLL and msvcirt.dll (synthetic_libraries.cpp)
void add_engine_library(SyntheticGame& game);  // OSKVAL.DLL (synthetic_engine.cpp)
void add_engine_builds(SyntheticGame& game);   // HOLMRIK.DLL and Pyrvane.dll (synthetic_engine.cpp)
void add_data_files(SyntheticGame& game);      // the game folder's data (synthetic_files.cpp)
void add_mission_files(SyntheticGame& game);   // the mission files (synthetic_missions.cpp)
void add_object_files(SyntheticGame& game);    // the object data files (synthetic_objects.cpp)
void add_engine_data(SyntheticGame& game);     // the engine's data files (synthetic_engine_data.cpp)
void add_textures(SyntheticGame& game);        // the textures (synthetic_textures.cpp)
void add_yard_data(SyntheticGame& game);       // the yard's engine data and scenery (synthetic_yard.cpp)
void add_scenes(SyntheticGame& game);          // the model scenes' data (synthetic_scenes.cpp)
void add_unit_pages(SyntheticGame& game);      // the unit screen's group and refill pages (synthetic_unit_pages.cpp)
void add_end_page(SyntheticGame& game);        // the unit screen's closing page (synthetic_end_page.cpp)
void add_side_mission(SyntheticGame& game);    // the add-on campaign's side mission (synthetic_side_mission.cpp)
void add_step_scenes(SyntheticGame& game);     // the scenes of the maps' steps (synthetic_step_scenes.cpp)
void add_model_mission(SyntheticGame& game);   // the striders' framework models (synthetic_model_mission.cpp)
// The sound of each action entry that a script's text defines (command R75, whose first text is the entry's short
// text): the file that the name format "%s.w" makes of it in data directory 8, where the game looks for the sound
// of the entry's actions between two cells (synthetic_files.cpp).
void add_action_sounds(SyntheticGame& game, std::string_view script_text);
// A texture of a texture data file: its name in the directory and its bytes (0x20000 of raw texels, or a "VISN"
// frame). The syn set's five (synthetic_textures.cpp); a set's directory and data file in data directory 10.
struct SyntheticTexture {
    std::string name;
    std::vector<uint8_t> bytes;
};
std::vector<SyntheticTexture> synthetic_textures();
void add_texture_set(SyntheticGame& game, const std::string& set, const std::vector<SyntheticTexture>& textures);
// The bytes of a model of the syn set, by name (synthetic_engine_data.cpp); the maths tables' files.
std::string synthetic_model_bytes(const std::string& name);
std::string synthetic_sine_table();
std::string synthetic_arctangent_table();
// The model scenes' copy in `folder` of the missions' engine folders (data directory 10), whose models ask the
// engine to walk the children of their objects: a scene hangs models (the turret, the backdrop) from its hull,
// where the missions' objects carry none (synthetic_scenes.cpp).
std::vector<GameFile> scene_engine_files(const std::vector<GameFile>& files, const std::string& folder);
// A text of our own where the executable holds none yet (synthetic_end_page.cpp).
void put_new_text(ModuleImage& m, uint32_t address, const char* text);
// The executable's tables of the classes that the model scenes' archives hold (synthetic_scene_classes.cpp).
void put_scene_classes(ModuleImage& m);
// The executable's tables of the framework's node classes that the model scenes build
// (synthetic_node_classes.cpp).
void put_node_classes(ModuleImage& m);
// The executable's tables of the mission goals of a game of several sides (synthetic_mission_goals.cpp).
void put_mission_goals(ModuleImage& m);

// The lines of a mission's script by which each play of the mission is judged by itself (synthetic_missions.cpp).
// The game keeps the mission counters from one play to the next (a mission's start clears only counters 10 and
// 11), every end of a turn reads counter 0, the player's side's outcome code, and a saved game's load reads the
// mission again after it brought back the counters of its play, so the mission's read (event 6) cannot tell a new
// play from a load. A mission sets the counters whose carried value its play does not mean to read:
// - outcome_cleared_when_read: the read sets counter 0 to 0, for a mission that gives the code only at the end of
//   the turn that the code decides (its play is over then: no saved game holds another code);
// - counters_set_as_play_begins: the first script event of a play sets counter 0 and the counters named to 0, and
//   marks in counter 11, which the game clears as each mission starts and a saved game brings back, that its play
//   has set them (for a mission of a game against the computer: a campaign grants counter 11 as an award).
std::vector<std::string> outcome_cleared_when_read();
std::vector<std::string> counters_set_as_play_begins(std::initializer_list<int> counters);

// The mission of scripted events (synthetic_script_missions.cpp): its stem, and the script of a mission of that
// stem ("" for the other missions, whose scripts synthetic_missions.cpp makes).
inline constexpr const char* kScriptedMission = "ridge";
std::string scripted_mission_script(const std::string& stem);
// The start-up script's definitions before it, followed by the mission's own: its entity type (R77), action entry
// (R74) and item (R76).
std::vector<std::string> with_scripted_mission_definitions(std::vector<std::string> lines);

// The address of the translated function of that name within [low, high), or 0.
uint32_t translated_address(std::string_view name, uint32_t low, uint32_t high);
// The name under which the synthetic tools library exports the entry at that address.
std::string tool_export_name(uint32_t entry);

}  // namespace whole_run
