// The synthetic game's engine data (data directory 10): for each data name a mission names, the maths tables,
// the resource database (the model file and its name index) and the texture directory, in the folders the
// executable's formats give them ("<name>\math", "<name>\res", "<name>\tex").
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine_binding/startup_files.h"
#include "support/game_fixture_action2.h"
#include "support/game_fixture_effects.h"
#include "whole_run/synthetic_engine.h"
#include "whole_run/synthetic_model_mission.h"
#include "whole_run/synthetic_modules.h"
#include "whole_run/synthetic_scenery_mission.h"

namespace whole_run {
namespace {

using recomp::test::append32;

// The campaign maps: their size in cells, and the cell of the island's north-west corner; the plain round it.
constexpr int32_t kCampaignMapSize = 36, kIslandX = 14, kIslandY = 15;
constexpr const char* kCampaignLand = "campland";

// The sine table: 5120 signed 16-bit values of 16384 sin(2 pi k / 4096) (a full turn and a quarter, so that a
// cosine is read a quarter further on); the arctangent table: 1025 values of atan(k / 1024) in 4096ths of a turn.
std::string sine_table() {
    const double pi = std::acos(-1.0);
    std::string out;
    for (uint32_t k = 0; k < 5120; ++k) {
        const auto v = static_cast<uint16_t>(static_cast<int16_t>(std::lround(16384.0 * std::sin(2 * pi * k / 4096.0))));
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>(v >> 8);
    }
    return out;
}
std::string arctangent_table() {
    const double pi = std::acos(-1.0);
    std::string out;
    for (uint32_t k = 0; k <= 1024; ++k) {
        const auto v = static_cast<uint16_t>(std::lround(std::atan(k / 1024.0) * 4096.0 / (2 * pi)));
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>(v >> 8);
    }
    return out;
}

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

void append16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}

// RGB565 colours.
constexpr uint16_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r & 0xf8) << 8) | ((g & 0xfc) << 3) | (b >> 3));
}

// An engine model of flat and textured polygons: a header, a main stream that turns the object by its own angles
// (its parameter block starts at its record's +0x20) and the camera, brings its vertices into camera space and
// draws its polygons from one BSP leaf (no plane tests: the span buffer sorts them by depth). A polygon shows the
// side from which its corners run clockwise; a face of both sides is two polygons. A textured polygon gives each
// corner its texel coordinates in 128ths of a texel.
struct Model {
    struct Vertex {
        int32_t x, y, z;
    };
    struct Polygon {
        uint16_t colour;
        std::vector<uint16_t> corners;
        int32_t texture = -1;  // -1: flat
        std::vector<std::pair<int16_t, int16_t>> texels;
    };
    std::vector<Vertex> vertices;
    std::vector<Polygon> polygons;

    uint16_t vertex(int32_t x, int32_t y, int32_t z) {
        vertices.push_back({x, y, z});
        return static_cast<uint16_t>(vertices.size() - 1);
    }
    void polygon(uint16_t colour, std::vector<uint16_t> corners) {
        polygons.push_back({colour, std::move(corners), -1, {}});
    }
    // A quadrangle that shows texels (0, 0) to (size, size) of the texture, its first corner at (0, 0) and the
    // second at (size, 0).
    void textured(uint32_t texture, uint32_t size, std::vector<uint16_t> corners) {
        const auto s = static_cast<int16_t>(128 * size - 64), o = int16_t{64};
        polygons.push_back({0, std::move(corners), static_cast<int32_t>(texture), {{o, o}, {s, o}, {s, s}, {o, s}}});
    }
    void both_sides(uint16_t colour, std::vector<uint16_t> corners) {
        polygon(colour, corners);
        std::reverse(corners.begin(), corners.end());
        polygon(colour, std::move(corners));
    }
    // A box from (x0, y0, z0) to (x1, y1, z1) with its top in one colour (or texels 0 to 64 of a texture) and
    // its sides in another.
    void box(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, uint16_t top, uint16_t side,
             int32_t top_texture = -1) {
        const uint16_t a = vertex(x0, y0, z1), b = vertex(x1, y0, z1), c = vertex(x1, y1, z1), d = vertex(x0, y1, z1);
        const uint16_t e = vertex(x0, y0, z0), f = vertex(x1, y0, z0), g = vertex(x1, y1, z0), h = vertex(x0, y1, z0);
        if (top_texture < 0)
            polygon(top, {d, c, b, a});
        else
            textured(static_cast<uint32_t>(top_texture), 64, {d, c, b, a});
        polygon(side, {a, b, f, e});
        polygon(side, {b, c, g, f});
        polygon(side, {c, d, h, g});
        polygon(side, {d, a, e, h});
    }

