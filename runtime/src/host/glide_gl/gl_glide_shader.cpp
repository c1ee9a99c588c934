/*
 * Holds the GLSL 3.30 sources as string constants, so a mistake in them shows up only when the
 * driver compiles them at run time. The first two form one program: the vertex stage hands over a
 * colour and a texture coordinate with 1/w beside it, and the fragment stage undoes the division
 * by w for each pixel. Their varyings must agree in name, type and qualifier. The third stage
 * takes no varyings and finds its pixel from gl_FragCoord alone. The include is needed for
 * linkage: a const pointer at namespace scope is internal to its file unless an extern declaration
 * comes first.
 */
#include "host/glide_gl/gl_glide_shader.h"

namespace recomp {

// Guest x 0 to 640 and y 0 to 480 become -1 to 1 with no flip, so guest row 0 lands on the
// framebuffer's row 0. Position z is 1/w, not a depth, and travels in v_texture.z. a_texture must
// already be multiplied by it: at z = 0.25 a coordinate of 8 is sampled at 32.
const char* const kGlideVertexShader = R"(#version 330 core
uniform vec2 u_texture_scale;
in vec3 a_position;
in vec4 a_color;
in vec2 a_texture;
noperspective out vec4 v_color;
noperspective out vec3 v_texture;
void main() {
    gl_Position = vec4(a_position.x / 320.0 - 1.0, a_position.y / 240.0 - 1.0, 0.0, 1.0);
    v_color = a_color;
    v_texture = vec3(a_texture * u_texture_scale, a_position.z);
}
)";

// Colours, alpha and fog entries are on a 0 to 255 scale until the final division. combine clamps
// before it inverts; function 7 with factor 4 blends by texel alpha: local 100, other 200, alpha
// 51 gives 120. A discarded pixel writes neither colour nor depth. table_fog finds the entry from
// w's exponent and mantissa: w = 3 has exponent 1 and mantissa 1.5, so i = 6, between 2.667 and
// 3.2, and t = 0.625. The cap of 62 keeps i + 1 inside the table, and the negated test also turns
// NaN into 1. Depth is written here because the vertex stage outputs a constant z.
const char* const kGlideFragmentShader = R"(#version 330 core
uniform sampler2D u_texture;
uniform int u_textured;
uniform ivec4 u_color;
uniform ivec4 u_alpha;
uniform int u_color_invert;
uniform int u_alpha_invert;
uniform vec4 u_constant;
uniform int u_chroma;
uniform vec3 u_chroma_value;
uniform int u_alpha_test;
uniform float u_alpha_reference;
uniform int u_fog_mode;
uniform vec3 u_fog_color;
uniform float u_fog_table[64];
noperspective in vec4 v_color;
noperspective in vec3 v_texture;
out vec4 o_color;

float factor(int f, float local, float local_alpha, float other_alpha, float texel_alpha) {
    if (f == 0) return 0.0;
    if (f == 1) return local / 255.0;
    if (f == 2) return other_alpha / 255.0;
    if (f == 3) return local_alpha / 255.0;
    if (f == 4) return texel_alpha / 255.0;
    if (f == 9) return (255.0 - local) / 255.0;
    if (f == 10) return (255.0 - other_alpha) / 255.0;
    if (f == 11) return (255.0 - local_alpha) / 255.0;
    if (f == 12) return (255.0 - texel_alpha) / 255.0;
    return 1.0;
}

float combine(ivec4 c, int invert, float local, float other, float local_alpha, float other_alpha,
              float texel_alpha) {
    float f = factor(c.y, local, local_alpha, other_alpha, texel_alpha);
    float v;
    int fn = c.x;
    if (fn == 0) v = 0.0;
    else if (fn == 1) v = local;
    else if (fn == 2) v = local_alpha;
    else if (fn == 3) v = other * f;
    else if (fn == 4) v = other * f + local;
    else if (fn == 5) v = other * f + local_alpha;
    else if (fn == 6) v = (other - local) * f;
    else if (fn == 7) v = (other - local) * f + local;
    else if (fn == 8) v = (other - local) * f + local_alpha;
    else if (fn == 9) v = -local * f;
    else if (fn == 16) v = -local * f + local;
    else if (fn == 17) v = -local * f + local_alpha;
    else v = local;
    v = clamp(v, 0.0, 255.0);
    return invert != 0 ? 255.0 - v : v;
}

