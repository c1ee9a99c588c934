// The Glide program's sources: the vertex stage maps guest pixels to the framebuffer, the fragment stage
// carries out the texel fetch, chroma key, combine units, alpha test and fog.
#pragma once

namespace recomp {

extern const char* const kGlideVertexShader;
extern const char* const kGlideFragmentShader;

}  // namespace recomp
