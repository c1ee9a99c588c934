/*
 * Builds the guest that the saved games tests and the result screen tests run in. The constructor
 * writes the test data and puts recording doubles in place of the neighbouring routines; those for
 * records of other parts move real bytes through the guest's file routines. A test that works with
 * files calls use_game_folder, which swaps the file doubles for translated code over a temporary
 * folder, after which host_file and host_exists look at the result from the host's side.
 */
#include "saved_games/saved_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cpu/registration.h"

namespace recomp::test {

namespace {
constexpr uint32_t kFileRead = 0x438bd0, kFileWrite = 0x438bf0;
// The mission part of a 40 x 40 map behind the header.
constexpr uint32_t kMissionRest = 204688 - 864 + 23 * 1600;

// A record writer or reader double: the record's bytes through file_write or file_read.
template <uint32_t Record, uint32_t Size, bool Write>
uint32_t move_record(CpuContext& c) {
    // The double's own first argument is passed on as the file, followed by the record's fixed
    // address and size. The result is brought down to 1 or 0.
    return call_cdecl_at(c, Write ? kFileWrite : kFileRead, 0x7E000000, {arg(c, 0), Record, Size}) != 0 ? 1u : 0u;
}
}  // namespace

SavedTest::SavedTest() {
    put_saved_games_data();
    put_mission_music_table();
    // The record filler of the saved-game file tests stores the same 150 as the version byte; a
    // different number here would change which files load.
    put32(saved_at::version_number, 150);
    game_double<0x405fb0>("world_list_op");
    game_double<0x452940>("mission_view_reset_focus");
    game_double<0x4798c0>("entity_rule_b", 1);
    game_double<0x42e8f0>("mode_request", 1);
    // The requested code lands in the mode record's first word, where tests can read it back.
    plan(0x42e8f0).effect = [](CpuContext& c) {
        write32(c, saved_at::mode_record, arg(c, 0));
        return arg(c, 0);
    };
    game_double<0x436ef0>("sound_sample_play", 2);
    game_double<0x436b60>("sound_sample_load", 5);
    game_double<0x4370d0>("sound_sample_free", 1);
    game_double<0x45ef10>("mouse_x");
    game_double<0x45ef20>("mouse_y");
    // The mouse doubles read their position from guest memory, so a test moves the mouse by
    // writing these two words.
    plan(0x45ef10).effect = [](CpuContext& c) { return read32(c, 0x511af8); };
    plan(0x45ef20).effect = [](CpuContext& c) { return read32(c, 0x511afc); };
    // Drawing, pictures and blocks of the saved-games screen.
    game_double<0x44af30>("tracked_alloc", 3);
    // Hands out the fixed handle 60 without making a block, so code that follows the handle to
    // memory needs a tracked record set up by the test.
    plan(0x44af30).effect = [](CpuContext& c) {
        write32(c, arg(c, 0), 60);
        return 1u;
    };
    game_double<0x44b110>("tracked_set_info", 4);
    game_double<0x42b5f0>("bmp_load_palette", 4);
    game_double<0x461c20>("display_set_palette", 1);
    game_double<0x463a60>("colour_table_build", 3);
    // A handle different from tracked_alloc's 60, so that tests can tell which of the two was
    // stored or freed.
    plan(0x463a60).effect = [](CpuContext& c) {
        write32(c, arg(c, 1), 61);
        return 1u;
    };
    game_double<0x461e90>("display_value_by_index", 1, 2);
    game_double<0x44b1b0>("copy_rect_words", 6);
    game_double<0x447b80>("clip_set_ltrb", 4);
    game_double<0x447bb0>("blit_set_colour_table", 1);
    game_double<0x4475d0>("sprite_draw_clipped", 6);
    game_double<0x447760>("sprite_draw_clipped_b", 7);
    game_double<0x45efc0>("mouse_set_flag_a", 1);
    game_double<0x45efd0>("mouse_set_flag_b", 1);
    // Record writers and readers of other parts: each record's bytes through the file.
    game_double<0x47dbe0>("turn_state_write", 1);
    plan(0x47dbe0).effect = move_record<saved_at::turn_state, 1100, true>;
    game_double<0x47dc20>("turn_state_read", 1);
    plan(0x47dc20).effect = move_record<saved_at::turn_state, 1100, false>;
    game_double<0x45ff90>("misbox_state_write", 1);
    plan(0x45ff90).effect = move_record<saved_at::misbox, 28, true>;
    game_double<0x45ffd0>("misbox_state_read", 1);
    plan(0x45ffd0).effect = move_record<saved_at::misbox, 28, false>;
    game_double<0x419820>("mission_file_write", 1);
    plan(0x419820).effect = [](CpuContext& c) {
        // The mission goes as two records, the 864-byte header and the rest, and counts as written
        // when both moves gave 1.
        return move_record<saved_at::header, 864, true>(c) & move_record<saved_at::mission_rest, kMissionRest, true>(c);
    };
    game_double<0x4195a0>("mission_header_read", 2);
    // The second argument, the music mode, has no effect here; it is recorded with the call for
    // tests to check.
    plan(0x4195a0).effect = [](CpuContext& c) {
        return move_record<saved_at::header, 864, false>(c) &
               move_record<saved_at::mission_rest, kMissionRest, false>(c);
    };
}

void SavedTest::translated(uint32_t address) {
    // An address with no registered translation is passed over silently and keeps its double.
    for (const GuestFunctionEntry& f : registered_guest_functions())
        if (f.address == address) register_function(address, f.fn);
}

void SavedTest::use_game_folder() {
    folder = std::make_unique<TempGameFolder>(ctx);
    // Read after the folder object is made from ctx, since the path is taken from the host's
    // settings; the object stays in the member for as long as the test needs the folder.
    folder_path = ctx.host->game_folder;
    // Besides the file wrappers the list takes in readers and writers of records, such as the
    // progress record's at 0x43bc80 and the entity store's at 0x479260, so these run as translated
    // code while the turn state and others stay doubles.
    for (uint32_t address : {0x438970u, 0x438980u, 0x4389b0u, 0x4389e0u, 0x438aa0u, 0x438b60u, 0x438b90u,
                             0x438bb0u, 0x438bd0u, 0x438bf0u, 0x4041c0u, 0x43bc30u, 0x43bc80u, 0x43bcc0u,
                             0x479220u, 0x479260u, 0x42e910u, 0x42e950u, 0x4406b0u, 0x4406f0u})
        translated(address);
    // The translated wrappers reach the system through these import slots, so each service they
    // use is bound here.
    bind_service(0x5255d4, "kernel32.dll", "CreateFileA");
    bind_service(0x5255d0, "kernel32.dll", "ReadFile");
    bind_service(0x5255b4, "kernel32.dll", "WriteFile");
    bind_service(0x5255ec, "kernel32.dll", "CloseHandle");
    bind_service(0x5255c0, "kernel32.dll", "DeleteFileA");
    bind_service(0x5255bc, "kernel32.dll", "GetFileSize");
    bind_service(0x5255b8, "kernel32.dll", "_llseek");
    // The folders have to exist beforehand, as the path double below just builds a name. Removing
    // one is how a test makes a save's open fail.
    for (int dir = 0; dir < 15; ++dir)
        std::filesystem::create_directories(std::filesystem::path(folder_path) / ("dir" + std::to_string(dir)));
    // Folder 6 and "baseg05.sv" give "C:\GAME\dir6\baseg05.sv". The text goes to one fixed buffer,
    // so the next call overwrites it.
    plan(0x4632b0).effect = [](CpuContext& c) {
        std::string path = "C:\\GAME\\dir" + std::to_string(arg(c, 0)) + "\\" + read_guest_cstr(c, arg(c, 1));
        write_guest_cstr(c, kDataPathResult, path);
        return kDataPathResult;
    };
}

std::string SavedTest::host_file(const std::string& relative) const {
    // Binary mode keeps every byte as it is, which the comparisons of sizes and offsets rely on.
    // An empty file gives "" just as a missing one does; host_exists tells them apart.
    std::ifstream in(std::filesystem::path(folder_path) / relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool SavedTest::host_exists(const std::string& relative) const {
    return std::filesystem::exists(std::filesystem::path(folder_path) / relative);
}

}  // namespace recomp::test
