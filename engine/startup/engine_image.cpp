// What the engine reads from its own image as the loader places it (both builds): the start of the sub-object
// frames' area, checked against the sections that the image's headers describe.
#include "engine/startup/engine_image.h"

#include <algorithm>
#include <array>
#include <string>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/memory.h"
#include "engine/engine_addresses.h"
#include "host/mod/host_state.h"
#include "loader/module_hooks.h"

namespace engine {

using namespace recomp;

namespace {

struct SubObjectFrameArea {
    std::array<uint32_t, 2> start{};  // by build, the software build first; 0 until read
};
uint32_t& area_start(CpuContext& ctx, EngineBuild build) {
    return ctx.host_state().group<SubObjectFrameArea>().start[build == EngineBuild::software ? 0 : 1];
}

// Whether [begin, begin + size) lies inside one writable section of the image at base, as its headers (placed
// with the image) describe it.
bool in_writable_section(const CpuContext& ctx, uint32_t base, uint32_t begin, uint32_t size) {
    constexpr uint32_t kWritable = 0x80000000u, kSectionHeader = 40, kMostSections = 96;
    if (read16(ctx, base) != 0x5a4d) return false;
    const uint32_t pe_offset = read32(ctx, base + 0x3c);
    if (pe_offset >= 0x1000 || read32(ctx, base + pe_offset) != 0x00004550) return false;
    const uint32_t pe = base + pe_offset;
    const uint32_t sections = std::min<uint32_t>(read16(ctx, pe + 6), kMostSections);
    const uint32_t table = pe + 24 + read16(ctx, pe + 20);
    for (uint32_t i = 0; i < sections; ++i) {
        const uint32_t header = table + kSectionHeader * i;
        if ((read32(ctx, header + 36) & kWritable) == 0) continue;
        const uint64_t from = uint64_t{base} + read32(ctx, header + 12);
        const uint64_t to = from + read32(ctx, header + 8);
        if (begin >= from && uint64_t{begin} + size <= to) return true;
    }
    return false;
}

}  // namespace

void read_sub_object_frame_area(CpuContext& ctx, EngineBuild build) {
    const uint32_t start = read32(ctx, at::sub_object_stack_top[build]);
    if (!in_writable_section(ctx, at::image_base[build], start, kSubObjectFrames * kSubObjectFrameSize))
        fail(std::string("the ") + (build == EngineBuild::software ? "software" : "3dfx") +
             " engine's sub-object frames begin at " + hex8(start) +
             ", outside its data: this copy of the engine is not one this program can run");
    area_start(ctx, build) = start;
}

uint32_t sub_object_frame_area(CpuContext& ctx, EngineBuild build) { return area_start(ctx, build); }

namespace {

// The area is read as each build's image is placed.
void on_module_loaded(CpuContext& ctx, const RunningModule& module) {
    if (module.name == "pyrvane.dll") read_sub_object_frame_area(ctx, EngineBuild::software);
    if (module.name == "holmrik.dll") read_sub_object_frame_area(ctx, EngineBuild::glide);
}
const ModuleLoadedHookRegistration frame_area_hook{on_module_loaded};

}  // namespace

}  // namespace engine
