// Fixture for tests of the game executable's translations: every translated function installed, a host state,
// a thread block for exception frames, and helpers to lay down the executable's data the way its image holds it.
//
// This file and game_fixture.cpp are the one place that knows the test values of the executable's data: a test
// lays down only what the code under test reads, at the guest addresses the translation reads it from, with
// values of the test's own. Test doubles stand at the addresses of the functions it calls.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/guest_fixture.h"

namespace recomp::test {

class GameTest : public GuestTest {
protected:
    GameTest();

    // Consecutive 32-bit words from address: a table, a jump table's entries, a record.
    void put_words(uint32_t address, std::initializer_list<uint32_t> words);
    // A text of the game (its code page) from UTF-8, with the 0 byte.
    void put_text(uint32_t address, std::string_view utf8);
    // A vtable whose slots are the given function addresses, and an object at `object` whose first word points
    // at it. Answers the object.
    uint32_t put_object(uint32_t object, uint32_t vtable, std::initializer_list<uint32_t> slots);

    // Binds an import slot as the loader would: fn is entered at a made-up address, which the slot then holds.
    // Answers that address.
    uint32_t bind_import(uint32_t slot, GuestFn fn);
    // The same for an export of our C runtime layer ("msvcrt.dll", "strlen").
    uint32_t bind_crt_import(uint32_t slot, std::string_view dll, std::string_view name);
    // The same for a host service of the runtime ("kernel32.dll", "ReadFile").
    uint32_t bind_host_import(uint32_t slot, std::string_view dll, std::string_view name);

    // The engine binding's texts: entry n's export number text is the text of the number n; the three block tags; the formats of
    // engine_setup_a (the folder is the name itself, each directory "<data path><folder>\\tex", "\\res" and
    // "\\math", as the synthetic game has them);
    // the four preloaded texture names; the texture data file's name "texels.bin".
    void put_engine_binding_texts();

    // The float matrix library's surroundings: sin, cos, sqrt and fabs of our C runtime behind the executable's
    // import slots, and the library's double constants: 0.0 (the zero length and the zero), 2.0, 1.0 and the
    // inverse's precision limit 1e-6.
    void put_matrix4_data();
    static constexpr double kInversePrecision = 1e-6;

    // The game shell's texts, constants and switch tables, with the test values of game_fixture_shell.h.
    void put_shell_data();
    // The data of the shell's window, WinMain, shutdown, password screen and unit panel, with the test values of
    // game_fixture_shell2.h.
    void put_shell2_data();
    // The platform layer's texts, formats and switch tables, with the test values of game_fixture_platform.h.
    void put_platform_data();
    // The script interpreter's and the progress record's texts and tables, with the test values of
    // game_fixture_script.h.
    void put_script_data();
    // The drawing and input layer's switch tables, with the test values of game_fixture_draw.h.
    void put_draw_data();

    // The map's switch tables, texts and constants (game_fixture_map.cpp), with the test values of
    // game_fixture_map.h, and _ftol behind the executable's import slot.
    void put_map_data();
    // The movement and combat rules' switch tables and constants (game_fixture_rules.cpp), with the test values of
    // game_fixture_rules.h.
    void put_rules_data();

    uint32_t fs_block = 0;

    // The object framework's surroundings (game_fixture_framework.cpp): the tools library behind the
    // executable's import slots, its C runtime slots and own C runtime entries, the framework's vtables, type
    // descriptors and texts, and recording doubles for its neighbours.
    void put_framework_world();
    // The scene, registry and named-object code's surroundings (game_fixture_scene.cpp), over the framework world.
    void put_scene_world();
    // The node core's and the scene's data (game_fixture_scene2.cpp), with the test values of
    // game_fixture_scene2.h, over the scene world.
    void put_scene2_data();
    // The statics the framework's glue and named objects read (game_fixture_framework2.cpp), with the test
    // values of game_fixture_framework2.h.
    void put_glue_data();
    // The object client's texts, keywords and scales (game_fixture_framework3.cpp), with the test values of
    // game_fixture_framework3.h.
    void put_client_data();

