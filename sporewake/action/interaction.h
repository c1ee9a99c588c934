// The presentation of an action between two map cells (present_interaction), one translated function in
// phases: set-up, camera, floating texts, sounds, the kind's branch, the shot join, the impact, the reactions and
// the closing. The phases share the values below; a phase that answers false has taken the failure exit (its
// check reported), and the function returns 0 at once.
#pragma once

#include <cstdint>

#include "sporewake/action/action_module.h"

namespace sporewake::action {

// The function's locals that the callees write through their addresses, on the guest stack.
struct InteractionFrame {
    static constexpr uint32_t kKindSound = 0, kGroupSound = 4, kTextSound = 8, kOutcomeSound = 12, kU = 16,
                              kV = 24, kS = 32, kPoint = 40, kScreen = 52, kScratch = 60, kName = 64,
                              kNameSize = 260, kSize = kName + kNameSize;
};

struct Interaction {
    recomp::CpuContext& ctx;
    uint32_t here;
    uint32_t frame;  // InteractionFrame on the guest stack
    uint32_t x1, y1, x2, y2, mode;
    int32_t amount;

    uint32_t saved_table = 0;
    uint32_t actor_cell = 0, target_cell = 0, actor_object = 0, target_object = 0, actor = 0;
    uint32_t kind = 0, build_result = 0;
    int32_t text_count = 0, text_level = 0;
    uint32_t text_entity = 0;
    uint32_t wait_for_shot = 1;
    int32_t outcome = 0;

    // The whole presentation: true for the normal exit, false for the failure exit.
    bool present();
    bool run_phases();
    void release_after_failure();

    // interaction.cpp
    bool set_up();
    void start_up_wait();
    void caption();
    bool camera();
    bool camera_flight();
    void camera_adjust();
    bool scan_floating_texts();
    void load_kind_sound();
    void load_group_sound();
    void load_text_sound();
    void shot_join();

    // interaction_branches.cpp
    void kind_branch();
    bool impact();
    // interaction_close.cpp
    bool reactions();
    bool closing();

    // Helpers.
    uint32_t call(uint32_t target, std::initializer_list<uint32_t> args = {}) {
        return call_cdecl_at(ctx, target, here, args);
    }
    void report(uint32_t expression, uint32_t line) { report_check(ctx, here, expression, line); }
    // A spawner or other checked call: a zero result is reported and the presentation goes on.
    void checked(uint32_t expression, uint32_t line, uint32_t target, std::initializer_list<uint32_t> args) {
        if (call(target, args) == 0) report(expression, line);
    }
    uint32_t slot(uint32_t field) const { return frame + field; }
    uint32_t sample(uint32_t field) const { return read32(ctx, frame + field); }
    uint32_t run_frame() { return call(kRunFrame); }
    // The map's cells in array order: fn(cell address) for each; the count is read again after each cell.
    template <typename Fn>
    void for_each_cell(Fn fn) {
        uint32_t cells = read_inlined(ctx, kMapCellsFn, kMapCells);
        for (uint32_t i = 0; static_cast<int32_t>(i) < read_i32(ctx, kMapCellCount); ++i) {
            enter_in_place(ctx, kMapAuxFn);
            fn(cells + cell::kSize * i);
        }
    }
};

// Game data the phases read: the texts handed to spawners and the expression texts of the reports.
inline constexpr uint32_t kShotText = 0x4c10d8, kSecondShotText = 0x4c0fac, kNoEntityText = 0x4c0b74,
                          kSampleLoadText = 0x4c11a8, kSamplePlayText = 0x4c0f6c, kSampleFreeText = 0x4c0d90,
                          kEmptyText = 0x4fa524;
// Checks that the game does not make (a cell outside the map, a branch without the record it needs): they are
// reported with this line and no expression text.
inline constexpr uint32_t kOwnCheckLine = 0;

// Spawners of the effects subsystems.
namespace spawn {
inline constexpr uint32_t effect_a = 0x420d80, effect_b = 0x4216d0, effect_c = 0x4227c0, effect_e = 0x423ad0,
                          effect_h = 0x429a80, effect_i = 0x42a9d0, effect_j = 0x42b1d0;
inline constexpr uint32_t cell_k3 = 0x429700, cell_k5a = 0x4295d0, cell_k5b = 0x4298d0, cell_k8 = 0x42af10,
                          cell_k13 = 0x422b80, cell_k17_k43 = 0x420b80, cell_k18_k51 = 0x421c50,
                          cell_k20 = 0x42acf0, cell_k24 = 0x4294e0, cell_k36_k44 = 0x4228f0,
                          cell_k47 = 0x420a50, cell_k50 = 0x429f40, cell_k72 = 0x429180, cell_k75 = 0x429c30;
inline constexpr uint32_t shot_a = 0x421360, shot_b = 0x424250, shot_c = 0x426f90, shot_d = 0x427410,
                          shot_e = 0x427810, shot_k0 = 0x426070, shot_k6a = 0x425810, shot_k6b = 0x425ca0,
                          shot_k11_multi = 0x424d20, shot_k15_k11 = 0x4247c0, shot_k22 = 0x4268b0,
                          shot_k32 = 0x425400, shot_k49 = 0x427c80, shot_k61 = 0x4264a0, shot_k63_k64 = 0x428570,
                          shot_k69 = 0x423d80, shot_k70_k71 = 0x428200, shot_k77 = 0x426b70;
}  // namespace spawn

}  // namespace sporewake::action
