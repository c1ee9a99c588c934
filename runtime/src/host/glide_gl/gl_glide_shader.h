// The Glide program's sources: the vertex stage maps guest pixels to the framebuffer, the fragment stage
// carries out the texel fetch, chroma key, combine units, alpha test and fog.
#pragma once

namespace recomp {

extern const char* const kGlideVertexShader;
extern const char* const kGlideFragmentShader;
// The fragment stage that reads a colour buffer (u_picture) into the 640 x 480 LFB image: each pixel the
// top-left pixel of its block of u_scale x u_scale in RGB565, as v / 31, v / 63 and v / 31, the blue marked
// one step towards the middle when u_mark is set and the block's pixels are not all of one RGB565 value. Drawn
// with the present program's vertex stage.
extern const char* const kLfbReadFragmentShader;

}  // namespace recomp
