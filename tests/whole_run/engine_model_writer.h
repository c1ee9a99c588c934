// An engine model as the engine's model file holds it, written command by command: the header, the main stream
// and the collision stream with their out-of-line blocks (vertices, normals, sub-object data, level-of-detail
// lists, polygon trees). The opcodes and polygon kinds are those of the synthetic engine's tables
// (synthetic_engine.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "whole_run/synthetic_engine.h"

namespace whole_run {

class EngineModel {
public:
    struct Point {
        int32_t x, y, z;
    };
    struct Normal {
        int16_t x, y, z;
    };

    // One polygon of a polygon tree. `normal` is the 1-based number of its plane normal in the block (negative:
    // reversed), 0 for none (always drawn); `plane` the plane's offset. The corners run clockwise seen from the
    // side the polygon shows. Tails by kind: texel pairs (128ths of a texel) and a texture for the textured kinds,
    // intensities (256 to a ramp step) and a ramp for the shaded kind, a texture for the environment-mapped kind.
    struct Polygon {
        uint16_t kind = kKindFlat;
        int16_t normal = 0;
        int32_t plane = 0;
        uint16_t colour = 0;
        std::vector<uint16_t> corners;
        std::vector<std::pair<int16_t, int16_t>> texels = {};
        std::vector<int16_t> intensities = {};
        uint16_t ramp = 0;
        uint32_t texture = 0;
    };
    // A polygon tree: a leaf of polygons, or a node whose plane (`normal`, `plane`) parts the polygons on its
    // normal's side (`front`, walked first when the camera is there) from the others (`back`).
    struct Tree {
        std::vector<Polygon> polygons;
        int16_t normal = 0;
        int32_t plane = 0;
        std::unique_ptr<Tree> front, back;
    };
    static std::unique_ptr<Tree> leaf(std::vector<Polygon> polygons) {
        auto t = std::make_unique<Tree>();
        t->polygons = std::move(polygons);
        return t;
    }
    static std::unique_ptr<Tree> node(int16_t normal, int32_t plane, std::unique_ptr<Tree> front,
                                      std::unique_ptr<Tree> back) {
        auto t = std::make_unique<Tree>();
        t->normal = normal;
        t->plane = plane;
        t->front = std::move(front);
        t->back = std::move(back);
        return t;
    }

    // Header fields: flags bit 0 puts the object into draw list 1, bit 2 has the collision test the extents; the
    // radius, extents and their copy are worked out from every point the model's blocks name, unless set.
    uint16_t flags = 0;
    int32_t sort_bias = 0;
    int32_t radius = 0;

    // Commands of the main stream (collision: false) or of the collision stream: without an operand, with a plain
    // operand, with a block of data that the operand points at.
    void command(int16_t opcode, uint32_t operand = 0, bool collision = false) {
        stream(collision).push_back({opcode, operand, -1});
    }
    void command_with(int16_t opcode, std::string data, bool collision = false) {
        blocks_.push_back(std::move(data));
        stream(collision).push_back({opcode, 0, static_cast<int>(blocks_.size() - 1)});
    }
    void vertices(const std::vector<Point>& points, bool collision = false) {
        note(points);
        command_with(collision ? kOpCollisionVertices : kOpVertices, point_block(points), collision);
    }
    void normals(int16_t opcode, const std::vector<Normal>& normals, bool collision = false) {
        std::string out;
        u16(out, static_cast<uint16_t>(normals.size()));
        for (const Normal& n : normals) {
            u16(out, static_cast<uint16_t>(n.x));
            u16(out, static_cast<uint16_t>(n.y));
            u16(out, static_cast<uint16_t>(n.z));
        }
        command_with(opcode, std::move(out), collision);
    }
    void envmap_directions(const std::vector<Point>& directions) {
        command_with(kOpEnvmapCoords, point_block(directions));
    }
    // A sub-object: its offset from the parent and the first slots of its blocks.
    void push_sub_object(Point offset, int32_t vertex_base, int32_t normal_base, int32_t intensity_base = 0) {
        std::string out;
        for (int32_t v : {offset.x, offset.y, offset.z, vertex_base, normal_base, intensity_base})
            u32(out, static_cast<uint32_t>(v));
        command_with(kOpPushSubObject, std::move(out));
    }
    void lod_models(uint32_t table, const std::vector<uint32_t>& handles) {
        std::string out;
        u16(out, static_cast<uint16_t>(handles.size()));
        for (uint32_t h : handles) u32(out, h);
        command_with(static_cast<int16_t>(kOpLodModel + 4 * table), std::move(out));
    }
    void draw(std::unique_ptr<Tree> tree) { command_with(kOpDrawBsp, tree_bytes(*tree)); }
    void collision_tree(std::unique_ptr<Tree> tree) { collision_tree_ = tree_bytes(*tree); }

