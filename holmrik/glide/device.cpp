// The Glide device layer: the board opened once, the render state every frame starts from, texture memory cut
// into equal slots, the fog table, the swap with its depth clear, the flashing clear of both colour buffers, and
// the routines of the operation table through which the rest of the back end changes Glide state.
#include <cmath>

#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "engine/startup/engine_layout.h"
#include "holmrik/glide/glide_addresses.h"
#include "holmrik/glide/glide_calls.h"

namespace holmrik {

using namespace recomp;

namespace {

namespace shared = ::engine::at;
constexpr EngineBuild kBuild = EngineBuild::glide;

// Published Glide constants.
constexpr uint32_t kFalse = 0, kTrue = 1;
constexpr uint32_t kTmu0 = 0, kMipmapLevelMaskBoth = 3, kAspect1x1 = 3, kTexFmtRgb565 = 0xA, kMipmapNearest = 1,
                   kClamp = 1, kBilinear = 1, kNullMipmapHandle = 0xFFFFFFFF, kLod256 = 0, kLod128 = 1;
constexpr uint32_t kBackBuffer = 1, kDepthWBuffer = 2, kDepthDisable = 0, kCmpLess = 1, kFogWithTable = 2,
                   kFogDisable = 0, kDecalTexture = 4, kTextureCombineDecal = 1;
constexpr uint32_t kCombineLocal = 1, kCombineScaleOther = 3, kFactorZero = 0, kFactorOne = 8, kLocalIterated = 0,
                   kLocalConstant = 1, kOtherTexture = 1, kOtherConstant = 2;
constexpr uint32_t kBlendZero = 0, kBlendOne = 4, kBlendPrefogColour = 0xF, kChromakeyEnable = 1, kChromakeyDisable = 0;

// The slot layout: a slot size of exactly 0x20000 holds 256 x 256 textures, any other 128 x 128.
constexpr uint32_t kBigSlotSize = 0x20000;
// GrTexInfo
constexpr uint32_t kInfoSmallLod = 0x00, kInfoLargeLod = 0x04, kInfoAspect = 0x08, kInfoFormat = 0x0c, kInfoData = 0x10;
// TmuSlot
constexpr uint32_t kSlotSize = 16, kSlotStamp = 0x00, kSlotTexture = 0x04, kSlotSpare = 0x08;
constexpr uint32_t kFogEntries = 64;

// The table as the render defaults store it, in offset order.
constexpr uint32_t kOpTable[25] = {at::glide_idle,
                                   at::glide_swap,
                                   at::glide_clear_depth,
                                   at::glide_fog_on,
                                   at::glide_fog_off,
                                   at::glide_depth_on,
                                   at::glide_depth_off,
                                   at::glide_tex_combine,
                                   at::glide_combine_preset_1,
                                   at::glide_combine_preset_2,
                                   at::glide_combine_preset_3,
                                   at::glide_combine_preset_4,
                                   at::glide_blend_preset_1,
                                   at::glide_blend_preset_2,
                                   at::glide_blend_preset_3,
                                   at::glide_blend_preset_4,
                                   at::glide_blend_preset_5,
                                   at::glide_blend_preset_6,
                                   at::glide_chroma_key_on,
                                   at::glide_chroma_key_off,
                                   at::draw_triangle_thunk,
                                   at::draw_polygon_vertex_list_thunk,
                                   at::glide_constant_colour,
                                   at::glide_select_texture,
                                   at::glide_download_texture};

// A value truncated toward zero as a 32-bit integer; out of range (or not a number) gives the x87's indefinite.
int32_t truncated(double value) {
    double t = std::trunc(value);
    if (t >= -2147483648.0 && t <= 2147483647.0) return static_cast<int32_t>(t);
    return INT32_MIN;
}

bool open_board(CpuContext& ctx, uint32_t here) {
    if (read16(ctx, at::board_open) == 1) return true;
    if (glide(ctx, at::gr::SstQueryBoards, here, {at::hw_config}) == 0) return false;
    glide(ctx, at::gr::GlideInit, here);
    if (glide(ctx, at::gr::SstQueryHardware, here, {at::hw_config}) == 0) return false;
    glide(ctx, at::gr::SstSelect, here, {0});
    write16(ctx, at::board_open, 1);
    return true;
}

bool init_texture_memory(CpuContext& ctx, uint32_t here) {
    glide(ctx, at::gr::guTexMemReset, here);
    const uint32_t slot_size = read32(ctx, shared::texture_slot_size[kBuild]);
    const bool big = slot_size == kBigSlotSize;
    const uint32_t lod = big ? kLod256 : kLod128, side = big ? 256 : 128;
    write32(ctx, at::tmu_texture_info + kInfoSmallLod, lod);
    write32(ctx, at::tmu_texture_info + kInfoLargeLod, lod);
    write32(ctx, at::tmu_texture_info + kInfoAspect, kAspect1x1);
    write32(ctx, at::tmu_texture_info + kInfoFormat, kTexFmtRgb565);
    const uint32_t low = glide(ctx, at::gr::TexMinAddress, here, {kTmu0});
    write32(ctx, at::tmu_min_address, low);
    const uint32_t high = glide(ctx, at::gr::TexMaxAddress, here, {kTmu0});
    write32(ctx, at::tmu_max_address, high);
    // A slot size of 0 would divide by zero: it counts as a size too small to matter, so the cap decides.
    uint32_t count = slot_size == 0 ? at::max_tmu_slots : (high - low + 8) / slot_size;
    if (count > at::max_tmu_slots) count = at::max_tmu_slots;
    write32(ctx, at::tmu_slot_count, count);
    uint32_t address = low;
    for (uint32_t i = 0; i < count; ++i) {
        write32(ctx, at::tmu_slot_address + 4 * i, address);
        uint32_t bytes = glide(ctx, at::gr::TexTextureMemRequired, here, {kMipmapLevelMaskBoth, at::tmu_texture_info});
        uint32_t mipmap = glide(ctx, at::gr::guTexAllocateMemory, here,
                                {kTmu0, kMipmapLevelMaskBoth, side, side, kTexFmtRgb565, kMipmapNearest, lod, lod,
                                 kAspect1x1, kClamp, kClamp, kBilinear, kBilinear, float_bits(0.0f), kFalse});
        write32(ctx, at::tmu_slot_mipmap + 4 * i, mipmap);
        if (mipmap == kNullMipmapHandle) {
            glide(ctx, at::gr::GlideShutdown, here);
            return false;
        }
        address += bytes;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t slot = at::tmu_slots + kSlotSize * i;
        write32(ctx, slot + kSlotStamp, 0xFFFFFFFF);
        write32(ctx, slot + kSlotTexture, 0xFFFFFFFF);
        write32(ctx, slot + kSlotSpare, 0);
    }
    for (uint32_t t = 0; t < ::engine::kTextureRecords; ++t) {
        const uint32_t record = shared::texture_records[kBuild] + ::engine::kTextureRecordSize * t;
        write16(ctx, record + ::engine::kTextureBoardSlot, 0xFFFF);
        write32(ctx, record + ::engine::kTextureAddress, 0);
    }
    return true;
}

}  // namespace

// -> the low 16 bits of EAX 1 when the board is open (at once when it already was), 0 when no board or no
// hardware description answers. EBX, ECX and EDX kept.
GUEST_FUNCTION(at::hw_open_board, hw_open_board) {
    Kept kept(ctx, Kept::ebx | Kept::ecx | Kept::edx);
    ctx.eax = open_board(ctx, here) ? 1 : 0;
    return_cdecl_void(ctx);
}

// The render state every frame starts from, the slot layout and the operation table. EAX = 1, or 0 when a slot
// could not be allocated (then nothing else is set); the other registers kept.
GUEST_FUNCTION(at::hw_set_render_defaults, hw_set_render_defaults) {
    Kept kept(ctx, Kept::all_but_eax);
    glide(ctx, at::gr::DisableAllEffects, here);
    write32(ctx, shared::span_buffer_off[kBuild], 1);
    call(ctx, at::hw_init_texture_memory, here);
    if (ctx.eax == 0) return return_cdecl_void(ctx);
    glide(ctx, at::gr::RenderBuffer, here, {kBackBuffer});
    glide(ctx, at::gr::DepthBufferMode, here, {kDepthWBuffer});
    glide(ctx, at::gr::DepthBufferFunction, here, {kCmpLess});
    glide(ctx, at::gr::DepthMask, here, {kTrue});
    glide(ctx, at::gr::ColorMask, here, {kTrue, kTrue});
    glide(ctx, at::gr::FogMode, here, {kFogDisable});
    write16(ctx, at::fog_enabled, 0);
    glide(ctx, at::gr::guTexSource, here, {0});  // the first allocated slot
    glide(ctx, at::gr::guColorCombineFunction, here, {kDecalTexture});
    glide(ctx, at::gr::TexCombineFunction, here, {kTmu0, kTextureCombineDecal});
    for (uint32_t i = 0; i < 25; ++i) write32(ctx, at::glide_op_table + 4 * i, kOpTable[i]);
    ctx.eax = 1;
    return_cdecl_void(ctx);
}

// Texture memory cut into slots of texture_slot_size (at most 64), each slot and texture record emptied. EAX = 1,
// or 0 when a slot could not be allocated (Glide is then shut down); the other registers kept.
GUEST_FUNCTION(at::hw_init_texture_memory, hw_init_texture_memory) {
    Kept kept(ctx, Kept::all_but_eax);
    ctx.eax = init_texture_memory(ctx, here) ? 1 : 0;
    return_cdecl_void(ctx);
}

// EAX, EDX, EBX = red, green, blue (low 8 bits), ECX = fog start, one stack word = fog end (removed here): the
// fog colour and the linear fog table, whose rising edge is ramped again from two entries before its first
// non-zero entry up to its first 255. A table without either is not handed to Glide. Changes EAX, EBX, EDX.
GUEST_FUNCTION(at::hw_build_fog_table, hw_build_fog_table) {
    Kept kept(ctx, Kept::ecx | Kept::esi | Kept::edi | Kept::ebp);
    const uint32_t red = ctx.eax & 0xFF, green = ctx.edx & 0xFF, blue = ctx.ebx & 0xFF;
    const int32_t start = static_cast<int32_t>(ctx.ecx), end = arg_i32(ctx, 0);
    glide(ctx, at::gr::FogColorValue, here, {(red << 16) | (green << 8) | blue});
    const double scale = read_f64(ctx, at::fog_scale);
    const double distance = read_i32(ctx, shared::projection_distance[kBuild]);
    const float near_fog = static_cast<float>(static_cast<double>(start) * distance * scale);
    const float far_fog = static_cast<float>(static_cast<double>(end) * distance * scale);
    glide(ctx, at::gr::guFogGenerateLinear, here, {at::fog_table, float_bits(near_fog), float_bits(far_fog)});
    int32_t first = -1, full = -1;
    for (uint32_t i = 0; i < kFogEntries && (first < 0 || full < 0); ++i) {
        const uint8_t entry = read8(ctx, at::fog_table + i);
        if (first < 0 && entry != 0) first = static_cast<int32_t>(i);
        if (full < 0 && entry == 255) full = static_cast<int32_t>(i);
    }
    if (first >= 0 && full >= 0) {
        int32_t lo = first - 2;
        const double step = read_f64(ctx, at::fog_ramp_top) / (full - lo);
        double value = step * read_f64(ctx, at::fog_ramp_start);
        for (; lo < full; ++lo, value += step) {
            // A first non-zero entry at index 0 or 1 starts the ramp before the table: those entries are skipped.
            if (lo >= 0) write8(ctx, at::fog_table + static_cast<uint32_t>(lo), static_cast<uint8_t>(truncated(value)));
        }
        glide(ctx, at::gr::FogTable, here, {at::fog_table});
    }
    return_stdcall_void(ctx, 1);
}

// EAX = swap interval, ECX = clear colour, one stack word = fog switch (low 16 bits; removed here): the swap, the
// viewport's depth buffer cleared with the colour buffer kept, and table fog on when the switch is set. A clear
// switch turns glide_fog_enabled off without touching Glide's fog mode. Changes EAX, EBX, EDX.
GUEST_FUNCTION(at::swap_and_clear_depth, swap_and_clear_depth) {
    Kept kept(ctx, Kept::ecx | Kept::esi | Kept::edi | Kept::ebp);
    const uint32_t interval = ctx.eax, colour = ctx.ecx, fog = arg(ctx, 0) & 0xFFFF;
    const uint32_t x = read32(ctx, shared::view_x[kBuild]), y = read32(ctx, shared::view_y[kBuild]);
    glide(ctx, at::gr::BufferSwap, here, {interval});
    glide(ctx, at::gr::ClipWindow, here,
          {x, y, x + read32(ctx, shared::view_width[kBuild]), y + read32(ctx, shared::view_height[kBuild])});
    glide(ctx, at::gr::ColorMask, here, {kFalse, kTrue});
    glide(ctx, at::gr::DepthMask, here, {kTrue});
    glide(ctx, at::gr::BufferClear, here, {colour, 0, 0xFFFF});
    glide(ctx, at::gr::ClipWindow, here, {0, 0, 640, 480});
    glide(ctx, at::gr::DepthMask, here, {kTrue});
    glide(ctx, at::gr::ColorMask, here, {kTrue, kTrue});
    if (fog != 0) {
        write16(ctx, at::fog_enabled, 1);
        glide(ctx, at::gr::FogMode, here, {kFogWithTable});
    } else {
        write16(ctx, at::fog_enabled, 0);
    }
    return_stdcall_void(ctx, 1);
}

// Thirty swaps, each followed by a clear of the whole colour buffer, black and red in turn: the screen flashes,
// and the buffer of the last pass is left red. All registers but EAX kept.
GUEST_FUNCTION(at::hw_clear_buffers, hw_clear_buffers) {
    Kept kept(ctx, Kept::all_but_eax);
    for (uint32_t pass = 0; pass < 30; ++pass) {
        glide(ctx, at::gr::BufferSwap, here, {2});
        glide(ctx, at::gr::ColorMask, here, {kTrue, kTrue});
        glide(ctx, at::gr::BufferClear, here, {pass % 2 == 0 ? 0x000000u : 0xFF0000u, 0, 0xFFFF});
        glide(ctx, at::gr::ColorMask, here, {kTrue, kTrue});
    }
    return_cdecl_void(ctx);
}

// --- The operation table's routines: operand in EAX (and EDX), ECX and EDX kept ---------------------------------

namespace {
template <uint32_t here>
void op_calls(CpuContext& ctx, std::initializer_list<std::pair<uint32_t, std::initializer_list<uint32_t>>> calls) {
    Kept kept(ctx, Kept::all_but_eax);
    for (const auto& [slot, args] : calls) glide(ctx, slot, here, args);
    return_cdecl_void(ctx);
}
}  // namespace

GUEST_FUNCTION(at::glide_idle, glide_idle) { op_calls<here>(ctx, {{at::gr::SstIdle, {}}}); }
GUEST_FUNCTION(at::glide_swap, glide_swap) { op_calls<here>(ctx, {{at::gr::BufferSwap, {ctx.eax}}}); }
// Colour writes off during the clear: only the depth buffer is set to 0xFFFF.
GUEST_FUNCTION(at::glide_clear_depth, glide_clear_depth) {
    op_calls<here>(ctx, {{at::gr::ColorMask, {kFalse, kTrue}},
                         {at::gr::BufferClear, {0xFFFFFFFF, 0, 0xFFFF}},
                         {at::gr::ColorMask, {kTrue, kTrue}}});
}
// Fog on and off act only while the last swap switched table fog on.
GUEST_FUNCTION(at::glide_fog_on, glide_fog_on) {
    if (read16(ctx, at::fog_enabled) == 1) return op_calls<here>(ctx, {{at::gr::FogMode, {kFogWithTable}}});
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(at::glide_fog_off, glide_fog_off) {
    if (read16(ctx, at::fog_enabled) == 1) return op_calls<here>(ctx, {{at::gr::FogMode, {kFogDisable}}});
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(at::glide_depth_on, glide_depth_on) {
    op_calls<here>(ctx, {{at::gr::DepthBufferMode, {kDepthWBuffer}}});
}
GUEST_FUNCTION(at::glide_depth_off, glide_depth_off) {
    op_calls<here>(ctx, {{at::gr::DepthBufferMode, {kDepthDisable}}});
}
GUEST_FUNCTION(at::glide_tex_combine, glide_tex_combine) {
    op_calls<here>(ctx, {{at::gr::TexCombineFunction, {kTmu0, kTextureCombineDecal}}});
}
// The constant colour.
GUEST_FUNCTION(at::glide_combine_preset_1, glide_combine_preset_1) {
    op_calls<here>(ctx,
                   {{at::gr::ColorCombine, {kCombineScaleOther, kFactorOne, kLocalConstant, kOtherConstant, kFalse}}});
}
GUEST_FUNCTION(at::glide_combine_preset_2, glide_combine_preset_2) {
    op_calls<here>(ctx, {{at::gr::guColorCombineFunction, {kDecalTexture}}});
}
// The iterated vertex colour.
GUEST_FUNCTION(at::glide_combine_preset_3, glide_combine_preset_3) {
    op_calls<here>(ctx, {{at::gr::ColorCombine, {kCombineLocal, kFactorZero, kLocalIterated, kOtherConstant, kFalse}}});
}
GUEST_FUNCTION(at::glide_combine_preset_4, glide_combine_preset_4) {
    op_calls<here>(ctx, {{at::gr::guColorCombineFunction, {kDecalTexture}}});
}
// The constant colour added to the frame, no depth writes.
GUEST_FUNCTION(at::glide_blend_preset_1, glide_blend_preset_1) {
    op_calls<here>(ctx,
                   {{at::gr::ColorCombine, {kCombineScaleOther, kFactorOne, kLocalConstant, kOtherConstant, kFalse}},
                    {at::gr::AlphaBlendFunction, {kBlendOne, kBlendOne, kBlendOne, kBlendZero}},
                    {at::gr::DepthMask, {kFalse}}});
}
// Opaque texel colour, depth writes on.
GUEST_FUNCTION(at::glide_blend_preset_2, glide_blend_preset_2) {
    op_calls<here>(ctx,
                   {{at::gr::AlphaBlendFunction, {kBlendOne, kBlendZero, kBlendOne, kBlendZero}},
                    {at::gr::ColorCombine, {kCombineScaleOther, kFactorOne, kLocalConstant, kOtherTexture, kFalse}},
                    {at::gr::DepthMask, {kTrue}}});
}
// Additive, no depth writes; the colour combine stays.
GUEST_FUNCTION(at::glide_blend_preset_3, glide_blend_preset_3) {
    op_calls<here>(ctx, {{at::gr::AlphaBlendFunction, {kBlendOne, kBlendOne, kBlendOne, kBlendZero}},
                         {at::gr::DepthMask, {kFalse}}});
}
GUEST_FUNCTION(at::glide_blend_preset_4, glide_blend_preset_4) {
    op_calls<here>(ctx, {{at::gr::AlphaBlendFunction, {kBlendOne, kBlendZero, kBlendOne, kBlendZero}},
                         {at::gr::DepthMask, {kTrue}}});
}
// The frame multiplied by one minus the texel colour, no depth writes.
GUEST_FUNCTION(at::glide_blend_preset_5, glide_blend_preset_5) {
    op_calls<here>(ctx, {{at::gr::AlphaBlendFunction, {kBlendZero, kBlendPrefogColour, kBlendOne, kBlendZero}},
                         {at::gr::ColorCombine, {kCombineScaleOther, kFactorOne, kLocalConstant, kOtherTexture, kTrue}},
                         {at::gr::DepthMask, {kFalse}}});
}
GUEST_FUNCTION(at::glide_blend_preset_6, glide_blend_preset_6) {
    op_calls<here>(ctx,
                   {{at::gr::AlphaBlendFunction, {kBlendOne, kBlendZero, kBlendOne, kBlendZero}},
                    {at::gr::ColorCombine, {kCombineScaleOther, kFactorOne, kLocalConstant, kOtherTexture, kFalse}},
                    {at::gr::DepthMask, {kTrue}}});
}
// Black texels are not drawn.
GUEST_FUNCTION(at::glide_chroma_key_on, glide_chroma_key_on) {
    op_calls<here>(ctx, {{at::gr::ChromakeyMode, {kChromakeyEnable}}, {at::gr::ChromakeyValue, {0}}});
}
GUEST_FUNCTION(at::glide_chroma_key_off, glide_chroma_key_off) {
    op_calls<here>(ctx, {{at::gr::ChromakeyMode, {kChromakeyDisable}}});
}
GUEST_FUNCTION(at::glide_constant_colour, glide_constant_colour) {
    op_calls<here>(ctx, {{at::gr::ConstantColorValue, {ctx.eax}}});
}
// EAX = slot: the slot's texture on unit 0.
GUEST_FUNCTION(at::glide_select_texture, glide_select_texture) {
    op_calls<here>(
        ctx, {{at::gr::TexSource,
               {kTmu0, read32(ctx, at::tmu_slot_address + 4 * ctx.eax), kMipmapLevelMaskBoth, at::tmu_texture_info}}});
}
// EAX = slot, EDX = the texels: downloaded into the slot; EDX is left holding the slot's start address.
GUEST_FUNCTION(at::glide_download_texture, glide_download_texture) {
    const uint32_t slot = ctx.eax, texels = ctx.edx;
    const uint32_t address = read32(ctx, at::tmu_slot_address + 4 * slot);
    write32(ctx, at::tmu_texture_info + kInfoData, texels);
    {
        Kept kept(ctx, Kept::all_but_eax);
        glide(ctx, at::gr::TexDownloadMipMap, here, {kTmu0, address, kMipmapLevelMaskBoth, at::tmu_texture_info});
    }
    ctx.edx = address;
    return_cdecl_void(ctx);
}

// The import thunks of the two drawing functions: a jump through the import slot.
GUEST_FUNCTION(at::draw_triangle_thunk, draw_triangle_thunk) {
    call_indirect(ctx, import_target(ctx, at::gr::DrawTriangle));
}
GUEST_FUNCTION(at::draw_polygon_vertex_list_thunk, draw_polygon_vertex_list_thunk) {
    call_indirect(ctx, import_target(ctx, at::gr::DrawPolygonVertexList));
}

// The stages of the software build's span renderer that this build has nothing to do in.
GUEST_FUNCTION(at::rasterizer_init, rasterizer_init) { return_cdecl_void(ctx); }
GUEST_FUNCTION(at::span_buffer_reset, span_buffer_reset) { return_cdecl_void(ctx); }
GUEST_FUNCTION(at::set_depth_mapping_params, set_depth_mapping_params) { return_cdecl_void(ctx); }
GUEST_FUNCTION(at::build_depth_mapping_tables, build_depth_mapping_tables) { return_cdecl_void(ctx); }

}  // namespace holmrik
