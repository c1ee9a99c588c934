/*
 * Names each area fixture's data routine as a layer and hands it to FixtureLayers, which runs it
 * at once in this fixture's memory and compares what it wrote with the layers before it. The two
 * methods differ in which fixtures they list; given the same FixtureLayers, they have the second
 * list checked against the first as well.
 */
#include "support/executable_layers.h"

#include "support/game_fixture_action.h"
#include "support/game_fixture_action2.h"
#include "support/game_fixture_effects.h"
#include "support/game_fixture_engine_front.h"
#include "support/game_fixture_mission_screen.h"
#include "support/game_fixture_presenters.h"
#include "support/game_fixture_presenters2.h"
#include "support/game_fixture_rules2.h"
#include "support/game_fixture_soft_geometry.h"
#include "support/game_fixture_span_fill.h"

namespace recomp::test {

// The order decides only who is named as a byte's owner: the first layer to write it keeps it, and
// a later one that differs is reported as a clash. Each routine is run twice over different fills,
// so it has to write the same bytes whatever the memory held before, and must not lean on an
// earlier layer's values.
void ExecutableLayers::add_area_layers(FixtureLayers& layers) {
    // The routines capture by reference, which holds because add_layer runs them before it returns
    // and does not keep them.
    auto add = [&](const char* name, const std::function<void()>& lay) { add_layer(layers, name, lay); };
    add("lay_effects_data", [&] { effects_data::lay_effects_data(ctx); });
    add("put_rules2_data", [&] { rules2_data::put_rules2_data(ctx); });
    add("put_matrix4_data", [&] { put_matrix4_data(); });
    add("put_rules_data", [&] { put_rules_data(); });
    add("put_entity_data", [&] { put_entity_data(); });
    add("put_text2_data", [&] { put_text2_data(); });
    add("put_saved_games_data", [&] { put_saved_games_data(); });
    add("put_action_data", [&] { action_data::put_action_data(ctx); });
    add("put_action2_data", [&] { action2_data::put_action2_data(ctx); });
    add("put_presenters_data", [&] { presenters_data::put_presenters_data(ctx); });
    add("put_presenters2_data", [&] { presenters2_data::put_presenters2_data(ctx); });
    // A layer apart from put_presenters2_data, though both come from one fixture, so that a clash
    // message names the routine that wrote the byte.
    add("put_flyover_data", [&] { presenters2_data::put_flyover_data(ctx); });
    add("put_frame_drawing_data", [&] { put_frame_drawing_data(ctx); });
    add("put_shell_data", [&] { put_shell_data(); });
    add("put_shell2_data", [&] { put_shell2_data(); });
    add("put_platform_data", [&] { put_platform_data(); });
    add("put_script_data", [&] { put_script_data(); });
    add("put_mission_data", [&] { put_mission_data(); });
    add("put_draw_data", [&] { put_draw_data(); });
    add("put_text_data", [&] { put_text_data(); });
    add("put_engine_binding_texts", [&] { put_engine_binding_texts(); });
    add("put_main_menu_data", [&] { put_main_menu_data(); });
    add("put_main_menu2_data", [&] { put_main_menu2_data(); });
    add("put_data_file_texts", [&] { put_data_file_texts(); });
    add("put_map_data", [&] { put_map_data(); });
    add("put_world2_data", [&] { put_world2_data(); });
    add("put_unit_screen_input_tables", [&] { put_unit_screen_input_tables(); });
    add("put_mission_screen_switch_tables", [&] { put_mission_screen_switch_tables(ctx); });
    add("put_unit_panel_switch_tables", [&] { put_unit_panel_switch_tables(ctx); });
}

// Kept apart from the area layers so that a caller who builds the game's data can leave these out,
// while one that checks all fixtures against each other adds both.
void ExecutableLayers::add_test_only_layers(FixtureLayers& layers) {
    auto add = [&](const char* name, const std::function<void()>& lay) { add_layer(layers, name, lay); };
    add("put_framework_world", [&] { put_framework_world(); });
    add("put_glue_data", [&] { put_glue_data(); });
    add("put_client_data", [&] { put_client_data(); });
    add("put_script_check_data", [&] { presenters2_data::put_script_check_data(ctx); });
    add("put_script_notes_data", [&] { presenters2_data::put_script_notes_data(ctx); });
    add("put_soft_geometry_data", [&] { put_soft_geometry_data(ctx); });
    add("put_span_fill_data", [&] { put_span_fill_data(ctx); });
    add("put_span_tail_tables", [&] { put_span_tail_tables(ctx); });
}

}  // namespace recomp::test
