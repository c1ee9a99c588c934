// Glide texture services: texture sources, mip-map records, memory sizes, downloads and the palette.
#include "cpu/kit.h"
#include "host/glide/glide_state.h"
#include "host/glide/glide_texture.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace {

// Set in the texture_map keys of mip-map ids, to keep them apart from the start addresses that
// share the map: id 0 is stored under 0x80000000, a download to address 0 under 0.
constexpr uint32_t kMipMapKey = 0x80000000u;

// Changes the current render state only; batches already queued hold a RenderState of their own.
// Argument 0 is not read.
void gr_tex_clamp_mode(CpuContext& ctx) {
    bool s = arg(ctx, 1) != 0, t = arg(ctx, 2) != 0;
    if (GlideState* glide = glide_state(ctx)) {
        glide->textures.render_state.clamp_s = s;
        glide->textures.render_state.clamp_t = t;
        return_stdcall(ctx, 3, 0);
    } else {
        return_stdcall_void(ctx, 3);
    }
}

void gr_tex_filter_mode(CpuContext& ctx) {
    // The two filter arguments share one flag, so a nonzero value in either turns bilinear on for
    // both.
    bool bilinear = arg(ctx, 1) != 0 || arg(ctx, 2) != 0;
    if (GlideState* glide = glide_state(ctx)) {
        glide->textures.render_state.bilinear = bilinear;
        return_stdcall(ctx, 3, 0);
    } else {
        return_stdcall_void(ctx, 3);
    }
}

void gr_tex_source(CpuContext& ctx) {
    uint32_t start = arg(ctx, 1);
    if (GlideState* glide = glide_state(ctx)) {
        // Only the key is kept. It has to equal the start address given to
        // gr_tex_download_mip_map, as that is what the texture is stored under.
        glide->textures.texture_source = start;
        return_stdcall(ctx, 4, 0);
    } else {
        return_stdcall_void(ctx, 4);
    }
}

// Selects a texture by its id and brings in the clamp and filter settings recorded at its
// allocation, replacing those set by gr_tex_clamp_mode and gr_tex_filter_mode. An unknown id
// leaves source and settings as they were.
void gu_tex_source(CpuContext& ctx) {
    uint32_t id = arg(ctx, 0);
    GlideState* glide = glide_state(ctx);
    if (!glide) return return_stdcall_void(ctx, 1);
    TextureStore& store = glide->textures;
    if (id < store.mip_maps.size()) {
        const MipMapRecord& r = store.mip_maps[id];
        store.texture_source = id | kMipMapKey;
        store.render_state.clamp_s = r.clamp_s;
        store.render_state.clamp_t = r.clamp_t;
        store.render_state.bilinear = r.bilinear;
    }
    return_stdcall(ctx, 1, 0);
}

void gu_tex_mem_reset(CpuContext& ctx) {
    if (GlideState* glide = glide_state(ctx)) {
        // Ids start again at 0 after this. Decoded textures stay in texture_map until a download
        // under the same key replaces them.
        glide->textures.mip_maps.clear();
        return_stdcall(ctx, 0, 0);
    } else {
        return_stdcall_void(ctx, 0);
    }
}

// Reserves no memory: it records the shape and sampling settings that gu_tex_download_mip_map and
// gu_tex_source look up later.
void gu_tex_allocate_memory(CpuContext& ctx) {
    GlideState* glide = glide_state(ctx);
    if (!glide) return return_stdcall(ctx, 15, 0);
    MipMapRecord r;
    r.small_lod = arg(ctx, 6);
    r.large_lod = arg(ctx, 7);
    r.aspect = arg(ctx, 8);
    r.format = arg(ctx, 4);
    r.clamp_s = arg(ctx, 9) != 0;
    r.clamp_t = arg(ctx, 10) != 0;
    r.bilinear = arg(ctx, 11) != 0 || arg(ctx, 12) != 0;
    auto& records = glide->textures.mip_maps;
    records.push_back(r);
    // The id is the record's index. Records are only appended or cleared together, so an id keeps
    // its meaning until gu_tex_mem_reset.
    return_stdcall(ctx, 15, uint32_t(records.size() - 1));
}

// Pure arithmetic on the arguments, so it answers with Glide closed too.
void gr_tex_calc_mem_required(CpuContext& ctx) {
    return_stdcall(ctx, 4, tex_mem_required(arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3)));
}

