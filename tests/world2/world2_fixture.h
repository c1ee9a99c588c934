// Fixture for the world tables' second part: the world tables' fixture, plus files kept in memory (the mission
// file's piece and the scenery text file), the data path, the map-cell updates, the mission header's texts and
// the C runtime's text routines.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/game_fixture_world2.h"
#include "support/world_fixture.h"

namespace recomp::test {

struct World2Log {
    struct File {
        std::vector<uint8_t> bytes;
        uint32_t position = 0;
    };
    std::map<uint32_t, File> files;                   // by handle
    std::map<std::string, uint32_t> paths;            // path -> handle of the file the path opens
    std::vector<uint32_t> failing_reads;              // file_read of these sizes fails
    std::vector<uint32_t> failing_writes;             // file_write of these sizes fails
    uint32_t size_result = 1, close_result = 1, free_result = 1, update_cell_object_result = 1, resolve_result = 1;
    std::vector<std::string> table_c_names;           // the names table_c_add was given
};

// Handles of the doubles' files.
inline constexpr uint32_t kMissionFile = 0x51, kSceneryFile = 0x52;

class World2Test : public WorldTest {
protected:
    World2Test();
    World2Log& files();
    // Doubles in place of table_c_add (recording the names) and table_b_resolve_models.
    void use_table_doubles();
    // A scenery file the data path of directory 10 and the name finds.
    void put_scenery(const std::string& name, const std::string& text);
    std::vector<std::string> calls() { return world_log().names(); }
};

}  // namespace recomp::test
