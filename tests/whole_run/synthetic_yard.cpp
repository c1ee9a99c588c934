// The yard's engine data (resource set "yard" of data directory 10: maths tables, models, texture directory and
// texture data) and its scenery file, and the yard mission.
//
// Every model of the set begins with its render mode, as the render modes stay in force from one object to the
// next: the syn set's models (the same names, so that the game finds its units, cells and effects) with the mode
// by distance put in front of their streams, then the yard's structures. The sky is the one model drawn in the
// mode that fills only what nothing else covers; the flag is drawn without the span buffer.
#include "whole_run/synthetic_yard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine_binding/startup_files.h"
#include "visn/visn_data.h"
#include "visn/visn_encoder.h"
#include "visn/visn_reference.h"
#include "whole_run/engine_model_writer.h"
#include "whole_run/synthetic_engine.h"
#include "whole_run/synthetic_modules.h"

namespace whole_run {
namespace {

namespace visn = recomp::test::visn;
using P = EngineModel::Point;
using N = EngineModel::Normal;
using Poly = EngineModel::Polygon;

constexpr uint16_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r & 0xf8) << 8) | ((g & 0xfc) << 3) | (b >> 3));
}

// ------------------------------------------------------------------------------------------------------------
// Textures

template <typename Pattern>
std::vector<uint8_t> raw_texture(Pattern pattern) {
    std::vector<uint8_t> out;
    out.reserve(0x20000);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            const uint16_t c = pattern(x, y);
            out.push_back(static_cast<uint8_t>(c));
            out.push_back(static_cast<uint8_t>(c >> 8));
        }
    return out;
}

// Bricks of 32 x 16 texels, every other row shifted by half a brick, in mortar.
std::vector<uint8_t> brick_texture() {
    return raw_texture([](uint32_t x, uint32_t y) {
        const uint32_t row = y / 16, shifted = (x + (row % 2) * 16) % 32;
        if (y % 16 == 0 || shifted == 0) return rgb(200, 190, 170);
        const uint32_t tone = (x / 32 * 7 + row * 3) % 4;
        return rgb(150 + 15 * tone, 60 + 8 * tone, 40);
    });
}
// A diagonal lattice of dark green bars; between them the colour key (texel 0), through which what lies behind
// shows.
std::vector<uint8_t> lattice_texture() {
    return raw_texture([](uint32_t x, uint32_t y) {
        const bool bar = (x + y) % 32 < 6 || (x + 256 - y) % 32 < 6 || x % 128 < 4 || y % 128 < 4;
        return bar ? rgb(40, 120, 50) : uint16_t{0};
    });
}
// A radial fall from the centre out to black (which takes nothing away): a grey smoke.
template <typename Colour>
std::vector<uint8_t> radial_texture(Colour colour) {
    return raw_texture([&](uint32_t x, uint32_t y) {
        const double dx = (static_cast<double>(x) - 127.5) / 128.0, dy = (static_cast<double>(y) - 127.5) / 128.0;
        const double level = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy));
        return colour(level * level);
    });
}
std::vector<uint8_t> smoke_texture() {
    return radial_texture([](double l) {
        const auto v = static_cast<uint32_t>(180 * l);
        return rgb(v, v, v);
    });
}
// An environment: sky above, ground below, a bright horizon between.
std::vector<uint8_t> chrome_texture() {
    return raw_texture([](uint32_t x, uint32_t y) {
        if (y > 120 && y < 136) return rgb(250, 250, 240);
        if (y < 128) return rgb(90 + y / 2, 140 + y / 3, 230);
        return rgb(120 - (y - 128) / 3, 90 - (y - 128) / 4, 60 + (x % 16));
    });
}
// Green hills against the sky's own blue, the hills' band across the sky's walls.
std::vector<uint8_t> hills_texture() {
    return raw_texture([](uint32_t x, uint32_t y) {
        const double pi = std::acos(-1.0);
        const double top = 120 + 40 * std::sin(2 * pi * x / 256.0) + 18 * std::sin(2 * pi * 3 * x / 256.0 + 1.0);
        if (y < top) return rgb(150, 190, 230);
        return (x / 8 + y / 8) % 2 == 0 ? rgb(60, 130, 70) : rgb(50, 115, 60);
    });
}
// A flag of four fields with a white cross.
std::vector<uint8_t> flag_texture() {
    return raw_texture([](uint32_t x, uint32_t y) {
        if ((x > 112 && x < 144) || (y > 112 && y < 144)) return rgb(250, 250, 250);
        return (x < 128) == (y < 128) ? rgb(200, 40, 50) : rgb(40, 70, 180);
    });
}

// VISN frames: 32 x 32 texels (a 64 x 64 poster), each unit one colour (its chroma blocks' DC fields) and a luma
// that runs across it by the first coded coefficients; frames of type 0 in 16 x 16 macroblocks (two chroma blocks
// and four luma blocks each), frames of type 2 in 8 x 8 units. A few levels lie beyond the plain symbols' range
// and go as escapes. The codes: the tests' codes, or codes without the levels from 30 off zero on, whose tables
// hold runs of absent symbols.
struct Tone {
    int32_t y, cb, cr;
};
uint32_t dc(int32_t v) { return static_cast<uint32_t>(2048 + 8 * v); }

std::vector<uint8_t> sparse_lengths(std::vector<uint8_t> lengths) {
    for (uint32_t s = 0; s < 117; ++s)
        if (s < 30 || s > 86) lengths[s] = 0;
    return lengths;
}

std::vector<uint8_t> tile_frame(uint32_t n, uint8_t type, uint8_t quality, bool sparse, uint32_t size = 32) {
    const Tone base{100 + static_cast<int32_t>(n * 37 % 100), 80 + static_cast<int32_t>(n * 53 % 96),
                    80 + static_cast<int32_t>(n * 29 % 96)};
    std::vector<visn::FrameBlock> blocks;
    auto luma = [&](uint32_t k) {
        // The first coded coefficients: a slope across the block; every third tile a strong one that needs an
        // escape (the code without far levels has none of the plain ones).
        const int32_t slope = (n % 3 == 0) ? 90 + static_cast<int32_t>(k % 4) * 20 : 6 + static_cast<int32_t>(k % 5);
        return visn::FrameBlock{false, dc(base.y + static_cast<int32_t>(k % 4) * 10 - 15),
                                {visn::level_coefficient(slope), visn::level_coefficient(-slope / 2)}};
    };
    const visn::FrameBlock cb{true, dc(base.cb), {}}, cr{true, dc(base.cr), {}};
    if (type == 2) {
        for (uint32_t u = 0; u < (size / 8) * (size / 8); ++u) {
            blocks.push_back(cb);
            blocks.push_back(cr);
            blocks.push_back(luma(u));
        }
    } else {
        for (uint32_t m = 0; m < (size / 16) * (size / 16); ++m) {
            blocks.push_back(cb);
            blocks.push_back(cr);
            for (uint32_t q = 0; q < 4; ++q) blocks.push_back(luma(4 * m + q));
        }
    }
    const std::vector<uint8_t> luma_lengths =
        sparse ? sparse_lengths(recomp::test::test_luma_lengths()) : recomp::test::test_luma_lengths();
    const std::vector<uint8_t> chroma_lengths =
        sparse ? sparse_lengths(recomp::test::test_chroma_lengths()) : recomp::test::test_chroma_lengths();
    return visn::encode_frame({static_cast<uint16_t>(size), static_cast<uint16_t>(size), quality, type},
                              {recomp::test::kTestLengthCode, chroma_lengths, luma_lengths}, blocks);
}

