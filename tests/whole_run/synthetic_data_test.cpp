// The synthetic game's engine data read by the engine's own start-up: the maths tables, the resource database
// and the texture directory that the generator writes for the missions' data name; and the import tables of its
// modules, which name every slot the translations call through.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/engine_addresses.h"
#include "holmrik/glide/glide_addresses.h"
#include "host/mod/guest_heap.h"
#include "oskval/service_library/oskval_layout.h"
#include "pe/pe_image.h"
#include "support/engine_fixture.h"
#include "wendlock/tools/tool_module.h"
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

// The import slots that each module's translations call through, by the names the translations give them.
std::vector<uint32_t> engine_service_slots(EngineBuild build) {
    std::vector<uint32_t> slots;
    for (uint32_t n = 0; n < 14; ++n) slots.push_back(at::service_slots[build] + 4 * n);
    return slots;
}

std::vector<uint32_t> glide_build_slots() {
    namespace gr = ::holmrik::at::gr;
    std::vector<uint32_t> slots = engine_service_slots(EngineBuild::glide);
    slots.insert(slots.end(),
                 {gr::AlphaBlendFunction, gr::BufferClear, gr::BufferSwap, gr::ChromakeyMode, gr::ChromakeyValue,
                  gr::ClipWindow, gr::ColorCombine, gr::ColorMask, gr::ConstantColorValue, gr::DepthBufferFunction,
                  gr::DepthBufferMode, gr::DepthMask, gr::DisableAllEffects, gr::DrawPolygonVertexList,
                  gr::DrawTriangle, gr::FogColorValue, gr::FogMode, gr::FogTable, gr::GlideInit, gr::GlideShutdown,
                  gr::LfbLock, gr::LfbUnlock, gr::RenderBuffer, gr::SstControl, gr::SstIdle, gr::SstQueryBoards,
                  gr::SstQueryHardware, gr::SstSelect, gr::SstWinOpen, gr::TexCombineFunction,
                  gr::TexDownloadMipMap, gr::TexMaxAddress, gr::TexMinAddress, gr::TexSource,
                  gr::TexTextureMemRequired, gr::guColorCombineFunction, gr::guFogGenerateLinear,
                  gr::guTexAllocateMemory, gr::guTexMemReset, gr::guTexSource});
    return slots;
}

// A slot that a module's import table leaves out is never bound by the loader, so a call through it stops the
// run at address 0, where the game's own file, which imports all of them, goes on. Each module's file, as the
// loader parses it, imports every slot its translations call through.
TEST(SyntheticModules, ImportEverySlotTheirTranslationsCallThrough) {
    namespace w = ::wendlock;
    struct Module {
        const char* file;
        std::vector<uint32_t> slots;
    };
    const Module modules[] = {
        {"OSKVAL.DLL",
         {oskval::kCloseHandleSlot, oskval::kReadFileSlot, oskval::kGetFileInformationSlot, oskval::kCreateFileSlot,
          oskval::kSetFilePointerSlot, oskval::kFirstReportSlot, oskval::kSecondReportSlot}},
        {"Wendlock.dll",
         {w::kOperatorNew, w::kOperatorDelete, w::kStrlen, w::kByteCopy, w::kStrstr, w::kStrchr, w::kCompare0,
          w::kCompare1, w::kCompareN0, w::kCompareN1, w::kVsnprintf, w::kParseInt0, w::kParseInt1, w::kStrtod,
          w::kConvertA, w::kConvertB, w::kConvertC, w::kEhProlog, w::kFtol, w::kAbs, w::kSqrt, w::kTypeInfoDtor,
          w::kInitTerm, w::kCout, w::kWriteText, w::kEndl, w::kDisableThreadLibraryCalls}},
        {"Pyrvane.dll", engine_service_slots(EngineBuild::software)},
        {"HOLMRIK.DLL", glide_build_slots()},
    };
    whole_run::SyntheticGame game = whole_run::make_synthetic_game();
    for (const Module& module : modules) {
        SCOPED_TRACE(module.file);
        const std::optional<PeImage> pe = parse_pe(game.module(module.file).file_bytes());
        ASSERT_TRUE(pe);
        std::set<uint32_t> imported;
        for (const PeImport& i : pe->imports) imported.insert(i.slot);
        for (uint32_t slot : module.slots) EXPECT_TRUE(imported.contains(slot)) << std::hex << "slot 0x" << slot;
    }
}

}  // namespace
}  // namespace recomp::test
