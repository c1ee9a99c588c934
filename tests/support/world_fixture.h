// Fixture for the world tables' translations: the entity fixture, plus recording doubles for the object
// framework, the tools library's strings, the registry and the world scene, the engine's model lookup, the
// effects, the glue routines and the framework interfaces that table F looks up.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/entity_fixture.h"

namespace recomp::test {

struct WorldLog {
    struct Call {
        std::string what;
        std::vector<uint32_t> args;
    };
    std::vector<Call> calls;
    uint32_t objfw_init = 1, check_data_files = 1, effects_create = 1, effects_free = 1, list_remove = 1;
    std::map<std::string, uint32_t> models;  // what the engine's lookup finds; other names give -1
    uint32_t refused_alloc_size = 0;         // tracked_alloc of this size answers 0
    std::map<uint32_t, uint32_t> lookups;    // framework lookups: (key) -> object the base answers
    uint32_t cast_refused = 0;               // the dynamic cast of this object answers 0

    std::vector<std::string> names() const;  // the names of the calls, in order
    std::vector<uint32_t> args_of(const std::string& what) const;  // the arguments of the last such call
};

// The doubles' scene, registry and framework objects.
inline constexpr uint32_t kSceneDouble = 0x20700000, kRegistryDouble = 0x20700100, kNodeDouble = 0x20700200,
                          kAttachmentDouble = 0x20700300, kInterfaceDouble = 0x20700400,
                          kSwitchDouble = 0x20700500;

class WorldTest : public EntityTest {
protected:
    WorldTest();
    WorldLog& world_log();
    // The blocks of tables A to E made by world_tables_create with every step succeeding.
    void create_tables();
};

}  // namespace recomp::test