    // The inside of a box from (-s, -s, -s) to (s, s, s): a floor, four walls and a ceiling seen from within.
    // Each wall is of the floor's colour up to the height `horizon` and of its own above it, so that from a
    // point near that height, far from the walls, the floor reaches the horizon.
    void room(int32_t s, int32_t horizon, uint16_t floor, uint16_t wall, uint16_t ceiling) {
        const uint16_t a = vertex(-s, -s, s), b = vertex(s, -s, s), c = vertex(s, s, s), d = vertex(-s, s, s);
        const uint16_t e = vertex(-s, -s, -s), f = vertex(s, -s, -s), g = vertex(s, s, -s), h = vertex(-s, s, -s);
        const uint16_t i = vertex(-s, -s, horizon), j = vertex(s, -s, horizon), k = vertex(s, s, horizon),
                       l = vertex(-s, s, horizon);
        polygon(ceiling, {a, b, c, d});
        polygon(floor, {h, g, f, e});
        polygon(floor, {e, f, j, i});
        polygon(floor, {f, g, k, j});
        polygon(floor, {g, h, l, k});
        polygon(floor, {h, e, i, l});
        polygon(wall, {i, j, b, a});
        polygon(wall, {j, k, c, b});
        polygon(wall, {k, l, d, c});
        polygon(wall, {l, i, a, d});
    }

    std::string bytes() const {
        int64_t radius2 = 1;
        int32_t low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
        for (const Vertex& v : vertices) {
            const int32_t c[3] = {v.x, v.y, v.z};
            for (int i = 0; i < 3; ++i) {
                low[i] = std::min(low[i], c[i]);
                high[i] = std::max(high[i], c[i]);
            }
            radius2 = std::max<int64_t>(radius2, int64_t(v.x) * v.x + int64_t(v.y) * v.y + int64_t(v.z) * v.z);
        }
        const auto radius = static_cast<uint32_t>(std::ceil(std::sqrt(static_cast<double>(radius2))));
        constexpr uint32_t kStream = 0x32, kCommand = 6, kCommands = 4;
        const uint32_t vertex_data = kStream + kCommand * kCommands;
        const uint32_t tree = vertex_data + 2 + 12 * static_cast<uint32_t>(vertices.size());
        std::string out;
        append32(out, radius);
        for (int i = 0; i < 3; ++i) append32(out, static_cast<uint32_t>(low[i]));
        for (int i = 0; i < 3; ++i) append32(out, static_cast<uint32_t>(high[i]));
        append32(out, 0);       // sort bias
        append16(out, 0);       // flags: draw list 2, no children, no extents test
        append32(out, 0);       // the model word
        append32(out, radius);  // the radius's copy
        append32(out, 0);       // no collision stream
        append32(out, 0);       // no alternate stream
        auto command = [&](int16_t opcode, uint32_t target) {
            append16(out, static_cast<uint16_t>(opcode));
            const auto operand_at = static_cast<uint32_t>(out.size());
            append32(out, target == 0 ? 0 : target - operand_at);
        };
        command(kOpMatrixComposite, 0);
        command(kOpVertices, vertex_data);
        command(kOpDrawBsp, tree);
        append16(out, static_cast<uint16_t>(kOpEnd));
        out.resize(vertex_data, '\0');
        append16(out, static_cast<uint16_t>(vertices.size()));
        for (const Vertex& v : vertices) {
            append32(out, static_cast<uint32_t>(v.x));
            append32(out, static_cast<uint32_t>(v.y));
            append32(out, static_cast<uint32_t>(v.z));
        }
        append16(out, static_cast<uint16_t>(polygons.size()));  // one leaf of every polygon
        for (const Polygon& p : polygons) {
            const auto n = static_cast<uint16_t>(p.corners.size());
            const bool textured = p.texture >= 0;
            append16(out, textured ? kKindTextured : kKindFlat);
            append16(out, 0);  // no plane test
            append32(out, 0);
            append16(out, static_cast<uint16_t>(0x0e + 2 * n + (textured ? 4 * n + 4 : 0)));
            append16(out, p.colour);
            append16(out, n);
            for (uint16_t c : p.corners) append16(out, c);
            if (!textured) continue;
            for (auto [u, v] : p.texels) {
                append16(out, static_cast<uint16_t>(u));
                append16(out, static_cast<uint16_t>(v));
            }
            append32(out, static_cast<uint32_t>(p.texture));
        }
        return out;
    }
};