    std::string bytes() const {
        constexpr uint32_t kMain = 0x32, kCommand = 6;
        const uint32_t main_end = kMain + kCommand * static_cast<uint32_t>(main_.size()) + 2;
        const uint32_t collision_at = main_end;
        const uint32_t collision_end =
            collision_.empty() && collision_tree_.empty()
                ? collision_at
                : collision_at + kCommand * static_cast<uint32_t>(collision_.size()) + kCommand;
        std::vector<uint32_t> block_at;
        uint32_t at = collision_end;
        for (const std::string& b : blocks_) {
            block_at.push_back(at);
            at += static_cast<uint32_t>(b.size());
        }
        const uint32_t tree_at = at;

        std::string out;
        const int32_t r = radius != 0 ? radius : computed_radius();
        u32(out, static_cast<uint32_t>(r));
        for (int i = 0; i < 3; ++i) {
            u32(out, static_cast<uint32_t>(low_[i]));
            u32(out, static_cast<uint32_t>(high_[i]));
        }
        u32(out, static_cast<uint32_t>(sort_bias));
        u16(out, flags);
        u32(out, 0);                                        // the model word
        u32(out, static_cast<uint32_t>(r));                 // the radius's copy
        u32(out, collision_end == collision_at ? 0 : collision_at - 0x2a);
        u32(out, 0);                                        // no alternate stream
        auto put_stream = [&](const std::vector<Command>& commands) {
            for (const Command& c : commands) {
                u16(out, static_cast<uint16_t>(c.opcode));
                const auto operand_at = static_cast<uint32_t>(out.size());
                u32(out, c.block < 0 ? c.operand : block_at[static_cast<size_t>(c.block)] - operand_at);
            }
        };
        put_stream(main_);
        u16(out, static_cast<uint16_t>(kOpEnd));
        if (collision_end != collision_at) {
            put_stream(collision_);
            u16(out, static_cast<uint16_t>(kOpEnd));
            const auto operand_at = static_cast<uint32_t>(out.size());
            u32(out, tree_at - operand_at);
        }
        for (const std::string& b : blocks_) out += b;
        out += collision_tree_;
        return out;
    }

    // The offset of the plane through the model point q with the unit normal n (2.14): a point p (from the
    // model's origin) lies on the normal's side when ((p . n) >> 14) + offset is above 0; the drawing sees a
    // polygon of that plane from its normal's side, and the collision measures distances from it, by the same
    // offset.
    static int32_t plane_through(Point q, Normal n) {
        const int64_t dot = int64_t{q.x} * n.x + int64_t{q.y} * n.y + int64_t{q.z} * n.z;
        return static_cast<int32_t>(-(dot >> 14));
    }

    static void u16(std::string& out, uint16_t v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>(v >> 8);
    }
    static void u32(std::string& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    }

private:
    struct Command {
        int16_t opcode;
        uint32_t operand;
        int block;
    };
    std::vector<Command>& stream(bool collision) { return collision ? collision_ : main_; }

    static std::string point_block(const std::vector<Point>& points) {
        std::string out;
        u16(out, static_cast<uint16_t>(points.size()));
        for (const Point& p : points) {
            u32(out, static_cast<uint32_t>(p.x));
            u32(out, static_cast<uint32_t>(p.y));
            u32(out, static_cast<uint32_t>(p.z));
        }
        return out;
    }
    void note(const std::vector<Point>& points) {
        for (const Point& p : points) {
            const int32_t c[3] = {p.x, p.y, p.z};
            for (int i = 0; i < 3; ++i) {
                low_[i] = std::min(low_[i], c[i]);
                high_[i] = std::max(high_[i], c[i]);
            }
            radius2_ = std::max<int64_t>(radius2_, int64_t{p.x} * p.x + int64_t{p.y} * p.y + int64_t{p.z} * p.z);
        }
    }
    int32_t computed_radius() const {
        return std::max<int32_t>(1, static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(radius2_)))));
    }

    static std::string polygon_bytes(const Polygon& p) {
        const auto n = static_cast<uint16_t>(p.corners.size());
        const bool texels = p.kind != kKindFlat && p.kind != kKindTranslucent && p.kind != kKindShaded &&
                            p.kind != kKindEnvmap && p.kind != kKindNone && p.kind != kKindNoneSecond;
        const uint16_t tail = texels ? static_cast<uint16_t>(4 * n + 4)
                              : p.kind == kKindShaded ? static_cast<uint16_t>(2 * n + 2)
                              : p.kind == kKindEnvmap ? uint16_t{4}
                                                      : uint16_t{0};
        std::string out;
        u16(out, p.kind);
        u16(out, static_cast<uint16_t>(p.normal));
        u32(out, static_cast<uint32_t>(p.plane));
        u16(out, static_cast<uint16_t>(0x0e + 2 * n + tail));
        u16(out, p.colour);
        u16(out, n);
        for (uint16_t c : p.corners) u16(out, c);
        if (texels) {
            for (auto [u, v] : p.texels) {
                u16(out, static_cast<uint16_t>(u));
                u16(out, static_cast<uint16_t>(v));
            }
            u32(out, p.texture);
        } else if (p.kind == kKindShaded) {
            for (int16_t i : p.intensities) u16(out, static_cast<uint16_t>(i));
            u16(out, p.ramp);
        } else if (p.kind == kKindEnvmap) {
            u32(out, p.texture);
        }
        return out;
    }
    static std::string tree_bytes(const Tree& t) {
        std::string out;
        if (!t.front) {
            u16(out, static_cast<uint16_t>(t.polygons.size()));
            for (const Polygon& p : t.polygons) out += polygon_bytes(p);
            return out;
        }
        // A node: its tag, the normal, the plane, the offset of the second child (the front side, which the walk
        // takes first when the camera is on it) from the node's body, then the first child (the back side).
        const std::string back = tree_bytes(*t.back), front = tree_bytes(*t.front);
        u16(out, 0xffff);
        u16(out, static_cast<uint16_t>(t.normal));
        u32(out, static_cast<uint32_t>(t.plane));
        u16(out, static_cast<uint16_t>(8 + back.size()));
        return out + back + front;
    }

    std::vector<Command> main_, collision_;
    std::vector<std::string> blocks_;
    std::string collision_tree_;
    int32_t low_[3] = {0, 0, 0}, high_[3] = {0, 0, 0};
    int64_t radius2_ = 1;
};

}  // namespace whole_run