    // The entity table's texts (game_fixture_world.cpp): the shared empty string, the table's block tag and
    // the report texts, with the test values of game_fixture_world.h.
    void put_entity_data();
    // The data-file check's directory parts, name formats and the 134 file names (game_fixture_world.cpp).
    void put_data_file_texts();
    // The mission data's texts and switch tables (game_fixture_mission.cpp), with the test values of
    // game_fixture_mission.h.
    void put_mission_data();
    // Only the music table of a mission's read, for the tests that read missions through doubles.
    void put_mission_music_table();
    // The world tables' texts of their second part (game_fixture_world2.cpp), with the test values of
    // game_fixture_world2.h.
    void put_world2_data();

    // The text, font, button and page code's data (game_fixture_text.cpp): the language names, the glyph piece
    // tables and the switch tables, with the test values of game_fixture_text.h.
    void put_text_data();
    // The interface drawing's switch tables (game_fixture_text2.cpp), with the test values of game_fixture_text2.h.
    void put_text2_data();

    // The main menu's jump tables, texts and track lists (game_fixture_main_menu.cpp), with the test values of
    // game_fixture_main_menu.h.
    void put_main_menu_data();
    // The main menu's second part: the set-up page's and sides page's tables, the mission list's rule table and
    // the texts that name missions and sides (game_fixture_main_menu2.cpp), with the test values of
    // game_fixture_main_menu2.h.
    void put_main_menu2_data();

    // The unit screen's input tables (game_fixture_unit_screen.cpp): the key switch, class c (0 to 11) taking
    // action c of the game's twelve in the order text entry, activate, next, previous, open code, append, mark
    // cell, side points, mark group, camera, report, nothing, every other class "nothing"; the buttons 0x201 to
    // 0x205 (left press, left release, left press, right press, right release); the typed codes (4 bytes
    // apart): start "a", append "b", code word "abb".
    void put_unit_screen_input_tables();

    // The saved games' and the mission result screen's texts and switch tables (game_fixture_saved_games.cpp),
    // with the test values of game_fixture_saved_games.h.
    void put_saved_games_data();

    // The node part classes' surroundings (game_fixture_parts.cpp): recording doubles and the test values of
    // game_fixture_parts.h.
    void put_parts_data();

private:
    uint32_t next_double_ = 0x7F800000;  // made-up addresses of bound imports; no module lies there
};

// What the framework world's doubles saw (reset by put_framework_world).
struct FrameworkLog {
    std::vector<uint32_t> allocated;       // sizes asked of the executable's operator new
    std::vector<uint32_t> freed;           // blocks given to the executable's operator delete
    std::vector<uint32_t> freed_words;     // the first word of each such block when it went
    std::vector<uint32_t> exit_routines;   // routines given to atexit, in order
    std::vector<std::string> report_texts; // the messages of reported exceptions
    std::vector<std::pair<char, uint32_t>> registry_calls;  // 'r' register, 'u' unregister, 'd' delete
    std::vector<uint32_t> released_refs;   // objects whose count counted_ref_release took below 1
    uint32_t refuse_size = 0xFFFFFFFFu;    // operator new of this size answers 0
    std::map<std::string, std::string> files;  // what _sopen finds, by guest path
    uint32_t errno_value = 2;
    uint32_t short_read = 0;               // when not 0, _read delivers this many bytes fewer
};
FrameworkLog& framework_log();
// The tools library's entries behind the executable's slots: (slot, entry address).
std::span<const std::pair<uint32_t, uint32_t>> tool_library_slots();

// Addresses of the framework world's test values.
inline constexpr uint32_t kRootMarkerText = 0x4f68f4;

// The shared buffer where data_path and data_path_fmt leave the path they make.
inline constexpr uint32_t kDataPathResult = 0x513f3b;

}  // namespace recomp::test