// The terrain of the synthetic map, centred on the map's middle: a square of each cell at its height (the map's,
// raised where a mission's cells stand higher), in two greens by the cell's parity and lighter with height, and
// the walls where a cell stands above its neighbour.
Model terrain_model(const std::vector<SyntheticMission::RaisedCell>& raised = {}) {
    const SyntheticMap& map = synthetic_map();
    auto height_at = [&](uint32_t x, uint32_t y) {
        return map.height_at(x, y) + SyntheticMission::rise_at(raised, x, y);
    };
    const int32_t size = SyntheticMap::kCellSize, half = size / 2;
    const int32_t cx = size * static_cast<int32_t>(map.width - 1) / 2, cy = size * static_cast<int32_t>(map.height - 1) / 2;
    Model m;
    std::vector<std::array<uint16_t, 4>> corners(map.width * map.height);
    for (uint32_t y = 0; y < map.height; ++y) {
        for (uint32_t x = 0; x < map.width; ++x) {
            const int32_t x0 = size * static_cast<int32_t>(x) - half - cx, y0 = size * static_cast<int32_t>(y) - half - cy;
            const auto z = static_cast<int32_t>(height_at(x, y));
            auto& c = corners[y * map.width + x];
            c = {m.vertex(x0, y0, z), m.vertex(x0 + size, y0, z), m.vertex(x0 + size, y0 + size, z),
                 m.vertex(x0, y0 + size, z)};
            const uint32_t light = std::min<uint32_t>(80, static_cast<uint32_t>(z) / 20);
            const uint16_t colour = (x + y) % 2 == 0 ? rgb(40 + light, 140 + light, 40) : rgb(70 + light, 170 + light, 60);
            // The ridge's cells show its rock.
            if (x == 3 || x == 4)
                m.textured(kTextureRidge, kRidgeTexels, {c[3], c[2], c[1], c[0]});
            else
                m.polygon(colour, {c[3], c[2], c[1], c[0]});
        }
    }
    const uint16_t wall = rgb(120, 100, 70);
    for (uint32_t y = 0; y < map.height; ++y) {
        for (uint32_t x = 0; x < map.width; ++x) {
            const auto& c = corners[y * map.width + x];
            if (x + 1 < map.width && height_at(x, y) != height_at(x + 1, y)) {
                const auto& r = corners[y * map.width + x + 1];
                m.both_sides(wall, {c[1], c[2], r[3], r[0]});
            }
            if (y + 1 < map.height && height_at(x, y) != height_at(x, y + 1)) {
                const auto& u = corners[(y + 1) * map.width + x];
                m.both_sides(wall, {c[3], c[2], u[1], u[0]});
            }
        }
    }
    return m;
}

