// Fixture for the game's dialog procedures: one fake dialog behind the user32 import slots (texts, tick states
// and list rows kept per control, the end result recorded), the real _itoa, atoi and wsprintfA behind their
// slots, and recording doubles at the neighbours the procedures call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace recomp::test {

inline constexpr uint32_t kFakeDialog = 0x4d0;
// A control's window is this plus its identifier.
inline constexpr uint32_t kControlWindowBase = 0x7E600000;

struct FakeDialog {
    std::map<uint32_t, std::string> texts;                 // by control id
    std::map<uint32_t, std::vector<std::string>> rows;     // list boxes, by control id
    std::map<uint32_t, int32_t> selection;                 // list boxes; -1 (none) unless set
    std::map<uint32_t, uint32_t> ticks;                    // CheckDlgButton states
    std::vector<uint32_t> ended;                           // EndDialog results, in order
    std::map<uint32_t, bool> disabled;                     // EnableWindow(0) by control id
    std::vector<std::string> calls;                        // recording doubles: "name arg arg ..." (hexadecimal)
    std::map<uint32_t, std::function<uint32_t(CpuContext&)>> effects;  // by double address: the answer
};
FakeDialog& fake_dialog();

class DialogsTest : public GameTest {
protected:
    DialogsTest();

    // A recording double of a cdecl (or, for an import slot, stdcall) function of `args` arguments that answers
    // 1 unless an effect is set.
    void double_at(uint32_t address, const std::string& name, unsigned args);
    void import_at(uint32_t slot, const std::string& name, unsigned args);
    // A recording double as the service the loader binds to the game's import of `import` ("user32.dll!SetFocus"),
    // for the services the dialogs reach by their import's name; it records under the name after the "!".
    // Answers its address, the key of its effect.
    uint32_t service_named(const std::string& import, unsigned args);
    std::vector<std::string> take_calls();
    // The calls of one double so far, taken from the list (the others stay).
    std::vector<std::string> calls_of(const std::string& name);

    // Lays down a list table: `blocks` block addresses in rank order, then each entry picks its block.
    void put_jump_table(uint32_t table, const std::vector<uint32_t>& entry_blocks);

    uint32_t dialog_proc(uint32_t proc, uint32_t message, uint32_t wparam, uint32_t lparam = 0);
    uint32_t command(uint32_t proc, uint32_t id, uint32_t code = 0) {
        return dialog_proc(proc, 0x111, (code << 16) | id);
    }
    std::string text_at(uint32_t address) const;
};

}  // namespace recomp::test
