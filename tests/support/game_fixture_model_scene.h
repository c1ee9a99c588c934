// Fixture of the model scene's tests (tests/model_scene): the framework world's tools library, recording doubles
// of the object client, the engine, the display, the data paths and the CD audio, and the game's tables and
// format texts of the scene with values of the tests' own.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace recomp::test {

namespace scene_at {
inline constexpr uint32_t kActive = 0x514270, kRunning = 0x514274, kClockRestart = 0x514278, kClient = 0x51427c,
                          kPhase = 0x514280, kKind = 0x514284, kTrackList = 0x514288, kTickNow = 0x51429c,
                          kTickLast = 0x5142a0, kList = 0x5142a8, kCursor = 0x5142b8;
inline constexpr uint32_t kReset = 0x4653c0, kIsActive = 0x4658a0, kOpen = 0x4653e0, kStart = 0x465b70,
                          kFrame = 0x4658b0, kClose = 0x465c00, kLoadPhase = 0x465cc0;
inline constexpr uint32_t kClientConstruct = 0x4652c0, kClientDelete = 0x465300, kListConstruct = 0x465350,
                          kListStaticInit = 0x465340, kCursorStaticInit = 0x465380, kListExit = 0x465370,
                          kCursorExit = 0x4653b0, kCursorEntry = 0x467ff0, kListDeleteNode = 0x468190,
                          kListCopyNode = 0x4680f0;
// Doubles.
inline constexpr uint32_t kObjclientConstruct = 0x47f3c0, kObjclientDestruct = 0x47f5b0, kDraw = 0x47f6a0,
                          kObjclientLoad = 0x47f8a0, kObjclientRun = 0x47fd00, kEngineSetupB = 0x4030e0,
                          kEngineFree = 0x4032b0, kMemoryBlock = 0x4033d0, kOptionsValueFc = 0x4604f0,
                          kDisplayPitch = 0x461e60, kDataPath = 0x463150, kDebugReport = 0x453e00,
                          kCdDeviceState = 0x42bd70, kCdOpen = 0x42bd80, kCdStop = 0x42be50, kCdTrackOp = 0x42c040,
                          kCdPlayTrack = 0x42bc10, kMusicEnabledSet = 0x42c120, kCullBox = 0x7E300000,
                          kFarDistance = 0x7E300010, kGetTickCount = 0x7E300020;
inline constexpr uint32_t kWorkMemory = 0x30000000, kPitch = 1280;
// The kind-table handlers the test tables put behind kinds 0..7 (and 8..15 again), and the phase table's.
inline constexpr uint32_t kKindHandlers[8] = {0x465d51, 0x466eef, 0x46706f, 0x4671f2,
                                              0x467693, 0x467813, 0x467c41, 0x465d51};
inline constexpr uint32_t kPhaseHandlers[4] = {0x465d66, 0x465e72, 0x4660c6, 0x466606};
// The scene's directory root as data_path(13) gives it.
inline constexpr const char* kSceneDir = "S\\";
}  // namespace scene_at

struct SceneCall {
    uint32_t address;
    uint32_t self;
    std::vector<uint32_t> args;
    std::vector<std::string> texts;  // what the double read (names, directories)
};

struct SceneWorld {
    std::vector<SceneCall> calls;
    std::map<uint32_t, uint32_t> results;  // a double's answer (1 when not set)
    std::deque<uint32_t> draw_results;     // the client's frame answers in turn (0 when empty)
    std::deque<uint32_t> ticks;            // GetTickCount's answers in turn (the last one repeats)
    std::vector<std::vector<std::string>> loaded;  // per objclient_load: the entries' four strings joined by '|'
};
SceneWorld& scene_world();

class ModelSceneTest : public GameTest {
protected:
    ModelSceneTest();

    std::vector<SceneCall> calls_to(uint32_t address) const;
    size_t count(uint32_t address) const { return calls_to(address).size(); }
    // The entries of the scene's list, each its four strings joined by '|'.
    std::vector<std::string> list_entries();
    std::string string_text(uint32_t tool_string);
    // A scene of the kind open (0 for the four-phase kind) and its list emptied of calls.
    void open_scene(uint32_t kind);
};

}  // namespace recomp::test