// The backdrop that every frame draws far below the map (the world's fixed object, placed 1600000 below the
// map's ground): the inside of a box so large that the camera is always in it, with the sea for its floor and
// the sky around and above. The sea rises on the walls to the map's ground, so that it meets the sky at the
// horizon; the sky is of one colour, so that the box's corners do not show.
Model backdrop_model() {
    constexpr int32_t kSize = 2000000, kDepth = 1600000;
    constexpr uint16_t kSea = rgb(30, 60, 110), kSky = rgb(150, 190, 230);
    Model m;
    m.room(kSize, kDepth, kSea, kSky, kSky);
    return m;
}

// The campaign maps' island (the synthetic map's terrain, `island` cells in from the map's west and north edges)
// stands in the middle of a larger map of `map_size` cells square; this is the plain round it, out to the map's
// edges: flat ground at height 0 in blocks of two cells by two (the blocks by the island's edges may be of one
// cell), in two greens by the blocks' parity, with a hole where the island lies, and the island's banks, the
// walls from the island's edge cells down to the plain.
Model campaign_land_model(int32_t map_size, int32_t island_x, int32_t island_y) {
    const SyntheticMap& map = synthetic_map();
    const int32_t size = SyntheticMap::kCellSize, half = size / 2, block = 2 * size;
    const int32_t map_low = -half, map_high = size * map_size - half;
    const int32_t x0 = size * island_x - half, x1 = size * (island_x + static_cast<int32_t>(map.width)) - half;
    const int32_t y0 = size * island_y - half, y1 = size * (island_y + static_cast<int32_t>(map.height)) - half;
    Model m;
    // One rectangle of the plain: a grid of blocks whose corners its quadrangles share.
    auto rectangle = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        auto steps = [&](int32_t from, int32_t to) {
            std::vector<int32_t> at;
            for (int32_t v = from; v < to; v += block) at.push_back(v);
            at.push_back(to);
            return at;
        };
        const std::vector<int32_t> xs = steps(left, right), ys = steps(top, bottom);
        std::vector<uint16_t> corner;
        for (int32_t y : ys)
            for (int32_t x : xs) corner.push_back(m.vertex(x, y, 0));
        const size_t row = xs.size();
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            for (size_t i = 0; i + 1 < row; ++i) {
                const uint16_t a = corner[j * row + i], b = corner[j * row + i + 1], c = corner[(j + 1) * row + i + 1],
                               d = corner[(j + 1) * row + i];
                const bool even = ((xs[i] - map_low) / block + (ys[j] - map_low) / block) % 2 == 0;
                m.polygon(even ? rgb(50, 130, 45) : rgb(75, 155, 60), {d, c, b, a});
            }
        }
    };
    rectangle(map_low, map_low, x0, map_high);
    rectangle(x1, map_low, map_high, map_high);
    rectangle(x0, map_low, x1, y0);
    rectangle(x0, y1, x1, map_high);
    const uint16_t bank = rgb(120, 100, 70);
    auto wall = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t top) {
        if (top > 0) m.both_sides(bank, {m.vertex(ax, ay, 0), m.vertex(bx, by, 0), m.vertex(bx, by, top), m.vertex(ax, ay, top)});
    };
    const auto w = static_cast<int32_t>(map.width), h = static_cast<int32_t>(map.height);
    for (int32_t x = 0; x < w; ++x) {
        const int32_t left = x0 + size * x;
        wall(left, y0, left + size, y0, static_cast<int32_t>(map.height_at(static_cast<uint32_t>(x), 0)));
        wall(left, y1, left + size, y1, static_cast<int32_t>(map.height_at(static_cast<uint32_t>(x), static_cast<uint32_t>(h - 1))));
    }
    for (int32_t y = 0; y < h; ++y) {
        const int32_t top = y0 + size * y;
        wall(x0, top, x0, top + size, static_cast<int32_t>(map.height_at(0, static_cast<uint32_t>(y))));
        wall(x1, top, x1, top + size, static_cast<int32_t>(map.height_at(static_cast<uint32_t>(w - 1), static_cast<uint32_t>(y))));
    }
    return m;
}

