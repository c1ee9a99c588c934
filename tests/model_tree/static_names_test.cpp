// The model nodes' static names: built by their initialisers, registered for exit after they are built, and
// destroyed by their exit routines (the channel names last to first, the model query name once).
#include <gtest/gtest.h>

#include "host/mod/guest_string.h"
#include "support/game_fixture_anim.h"
#include "support/game_fixture_scene.h"

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
namespace recomp::test {
namespace {

// Runs the initialisers and exit routines of the static names directly and checks them through the
// strings' own memory, the logged exit registrations and the logged string destructions. Each
// initialiser has its own exit routine: A and C handle one name each, B the three channel names.
// An initialiser has to run before its exit routine.
constexpr uint32_t kInitA = 0x4a5c60, kInitB = 0x4a5cd4, kInitC = 0x4a5d77, kExitA = 0x4a5cb9, kExitB = 0x4a5d53,
                   kExitC = 0x4a5dd0;

class StaticNames : public AnimGameTest {
protected:
    StaticNames() {
        put_anim_data();
        put_text(0x4f827c, "second");
        put_text(0x4f828c, "position");
        put_text(0x4f8298, "orientation");
        put_text(0x4f82a8, "shown");
        put_text(0x4f82b4, "model");
        // Bit 0 of this byte reads as set once the model query name has been destroyed, so it
        // starts cleared.
        write8(ctx, 0x5242d8, 0);
    }
    // The string object holds the pointer to its characters at +4.
    std::string text(uint32_t string) { return read_guest_cstr(ctx, read32(ctx, string + 4)); }
};

TEST_F(StaticNames, TheInitialisersBuildTheNamesAndRegisterTheirExitRoutines) {
    for (uint32_t init : {kInitA, kInitB, kInitC}) call_cdecl(init, {});
    EXPECT_EQ(text(0x5242d0), "second");
    EXPECT_EQ(text(0x5242e0), "position");
    EXPECT_EQ(text(0x5242e8), "orientation");
    EXPECT_EQ(text(0x5242f0), "shown");
    EXPECT_EQ(text(0x5242c8), "model");
    // The order registered follows the order in which the initialisers were called.
    EXPECT_EQ(framework_log().exit_routines, (std::vector<uint32_t>{kExitA, kExitB, kExitC}));
}

TEST_F(StaticNames, TheChannelNamesGoFromTheLastToTheFirst) {
    call_cdecl(kInitB, {});
    // Drops what was logged while the names were built, so that only the exit routine's
    // destructions are compared.
    scene_log().strings_destroyed.clear();
    call_cdecl(kExitB, {});
    EXPECT_EQ(scene_log().strings_destroyed, (std::vector<uint32_t>{0x5242f0, 0x5242e8, 0x5242e0}));
    call_cdecl(kInitA, {});
    call_cdecl(kExitA, {});
    // The three channel names are still in the log, so only its last entry is compared.
    EXPECT_EQ(scene_log().strings_destroyed.back(), 0x5242d0u);
}

TEST_F(StaticNames, TheModelQueryNameIsDestroyedOnce) {
    call_cdecl(kInitC, {});
    scene_log().strings_destroyed.clear();
    call_cdecl(kExitC, {});
    // The second call must add nothing: the list below still holds the one address.
    call_cdecl(kExitC, {});
    EXPECT_EQ(scene_log().strings_destroyed, std::vector<uint32_t>{0x5242c8});
    EXPECT_EQ(read8(ctx, 0x5242d8) & 1, 1);
}

}  // namespace
}  // namespace recomp::test
