// Fixture for the object client's tests: the framework world, the client's data, and a world of recording
// doubles around the client (registry, scene, view node, instance, played node and its control, archives,
// engine entries, the derived client's value slots). Every double writes one line to the call log, in order.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "cpu/guest_calls.h"
#include "host/mod/guest_heap.h"
#include "support/game_fixture.h"

namespace recomp::test {

// Guest addresses of the test's own objects.
inline constexpr uint32_t kClientRegistry = 0x7E300000, kClientScene = 0x7E301000, kViewObject = 0x7E302000,
                          kInstance = 0x7E303000, kPlayedNode = 0x7E304000, kControlFound = 0x7E305000,
                          kControl = 0x7E306000, kSubObject = 0x7E307000;
// The played node's parts: entry 1 (lookup of its control), entry 2 (handlers); the view node's transform
// interface.
inline constexpr uint32_t kNodeLookupPart = 0x7E304100, kNodeHandlerPart = 0x7E304200,
                          kViewTransform = 0x7E302100;

struct ClientWorld {
    std::vector<std::string> calls;
    // What the doubles answer.
    uint32_t view_object = kViewObject;
    uint32_t new_instance = kInstance;
    uint32_t added_node = kPlayedNode;
    uint32_t sub_object = kSubObject;
    uint32_t control_found = kControlFound;
    uint32_t control_ended = 0;
    std::map<std::string, std::vector<uint32_t>> archives;  // path -> the objects its read appends
    // What they saw.
    std::vector<float> view_matrix;  // the last matrix the view node took
    std::vector<uint32_t> refs_taken;  // objects of the CountedRefs handed in by value
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> casts;  // (object, target type) -> __RTDynamicCast
};
ClientWorld& world();

class ClientTest : public GameTest {
protected:
    ClientTest();

    uint32_t make_string(const std::string& text);
    std::string string_text(uint32_t string) { return get_cstr(read32(ctx, string + 4)); }
    // A client built as the model scene builds it (0x64 bytes).
    uint32_t make_client(uint32_t x = 65, uint32_t y = 57, uint32_t width = 518, uint32_t height = 306,
                         uint32_t aux = 0x00C0FFEE, uint32_t projection = 800, uint32_t half = 0);
    // A NamedObject of the given kind and name, counted once.
    uint32_t make_named(const std::string& name, uint32_t kind);
    // A ModelSceneList of entries (four strings each) built in place at `list` (16 bytes).
    void make_scene_list(uint32_t list, const std::vector<std::vector<std::string>>& entries);
    // The objects of an ObjectList, in order.
    std::vector<uint32_t> objects_of(uint32_t list);
    // The names of the reported exceptions.
    std::vector<std::string> reports() { return framework_log().report_texts; }
    // A ToolString argument by value: its eight bytes as two words.
    std::pair<uint32_t, uint32_t> by_value(const std::string& text);
    uint32_t run(uint32_t client, const std::string& a, const std::string& b, uint32_t flag);
    // objclient_load with the list built in the argument area, as the model scene builds it.
    uint32_t load(uint32_t client, const std::vector<std::vector<std::string>>& entries);
    uint32_t draw(uint32_t client, uint32_t surface = 0x5F5F0000, float step = 0.25f);
    uint32_t count_of(uint32_t object) { return read32(ctx, object + 8); }
    void clear_calls() { world().calls.clear(); }
    std::vector<std::string>& calls() { return world().calls; }

public:
    static std::string hex_of(uint32_t v);
};

}  // namespace recomp::test