// The units' models, standing on their cell's object: a gun carriage with its barrel, a low fast wedge and a
// tower; and the small marker.
Model unit_model(const std::string& name) {
    Model m;
    if (name == "lancer") {
        m.box(-600, -600, 0, 600, 600, 500, rgb(200, 60, 40), rgb(140, 40, 30), kTextureLancer);
        m.box(-150, 0, 500, 150, 1100, 750, rgb(230, 200, 60), rgb(160, 140, 40));
    } else if (name == "runner") {
        m.box(-400, -700, 0, 400, 700, 300, rgb(60, 120, 220), rgb(40, 80, 160), kTextureRunner);
        m.box(-250, -300, 300, 250, 300, 550, rgb(200, 220, 250), rgb(120, 140, 180));
    } else if (name == "bastion") {
        m.box(-700, -700, 0, 700, 700, 400, rgb(150, 150, 160), rgb(100, 100, 110));
        m.box(-400, -400, 400, 400, 400, 1800, rgb(220, 220, 230), rgb(130, 130, 140), kTextureBastion);
    } else {
        m.box(-200, -200, 0, 200, 200, 400, rgb(250, 250, 120), rgb(180, 180, 60));
    }
    return m;
}

// The effects' models: a small glowing block, its colour by the model's place among them.
Model effect_model(size_t n) {
    Model m;
    const uint16_t hot = rgb(250, static_cast<uint8_t>(120 + 40 * (n % 4)), 40), glow = rgb(200, 90, 30);
    m.box(-160, -160, -160, 160, 160, 160, hot, glow);
    return m;
}

// The models the effect spawners name (the executable's texts of the effects' data), after the others.
std::vector<std::string> effect_model_names() {
    std::vector<std::string> names = {"stage5", "stage3", "stage2", "column1"};
    for (const recomp::test::effects_data::ModelName& m : recomp::test::effects_data::kSpawnerModels)
        names.emplace_back(m.text);
    return names;
}

bool is_effect_model(const std::string& name, size_t& n) {
    const std::vector<std::string> names = effect_model_names();
    for (n = 0; n < names.size(); ++n)
        if (names[n] == name) return true;
    return false;
}

}  // namespace

const std::vector<std::string>& synthetic_model_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = {"cell", "beacon", "terrain", "sky", "lancer", "runner", "bastion"};
        for (std::string& name : effect_model_names()) all.push_back(std::move(name));
        // The model of a mine, a cell model in state 2 (a unit that walks or is pushed onto it sets it off), and
        // the models of the cell models in link B, of kinds 2 and 1 (the round's end makes a kind 2 one kind 1,
        // the next releases it with a blast).
        for (const char* name : {"fx_state2", "fx_b1", "fx_b2"}) all.push_back(name);
        // The model of the scenery mission's coded object, which the load finds by the object's code.
        all.push_back(kCodedSceneryModel);
        // The terrain of the striders' mission, with the hill of the lancer's cell.
        all.push_back(kHillTerrain);
        // The striders' body and gun, the models of the framework objects of their type.
        all.push_back(kStriderBodyModel);
        all.push_back(kStriderGunModel);
        // The plain round the campaign maps' island.
        all.push_back(kCampaignLand);
        // The other cell models: link A's of kinds 1 and 2 and above (kind 0's is the kind-54 effect's model,
        // among the effects'), state 3's, and the objects' of kinds 80 to 89; the table B object an entity's
        // flight leaves at its start.
        for (const char* name : {"fx_kind1", "fx_kind2", "fx_state3"}) all.push_back(name);
        for (int kind = 80; kind <= 89; ++kind) all.push_back("obj" + std::to_string(kind));
        all.push_back(recomp::test::action2_data::kFlightStartModelText);
        return all;
    }();
    return names;
}

// A model of a framework object: a unit's model turned by the object's own world matrix, which its record holds
// where a scenery object holds its angles (the first command of the stream made the object-and-camera matrix).
std::string framework_model(const std::string& unit) {
    std::string bytes = unit_model(unit).bytes();
    bytes[0x32] = static_cast<char>(kOpMatrixObjectCamera);
    return bytes;
}

