// The method handlers of the emulated DirectDraw interfaces, shared by the files that build their vtables.
#pragma once

#include "cpu/context.h"

namespace recomp::ddraw {

// Objects (ddraw.cpp)
void query_interface(CpuContext& ctx);
void add_ref(CpuContext& ctx);
void release(CpuContext& ctx);
void create_clipper(CpuContext& ctx);
void enum_display_modes(CpuContext& ctx);
void get_caps(CpuContext& ctx);
void set_display_mode(CpuContext& ctx);

// Surfaces (surfaces.cpp)
void create_surface(CpuContext& ctx);
void lock(CpuContext& ctx);
void get_surface_desc(CpuContext& ctx);
void get_pixel_format(CpuContext& ctx);
void get_attached_surface(CpuContext& ctx);
void flip(CpuContext& ctx);

// Blits, colour keys and palettes (blits.cpp, palettes.cpp)
void blt(CpuContext& ctx);
void blt_fast(CpuContext& ctx);
void set_color_key(CpuContext& ctx);
void create_palette(CpuContext& ctx);
void set_entries(CpuContext& ctx);
void get_entries(CpuContext& ctx);
void set_palette(CpuContext& ctx);

}  // namespace recomp::ddraw