void gr_tex_texture_mem_required(CpuContext& ctx) {
    // The guest record starts with four 32-bit words: small LOD, large LOD, aspect and format. The
    // download service also reads the texel address, at offset 16.
    uint32_t info = arg(ctx, 1);
    return_stdcall(ctx, 2,
                   tex_mem_required(read32(ctx, info), read32(ctx, info + 4), read32(ctx, info + 8),
                                    read32(ctx, info + 12)));
}

void download(GlideState& glide, const CpuContext& ctx, uint32_t key, uint32_t small_lod, uint32_t large_lod,
              uint32_t aspect, uint32_t format, uint32_t data) {
    TextureStore& store = glide.textures;
    // Puts a new texture in the map instead of changing the old one, so batches that hold the old
    // one through their shared_ptr still draw with it.
    store.texture_map[key] = decode_mip_map(ctx, store.palette, small_lod, large_lod, aspect, format, data);
}

void gr_tex_download_mip_map(CpuContext& ctx) {
    uint32_t start = arg(ctx, 1), info = arg(ctx, 3);
    if (GlideState* glide = glide_state(ctx)) {
        download(*glide, ctx, start, read32(ctx, info), read32(ctx, info + 4), read32(ctx, info + 8),
                 read32(ctx, info + 12), read32(ctx, info + 16));
        return_stdcall(ctx, 4, 0);
    } else {
        return_stdcall_void(ctx, 4);
    }
}

void gu_tex_download_mip_map(CpuContext& ctx) {
    uint32_t id = arg(ctx, 0), source = arg(ctx, 1);
    GlideState* glide = glide_state(ctx);
    if (!glide) return return_stdcall_void(ctx, 3);
    // The shape comes from the record made at allocation; the guest passes only the id and the
    // texel address. An id without a record downloads nothing.
    if (id < glide->textures.mip_maps.size()) {
        MipMapRecord r = glide->textures.mip_maps[id];
        download(*glide, ctx, id | kMipMapKey, r.small_lod, r.large_lod, r.aspect, r.format, source);
    }
    return_stdcall(ctx, 3, 0);
}

void gr_tex_download_table(CpuContext& ctx) {
    uint32_t type = arg(ctx, 1), data = arg(ctx, 2);
    GlideState* glide = glide_state(ctx);
    if (!glide) return return_stdcall_void(ctx, 3);
    // Type 2 is the palette; other table types are accepted and ignored.
    if (type == 2) {
        // The top byte is dropped because decode_texel supplies the alpha: 255 for format 5, the
        // texel's high byte for format 14.
        for (uint32_t i = 0; i < 256; ++i) glide->textures.palette[i] = read32(ctx, data + 4 * i) & 0x00FFFFFFu;
    }
    return_stdcall(ctx, 3, 0);
}

void gr_tex_max_address(CpuContext& ctx) { return_stdcall(ctx, 1, 0x400000); }
// A constant 4 MB, whatever has been allocated, in keeping with gu_tex_allocate_memory reserving
// nothing.
void gu_tex_mem_query_avail(CpuContext& ctx) { return_stdcall(ctx, 1, 0x400000); }

}  // namespace

// The number after the @ is the size of the arguments in bytes, four for each, and must agree with
// the count the service hands to return_stdcall: @12 goes with 3, @60 with 15.
HOST_SERVICE("glide2x.dll", "_grTexClampMode@12", gr_tex_clamp_mode);
HOST_SERVICE("glide2x.dll", "_grTexFilterMode@12", gr_tex_filter_mode);
HOST_SERVICE("glide2x.dll", "_grTexSource@16", gr_tex_source);
HOST_SERVICE("glide2x.dll", "_guTexSource@4", gu_tex_source);
HOST_SERVICE("glide2x.dll", "_guTexMemReset@0", gu_tex_mem_reset);
HOST_SERVICE("glide2x.dll", "_guTexAllocateMemory@60", gu_tex_allocate_memory);
HOST_SERVICE("glide2x.dll", "_grTexCalcMemRequired@16", gr_tex_calc_mem_required);
HOST_SERVICE("glide2x.dll", "_grTexTextureMemRequired@8", gr_tex_texture_mem_required);
HOST_SERVICE("glide2x.dll", "_grTexMaxAddress@4", gr_tex_max_address);
HOST_SERVICE("glide2x.dll", "_guTexMemQueryAvail@4", gu_tex_mem_query_avail);
HOST_SERVICE("glide2x.dll", "_grTexDownloadMipMap@16", gr_tex_download_mip_map);
HOST_SERVICE("glide2x.dll", "_guTexDownloadMipMap@12", gu_tex_download_mip_map);
HOST_SERVICE("glide2x.dll", "_grTexDownloadTable@12", gr_tex_download_table);

}  // namespace recomp