std::string synthetic_model_bytes(const std::string& name) {
    size_t effect = 0;
    if (name == kStriderBodyModel) return framework_model("runner");
    if (name == kStriderGunModel) return framework_model("lancer");
    return name == "terrain"               ? terrain_model().bytes()
           : name == kHillTerrain          ? terrain_model(kLancerHillCells).bytes()
           : name == "sky"                 ? backdrop_model().bytes()
           : name == kCampaignLand         ? campaign_land_model(kCampaignMapSize, kIslandX, kIslandY).bytes()
           : is_effect_model(name, effect) ? effect_model(effect).bytes()
                                           : unit_model(name).bytes();
}

std::string synthetic_sine_table() { return sine_table(); }
std::string synthetic_arctangent_table() { return arctangent_table(); }

void add_engine_data(SyntheticGame& game) {
    const std::string folder = "dir10/syn/";
    game.add_file(folder + "math/sine.tab", bytes_of(sine_table()));
    game.add_file(folder + "math/arc.tab", bytes_of(arctangent_table()));
    // The resource database: model i of the index is registered under handle i (the cells' objects take
    // handle 0, the mission files say so).
    std::string models;
    std::vector<recomp::test::IndexRecord> index;
    for (const std::string& name : synthetic_model_names()) {
        index.push_back({name, static_cast<uint32_t>(models.size())});
        models += synthetic_model_bytes(name);
        models.resize((models.size() + 3) & ~size_t{3}, '\0');
    }
    game.add_file(folder + "res/models.bin", bytes_of(models));
    game.add_file(folder + "res/models.idx", bytes_of(recomp::test::index_file(index)));
    // The scenery of the missions' scene "scene": its title word, the terrain (the name, three words the loader
    // passes by, the angles, a word passed by, then the position as x, height below 0 and y, in sixteenths of a
    // world unit), the end word.
    const SyntheticMap& map = synthetic_map();
    const int32_t cx = SyntheticMap::kCellSize * static_cast<int32_t>(map.width - 1) / 2 / 16,
                  cy = SyntheticMap::kCellSize * static_cast<int32_t>(map.height - 1) / 2 / 16;
    game.add_file("dir10/syn_scene.sce", "SCENERY\r\nOBJCT terrain 0 0 0 0 0 0 0 " + std::to_string(cx) + " 0 " +
                                             std::to_string(cy) + "\r\nEND_FILE\r\n");
    // The scenery of a campaign's map, scene "camp": the same terrain as an island in the middle of the larger
    // map, over its cells 14 to 21 across and 15 to 20 down, the plain round it out to the map's edges, and the
    // sea and sky beyond: the missions' backdrop, which the unit screen's map view does not draw (it draws the
    // tables' objects alone, over the panel's picture), at the map's middle as far below its ground as the
    // missions' stands below theirs.
    const int32_t island_x = SyntheticMap::kCellSize * kIslandX / 16 + cx,
                  island_y = SyntheticMap::kCellSize * kIslandY / 16 + cy;
    const int32_t middle = SyntheticMap::kCellSize * (kCampaignMapSize - 1) / 2 / 16, backdrop_depth = 1600000 / 16;
    game.add_file("dir10/syn_camp.sce",
                  "SCENERY\r\nOBJCT terrain 0 0 0 0 0 0 0 " + std::to_string(island_x) + " 0 " +
                      std::to_string(island_y) + "\r\nOBJCT " + kCampaignLand + " 0 0 0 0 0 0 0 0 0 0\r\nOBJCT sky 0 0 0 0 0 0 0 " +
                      std::to_string(middle) + " " + std::to_string(backdrop_depth) + " " + std::to_string(middle) +
                      "\r\nEND_FILE\r\n");
    // The scenery of the striders' mission, scene "hill": the terrain with its hill, where the map's lies.
    game.add_file(std::string("dir10/syn_") + kHillScene + ".sce", std::string("SCENERY\r\nOBJCT ") + kHillTerrain +
                                                                      " 0 0 0 0 0 0 0 " + std::to_string(cx) + " 0 " +
                                                                      std::to_string(cy) + "\r\nEND_FILE\r\n");
}

}  // namespace whole_run