// The glow: a frame of type 0 (16 x 16 macroblocks) of 64 x 64 texels, bright and warm in its middle four
// macroblocks and falling to black (which adds nothing) towards its edges, each 8 x 8 block one level.
const visn::FrameHeader kGlowHeader{64, 64, 80, 0};
std::vector<visn::FrameBlock> glow_blocks() {
    std::vector<visn::FrameBlock> blocks;
    for (uint32_t my = 0; my < 4; ++my) {
        for (uint32_t mx = 0; mx < 4; ++mx) {
            const bool warm = (mx == 1 || mx == 2) && (my == 1 || my == 2);
            blocks.push_back({true, dc(warm ? 88 : 128), {}});
            blocks.push_back({true, dc(warm ? 178 : 128), {}});
            for (uint32_t q = 0; q < 4; ++q) {
                const double cx = 16.0 * mx + 8.0 * (q % 2) + 4.0 - 32.0, cy = 16.0 * my + 8.0 * (q / 2) + 4.0 - 32.0;
                const double d = std::min(1.0, std::sqrt(cx * cx + cy * cy) / 26.0);
                blocks.push_back({false, dc(static_cast<int32_t>(std::lround(230.0 * (1.0 - d) * (1.0 - d)))), {}});
            }
        }
    }
    return blocks;
}
std::vector<uint8_t> glow_frame() {
    return visn::encode_frame(kGlowHeader, {recomp::test::kTestLengthCode, recomp::test::test_chroma_lengths(),
                                            recomp::test::test_luma_lengths()},
                              glow_blocks());
}

std::vector<SyntheticTexture> yard_textures() {
    std::vector<SyntheticTexture> t = synthetic_textures();
    t.push_back({"brick", brick_texture()});
    t.push_back({"lattice", lattice_texture()});
    t.push_back({"glow", glow_frame()});
    t.push_back({"smoke", smoke_texture()});
    t.push_back({"chrome", chrome_texture()});
    t.push_back({"poster", tile_frame(7, 0, 45, false, 64)});
    t.push_back({"hills", hills_texture()});
    t.push_back({"flag", flag_texture()});
    constexpr uint8_t kQualities[4] = {30, 60, 75, 90};
    for (uint32_t n = 0; n < kYardTiles; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "tile%02u", n);
        t.push_back({name, tile_frame(n, n % 2 == 0 ? 0 : 2, kQualities[n % 4], n % 5 == 4)});
    }
    return t;
}

// ------------------------------------------------------------------------------------------------------------
// Geometry

// The colour that stands for a texture where a polygon is drawn in its colour.
uint16_t texture_colour(uint32_t texture) {
    switch (texture) {
        case kYardTextureBrick: return rgb(165, 75, 45);
        case kYardTextureLattice: return rgb(40, 120, 50);
        case kYardTextureGlow: return rgb(250, 200, 80);
        case kYardTextureSmoke: return rgb(90, 90, 90);
        case kYardTextureChrome: return rgb(150, 170, 220);
        case kYardTexturePoster: return rgb(200, 170, 60);
        case kYardTextureHills: return rgb(60, 130, 70);
        case kYardTextureFlag: return rgb(150, 60, 110);
        default: return rgb(120, 120, 120);
    }
}

// A model's vertices and polygons, with the plane normals of the polygons that are tested against the camera.
struct Mesh {
    std::vector<P> vertices;
    std::vector<N> normals;
    std::vector<Poly> polygons;

