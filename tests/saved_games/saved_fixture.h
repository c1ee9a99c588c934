// Fixture for the saved games and the mission result screen: the main menu's recording doubles, the saved
// games' data with its test values, doubles for the record writers and readers that move each record's bytes
// through file_write and file_read, and a temporary game folder reached through the real kernel file services.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/menu_fixture.h"
#include "support/game_fixture_saved_games.h"
#include "support/temp_game_folder.h"

namespace recomp::test {

namespace saved_at {
inline constexpr uint32_t save_game = 0x448ad0, load_game = 0x448e60, file_name = 0x449340, write_text = 0x448d10,
                          read_text = 0x4489f0, discard_32 = 0x448a50, set_mode = 0x448770,
                          read_slot_names = 0x4488b0, hover_update = 0x448780, scroll_drag = 0x449420,
                          screen5_click = 0x4490f0, load_and_continue = 0x448d50, slot_text = 0x448a30,
                          format_label = 0x449320, slot_used = 0x449400, screen5_init = 0x447bc0,
                          screen5_main_entry = 0x447f50, screen5_main = 0x447f60, screen5_input = 0x448430,
                          screen5_leave = 0x447e40;
inline constexpr uint32_t slots = 0x50c778, mode = 0x50c76c, hover_row = 0x50c758, previous_row = 0x50c75c,
                          first_slot = 0x50c760, selected_slot = 0x50c764, scroll_pos = 0x50c768,
                          click_sample = 0x50c238, hover_sample = 0x50c23c, saved_text = 0x50c240,
                          picture_handle = 0x50c348, colour_table_handle = 0x50c34c, background_handle = 0x50c754,
                          previous_table = 0x50c770;
inline constexpr uint32_t progress = 0x509d18, turn_state = 0x5229d0, entity_store = 0x51f2a0,
                          header = 0x4fced0, mode_record = 0x4fea50, script_state = 0x50b850, misbox = 0x512590,
                          version_number = 0x522ed0, add_on = 0x509a40, mission_rest = 0x7C000000;
}  // namespace saved_at

inline uint32_t slot_used_word(uint32_t slot) { return saved_at::slots + 132 * slot; }
inline uint32_t slot_label_at(uint32_t slot) { return saved_at::slots + 132 * slot + 4; }

class SavedTest : public MenuTest {
protected:
    SavedTest();

    // Puts the translation registered at an address back in place of the double there.
    void translated(uint32_t address);
    // The real file wrappers and kernel file services over a temporary game folder; data_path_fmt gives
    // "C:\GAME\dir<n>\<name>".
    void use_game_folder();
    std::string host_file(const std::string& relative) const;  // a file's bytes, "" when missing
    bool host_exists(const std::string& relative) const;

    std::unique_ptr<TempGameFolder> folder;
    std::string folder_path;
};

}  // namespace recomp::test
