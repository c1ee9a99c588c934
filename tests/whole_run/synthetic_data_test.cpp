// The synthetic game's engine data read by the engine's own start-up: the maths tables, the resource database
// and the texture directory that the generator writes for the missions' data name.
#include <gtest/gtest.h>

#include "engine/engine_addresses.h"
#include "host/mod/guest_heap.h"
#include "support/engine_fixture.h"
#include "whole_run/synthetic_game.h"

namespace recomp::test {
namespace {

namespace at = ::engine::at;

class SyntheticEngineData : public EngineTest {
protected:
    SyntheticEngineData() {
        for (const whole_run::GameFile& f : whole_run::make_synthetic_game().files) {
            if (!f.path.starts_with("dir10/syn/")) continue;
            folder.make_file(f.path, std::string_view(reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size()));
        }
    }
};

TEST_P(SyntheticEngineData, StartsTheEngineAndNamesEveryModelByItsHandle) {
    const uint32_t texture_memory = guest_alloc(ctx, 0x40000);
    const uint32_t config = make_config("dir10\\syn\\res", "dir10\\syn\\math", "dir10\\syn\\tex", 25, texture_memory);
    EXPECT_EQ(call_cdecl(at::rend_init[build()], {config}), 100000u);
    EXPECT_TRUE(log().shown.empty()) << log().shown.front();
    const std::vector<std::string>& names = whole_run::synthetic_model_names();
    for (uint32_t handle = 0; handle < names.size(); ++handle) {
        SCOPED_TRACE(names[handle]);
        EXPECT_EQ(call_cdecl(at::rend_find_resource[build()], {text(names[handle])}), handle);
        // The model's header: a radius that covers it and the same radius's copy.
        const uint32_t model = read32(ctx, at::handle_table[build()] + 4 * handle);
        ASSERT_NE(model, 0u);
        EXPECT_GT(read_i32(ctx, model), 0);
        EXPECT_EQ(read32(ctx, model + 0x26), read32(ctx, model));
    }
    EXPECT_EQ(call_cdecl(at::rend_find_resource[build()], {text("no such model")}), 0xffffffffu);
}
INSTANTIATE_TEST_SUITE_P(Software, SyntheticEngineData, ::testing::Values(EngineBuild::software));

}  // namespace
}  // namespace recomp::test
