/*
 * Puts recording fakes behind the Glide import slots and fills the tables that the glide build's
 * routines read. The constructor gives each function a guest address and stores it in that
 * function's slot, so guest code calling through the slot lands in glide_fake, which logs the
 * call, runs a hook and picks a result. Tests steer this with answer() and on_call(), start a
 * routine with run() or run_popping(), then inspect the log. All fakes share one global state that
 * lives as long as the fixture, so only one fixture may exist at a time.
 */
#include "support/game_fixture_glide_backend.h"

#include <array>
#include <cstring>
#include <utility>

#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "holmrik/glide/glide_addresses.h"
#include "host/glide/glide_state.h"
#include "host/mod/service_registry.h"
#include "support/register_call.h"

namespace recomp::test {

namespace {

namespace gr = ::holmrik::at::gr;

// args counts 32-bit stack words. It sets how many words the fake logs and pops, and the byte
// count in the decorated import name, so a wrong count unbalances the guest stack.
struct GlideFunction {
    const char* name;
    uint32_t slot;
    uint32_t args;
};

// The 40 Glide functions the 3dfx build imports, with their slots and argument words.
constexpr GlideFunction kGlideFunctions[] = {
    {"grAlphaBlendFunction", gr::AlphaBlendFunction, 4},
    {"grBufferClear", gr::BufferClear, 3},
    {"grBufferSwap", gr::BufferSwap, 1},
    {"grChromakeyMode", gr::ChromakeyMode, 1},
    {"grChromakeyValue", gr::ChromakeyValue, 1},
    {"grClipWindow", gr::ClipWindow, 4},
    {"grColorCombine", gr::ColorCombine, 5},
    {"grColorMask", gr::ColorMask, 2},
    {"grConstantColorValue", gr::ConstantColorValue, 1},
    {"grDepthBufferFunction", gr::DepthBufferFunction, 1},
    {"grDepthBufferMode", gr::DepthBufferMode, 1},
    {"grDepthMask", gr::DepthMask, 1},
    {"grDisableAllEffects", gr::DisableAllEffects, 0},
    {"grDrawPolygonVertexList", gr::DrawPolygonVertexList, 2},
    {"grDrawTriangle", gr::DrawTriangle, 3},
    {"grFogColorValue", gr::FogColorValue, 1},
    {"grFogMode", gr::FogMode, 1},
    {"grFogTable", gr::FogTable, 1},
    {"grGlideInit", gr::GlideInit, 0},
    {"grGlideShutdown", gr::GlideShutdown, 0},
    {"grLfbLock", gr::LfbLock, 6},
    {"grLfbUnlock", gr::LfbUnlock, 2},
    {"grRenderBuffer", gr::RenderBuffer, 1},
    {"grSstControl", gr::SstControl, 1},
    {"grSstIdle", gr::SstIdle, 0},
    {"grSstQueryBoards", gr::SstQueryBoards, 1},
    {"grSstQueryHardware", gr::SstQueryHardware, 1},
    {"grSstSelect", gr::SstSelect, 1},
    {"grSstWinOpen", gr::SstWinOpen, 7},
    {"grTexCombineFunction", gr::TexCombineFunction, 2},
    {"grTexDownloadMipMap", gr::TexDownloadMipMap, 4},
    {"grTexMaxAddress", gr::TexMaxAddress, 1},
    {"grTexMinAddress", gr::TexMinAddress, 1},
    {"grTexSource", gr::TexSource, 4},
    {"grTexTextureMemRequired", gr::TexTextureMemRequired, 2},
    {"guColorCombineFunction", gr::guColorCombineFunction, 1},
    {"guFogGenerateLinear", gr::guFogGenerateLinear, 3},
    {"guTexAllocateMemory", gr::guTexAllocateMemory, 15},
    {"guTexMemReset", gr::guTexMemReset, 0},
    {"guTexSource", gr::guTexSource, 1},
};
constexpr size_t kGlideFunctionCount = sizeof(kGlideFunctions) / sizeof(kGlideFunctions[0]);
// Fakes sit 16 bytes apart from here: index 0 at 0x7E200000, index 39 at 0x7E200270.
constexpr uint32_t kFakeBase = 0x7E200000;

struct GlideFake {
    std::vector<GlideCall> calls;
    std::map<std::string, uint32_t> results;
    std::map<std::string, std::function<void(CpuContext&, const std::vector<uint32_t>&)>> hooks;
    uint32_t next_mipmap = 0;
};
// Set by the constructor and cleared by the destructor; the fakes dereference it unchecked.
GlideFake* fake = nullptr;

// Used only when no answer is set for the name. Names without a case of their own yield 0.
uint32_t default_result(CpuContext& ctx, const std::string& name, const std::vector<uint32_t>& args) {
    if (name == "grSstQueryBoards" || name == "grSstQueryHardware" || name == "grSstWinOpen") return 1;
    if (name == "grTexMaxAddress") return kGlideTextureMemory;
    // Handles count up from 0 within one fixture; clear_calls() does not restart them.
    if (name == "guTexAllocateMemory") return fake->next_mipmap++;
    if (name == "grTexTextureMemRequired") return read32(ctx, args[1] + 4) == 0 ? 0x20000 : 0x8000;
    // The pointer and stride are written only on this path: a test that sets an answer for
    // grLfbLock must fill the structure from a hook.
    if (name == "grLfbLock") {
        write32(ctx, args[5] + 4, kGlideLfbPointer);
        write32(ctx, args[5] + 8, kGlideLfbStride);
        return 1;
    }
    return 0;
}

// A guest function receives only the context, so the table index has to be a template argument,
// with one instantiation per function.
template <size_t I>
void glide_fake(CpuContext& ctx) {
    const GlideFunction& f = kGlideFunctions[I];
    GlideCall call{f.name, {}};
    for (uint32_t i = 0; i < f.args; ++i) call.args.push_back(arg(ctx, i));
    fake->calls.push_back(call);
    // The hook runs before the result is looked up, so it may call answer() for this very call. It
    // gets the local copy of the arguments, which stays valid even if it clears the log.
    if (auto hook = fake->hooks.find(call.name); hook != fake->hooks.end()) hook->second(ctx, call.args);
    auto given = fake->results.find(call.name);
    uint32_t result = given != fake->results.end() ? given->second : default_result(ctx, call.name, call.args);
    return_stdcall(ctx, f.args, result);
}

template <size_t... I>
constexpr auto make_fakes(std::index_sequence<I...>) {
    return std::array<GuestFn, sizeof...(I)>{glide_fake<I>...};
}
constexpr auto kFakes = make_fakes(std::make_index_sequence<kGlideFunctionCount>{});

}  // namespace

GlideBackendTest::GlideBackendTest() {
    install_guest_functions(ctx, registered_guest_functions());
    fake = new GlideFake;
    for (size_t i = 0; i < kGlideFunctionCount; ++i) {
        const uint32_t address = kFakeBase + 16 * static_cast<uint32_t>(i);
        register_function(address, kFakes[i]);
        put32(kGlideFunctions[i].slot, address);
    }
    using namespace ::engine::at;
    write_f64(ctx, ::holmrik::at::fog_scale, kGlideFogScale);
    write_f64(ctx, ::holmrik::at::fog_ramp_top, kGlideFogRampTop);
    write_f64(ctx, ::holmrik::at::fog_ramp_start, kGlideFogRampStart);
    put32(texture_slot_size[EngineBuild::glide], kGlideTextureSlotSize);
    namespace hw = ::holmrik::at;
    // The list for n corners holds n pointers to consecutive 36-byte vertices. For n = 3 it starts
    // at kGlideVertexLists + 0x180 and points at offsets 0, 36 and 72. The 0x80 spacing has room
    // for 32 pointers.
    for (uint32_t n = 0; n <= hw::max_corners; ++n) {
        const uint32_t list = kGlideVertexLists + 0x80 * n;
        put32(hw::vertex_pointer_lists + 4 * n, list);
        for (uint32_t k = 0; k < n; ++k) put32(list + 4 * k, hw::polygon_vertices + 36 * k);
    }
    for (uint32_t r = 0; r < kGlideShadeRamps; ++r) put32(hw::shade_table + 4 * r, kGlideShadeRampStep * (r + 1));
    write_f32(ctx, hw::detail_depth_limit, kGlideDetailDepthLimit);
    write_f32(ctx, hw::texcoord_scale, kGlideTexcoordScale);
    // Each entry is already shifted to its colour's byte, so one from each table can be combined
    // without overlap: red 31 gives 0xF80000, green 63 gives 0xFC00, blue 31 gives 0xF8.
    for (uint32_t i = 0; i < 32; ++i) {
        put32(hw::constant_red_table + 4 * i, (8 * i) << 16);
        put32(hw::constant_blue_table + 4 * i, 8 * i);
    }
    for (uint32_t i = 0; i < 64; ++i) {
        put32(hw::constant_green_table + 4 * i, (4 * i) << 8);
        write_f32(ctx, hw::colour_level_table + 4 * i, 4.0f * static_cast<float>(i));
    }
}

GlideBackendTest::~GlideBackendTest() {
    delete fake;
    fake = nullptr;
}

const std::vector<GlideCall>& GlideBackendTest::calls() const { return fake->calls; }
std::vector<std::string> GlideBackendTest::call_names() const {
    std::vector<std::string> names;
    for (const GlideCall& call : fake->calls) names.push_back(call.name);
    return names;
}
size_t GlideBackendTest::count(const std::string& name) const {
    size_t n = 0;
    for (const GlideCall& call : fake->calls) n += call.name == name;
    return n;
}
// Empties the log only; answers and hooks stay in force.
void GlideBackendTest::clear_calls() { fake->calls.clear(); }
// Presence in the map decides, so 0 is a valid answer too. A later answer for the same name
// replaces the earlier one.
void GlideBackendTest::answer(const std::string& name, uint32_t result) { fake->results[name] = result; }
void GlideBackendTest::on_call(const std::string& name,
                               std::function<void(CpuContext&, const std::vector<uint32_t>&)> hook) {
    fake->hooks[name] = std::move(hook);
}

// Overwrites the slots, so calls through them no longer reach the log, hooks or answers. The
// decorated name carries the argument bytes: grLfbLock with 6 words becomes _grLfbLock@24. A
// failed assertion leaves this function at once, and the remaining slots keep their fakes.
void GlideBackendTest::bind_real_glide() {
    ctx.host_state().group<GlideGroup>().state = make_processor_glide_state(1, 1);
    for (const GlideFunction& f : kGlideFunctions) {
        const std::string decorated = "_" + std::string(f.name) + "@" + std::to_string(4 * f.args);
        GuestFn fn = resolve_host_import("glide2x.dll", decorated);
        ASSERT_NE(fn, nullptr) << decorated;
        put32(f.slot, add_service("glide2x.dll!" + decorated, fn));
    }
}

GlideBackendTest::Registers GlideBackendTest::run(uint32_t routine, Registers in) {
    return call_with_registers(ctx, routine, in);
}

// For routines that take stack words and remove them themselves. Words are pushed last to first,
// so with {a, b} the routine finds the return address at esp, a at esp + 4 and b at esp + 8.
GlideBackendTest::Registers GlideBackendTest::run_popping(uint32_t routine, Registers in,
                                                          std::initializer_list<uint32_t> words) {
    const uint32_t esp = ctx.esp;
    for (auto it = std::rbegin(words); it != std::rend(words); ++it) push32(ctx, *it);
    ctx.eax = in.eax, ctx.ebx = in.ebx, ctx.ecx = in.ecx, ctx.edx = in.edx;
    ctx.esi = in.esi, ctx.edi = in.edi, ctx.ebp = in.ebp;
    // Stands in for the return address, which the routine's return must pop for the esp check to
    // hold.
    push32(ctx, 0x08765430);
    call_indirect(ctx, routine);
    EXPECT_EQ(ctx.esp, esp) << "the routine must remove its stack words";
    return {ctx.eax, ctx.ebx, ctx.ecx, ctx.edx, ctx.esi, ctx.edi, ctx.ebp};
}

// Gives the bit pattern, not a conversion, to compare with logged argument words: 1.0f becomes
// 0x3F800000.
uint32_t GlideBackendTest::f32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return u;
}

}  // namespace recomp::test
