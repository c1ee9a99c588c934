// The area fixtures' test values of the game executable's data, as the programs that combine the fixtures lay
// them: one layer per fixture, taken through FixtureLayers, which refuses two of them that write different
// values at one address.
#pragma once

#include <cstdint>

#include "support/fixture_layers.h"
#include "support/game_fixture.h"

namespace recomp::test {

// The part of the executable's image that the layers fill (its first page holds the headers).
inline constexpr uint32_t kExecutableDataBegin = 0x401000, kExecutableDataEnd = 0x526000;

// A game fixture that lays the area fixtures' values of the executable's data, each as a layer.
class ExecutableLayers : public GameTest {
public:
    void TestBody() override {}
    // Adds every area fixture's layer to `layers` (which spans the executable's data, or a part of it).
    void add_area_layers(FixtureLayers& layers);
    // Adds the layers of the executable's data that only their own areas' tests lay (the synthetic game holds
    // none of them): the framework world's texts and constants, the glue's statics, the object client's data,
    // the script check's and notes' texts, the software geometry's and the span fills' tables.
    void add_test_only_layers(FixtureLayers& layers);
    // Adds one layer, run in this fixture's memory.
    void add_layer(FixtureLayers& layers, const char* name, const std::function<void()>& lay) {
        layers.add(name, ctx, lay);
    }
};

}  // namespace recomp::test
