// Fixture for the mission data's translations: the mission data laid down with its test values, and recording
// doubles for every neighbour: an in-memory folder of files behind the file calls, the map, the entity table and
// the world tables holding their blocks the way the mission file stores them, the script calls, the CD, the
// sprite-set loaders, the engine's projection and the drawing calls.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/game_fixture.h"
#include "support/game_fixture_mission.h"

namespace recomp::test {

struct MissionCall {
    uint32_t address;
    std::array<uint32_t, 11> args;
    std::string text;  // the text argument of the calls that take one (paths, label texts)
};

struct MissionWorld {
    std::vector<MissionCall> calls;
    std::map<uint32_t, uint32_t> results;  // what a recording double answers, by address (default 1)

    // Files by guest path; the open files with their positions.
    std::map<std::string, std::string> files;
    struct OpenFile {
        std::string path;
        uint32_t position = 0;
    };
    std::map<uint32_t, OpenFile> open;
    uint32_t next_handle = 0x100;

    std::string failing_path;      // the resource and palette loaders fail for this path
    uint32_t script_handle = 5;    // the handle game_script_load hands out
    uint32_t rand_value = 0;       // what rand answers
    uint32_t nearest_index = 0, nearest_distance = 0;  // what order_marker_nearest finds
    uint32_t created_id = 0xffff;  // the id entity_rule_c stores; 0xffff: it places nothing

    // The blocks the doubles keep.
    uint32_t cells = 0, entities = 0, table_b = 0, table_d = 0;
    uint32_t sprite_sets[4] = {}, colour_tables[4] = {};
};
MissionWorld& mission_world();

class MissionTest : public GameTest {
protected:
    MissionTest();

    MissionWorld& world() { return mission_world(); }
    // The recorded calls of the double at address, in order.
    std::vector<MissionCall> calls_to(uint32_t address) const;
    size_t count(uint32_t address) const { return calls_to(address).size(); }
    // The order of the calls to the given addresses, as the addresses.
    std::vector<uint32_t> order_of(std::initializer_list<uint32_t> addresses) const;

    // A map of width x height cells as map_create leaves it (every cell 0 but its column and row).
    void make_map(uint32_t width, uint32_t height);
    uint32_t cell(uint32_t column, uint32_t row) const;
    // A placed object (table D record id) at world (x, y, z) on the cell, with the cell's mark.
    void place(uint32_t column, uint32_t row, uint32_t id, int32_t x, int32_t y, int32_t z, uint8_t mark);
    uint32_t object(uint32_t id) const { return world_const().table_d + 70 * id; }
    // An entity record in use with its own cell, side and strength; the cell names it.
    uint32_t put_unit(uint32_t id, uint32_t column, uint32_t row, uint8_t side, uint8_t strength);
    uint32_t unit(uint32_t id) const { return world_const().entities + 91 * id; }

    // The four sprite sets (tracked handles 10 to 13, frame f anchored at (f, 100 + f)) and colour tables
    // (handles 20 to 23).
    void put_sprite_sets();
    // The record (0 to 3) whose sprite set is at set, or -1.
    int record_of(uint32_t set) const;

    // What sprite_draw_clipped drew: record, frame, x, y.
    struct Drawn {
        int record;
        uint32_t frame;
        int32_t x, y;
        bool operator==(const Drawn&) const = default;
    };
    std::vector<Drawn> drawn() const;
    // What bitmap_font_draw_text drew: text, x, y, colour, shadow, alignment.
    struct Label {
        std::string text;
        int32_t x, y;
        uint32_t colour, shadow, alignment;
    };
    std::vector<Label> labels() const;

    static constexpr uint32_t kHeader = 0x4fced0, kMissionLoaded = 0x4fd230, kScriptBlock = 0x4fd223,
                              kMapHeight = 0x4fd227, kMapWidth = 0x4fd22b, kMusicTrack = 0x4fd22f,
                              kProgressMissionName = 0x509d18;

private:
    const MissionWorld& world_const() const { return mission_world(); }
};

// The neighbours' addresses the tests look at.
namespace mission_at {
inline constexpr uint32_t kFileRead = 0x438bd0, kFileWrite = 0x438bf0, kClose = 0x4041c0, kOpen = 0x4389e0;
inline constexpr uint32_t kMapRead = 0x431000, kMapWrite = 0x430fb0, kMapCreate = 0x42eb70, kMapFree = 0x42ebf0,
                          kMarksReset = 0x431300;
inline constexpr uint32_t kEntityRead = 0x479150, kEntityWrite = 0x4791e0, kEntityOpen = 0x477750,
                          kEntityClose = 0x4777d0, kSideStatusCheck = 0x4783d0;
inline constexpr uint32_t kWorldLoad = 0x407c70, kWorldWrite = 0x407b20, kWorldListOp = 0x405fb0;
inline constexpr uint32_t kScriptLoad = 0x43f540, kSetVariable = 0x4402a0, kScriptRun = 0x43f6e0,
                          kMessageClear = 0x43be30, kTrackedFree = 0x44b070;
inline constexpr uint32_t kEngineSetup = 0x402cb0, kEngineClose = 0x403060;
inline constexpr uint32_t kCdState = 0x42bd70, kCdStop = 0x42be50, kCdOpen = 0x42bd80, kCdPlay = 0x42bc10,
                          kMusicCall = 0x42c490;
inline constexpr uint32_t kLoadResource = 0x4472f0, kBmpPalette = 0x42b5f0, kColourTable = 0x463a60,
                          kSampleLoad = 0x436b60, kSampleFree = 0x4370d0;
inline constexpr uint32_t kBufferOp = 0x403460, kSceneFromTables = 0x406fc0, kDrawFrame = 0x4032c0;
inline constexpr uint32_t kTransform = 0x403960, kClip = 0x447b20, kSetColours = 0x447bb0, kSprite = 0x4475d0,
                          kFontTarget = 0x439be0, kDrawText = 0x439610, kFontGet = 0x439e20;
inline constexpr uint32_t kStrtabGet = 0x470fe0, kStrtabSelect = 0x471090, kStrtabCheck = 0x471050;
inline constexpr uint32_t kEntityRuleC = 0x479cf0, kEntityRuleB = 0x4798c0, kOptionsF0 = 0x460450,
                          kTerrainStore = 0x42f6f0, kCameraMoveTo = 0x40eee0, kCameraGet = 0x403780,
                          kScreenValue = 0x41d6a0;
inline constexpr uint32_t kScanUpdate = 0x4781c0, kRefreshIfOption = 0x4312d0;
}  // namespace mission_at

}  // namespace recomp::test