bool passes(int fn, float value, float reference) {
    if (fn == 0) return false;
    if (fn == 1) return value < reference;
    if (fn == 2) return value == reference;
    if (fn == 3) return value <= reference;
    if (fn == 4) return value > reference;
    if (fn == 5) return value != reference;
    if (fn == 6) return value >= reference;
    return true;
}

float fog_w(int k) { return exp2(float(3 + (k >> 2))) / float(8 - (k & 3)); }

float table_fog(float w) {
    if (!(w >= 1.0)) w = 1.0;
    int i;
    if (isinf(w)) {
        i = 62;
    } else {
        int bits = floatBitsToInt(w);
        int p = ((bits >> 23) & 255) - 127;
        float part = intBitsToFloat((bits & 0x007FFFFF) | 0x3F800000);
        int step = int(part >= 8.0 / 7.0) + int(part >= 8.0 / 6.0) + int(part >= 8.0 / 5.0);
        i = min(4 * p + step, 62);
    }
    float near = fog_w(i), far = fog_w(i + 1);
    float t = clamp((w - near) / (far - near), 0.0, 1.0);
    float a = u_fog_table[i], b = u_fog_table[i + 1];
    return a + (b - a) * t;
}

void main() {
    float oow = v_texture.z;
    float w = 1.0 / oow;
    vec4 texel = vec4(255.0);
    if (u_textured != 0) texel = texture(u_texture, v_texture.xy * w) * 255.0;
    if (u_chroma != 0 && all(equal(floor(texel.rgb + 0.5), u_chroma_value))) discard;

    float local_alpha = u_alpha.z == 1 ? u_constant.a : v_color.a;
    float other_alpha = u_alpha.w == 1 ? texel.a : (u_alpha.w == 2 ? u_constant.a : v_color.a);
    float alpha = combine(u_alpha, u_alpha_invert, local_alpha, other_alpha, local_alpha, other_alpha, texel.a);
    if (!passes(u_alpha_test, alpha, u_alpha_reference)) discard;

    vec4 local = u_color.z == 1 ? u_constant : v_color;
    vec4 other = u_color.w == 1 ? texel : (u_color.w == 2 ? u_constant : v_color);
    vec3 c = vec3(combine(u_color, u_color_invert, local.r, other.r, local.a, other.a, texel.a),
                  combine(u_color, u_color_invert, local.g, other.g, local.a, other.a, texel.a),
                  combine(u_color, u_color_invert, local.b, other.b, local.a, other.a, texel.a));

    int fog = u_fog_mode & 3;
    float f = fog == 2 ? table_fog(w) / 255.0 : (fog == 1 ? v_color.a / 255.0 : 0.0);
    if (f > 0.0) c += (u_fog_color - c) * f;

    o_color = vec4(c, alpha) / 255.0;
    gl_FragDepth = clamp(oow, 0.0, 1.0);
}
)";

// At scale 2, output pixel (10, 5) covers picture pixels (20, 10) to (21, 11). The top-left colour
// goes out as fetched, blue included; RGB565 values serve only the comparison, and its verdict
// leaves in alpha, 1 for a mixed block. Channels of 16 and 23 both shift to 2, so they count as
// equal. The picture must span 640 x 480 blocks, as texelFetch outside it is undefined.
const char* const kLfbReadFragmentShader = R"(#version 330 core
uniform sampler2D u_picture;
uniform int u_scale;
uniform int u_mark;
out vec4 o_color;
uvec3 rgb565(vec3 c) {
    return uvec3(round(c * 255.0)) >> uvec3(3u, 2u, 3u);
}
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy) * u_scale;
    vec3 top_left = texelFetch(u_picture, at, 0).rgb;
    float mixed = 0.0;
    if (u_mark != 0) {
        uvec3 v = rgb565(top_left);
        bool one = true;
        for (int y = 0; y < u_scale; ++y)
            for (int x = 0; x < u_scale; ++x)
                one = one && all(equal(rgb565(texelFetch(u_picture, at + ivec2(x, y), 0).rgb), v));
        if (!one) mixed = 1.0;
    }
    o_color = vec4(top_left, mixed);
}
)";

}  // namespace recomp