    uint16_t vertex(P p) {
        vertices.push_back(p);
        return static_cast<uint16_t>(vertices.size() - 1);
    }
    std::vector<uint16_t> corners(std::initializer_list<P> points) {
        std::vector<uint16_t> out;
        for (const P& p : points) out.push_back(vertex(p));
        return out;
    }
    // The outward unit normal (2.14) of corners that run clockwise seen from outside, and its number.
    int16_t normal_of(const std::vector<uint16_t>& c) {
        const P& a = vertices[c[0]];
        const P& b = vertices[c[1]];
        const P& d = vertices[c[2]];
        const double e1[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        const double e2[3] = {double(d.x) - b.x, double(d.y) - b.y, double(d.z) - b.z};
        double n[3] = {e2[1] * e1[2] - e2[2] * e1[1], e2[2] * e1[0] - e2[0] * e1[2], e2[0] * e1[1] - e2[1] * e1[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const N unit{static_cast<int16_t>(std::lround(16384 * n[0] / len)),
                     static_cast<int16_t>(std::lround(16384 * n[1] / len)),
                     static_cast<int16_t>(std::lround(16384 * n[2] / len))};
        for (size_t i = 0; i < normals.size(); ++i)
            if (normals[i].x == unit.x && normals[i].y == unit.y && normals[i].z == unit.z)
                return static_cast<int16_t>(i + 1);
        normals.push_back(unit);
        return static_cast<int16_t>(normals.size());
    }
    // A polygon of that kind, tested against the camera (culled) or drawn from either side.
    Poly& face(uint16_t kind, std::vector<uint16_t> c, uint16_t colour, bool culled) {
        Poly p;
        p.kind = kind;
        p.colour = colour;
        if (culled) {
            p.normal = normal_of(c);
            p.plane = EngineModel::plane_through(vertices[c[0]], normals[static_cast<size_t>(p.normal - 1)]);
        }
        p.corners = std::move(c);
        polygons.push_back(std::move(p));
        return polygons.back();
    }
    // A quadrangle showing texels (0, 0) to (texels, texels) of a texture, the first corner at (0, 0); its
    // colour, which the far primitive set draws it in, the texture's own.
    Poly& textured(uint16_t kind, std::vector<uint16_t> c, uint32_t texture, uint32_t texels, bool culled) {
        Poly& p = face(kind, std::move(c), texture_colour(texture), culled);
        const auto s = static_cast<int16_t>(128 * texels - 64), o = int16_t{64};
        p.texels = {{o, o}, {s, o}, {s, s}, {o, s}};
        p.texture = texture;
        return p;
    }
};

// The corners of a rectangle centred on c, spanned by the unit vectors r (to the right) and u (up) as seen from
// in front: top left, top right, bottom right, bottom left, which run clockwise seen from there.
std::vector<uint16_t> rectangle(Mesh& m, P c, std::array<double, 3> r, std::array<double, 3> u, int32_t w, int32_t h) {
    auto at = [&](double sr, double su) {
        return P{static_cast<int32_t>(std::lround(c.x + r[0] * sr + u[0] * su)),
                 static_cast<int32_t>(std::lround(c.y + r[1] * sr + u[1] * su)),
                 static_cast<int32_t>(std::lround(c.z + r[2] * sr + u[2] * su))};
    };
    const double hw = w / 2.0, hh = h / 2.0;
    return m.corners({at(-hw, hh), at(hw, hh), at(hw, -hh), at(-hw, -hh)});
}

// The corners of the six faces of a box from lo to hi, each clockwise seen from outside: top, south (y0), east
// (x1), north (y1), west (x0), bottom.
struct BoxFaces {
    std::vector<uint16_t> face[6];
};
BoxFaces box(Mesh& m, P lo, P hi) {
    const uint16_t a = m.vertex({lo.x, lo.y, hi.z}), b = m.vertex({hi.x, lo.y, hi.z}), c = m.vertex({hi.x, hi.y, hi.z}),
                   d = m.vertex({lo.x, hi.y, hi.z}), e = m.vertex({lo.x, lo.y, lo.z}), f = m.vertex({hi.x, lo.y, lo.z}),
                   g = m.vertex({hi.x, hi.y, lo.z}), h = m.vertex({lo.x, hi.y, lo.z});
    return {{{d, c, b, a}, {a, b, f, e}, {b, c, g, f}, {c, d, h, g}, {d, a, e, h}, {e, f, g, h}}};
}

// The ten families of surface, side by side in two rows of five, each panel a square of `panel` units with
// `gap` between, before a grey backing (which the blended and keyed panels show over): flat, shaded,
// textured, environment-mapped, colour-keyed; additive, saturating, textured or flat, opaque textured,
// translucent. The panels lie on the plane through c spanned by r and u, facing the viewer who sees r to the
// right and u up; they are drawn from either side, or only from the front when `culled`. `lift` is the panels'
// distance in front of the backing, along r x u.
void sample_panels(Mesh& m, P c, std::array<double, 3> r, std::array<double, 3> u, int32_t panel, int32_t gap,
                   int32_t lift, bool culled) {
    const std::array<double, 3> out = {r[1] * u[2] - r[2] * u[1], r[2] * u[0] - r[0] * u[2],
                                       r[0] * u[1] - r[1] * u[0]};
    const int32_t step = panel + gap, width = 5 * step + gap, height = 2 * step + gap;
    for (uint32_t i = 0; i < 10; ++i) {
        const double sr = (static_cast<double>(i % 5) - 2.0) * step, su = (i < 5 ? 0.5 : -0.5) * step;
        const P pc{static_cast<int32_t>(std::lround(c.x + r[0] * sr + u[0] * su + out[0] * lift)),
                   static_cast<int32_t>(std::lround(c.y + r[1] * sr + u[1] * su + out[1] * lift)),
                   static_cast<int32_t>(std::lround(c.z + r[2] * sr + u[2] * su + out[2] * lift))};
        std::vector<uint16_t> q = rectangle(m, pc, r, u, panel, panel);
        switch (i) {
            case 0: m.face(kKindFlat, q, rgb(220, 60, 60), culled); break;
            case 1: {
                Poly& p = m.face(kKindShaded, q, 0, culled);
                p.intensities = {30000, 22000, 6000, 14000};
                p.ramp = 3;
                break;
            }
            case 2: m.textured(kKindTextured, q, kYardTextureBrick, 64, culled); break;
            case 3: {
                Poly& p = m.face(kKindEnvmap, q, 0, culled);
                p.texture = kYardTextureChrome;
                break;
            }
            case 4: m.textured(kKindKeyed, q, kYardTextureLattice, 128, culled); break;
            case 5: m.textured(kKindAdditive, q, kYardTextureGlow, 64, culled); break;
            case 6: m.textured(kKindSaturated, q, kYardTextureSmoke, 256, culled); break;
            case 7: m.textured(kKindTexturedOrFlat, q, kYardTexturePoster, 64, culled); break;
            case 8: m.textured(kKindOpaqueTextured, q, kYardTextureFlag, 256, culled); break;
            case 9: m.face(kKindTranslucent, q, rgb(250, 250, 120), culled); break;
        }
    }
    // The backing last: within one model the software build's span buffer keeps the first span drawn on a pixel.
    m.face(kKindFlat, rectangle(m, c, r, u, width, height), rgb(90, 90, 100), culled);
}

// The environment map's directions of a mesh's vertices: each vertex seen from a point just behind the panel
// that the map is drawn on, so that the directions of its corners fan out over the map.
std::vector<P> envmap_directions(const Mesh& m, P behind) {
    std::vector<P> out;
    for (const P& v : m.vertices) out.push_back({v.x - behind.x, v.y - behind.y, v.z - behind.z});
    return out;
}

constexpr std::array<double, 3> kEast = {1, 0, 0}, kNorth = {0, 1, 0}, kUp = {0, 0, 1}, kDown = {0, 0, -1},
                                kSouth = {0, -1, 0}, kWest = {-1, 0, 0};

// The polygons of a mesh as a tree: a node on the plane of the first polygon that has one, its polygons in
// front and all others behind, once more for the others; a leaf of them all when none is tested.
std::unique_ptr<EngineModel::Tree> mesh_tree(const Mesh& m, int depth = 2) {
    std::vector<Poly> polygons = m.polygons;
    std::function<std::unique_ptr<EngineModel::Tree>(std::vector<Poly>, int)> split =
        [&](std::vector<Poly> ps, int levels) -> std::unique_ptr<EngineModel::Tree> {
        auto tested = std::find_if(ps.begin(), ps.end(), [](const Poly& p) { return p.normal != 0; });
        if (levels == 0 || tested == ps.end() || ps.size() < 2) return EngineModel::leaf(std::move(ps));
        const int16_t normal = tested->normal;
        const int32_t plane = tested->plane;
        std::vector<Poly> front, back;
        for (Poly& p : ps) (p.normal == normal && p.plane == plane ? front : back).push_back(std::move(p));
        if (back.empty()) return EngineModel::leaf(std::move(front));
        return EngineModel::node(normal, plane, EngineModel::leaf(std::move(front)), split(std::move(back), levels - 1));
    };
    return split(std::move(polygons), depth);
}

// The usual drawing of a mesh: its vertices, its plane normals (when any polygon is tested) and its tree.
void draw_mesh(EngineModel& e, const Mesh& m) {
    e.vertices(m.vertices);
    if (!m.normals.empty()) e.normals(kOpPlaneNormals, m.normals);
    e.draw(mesh_tree(m));
}

// A collision stream of boxes under the matrix command given: their corners, the faces' normals and the faces.
void collision_boxes(EngineModel& e, int16_t matrix, uint32_t operand, const std::vector<std::pair<P, P>>& boxes) {
    Mesh m;
    for (const auto& [lo, hi] : boxes) {
        BoxFaces f = box(m, lo, hi);
        for (auto& face : f.face) m.face(kKindFlat, face, 0, true);
    }
    e.command(matrix, operand, true);
    e.vertices(m.vertices, true);
    e.normals(kOpCollisionNormals, m.normals, true);
    e.collision_tree(mesh_tree(m));
}

// ------------------------------------------------------------------------------------------------------------
// The yard's models

// The tower: brick walls under a flat roof with translucent windows, a keyed railing round its top, a lantern
// top that turns as a sub-object, and a board of the sample panels on top, turned to face the camera, that rises
// out of the first view. Collision: its walls.
std::string tower_model() {
    EngineModel e;
    e.command(kOpRenderByDistance);
    e.command(kOpMatrixCompositeReversed, 0);
    Mesh walls;
    const int32_t s = 1400, top = 12000;
    for (int32_t level = 0; level < 4; ++level) {
        const int32_t z0 = 3000 * level, z1 = z0 + 3000;
        BoxFaces f = box(walls, {-s, -s, z0}, {s, s, z1});
        for (int side = 1; side <= 4; ++side) walls.textured(kKindOpaqueTextured, f.face[side], kYardTextureBrick, 255, true);
        if (level == 3) walls.face(kKindFlat, f.face[0], rgb(110, 90, 80), true);
    }
    // Two windows on each side, just outside the wall.
    const std::array<double, 3> outward[4] = {kSouth, kEast, kNorth, kWest};
    const std::array<double, 3> along[4] = {kEast, kNorth, kWest, kSouth};
    for (int side = 0; side < 4; ++side) {
        for (int32_t z : {4500, 9000}) {
            const P c{static_cast<int32_t>(outward[side][0] * (s + 15)), static_cast<int32_t>(outward[side][1] * (s + 15)),
                      z};
            walls.face(kKindTranslucent, rectangle(walls, c, along[side], kUp, 900, 1400), rgb(170, 220, 250), true);
        }
        const P rail{static_cast<int32_t>(outward[side][0] * (s + 200)), static_cast<int32_t>(outward[side][1] * (s + 200)),
                     top + 400};
        walls.textured(kKindKeyed, rectangle(walls, rail, along[side], kUp, 2 * s + 400, 800), kYardTextureLattice, 200, true);
    }
    draw_mesh(e, walls);
    // The lantern top, turned by the tower's own angles once more.
    e.push_sub_object({0, 0, top}, 0, 0, 0);
    e.command(kOpSubObject, 0);
    Mesh lamp;
    BoxFaces f = box(lamp, {-500, -500, 0}, {500, 500, 900});
    lamp.face(kKindFlat, f.face[0], rgb(250, 230, 120), true);
    for (int side = 1; side <= 4; ++side) lamp.face(kKindShaded, f.face[side], 0, true).intensities = {28000, 28000, 9000, 9000};
    for (Poly& p : lamp.polygons)
        if (p.kind == kKindShaded) p.ramp = 2;
    draw_mesh(e, lamp);
    e.command(kOpPopSubObject);
    // The board, with a block that the engine ignores and a command of the table's empty routine before it, and
    // after its panels two markers on the backing's corners, of the two kinds whose handlers draw nothing.
    e.command_with(kOpEmptyBlock, std::string(12, '\0'));
    e.command(kOpEmptyCommand);
    e.command(kOpMatrixFacingA);
    Mesh board;
    sample_panels(board, {0, 0, top + 2000}, kEast, kUp, 700, 100, 80, false);
    const std::vector<uint16_t> backing = board.polygons.back().corners;
    board.face(kKindNone, backing, 0, false);
    board.face(kKindNoneSecond, backing, 0, false);
    e.vertices(board.vertices);
    e.envmap_directions(envmap_directions(board, {800, -500, top + 2400}));
    e.draw(EngineModel::leaf(board.polygons));
    collision_boxes(e, kOpMatrixParamAnglesReversed, 0, {{{-s, -s, 0}, {s, s, top}}});
    return e.bytes();
}

// The kiosk's near level: a post carrying the sample panels turned to the camera, small enough to stand wholly
// inside the first view. Far from the camera (table 0) its textured surfaces go over to the far primitive set.
std::string kiosk_model() {
    EngineModel e;
    e.command(kOpRenderByDistance);
    e.command(kOpMatrixComposite, 0);
    e.command(kOpLodPrimitives, 0);
    Mesh post;
    BoxFaces f = box(post, {-150, -150, 0}, {150, 150, 1500});
    for (int side = 0; side <= 4; ++side) post.face(kKindFlat, f.face[side], rgb(120, 110, 100), true);
    draw_mesh(e, post);
    e.command(kOpMatrixFacingA);
    Mesh board;
    sample_panels(board, {0, 0, 2150}, kEast, kUp, 460, 60, 60, false);
    e.vertices(board.vertices);
    e.envmap_directions(envmap_directions(board, {520, -300, 2410}));
    e.draw(EngineModel::leaf(board.polygons));
    return e.bytes();
}

// The lantern that hangs before the lancer's eyes: the sample panels at a tenth of the kiosk's size.
std::string lantern_model() {
    EngineModel e;
    e.command(kOpRenderByDistance);
    e.command(kOpMatrixFacingA);
    Mesh board;
    sample_panels(board, {0, 0, 0}, kEast, kUp, 44, 6, 3, false);
    e.vertices(board.vertices);
    e.envmap_directions(envmap_directions(board, {50, -30, 25}));
    e.draw(EngineModel::leaf(board.polygons));
    return e.bytes();
}

// The canopy over the lancer's north side: a roof whose top shows from above and whose underside holds the
// sample panels, seen from below.
std::string canopy_model() {
    EngineModel e;
    e.command(kOpRenderByDistance);
    e.command(kOpMatrixComposite, 0);
    Mesh m;
    BoxFaces f = box(m, {-900, -2000, 0}, {900, 2000, 200});
    m.face(kKindFlat, f.face[0], rgb(150, 80, 60), true);
    for (int side = 1; side <= 4; ++side) m.face(kKindFlat, f.face[side], rgb(100, 60, 50), true);
    // Facing down: the five columns along the canopy's length, northwards.
    sample_panels(m, {0, 0, -5}, kNorth, kEast, 700, 40, 20, true);
    e.vertices(m.vertices);
    e.normals(kOpPlaneNormals, m.normals);
    e.envmap_directions(envmap_directions(m, {370, 740, 300}));
    e.draw(mesh_tree(m));
    return e.bytes();
}

// The lamp's near level: a shaded post turned by its heading, with a rod on top that rises through its glow
// (additive) turned to the camera and its smoke (saturating) spread flat above it in the world's orientation; the
// post and the rod are drawn first, so the glow and the smoke show round them, their lines cut where they lie.
std::string lamp_model() {
    EngineModel e;
    e.command(kOpRenderByDistance);
    e.command(kOpMatrixCameraRoll, 4);
    Mesh post;
    BoxFaces f = box(post, {-120, -120, 0}, {120, 120, 3200});
    for (int side = 1; side <= 4; ++side) {
        Poly& p = post.face(kKindShaded, f.face[side], 0, true);
        p.intensities = {26000, 26000, 8000, 8000};
        p.ramp = static_cast<uint16_t>(side == 1 || side == 3 ? 8 : 13);
    }
    post.face(kKindFlat, f.face[0], rgb(60, 60, 60), true);
    BoxFaces rod = box(post, {-40, -40, 3200}, {40, 40, 5400});
    for (int side = 0; side <= 4; ++side) post.face(kKindFlat, rod.face[side], rgb(45, 45, 50), true);
    draw_mesh(e, post);
    e.command(kOpMatrixFacingA);
    Mesh glow;
    glow.textured(kKindAdditive, rectangle(glow, {0, 0, 3300}, kEast, kUp, 1600, 1600), kYardTextureGlow, 64, false);
    e.vertices(glow.vertices);
    e.draw(EngineModel::leaf(glow.polygons));
    e.command(kOpMatrixFacingB);
    Mesh smoke;
    smoke.textured(kKindSaturated, rectangle(smoke, {0, 0, 4600}, kEast, kNorth, 1800, 1800), kYardTextureSmoke, 256,
                   false);
    e.vertices(smoke.vertices);
    e.draw(EngineModel::leaf(smoke.polygons));
    return e.bytes();
}

// The dome's near level: eight sectors of three shaded rings and an environment-mapped cap, lit by their vertex
// normals, drawn with the camera's own matrix from offsets in the world's orientation; far away (table 3) with the
// far primitive set.
std::string dome_model() {
    EngineModel e;
    e.command(kOpRenderByDistance);
    e.command(kOpMatrixCamera);
    Mesh m;
    const double pi = std::acos(-1.0);
    constexpr int kSectors = 8, kRings = 3;
    const double radius = 2000;
    std::vector<std::vector<uint16_t>> ring(kRings + 1);
    std::vector<N> vertex_normals;
    for (int r = 0; r <= kRings; ++r) {
        const double elevation = (pi / 2) * r / (kRings + 1);
        for (int s = 0; s < kSectors; ++s) {
            const double azimuth = 2 * pi * s / kSectors;
            const double nx = std::cos(elevation) * std::cos(azimuth), ny = std::cos(elevation) * std::sin(azimuth),
                         nz = std::sin(elevation);
            ring[static_cast<size_t>(r)].push_back(m.vertex({static_cast<int32_t>(std::lround(radius * nx)),
                                                             static_cast<int32_t>(std::lround(radius * ny)),
                                                             static_cast<int32_t>(std::lround(radius * nz))}));
            vertex_normals.push_back({static_cast<int16_t>(std::lround(16384 * nx)),
                                      static_cast<int16_t>(std::lround(16384 * ny)),
                                      static_cast<int16_t>(std::lround(16384 * nz))});
        }
    }
    // The light comes from the north-east, high up: each corner's intensity by its normal.
    auto light = [&](uint16_t v) {
        const N& n = vertex_normals[v];
        const double l = std::max(0.0, (0.5 * n.x + 0.5 * n.y + 0.7 * n.z) / 16384.0);
        return static_cast<int16_t>(4000 + 28000 * std::min(1.0, l));
    };
    for (int r = 0; r < kRings; ++r) {
        for (int s = 0; s < kSectors; ++s) {
            const int s2 = (s + 1) % kSectors;
            const std::vector<uint16_t> q = {ring[static_cast<size_t>(r + 1)][static_cast<size_t>(s)],
                                             ring[static_cast<size_t>(r + 1)][static_cast<size_t>(s2)],
                                             ring[static_cast<size_t>(r)][static_cast<size_t>(s2)],
                                             ring[static_cast<size_t>(r)][static_cast<size_t>(s)]};
            Poly& p = m.face(kKindShaded, q, 0, true);
            for (uint16_t v : p.corners) p.intensities.push_back(light(v));
            p.ramp = static_cast<uint16_t>(r == 0 ? 4 : 5);
        }
    }
    const uint16_t apex = m.vertex({0, 0, static_cast<int32_t>(radius)});
    vertex_normals.push_back({0, 0, 16384});
    for (int s = 0; s < kSectors; ++s) {
        Poly& p = m.face(kKindEnvmap, {apex, ring[kRings][static_cast<size_t>((s + 1) % kSectors)],
                                       ring[kRings][static_cast<size_t>(s)]},
                         0, true);
        p.texture = kYardTextureChrome;
    }
    e.vertices(m.vertices);
    e.normals(kOpPlaneNormals, m.normals);
    e.normals(kOpVertexIntensities, vertex_normals);
    std::vector<P> directions;
    for (const N& n : vertex_normals) directions.push_back({n.x, n.y, n.z});
    e.envmap_directions(directions);
    e.command(kOpLodPrimitives + 12, 0);
    e.draw(mesh_tree(m, 3));
    return e.bytes();
}

// The hall: brick walls under a tiled roof, two posters on its long sides that show their pictures near the
// camera and their colour far from it, and a sign hanging over its door turned to the camera. Its radius puts
// it in the middle band of the render mode in the first view. Far away (table 2) it goes over to the far
// primitive set.
// Collision: its walls.
std::string hall_model() {
    EngineModel e;
    e.radius = 5200;
    e.command(kOpRenderByDistance);
    e.command(kOpMatrixComposite, 0);
    e.command(kOpLodPrimitives + 8, 0);
    Mesh m;
    const int32_t hx = 3600, hy = 1800, h = 2600;
    // The posters first: within one model the span buffer keeps the first span on a pixel, so what lies on a
    // surface is drawn before it.
    for (const auto& [c, r] : {std::pair<P, std::array<double, 3>>{{0, -hy - 15, 1300}, kEast},
                               std::pair<P, std::array<double, 3>>{{0, hy + 15, 1300}, kWest}}) {
        m.textured(kKindTexturedOrFlat, rectangle(m, c, r, kUp, 2000, 1400), kYardTexturePoster, 64, true);
    }
    BoxFaces f = box(m, {-hx, -hy, 0}, {hx, hy, h});
    for (int side = 1; side <= 4; ++side) m.textured(kKindOpaqueTextured, f.face[side], kYardTextureBrick, 160, true);
    m.textured(kKindOpaqueTextured, f.face[0], kYardTextureBrick, 255, true);
    draw_mesh(e, m);
    e.command(kOpMatrixFacingAAlt);
    Mesh sign;
    sign.textured(kKindOpaqueTextured, rectangle(sign, {hx + 600, 0, h + 500}, kEast, kUp, 1000, 600), kYardTextureFlag,
                  255, false);
    e.vertices(sign.vertices);
    e.draw(EngineModel::leaf(sign.polygons));
    collision_boxes(e, kOpMatrixParamAngles, 0, {{{-hx, -hy, 0}, {hx, hy, h}}});
    return e.bytes();
}

// The gallery: six rows of five tiles on a low stand, each of its own texture, thirty in all, more than either
// build's texture memory holds at once. Drawn with the far primitive set throughout.
std::string gallery_model() {
    EngineModel e;
    // Lying so near the ground, it is sorted as if it were nearer than the terrain, which it then covers where the
    // span buffer cannot tell their depths apart.
    e.sort_bias = -30000;
    e.command(kOpRenderByDistance);
    e.command(kOpMatrixComposite, 0);
    e.command(kOpNextPrimitives);
    Mesh m;
    for (uint32_t n = 0; n < kYardTiles; ++n) {
        const int32_t cx = (static_cast<int32_t>(n % 5) - 2) * 800, cy = (static_cast<int32_t>(n / 5) - 3) * 800 + 400;
        m.textured(kKindTextured, rectangle(m, {cx, cy, 0}, kEast, kNorth, 720, 720), kYardFirstTile + n, 32, true);
    }
    draw_mesh(e, m);
    return e.bytes();
}

// The pylon: three levels of detail by distance. Near: a mast with an arm turned as a sub-object and a lamp at
// the arm's end as a sub-object of the arm; further: mast and arm; far: the mast alone, drawn with the far
// primitive set. The two nearer levels go on in the cap, a diamond spread flat over the arm in the world's
// orientation.
std::string pylon_model(const std::vector<std::string>& names) {
    auto handle = [&](const char* name) {
        return static_cast<uint32_t>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    EngineModel e;
    e.radius = 5000;
    e.command(kOpRenderByDistance);
    e.lod_models(0, {handle("pylon_near"), handle("pylon_mid"), handle("pylon_far")});
    return e.bytes();
}

Mesh mast_mesh(uint16_t colour) {
    Mesh m;
    BoxFaces f = box(m, {-200, -200, 0}, {200, 200, 4000});
    for (int side = 0; side <= 4; ++side) m.face(kKindFlat, f.face[side], colour, true);
    return m;
}
Mesh arm_mesh() {
    Mesh m;
    BoxFaces f = box(m, {0, -100, -100}, {1600, 100, 100});
    for (int side = 0; side <= 5; ++side) m.textured(kKindOpaqueTextured, f.face[side], kYardTextureBrick, 64, true);
    return m;
}

std::string pylon_near_model(uint32_t cap) {
    EngineModel e;
    e.command(kOpRenderByDistance);
    e.command(kOpMatrixComposite, 0);
    draw_mesh(e, mast_mesh(rgb(90, 90, 95)));
    e.push_sub_object({0, 0, 3600}, 0, 0, 0);
    e.command(kOpSubObject, 0);
    draw_mesh(e, arm_mesh());
    e.push_sub_object({1600, 0, 0}, 0, 0, 0);
    e.command(kOpSubObject, 0);
    Mesh lamp;
    BoxFaces f = box(lamp, {-150, -150, -400}, {150, 150, 0});
    for (int side = 1; side <= 5; ++side) lamp.face(kKindShaded, f.face[side], 0, true).intensities = {30000, 30000, 12000, 12000};
    for (Poly& p : lamp.polygons) p.ramp = 7;
    draw_mesh(e, lamp);
    e.command(kOpPopSubObject);
    e.command(kOpPopSubObject);
    e.command(kOpSwitchModel, cap);
    return e.bytes();
}
std::string pylon_mid_model(uint32_t cap) {
    EngineModel e;
    e.command(kOpRenderByDistance);
    e.command(kOpMatrixComposite, 0);
    Mesh m = mast_mesh(rgb(90, 90, 95));
    BoxFaces f = box(m, {0, -100, 3500}, {1600, 100, 3700});
    for (int side = 0; side <= 5; ++side) m.face(kKindFlat, f.face[side], rgb(150, 80, 60), true);
    draw_mesh(e, m);
    e.command(kOpSwitchModel, cap);
    return e.bytes();
}
std::string pylon_far_model() {
    EngineModel e;
    e.command(kOpRenderByDistance);
    e.command(kOpMatrixComposite, 0);
    e.command(kOpLodPrimitives + 4, 0);
    Mesh m = mast_mesh(rgb(90, 90, 95));
    m.textured(kKindOpaqueTextured, rectangle(m, {0, 0, 4200}, kEast, kNorth, 800, 800), kYardTextureBrick, 64, false);
    draw_mesh(e, m);
    return e.bytes();
}
std::string pylon_cap_model() {
    EngineModel e;
    e.command(kOpRenderByDistance);
    e.command(kOpMatrixFacingBAlt);
    Mesh m;
    const uint16_t n = m.vertex({0, 500, 4300}), e2 = m.vertex({500, 0, 4300}), s2 = m.vertex({0, -500, 4300}),
                   w = m.vertex({-500, 0, 4300});
    m.face(kKindFlat, {n, e2, s2, w}, rgb(250, 200, 60), false);
    e.vertices(m.vertices);
    e.draw(EngineModel::leaf(m.polygons));
    return e.bytes();
}

// The flag on the hall's roof, drawn in draw list 1 without the span buffer: a pole and the flag with a keyed
// pennant beside it.
std::string flag_model() {
    EngineModel e;
    e.flags = 1;
    e.command(kOpRenderNoSpanBuffer);
    e.command(kOpMatrixComposite, 0);
    Mesh m;
    m.textured(kKindOpaqueTextured, rectangle(m, {600, 0, 1900}, kEast, kUp, 1200, 800), kYardTextureFlag, 255, true);
    m.textured(kKindOpaqueTextured, rectangle(m, {600, 0, 1900}, kWest, kUp, 1200, 800), kYardTextureFlag, 255, true);
    m.textured(kKindKeyed, rectangle(m, {-500, 0, 2000}, kEast, kUp, 800, 500), kYardTextureLattice, 128, true);
    m.textured(kKindKeyed, rectangle(m, {-500, 0, 2000}, kWest, kUp, 800, 500), kYardTextureLattice, 128, true);
    BoxFaces f = box(m, {-40, -40, 0}, {40, 40, 2400});
    for (int side = 1; side <= 4; ++side) m.textured(kKindOpaqueTextured, f.face[side], kYardTextureBrick, 32, true);
    draw_mesh(e, m);
    return e.bytes();
}

// A structure of two levels of detail by one of the threshold tables, with its collision stream: the model the
// scenery names, whose radius is the near level's.
std::string lod_wrapper(uint32_t table, uint32_t near, uint32_t far, int32_t radius,
                        const std::function<void(EngineModel&)>& collision) {
    EngineModel e;
    e.radius = radius;
    e.command(kOpRenderByDistance);
    e.lod_models(table, {near, far});
    collision(e);
    return e.bytes();
}

// The far levels: a post (kiosk, lamp) or a block (dome) in one colour.
std::string far_block(P lo, P hi, uint16_t colour) {
    EngineModel e;
    e.command(kOpRenderByDistance);
    e.command(kOpMatrixComposite, 0);
    Mesh m;
    BoxFaces f = box(m, lo, hi);
    for (int side = 0; side <= 4; ++side) m.face(kKindFlat, f.face[side], colour, true);
    draw_mesh(e, m);
    return e.bytes();
}

// The plinth, a scenery object of table B that the mission's script sinks at the end of the first turn: a block
// whose top the cells around it take their height from. Collision: the block, turned by its angles.
std::string plinth_model() {
    EngineModel e;
    e.command(kOpRenderByDistance);
    e.command(kOpMatrixComposite, 0);
    Mesh m;
    BoxFaces f = box(m, {-1200, -1200, 0}, {1200, 1200, 1200});
    m.textured(kKindOpaqueTextured, f.face[0], kYardTextureBrick, 128, true);
    for (int side = 1; side <= 4; ++side) m.face(kKindFlat, f.face[side], rgb(130, 120, 110), true);
    draw_mesh(e, m);
    collision_boxes(e, kOpMatrixParamAngles, 0, {{{-1200, -1200, 0}, {1200, 1200, 1200}}});
    return e.bytes();
}

// The chimney: a tall stack east of cell (4, 4) that stands in the line of sight of the camera that follows the
// runner there, which then swings aside. Collision: the stack.
std::string chimney_model() {
    EngineModel e;
    e.command(kOpRenderByDistance);
    e.command(kOpMatrixComposite, 0);
    Mesh m;
    BoxFaces f = box(m, {-800, -800, 0}, {800, 800, 8000});
    for (int side = 0; side <= 4; ++side) m.textured(kKindOpaqueTextured, f.face[side], kYardTextureBrick, 200, true);
    draw_mesh(e, m);
    collision_boxes(e, kOpMatrixParamAngles, 0, {{{-800, -800, 0}, {800, 800, 8000}}});
    return e.bytes();
}

// The sky of the yard: the syn set's backdrop drawn only where nothing else is (the sea on its floor and up its
// walls to the map's ground, the sky of one colour above), with a band of hills round its walls that stand on
// the sea's horizon.
std::string sky_model() {
    EngineModel e;
    e.command(kOpRenderUncovered);
    e.command(kOpMatrixComposite, 0);
    Mesh m;
    // The fixed object stands 1,600,000 below the map: its walls meet the map's ground, and the sea the sky, there.
    const int32_t s = 2000000, horizon = 1600000;
    const uint16_t sea = rgb(30, 60, 110), sky = rgb(150, 190, 230);
    const uint16_t a = m.vertex({-s, -s, s}), b = m.vertex({s, -s, s}), c = m.vertex({s, s, s}), d = m.vertex({-s, s, s});
    const uint16_t f = m.vertex({-s, -s, -s}), g = m.vertex({s, -s, -s}), h = m.vertex({s, s, -s}), k = m.vertex({-s, s, -s});
    const uint16_t i = m.vertex({-s, -s, horizon}), j = m.vertex({s, -s, horizon}), l = m.vertex({s, s, horizon}),
                   n = m.vertex({-s, s, horizon});
    m.face(kKindFlat, {a, b, c, d}, sky, false);
    m.face(kKindFlat, {k, h, g, f}, sea, false);
    m.face(kKindFlat, {f, g, j, i}, sea, false);
    m.face(kKindFlat, {g, h, l, j}, sea, false);
    m.face(kKindFlat, {h, k, n, l}, sea, false);
    m.face(kKindFlat, {k, f, i, n}, sea, false);
    m.face(kKindFlat, {i, j, b, a}, sky, false);
    m.face(kKindFlat, {j, l, c, b}, sky, false);
    m.face(kKindFlat, {l, n, d, c}, sky, false);
    m.face(kKindFlat, {n, i, a, d}, sky, false);
    // The hills: one band per wall, seen from inside, nearer than the wall, round the camera's height: their foot
    // a little below the horizon, their tops (the texture's lower half and more) above it.
    const int32_t w = s - 1000, z0 = 1500000, z1 = 1980000;
    const P walls[4][2] = {{{-w, w, z1}, {w, w, z1}}, {{w, w, z1}, {w, -w, z1}}, {{w, -w, z1}, {-w, -w, z1}},
                           {{-w, -w, z1}, {-w, w, z1}}};
    for (const auto& wall : walls) {
        const uint16_t tl = m.vertex(wall[0]), tr = m.vertex(wall[1]), br = m.vertex({wall[1].x, wall[1].y, z0}),
                       bl = m.vertex({wall[0].x, wall[0].y, z0});
        m.textured(kKindOpaqueTextured, {tl, tr, br, bl}, kYardTextureHills, 255, false);
    }
    e.vertices(m.vertices);
    e.draw(EngineModel::leaf(m.polygons));
    return e.bytes();
}

// A model of the syn set with the render mode by distance in front of its stream: the command's six bytes go in
// at the stream's start, and every operand, counted from its own place, still reaches its data.
std::string with_render_mode(std::string bytes) {
    std::string command;
    EngineModel::u16(command, static_cast<uint16_t>(kOpRenderByDistance));
    EngineModel::u32(command, 0);
    bytes.insert(0x32, command);
    return bytes;
}

const std::vector<std::string> kYardModels = {
    "tower",     "kiosk",     "kiosk_full", "kiosk_far", "lantern",   "canopy", "lamp",   "lamp_full",
    "lamp_far",  "dome",      "dome_full",  "dome_far",  "hall",      "gallery", "pylon", "pylon_near",
    "pylon_mid", "pylon_far", "pylon_cap",  "flag",      "plinth",    "chimney"};

std::string yard_model(const std::string& name, const std::vector<std::string>& names) {
    auto handle = [&](const char* n) {
        return static_cast<uint32_t>(std::find(names.begin(), names.end(), n) - names.begin());
    };
    if (name == "sky") return sky_model();
    if (name == "tower") return tower_model();
    if (name == "kiosk")
        return lod_wrapper(3, handle("kiosk_full"), handle("kiosk_far"), 3100, [](EngineModel& e) {
            collision_boxes(e, kOpMatrixParamAngles, 0, {{{-150, -150, 0}, {150, 150, 1500}}, {{-1400, -40, 1500}, {1400, 40, 2800}}});
        });
    if (name == "kiosk_full") return kiosk_model();
    if (name == "kiosk_far") return far_block({-150, -150, 0}, {150, 150, 2800}, rgb(120, 110, 100));
    if (name == "lantern") return lantern_model();
    if (name == "canopy") return canopy_model();
    if (name == "lamp")
        return lod_wrapper(1, handle("lamp_full"), handle("lamp_far"), 5600, [](EngineModel& e) {
            collision_boxes(e, kOpMatrixParamAngle, 4, {{{-120, -120, 0}, {120, 120, 3200}}});
        });
    if (name == "lamp_full") return lamp_model();
    if (name == "lamp_far") return far_block({-120, -120, 0}, {120, 120, 3200}, rgb(60, 60, 60));
    if (name == "dome")
        return lod_wrapper(2, handle("dome_full"), handle("dome_far"), 2000, [](EngineModel& e) {
            collision_boxes(e, kOpMatrixNone, 0, {{{-2000, -2000, 0}, {2000, 2000, 2000}}});
        });
    if (name == "dome_full") return dome_model();
    if (name == "dome_far") return far_block({-1400, -1400, 0}, {1400, 1400, 1800}, rgb(60, 150, 200));
    if (name == "plinth") return plinth_model();
    if (name == "chimney") return chimney_model();
    if (name == "hall") return hall_model();
    if (name == "gallery") return gallery_model();
    if (name == "pylon") return pylon_model(names);
    if (name == "pylon_near") return pylon_near_model(handle("pylon_cap"));
    if (name == "pylon_mid") return pylon_mid_model(handle("pylon_cap"));
    if (name == "pylon_far") return pylon_far_model();
    if (name == "pylon_cap") return pylon_cap_model();
    if (name == "flag") return flag_model();
    return with_render_mode(synthetic_model_bytes(name));
}

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace

std::vector<uint16_t> yard_glow_picture() {
    return visn::reference_picture(kGlowHeader, glow_blocks(), visn::Layout::macroblocks_16).pixels;
}

const std::vector<std::string>& yard_model_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = synthetic_model_names();
        all.insert(all.end(), kYardModels.begin(), kYardModels.end());
        return all;
    }();
    return names;
}

const std::vector<YardObject>& yard_scenery() {
    // The places in the view of the lancer on cell (1, 1) at the start of the player's first turn (the camera
    // north-east of it, looking down at it): the tower on cell (0, 0), its board rising out of the view's top; the
    // kiosk on cell (2, 2); the lamp between cells (0, 2) and (1, 2); the dome west of the map's edge beside the
    // runner; the hall on cells (5, 1) and (5, 2), turned a quarter, with its flag on the roof, at the view's
    // lower edge; the gallery on cells (1, 4) to (2, 5); the pylon on the ridge's cell (3, 2). The canopy and the
    // lantern stand where the lancer's own view (its place, looking north) has them over and before its eyes.
    static const std::vector<YardObject> objects = {
        {"tower", 0, 0, 0},
        {"kiosk", 6400, 6400, 0},
        {"lamp", 1600, 8000, 0, 512},
        {"dome", -2400, 9600, 0},
        {"hall", 16000, 4800, 208, 1024},
        {"flag", 16000, 4800, 2800},
        {"gallery", 4800, 14400, 400},
        {"pylon", 9600, 6400, 800},
        {"canopy", 3200, 5008, 4112},
        {"lantern", 3248, 4496, 3792},
        {"chimney", 15680, 13760, 400},
    };
    return objects;
}

void add_yard_data(SyntheticGame& game) {
    const std::string folder = std::string("dir10/") + kYardSet + "/";
    game.add_file(folder + "math/sine.tab", bytes_of(synthetic_sine_table()));
    game.add_file(folder + "math/arc.tab", bytes_of(synthetic_arctangent_table()));
    const std::vector<std::string>& names = yard_model_names();
    std::string models;
    std::vector<recomp::test::IndexRecord> index;
    for (const std::string& name : names) {
        index.push_back({name, static_cast<uint32_t>(models.size())});
        models += yard_model(name, names);
        models.resize((models.size() + 3) & ~size_t{3}, '\0');
    }
    game.add_file(folder + "res/models.bin", bytes_of(models));
    game.add_file(folder + "res/models.idx", bytes_of(recomp::test::index_file(index)));
    add_texture_set(game, kYardSet, yard_textures());
    // The scenery: the terrain where the syn set's scene has it, and the yard's objects (positions in sixteenths of
    // a world unit, the height below 0; headings in 256ths of a turn).
    const SyntheticMap& map = synthetic_map();
    const int32_t cx = SyntheticMap::kCellSize * static_cast<int32_t>(map.width - 1) / 2 / 16,
                  cy = SyntheticMap::kCellSize * static_cast<int32_t>(map.height - 1) / 2 / 16;
    std::string scenery = "SCENERY\r\nOBJCT terrain 0 0 0 0 0 0 0 " + std::to_string(cx) + " 0 " + std::to_string(cy) + "\r\n";
    for (const YardObject& o : yard_scenery())
        scenery += "OBJCT " + o.model + " 0 0 0 0 0 " + std::to_string(o.heading / 16) + " 0 " + std::to_string(o.x / 16) +
                   " " + std::to_string(-o.z / 16) + " " + std::to_string(o.y / 16) + "\r\n";
    game.add_file(std::string("dir10/") + kYardSet + "_" + kYardScene + ".sce", scenery + "END_FILE\r\n");
}

std::string yard_mission_script(const std::string& stem) {
    if (stem != kYardMission) return "";
    // The end of a turn (A 1): the object at cell (0, 5) sinks (command B08); after the first there is none.
    std::string text = "# the yard\r\n";
    for (const std::string& line : outcome_cleared_when_read()) text += line + "\r\n";
    return text + ">c01 _A 1 ;\r\nB08 0 5 ;\r\n*\r\n.#END\r\n";
}

std::vector<SyntheticMission> with_yard_mission(std::vector<SyntheticMission> missions) {
    // The player's lancer, runner and bastion where the first mission has them; the computer has no units here.
    SyntheticMission yard{kYardMission, 2, "", 0,
                          {{"LANCER ONE", 1, 0, 1, 1, 1}, {"RUNNER ONE", 2, 0, 1, 3, 1}, {"BASTION ONE", 3, 0, 0, 4, 2}}};
    yard.scene = kYardScene;
    yard.resource_set = kYardSet;
    missions.push_back(std::move(yard));
    return missions;
}

}  // namespace whole_run
