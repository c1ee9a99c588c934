// The collision queries of both engine builds: a sphere or a moving segment tested against objects, first by
// their bounds, then by their model's collision stream (which places the collision vertices and normals in the
// world) and the polygons of the tree the stream ends with. Every polygon hit appends one hit record, at most
// ten; the planes of the stored hits are read afterwards.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include <emmintrin.h>

#include "cpu/x87.h"
#include "engine/collision/collision_addresses.h"
#include "engine/geometry/fixed_point.h"

namespace engine {

using namespace recomp;

namespace {

// CollisionQuery.
enum : uint32_t {
    kObjectMode = 0x000,
    kTreeRoot = 0x004,
    kCentre = 0x00c,
    kRadius = 0x018,
    kMinDistance = 0x01c,
    kHalfMove = 0x020,
    kHitCount = 0x02c,
    kTestPoint = 0x034,
    kPendingHit = 0x040,
    kHits = 0x05c,
    kSortedWindow = 0x174,
    kSortedStride = 0x178,
    kSortedMode = 0x17c,
    kSortedCount = 0x180,
    kSortedStart = 0x184,
    kSortedStartIndex = 0x188,
    kSortedHitIndex = 0x18c,
    kArrayEnd = 0x190,
    kArrayStride = 0x194,
    kArrayMode = 0x198,
    kArrayStart = 0x19c,
    kArrayHit = 0x1a0,
    kStatus = 0x1a4,
    kLeafLeft = 0x1a8,
    kTreeResult = 0x1ac,
    kCrossingOffset = 0x1b0,
    kCrossingScratch = 0x1bc,
    kPolyMin = 0x1cc,
    kPolyMax = 0x1d8,
    kVertexList = 0x1e4,
};
// CollisionHit: object position, normal, plane offset.
constexpr uint32_t kHitPosition = 0x00, kHitNormal = 0x0c, kHitPlane = 0x18, kHitSize = 28, kMaxHits = 10;
constexpr uint32_t kPlaneSize = 16;

constexpr int32_t kModeBounds = 0, kModeSegment = 2;
constexpr uint32_t kStatusNone = 0, kStatusBounds = 1, kStatusHit = 2;

// ObjectRecord and ModelHeader.
constexpr uint32_t kObjectHandle = 0x08, kObjectRadius = 0x0c, kObjectPosition = 0x10, kObjectSortY = 0x14;
constexpr uint32_t kModelExtents = 0x04, kModelFlags = 0x20, kModelCollisionStream = 0x2a, kBoxTestFlag = 4;
// PolygonRecord.
constexpr uint32_t kPolygonNormal = 0x02, kPolygonPlane = 0x04, kPolygonLength = 0x08, kPolygonCorners = 0x0c,
                   kPolygonVertexNumbers = 0x0e;

// Limits on data the routines otherwise trust. The vertex list behind the block has room for the corners of
// the largest polygon of the models; we take that to be 32 corners (a polygon with more, or with none, is
// missed). A collision stream runs at most 65,536 commands; a tree walk visits at most 65,536 subtrees, none
// deeper than 1,024; a leaf tag of 0 holds no polygon.
constexpr uint32_t kMaxPolygonCorners = 32;
constexpr uint32_t kMaxStreamCommands = 1u << 16;
constexpr unsigned kMaxTreeSubtrees = 1u << 16, kMaxTreeDepth = 1024;

struct Query {
    CpuContext& ctx;
    EngineBuild build;
    uint32_t return_to;
    // 1.0 / dn of the last crossing computed: the polygons of a model share few normals, and a segment query
    // divides by the same dn again and again.
    int32_t reciprocal_of = 0;
    double reciprocal = 0.0;

    uint32_t at(uint32_t field) const { return at::collision_query[build] + field; }
    int32_t get(uint32_t field, uint32_t i = 0) const { return read_i32(ctx, at(field) + 4 * i); }
    void set(uint32_t field, int32_t value) { write32(ctx, at(field), static_cast<uint32_t>(value)); }
    void set(uint32_t field, uint32_t i, int32_t value) { write32(ctx, at(field) + 4 * i, static_cast<uint32_t>(value)); }
    uint32_t word(uint32_t field) const { return read32(ctx, at(field)); }
    void put(uint32_t field, uint32_t value) { write32(ctx, at(field), value); }
};

int64_t dot(int32_t a0, int32_t a1, int32_t a2, int32_t b0, int32_t b1, int32_t b2) {
    return static_cast<int64_t>(static_cast<uint64_t>(fixed::product(a0, b0)) + static_cast<uint64_t>(fixed::product(a1, b1)) +
                                static_cast<uint64_t>(fixed::product(a2, b2)));
}

// Guest loads and stores through a base pointer held in a local, so that the compiler need not fetch it again
// after every store (each store may alias anything). They do the same accesses, in the same order, as the
// context's read and write helpers.
template <typename T>
inline T load(const uint8_t* m, uint32_t address) {
    T v;
    std::memcpy(&v, m + address, sizeof(T));
    return v;
}
template <typename T>
inline void store(uint8_t* m, uint32_t address, T v) {
    std::memcpy(m + address, &v, sizeof(T));
}

// fist under the context's rounding control: the usual round-to-nearest case of a value well inside the i32
// range done here in the same exact way (truncate, then the exact fraction decides), everything else by the
// x87 helper.
inline int32_t to_i32(const CpuContext& ctx, unsigned rc, double x) {
    if (rc == 0 && std::fabs(x) < 2147483647.0) {
        int64_t i = static_cast<int64_t>(x);
        const double frac = x - static_cast<double>(i), size = std::fabs(frac);
        // Without branches: the fraction's side is as good as random.
        const int64_t away = static_cast<int64_t>(size > 0.5) | (static_cast<int64_t>(size == 0.5) & i & 1);
        const int64_t side = static_cast<int64_t>(frac > 0) - static_cast<int64_t>(frac < 0);
        return static_cast<int32_t>(i + away * side);
    }
    return fpu_to_i32(ctx, x);
}

// The polygon's normal, from the normal table by its signed number, into the pending hit.
void polygon_normal(Query& q, uint32_t polygon, int32_t n[3]) {
    uint8_t* const m = q.ctx.mem;
    const int16_t k = load<int16_t>(m, polygon + kPolygonNormal);
    const uint32_t magnitude = static_cast<uint32_t>(k < 0 ? -static_cast<int32_t>(k) : k);
    const uint32_t entry = at::collision_normals[q.build] + 6 * (magnitude - 1);
    const uint32_t out = q.at(kPendingHit + kHitNormal);
    for (uint32_t a = 0; a < 3; ++a) {
        n[a] = load<int16_t>(m, entry + 2 * a);
        if (k < 0) n[a] = fixed::neg32(n[a]);
        store<int32_t>(m, out + 4 * a, n[a]);
    }
}

// ((test_point - object position) . n) >> 14, plus the polygon's plane offset.
int32_t plane_distance(Query& q, uint32_t polygon, const int32_t n[3]) {
    const uint8_t* const m = q.ctx.mem;
    const uint32_t point = q.at(kTestPoint), position = q.at(kPendingHit + kHitPosition);
    int32_t r[3];
    for (uint32_t a = 0; a < 3; ++a) r[a] = fixed::sub32(load<int32_t>(m, point + 4 * a), load<int32_t>(m, position + 4 * a));
    return fixed::add32(fixed::shift14(dot(r[0], r[1], r[2], n[0], n[1], n[2])), load<int32_t>(m, polygon + kPolygonPlane));
}

int32_t sphere_distance(Query& q, uint32_t polygon) {
    int32_t n[3];
    polygon_normal(q, polygon, n);
    return plane_distance(q, polygon, n);
}

// Where the segment crosses the polygon's plane: true with the point, or false when |t| > 1 (parallel included).
bool segment_crossing(Query& q, uint32_t polygon, int32_t point[3]) {
    int32_t n[3];
    polygon_normal(q, polygon, n);
    uint8_t* const m = q.ctx.mem;
    const uint32_t half = q.at(kHalfMove);
    const int32_t h0 = load<int32_t>(m, half), h1 = load<int32_t>(m, half + 4), h2 = load<int32_t>(m, half + 8);
    const int32_t dn = fixed::shift14(dot(h0, h1, h2, n[0], n[1], n[2]));
    const int32_t dist = plane_distance(q, polygon, n);
    if (dn != q.reciprocal_of || q.reciprocal == 0.0) {
        q.reciprocal_of = dn;
        q.reciprocal = 1.0 / static_cast<double>(dn);
    }
    const double t = q.reciprocal * -static_cast<double>(dist);
    const float t32 = static_cast<float>(t);
    const uint32_t scratch = q.at(kCrossingScratch);
    store<float>(m, scratch, t32);
    if ((load<uint32_t>(m, scratch) & 0x7fffffffu) > 0x3f800000u) return false;
    const unsigned rc = (q.ctx.fpu_control >> 10) & 3u;
    const uint32_t offsets = q.at(kCrossingOffset), test_point = q.at(kTestPoint);
    for (uint32_t a = 0; a < 3; ++a) {
        const int32_t offset = to_i32(q.ctx, rc, static_cast<double>(load<int32_t>(m, half + 4 * a)) * t);
        store<int32_t>(m, offsets + 4 * a, offset);
        point[a] = fixed::add32(load<int32_t>(m, test_point + 4 * a), offset);
    }
    return true;
}

// The polygon's corners into the vertex list (count, corners, the first again) and their box. False (nothing
// written) for a polygon without corners or with more than the list holds.
bool gather_corners(Query& q, uint32_t polygon, int32_t low[3], int32_t high[3]) {
    uint8_t* const m = q.ctx.mem;
    const uint32_t n = load<uint16_t>(m, polygon + kPolygonCorners);
    if (n == 0 || n > kMaxPolygonCorners) return false;
    int32_t low0 = 0x7fffffff, low1 = 0x7fffffff, low2 = 0x7fffffff;
    int32_t high0 = -0x7fffffff, high1 = -0x7fffffff, high2 = -0x7fffffff;
    const uint32_t list = q.at(kVertexList) + 4;
    const uint32_t vertices = at::collision_vertices[q.build];
    store<uint32_t>(m, list - 4, n);
    for (uint32_t i = 0; i <= n; ++i) {
        const uint32_t number = load<uint16_t>(m, polygon + kPolygonVertexNumbers + 2 * (i == n ? 0 : i));
        const uint32_t vertex = vertices + 12 * number, out = list + 12 * i;
        const int32_t x = load<int32_t>(m, vertex);
        store<int32_t>(m, out, x);
        const int32_t y = load<int32_t>(m, vertex + 4);
        store<int32_t>(m, out + 4, y);
        const int32_t z = load<int32_t>(m, vertex + 8);
        store<int32_t>(m, out + 8, z);
        low0 = x < low0 ? x : low0, high0 = x > high0 ? x : high0;
        low1 = y < low1 ? y : low1, high1 = y > high1 ? y : high1;
        low2 = z < low2 ? z : low2, high2 = z > high2 ? z : high2;
    }
    const uint32_t box_low = q.at(kPolyMin), box_high = q.at(kPolyMax);
    store<int32_t>(m, box_low, low0);
    store<int32_t>(m, box_high, high0);
    store<int32_t>(m, box_low + 4, low1);
    store<int32_t>(m, box_high + 4, high1);
    store<int32_t>(m, box_low + 8, low2);
    store<int32_t>(m, box_high + 8, high2);
    low[0] = low0, low[1] = low1, low[2] = low2;
    high[0] = high0, high[1] = high1, high[2] = high2;
    return true;
}

// -1 when every edge of the vertex list has the test point on its inner side in the plane the normal faces most.
uint32_t edge_signs(Query& q) {
    int32_t n[3], m[3];
    for (uint32_t a = 0; a < 3; ++a) {
        n[a] = q.get(kPendingHit + kHitNormal, a);
        m[a] = n[a] < 0 ? fixed::neg32(n[a]) : n[a];
    }
    uint32_t u, w;
    bool flip;
    if (m[2] >= m[0] && m[2] >= m[1]) {
        u = 0, w = 1, flip = n[2] < 0;
    } else if (m[1] >= m[0]) {
        u = 0, w = 2, flip = n[1] >= 0;
    } else {
        u = 1, w = 2, flip = n[0] < 0;
    }
    const uint32_t count = q.word(kVertexList);
    for (uint32_t i = 0; i < count && i < kMaxPolygonCorners; ++i) {
        const uint32_t vi = kVertexList + 4 + 12 * i, vj = vi + 12;
        const int32_t au = fixed::sub32(q.get(vi, u), q.get(kTestPoint, u)), aw = fixed::sub32(q.get(vi, w), q.get(kTestPoint, w));
        const int32_t bu = fixed::sub32(q.get(vj, u), q.get(kTestPoint, u)), bw = fixed::sub32(q.get(vj, w), q.get(kTestPoint, w));
        const int64_t cross = static_cast<int64_t>(static_cast<uint64_t>(fixed::product(au, bw)) +
                                                   static_cast<uint64_t>(fixed::product(fixed::neg32(bu), aw)));
        if ((cross < 0) == flip) return 0;
    }
    return 0xffffffffu;
}

// Calls a routine of the queries through the guest function table with ESI = the polygon (or node, or object):
// its EAX. The polygon tests call one another this way, as the walk calls the polygon test.
uint32_t call_routine(Query& q, const BuildAddress& routine, uint32_t esi) {
    q.ctx.esi = esi;
    call(q.ctx, routine[q.build], q.return_to);
    return q.ctx.eax;
}

// -1 when test_point lies inside the polygon, by its corners' box widened by the radius and then its edges; 0
// for a polygon whose corners are not gathered.
uint32_t point_inside(Query& q, uint32_t polygon) {
    q.ctx.edi = q.at(kVertexList);
    call_routine(q, at::gather_polygon_corners, polygon);
    const uint32_t n = read16(q.ctx, polygon + kPolygonCorners);
    if (n == 0 || n > kMaxPolygonCorners) return 0;
    const int32_t r = q.get(kRadius);
    for (uint32_t a = 0; a < 3; ++a) {
        const int32_t p = q.get(kTestPoint, a);
        if (fixed::add32(p, r) < q.get(kPolyMin, a) || fixed::sub32(p, r) > q.get(kPolyMax, a)) return 0;
    }
    call(q.ctx, at::edge_sign_test[q.build], q.return_to);
    return q.ctx.eax;
}

// 2 when the query hits the polygon (the hit stored while fewer than ten are), else 0: the plane test of the
// query's form, then the point's test against the polygon.
uint32_t polygon_hit(Query& q, uint32_t polygon) {
    for (uint32_t a = 0; a < 3; ++a) q.set(kTestPoint, a, q.get(kCentre, a));
    if (q.get(kObjectMode) != kModeSegment) {
        const int32_t dist = static_cast<int32_t>(call_routine(q, at::sphere_plane_distance, polygon));
        if (dist > q.get(kRadius) || dist < q.get(kMinDistance)) return 0;
    } else {
        call_routine(q, at::segment_plane_crossing, polygon);
        if (q.ctx.zf != 0) return 0;
        const uint32_t point[3] = {q.ctx.eax, q.ctx.ebx, q.ctx.ecx};
        for (uint32_t a = 0; a < 3; ++a) q.put(kTestPoint + 4 * a, point[a]);
    }
    if (call_routine(q, at::point_in_polygon, polygon) == 0) return 0;
    const uint32_t count = q.word(kHitCount);
    if (count < kMaxHits) {
        q.set(kPendingHit + kHitPlane, read_i32(q.ctx, polygon + kPolygonPlane));
        for (uint32_t i = 0; i < kHitSize / 4; ++i) q.put(kHits + kHitSize * count + 4 * i, q.word(kPendingHit + 4 * i));
        q.put(kHitCount, count + 1);
    }
    q.put(kStatus, kStatusHit);
    return kStatusHit;
}

// The block and the collision tables lie apart: no store of a polygon test lands in a table, so a table read
// gives the same whenever it is made. A vertex number reaches 12 x 65,535 bytes past its table, and a vertex
// is read 16 bytes wide below; a normal number 6 x 32,768 bytes past (6 bytes before for the number 0).
constexpr uint32_t kBlockEnd = kVertexList + 4 + 12 * (kMaxPolygonCorners + 1);
constexpr bool tables_apart(EngineBuild b) {
    const uint32_t block = at::collision_query[b], vertices = at::collision_vertices[b], normals = at::collision_normals[b];
    return vertices >= block + kBlockEnd && normals - 6 >= block + kBlockEnd;
}
static_assert(tables_apart(EngineBuild::software) && tables_apart(EngineBuild::glide));

// True when the record of a polygon with this many corners lies wholly outside the query block, so that no store
// of the tests changes it.
bool apart_from_block(const Query& q, uint32_t polygon, uint32_t corners) {
    const uint32_t record_end = polygon + kPolygonVertexNumbers + 2 * corners;
    const uint32_t b = q.at(0);
    return record_end >= polygon && (record_end <= b || polygon >= b + kBlockEnd);
}

// What the plain test of a polygon that misses leaves in the block: the test point, the normal, the crossing
// scratch (segment form), the crossing offsets when it crossed, and the vertex list and box when it gathered.
struct MissOutcome {
    int32_t point[3], normal[3], offsets[3];
    float scratch;
    bool crossed, gathered;
};

// The query's fields that no polygon test writes, read once for a leaf: the form, the centre, its offset from
// the object position, the radius, the sphere form's lowest distance, the half movement, the rounding control.
struct QueryView {
    bool segment;
    int32_t centre[3], relative[3], radius, min_distance, half[3];
    unsigned rc;

    explicit QueryView(const Query& q) {
        const uint8_t* const m = q.ctx.mem;
        const uint32_t b = q.at(0);
        segment = load<int32_t>(m, b + kObjectMode) == kModeSegment;
        for (uint32_t a = 0; a < 3; ++a) {
            centre[a] = load<int32_t>(m, b + kCentre + 4 * a);
            relative[a] = fixed::sub32(centre[a], load<int32_t>(m, b + kPendingHit + kHitPosition + 4 * a));
            half[a] = load<int32_t>(m, b + kHalfMove + 4 * a);
        }
        radius = load<int32_t>(m, b + kRadius);
        min_distance = load<int32_t>(m, b + kMinDistance);
        rc = (q.ctx.fpu_control >> 10) & 3u;
    }
};

// True when the polygon surely misses, with what its plain test would have stored in `o`; false when it may hit.
// For polygons apart from the block (the test makes no store).
bool misses_quietly(Query& q, const QueryView& v, uint32_t polygon, MissOutcome& o) {
    const uint8_t* const m = q.ctx.mem;
    const uint32_t corners = load<uint16_t>(m, polygon + kPolygonCorners);
    const int32_t* const centre = v.centre;
    const int32_t radius = v.radius;
    const int16_t k = load<int16_t>(m, polygon + kPolygonNormal);
    const uint32_t magnitude = static_cast<uint32_t>(k < 0 ? -static_cast<int32_t>(k) : k);
    const uint32_t entry = at::collision_normals[q.build] + 6 * (magnitude - 1);
    int32_t* const n = o.normal;
    for (uint32_t a = 0; a < 3; ++a) {
        n[a] = load<int16_t>(m, entry + 2 * a);
        if (k < 0) n[a] = fixed::neg32(n[a]);
    }
    const int32_t dist = fixed::add32(fixed::shift14(dot(v.relative[0], v.relative[1], v.relative[2], n[0], n[1], n[2])),
                                      load<int32_t>(m, polygon + kPolygonPlane));
    int32_t* const point = o.point;
    for (uint32_t a = 0; a < 3; ++a) point[a] = centre[a];
    o.scratch = 0.0f;
    o.crossed = o.gathered = false;
    if (!v.segment) {
        if (dist > radius || dist < v.min_distance) return true;
    } else {
        const int32_t* const half = v.half;
        const int32_t dn = fixed::shift14(dot(half[0], half[1], half[2], n[0], n[1], n[2]));
        if (dn != q.reciprocal_of || q.reciprocal == 0.0) {
            q.reciprocal_of = dn;
            q.reciprocal = 1.0 / static_cast<double>(dn);
        }
        const double t = q.reciprocal * -static_cast<double>(dist);
        o.scratch = static_cast<float>(t);
        if ((std::bit_cast<uint32_t>(o.scratch) & 0x7fffffffu) > 0x3f800000u) return true;
        o.crossed = true;
        for (uint32_t a = 0; a < 3; ++a) {
            o.offsets[a] = to_i32(q.ctx, v.rc, static_cast<double>(half[a]) * t);
            point[a] = fixed::add32(centre[a], o.offsets[a]);
        }
    }
    if (corners == 0 || corners > kMaxPolygonCorners) return true;
    o.gathered = true;
    const uint32_t vertices = at::collision_vertices[q.build];
    int32_t low0 = 0x7fffffff, low1 = 0x7fffffff, low2 = 0x7fffffff, high0 = -0x7fffffff, high1 = -0x7fffffff,
            high2 = -0x7fffffff;
    for (uint32_t i = 0; i < corners; ++i) {
        const uint32_t vertex = vertices + 12 * load<uint16_t>(m, polygon + kPolygonVertexNumbers + 2 * i);
        const int32_t x = load<int32_t>(m, vertex), y = load<int32_t>(m, vertex + 4), z = load<int32_t>(m, vertex + 8);
        low0 = std::min(low0, x), high0 = std::max(high0, x);
        low1 = std::min(low1, y), high1 = std::max(high1, y);
        low2 = std::min(low2, z), high2 = std::max(high2, z);
    }
    const int32_t low[3] = {low0, low1, low2}, high[3] = {high0, high1, high2};
    bool outside = false;
    for (uint32_t a = 0; a < 3; ++a)
        outside |= fixed::add32(point[a], radius) < low[a] || fixed::sub32(point[a], radius) > high[a];
    return outside;
}

// Where the query can reach: every point it can test (the centre in the sphere form; in the segment form a
// point of the segment, the rounding of the crossing offsets included) widened by the radius on each axis. A
// polygon whose corners all lie beyond one face of this box fails the plain test's box check wherever its plane
// lies. Not usable when a sum of the plain test could wrap.
struct Reach {
    bool usable = false;
    __m128i above{}, below{};  // x, y, z and a lane that is never looked at
};

Reach reach_of(const QueryView& v) {
    alignas(16) int32_t above[4] = {}, below[4] = {};
    Reach reach;
    const int64_t radius = v.radius;
    for (uint32_t a = 0; a < 3; ++a) {
        const int64_t c = v.centre[a];
        int64_t e = 0;
        if (v.segment) {
            // |t| <= 1 + 2^-24 once the crossing is taken, and the integer store rounds by less than 1.
            const int64_t h = std::abs(static_cast<int64_t>(v.half[a]));
            e = h + (h >> 20) + 2;
        }
        if (std::abs(c) + e + std::abs(radius) >= 0x7fffffff) return reach;
        above[a] = static_cast<int32_t>(c + e + radius);
        below[a] = static_cast<int32_t>(c - e - radius);
    }
    reach.usable = true;
    reach.above = _mm_load_si128(reinterpret_cast<const __m128i*>(above));
    reach.below = _mm_load_si128(reinterpret_cast<const __m128i*>(below));
    return reach;
}

// True when the polygon surely misses by its corners alone (or has a count of corners that is never gathered).
// Reads only the polygon's count and vertex numbers and the vertex table.
bool out_of_reach(const Reach& reach, const uint8_t* m, uint32_t vertices, uint32_t polygon, uint32_t corners) {
    if (corners == 0 || corners > kMaxPolygonCorners) return true;
    __m128i beyond_above = _mm_set1_epi32(-1), beyond_below = beyond_above;
    const auto corner = [&](uint32_t i) {
        const uint32_t vertex = vertices + 12 * load<uint16_t>(m, polygon + kPolygonVertexNumbers + 2 * i);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + vertex));
        beyond_above = _mm_and_si128(beyond_above, _mm_cmpgt_epi32(v, reach.above));
        beyond_below = _mm_and_si128(beyond_below, _mm_cmpgt_epi32(reach.below, v));
    };
    uint32_t i = 0;
    for (; i + 2 <= corners; i += 2) corner(i), corner(i + 1);
    if (i < corners) corner(i);
    return (_mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(beyond_above, beyond_below))) & 7) != 0;
}

// A run of polygons of a leaf that miss, in order, tested without a store. What their plain tests would have
// left behind is the work of the last few: the last one's test point, normal and scratch, the last crossing's
// offsets, and the vertex lists still showing (the last gathered list, then earlier longer ones). Those are
// found from the end of the run and written once. `most` is the largest count of corners up to the list's room
// in the run.
void write_leftovers(Query& q, const QueryView& v, std::vector<uint32_t>& run, uint32_t most) {
    if (run.empty()) return;
    uint8_t* const m = q.ctx.mem;
    const uint32_t b = q.at(0);
    const bool segment = v.segment;
    bool offsets_wanted = segment;
    uint32_t shown = 0;  // corners of the vertex lists the later polygons leave
    uint32_t showing[kMaxPolygonCorners], showing_count = 0;  // from the last gathered back
    MissOutcome o;
    for (size_t i = run.size(); i-- > 0;) {
        const uint32_t polygon = run[i];
        const bool last = i + 1 == run.size();
        if (!last && !offsets_wanted && shown >= most) break;
        const uint32_t corners = load<uint16_t>(m, polygon + kPolygonCorners);
        if (!last && !offsets_wanted && !(corners > shown && corners <= kMaxPolygonCorners)) continue;
        misses_quietly(q, v, polygon, o);
        if (last) {
            for (uint32_t a = 0; a < 3; ++a) {
                store<int32_t>(m, b + kTestPoint + 4 * a, o.point[a]);
                store<int32_t>(m, b + kPendingHit + kHitNormal + 4 * a, o.normal[a]);
            }
            if (segment) store<float>(m, b + kCrossingScratch, o.scratch);
        }
        if (offsets_wanted && o.crossed) {
            for (uint32_t a = 0; a < 3; ++a) store<int32_t>(m, b + kCrossingOffset + 4 * a, o.offsets[a]);
            offsets_wanted = false;
        }
        if (o.gathered && corners > shown) {
            showing[showing_count++] = polygon;
            shown = corners;
        }
    }
    int32_t low[3], high[3];
    while (showing_count > 0) gather_corners(q, showing[--showing_count], low, high);
    run.clear();
}

void walk_leaf(Query& q, uint32_t body, int32_t count) {
    q.set(kLeafLeft, count);
    const QueryView view(q);
    const Reach reach = reach_of(view);
    const uint8_t* const m = q.ctx.mem;
    const uint32_t vertices = at::collision_vertices[q.build];
    static thread_local std::vector<uint32_t> run;
    run.clear();
    uint32_t polygon = body, most = 0;
    MissOutcome o;
    for (int32_t left = count; left > 0; --left) {
        const uint32_t corners = load<uint16_t>(m, polygon + kPolygonCorners);
        if (apart_from_block(q, polygon, corners) &&
            ((reach.usable && out_of_reach(reach, m, vertices, polygon, corners)) || misses_quietly(q, view, polygon, o))) {
            enter_in_place(q.ctx, at::collide_polygon[q.build]);
            run.push_back(polygon);
            if (corners <= kMaxPolygonCorners && corners > most) most = corners;
        } else {
            write_leftovers(q, view, run, most);
            most = 0;
            const uint32_t result = call_routine(q, at::collide_polygon, polygon);
            if (result != 0) q.put(kTreeResult, result);
        }
        polygon += read16(q.ctx, polygon + kPolygonLength);
        q.set(kLeafLeft, left - 1);
    }
    write_leftovers(q, view, run, most);
}

void walk_tree(Query& q, uint32_t tag, unsigned depth, unsigned& subtrees_left) {
    if (depth > kMaxTreeDepth || subtrees_left == 0) return;
    --subtrees_left;
    const int16_t value = read_i16(q.ctx, tag);
    const uint32_t body = tag + 2;
    if (value < 0) {
        walk_tree(q, body + 8, depth + 1, subtrees_left);
        walk_tree(q, body + static_cast<uint32_t>(static_cast<int32_t>(read_i16(q.ctx, body + 6))), depth + 1, subtrees_left);
        return;
    }
    walk_leaf(q, body, value);
}

uint32_t search_tree(Query& q, uint32_t tag) {
    unsigned subtrees_left = kMaxTreeSubtrees;
    walk_tree(q, tag, 0, subtrees_left);
    return q.word(kTreeResult);
}

bool outside_bounds(Query& q, uint32_t object, uint32_t model) {
    const int32_t r = q.get(kRadius);
    const bool box = (read16(q.ctx, model + kModelFlags) & kBoxTestFlag) != 0;
    const int32_t s = fixed::add32(r, read_i32(q.ctx, object + kObjectRadius));
    for (uint32_t a = 0; a < 3; ++a) {
        const int32_t p = read_i32(q.ctx, object + kObjectPosition + 4 * a), c = q.get(kCentre, a);
        if (box) {
            const int32_t low = read_i32(q.ctx, model + kModelExtents + 8 * a);
            const int32_t high = read_i32(q.ctx, model + kModelExtents + 8 * a + 4);
            if (fixed::add32(p, low) > fixed::add32(c, r) || fixed::add32(p, high) < fixed::sub32(c, r)) return true;
        } else {
            const int32_t d = fixed::sub32(c, p);
            if (d > s || d < fixed::neg32(s)) return true;
        }
    }
    return false;
}

// The collision stream from its first command; the address of the polygon tree its end command names, or 0.
uint32_t run_collision_stream(Query& q, uint32_t stream) {
    const uint32_t table = at::command_table[q.build];
    const uint32_t kept_ebp = q.ctx.ebp;
    uint32_t p = stream, tree = 0;
    for (uint32_t commands = 0; commands < kMaxStreamCommands; ++commands) {
        const int16_t opcode = read_i16(q.ctx, p);
        const uint32_t o = p + 2;
        const uint32_t operand = read32(q.ctx, o);
        if (opcode < 0) {
            tree = operand == 0 ? 0 : o + operand;
            break;
        }
        q.ctx.eax = operand;
        q.ctx.esi = o + operand;
        q.ctx.ebx = static_cast<uint32_t>(static_cast<int32_t>(opcode));
        push32(q.ctx, o);
        call(q.ctx, read32(q.ctx, table + static_cast<uint32_t>(opcode)), q.return_to);
        pop32(q.ctx);
        p = o + 4;
    }
    q.ctx.ebp = kept_ebp;
    return tree;
}

uint32_t collide(Query& q, uint32_t object, int32_t mode) {
    const uint32_t model = read32(q.ctx, at::handle_table[q.build] + 4 * read32(q.ctx, object + kObjectHandle));
    if (model == 0 || outside_bounds(q, object, model)) return 0;
    write32(q.ctx, at::current_model[q.build], model);
    write32(q.ctx, at::current_object[q.build], object);
    q.set(kObjectMode, mode);
    if (mode == kModeBounds) {
        q.put(kStatus, kStatusBounds);
        return kStatusBounds;
    }
    for (uint32_t a = 0; a < 3; ++a) {
        const uint32_t p = read32(q.ctx, object + kObjectPosition + 4 * a);
        q.put(kPendingHit + kHitPosition + 4 * a, p);
        write32(q.ctx, at::current_position[q.build] + 4 * a, p);
    }
    const uint32_t field = model + kModelCollisionStream;
    const uint32_t offset = read32(q.ctx, field);
    if (offset == 0) return 0;
    const uint32_t tree = run_collision_stream(q, field + offset);
    if (tree == 0) return 0;
    q.put(kTreeRoot, tree);
    call(q.ctx, at::search_polygon_tree_entry[q.build], q.return_to);
    return q.ctx.eax;
}

// collide_object through the guest function table.
uint32_t collide_entered(Query& q, uint32_t object, int32_t mode) {
    q.ctx.ebx = static_cast<uint32_t>(mode);
    return call_routine(q, at::collide_object, object);
}

}  // namespace

// EAX, EBX, ECX = centre, EDX = radius, EDI = the lowest plane distance that still hits: a sphere query, no hits.
ENGINE_FUNCTION(set_collision_query) {
    Query q{ctx, build, here};
    q.set(kCentre, 0, static_cast<int32_t>(ctx.eax));
    q.set(kCentre, 1, static_cast<int32_t>(ctx.ebx));
    q.set(kCentre, 2, static_cast<int32_t>(ctx.ecx));
    q.put(kRadius, ctx.edx);
    q.put(kMinDistance, ctx.edi);
    q.put(kHitCount, 0);
    return_cdecl_void(ctx);
}

// ESI = start, EDI = movement, EAX = diameter: the sphere around the segment's middle with half the movement; a
// diameter below 2 takes the length of the half movement.
ENGINE_FUNCTION(set_collision_segment) {
    Query q{ctx, build, here};
    const uint32_t start = ctx.esi, movement = ctx.edi;
    q.set(kRadius, static_cast<int32_t>(ctx.eax) >> 1);
    int32_t half[3];
    for (uint32_t a = 0; a < 3; ++a) {
        half[a] = read_i32(ctx, movement + 4 * a) >> 1;
        q.set(kHalfMove, a, half[a]);
    }
    if (q.get(kRadius) <= 0) {
        ctx.eax = static_cast<uint32_t>(half[0]);
        ctx.ebx = static_cast<uint32_t>(half[1]);
        ctx.ecx = static_cast<uint32_t>(half[2]);
        call(ctx, at::vector_length[build], here);
        q.put(kRadius, ctx.eax);
    }
    for (uint32_t a = 0; a < 3; ++a) q.set(kCentre, a, fixed::add32(read_i32(ctx, start + 4 * a), half[a]));
    q.put(kHitCount, 0);
    return_cdecl_void(ctx);
}

// ESI = elements sorted by their world y, EAX = count, EDX = stride, EBX = mode, ECX = window, EDI = index out:
// every element within the window of the query's y is tested, from the bisection's place down, then up.
ENGINE_FUNCTION(collide_sorted_objects) {
    Query q{ctx, build, here};
    const uint32_t first = ctx.esi, stride = ctx.edx, index_out = ctx.edi;
    const int32_t count = static_cast<int32_t>(ctx.eax), mode = static_cast<int32_t>(ctx.ebx),
                  window = static_cast<int32_t>(ctx.ecx);
    const uint32_t kept_ebp = ctx.ebp;
    q.put(kStatus, kStatusNone);
    q.set(kSortedWindow, window);
    q.put(kSortedStride, stride);
    q.set(kSortedMode, mode);
    q.set(kSortedCount, count);
    if (count <= 0) {
        ctx.eax = 0;
        return return_cdecl_void(ctx);
    }
    auto element = [&](int32_t i) { return first + static_cast<uint32_t>(i) * stride; };
    auto y_of = [&](int32_t i) { return read_i32(ctx, element(i) + kObjectSortY); };
    const int32_t centre_y = q.get(kCentre, 1);
    int32_t lo = 0, hi = count - 1;
    while (((hi - lo) >> 1) != 0) {
        const int32_t mid = lo + ((hi - lo) >> 1);
        if (y_of(mid) >= centre_y) hi = mid; else lo = mid;
    }
    q.put(kSortedStart, element(lo));
    q.set(kSortedStartIndex, lo);
    auto test = [&](int32_t i) {
        int32_t d = fixed::sub32(y_of(i), centre_y);
        if (d <= 0) d = fixed::neg32(d);
        if (d > window) return false;
        if (collide_entered(q, element(i), mode) != 0) q.set(kSortedHitIndex, i);
        return true;
    };
    for (int32_t i = lo; i >= 0 && test(i); --i) {
    }
    for (int32_t i = lo + 1; i < count && test(i); ++i) {
    }
    ctx.ebp = kept_ebp;
    const uint32_t status = q.word(kStatus);
    if (status != 0) write32(ctx, index_out, q.word(kSortedHitIndex));
    ctx.eax = status;
    return_cdecl_void(ctx);
}

// ESI = elements, EAX = count, EDX = stride, EBX = mode, EDI = index out: each element from the first is tested
// while its address lies below the array's end, first + count x stride in 32 bits; a stride of 0, or an end that
// wraps to the first element or below it, tests none (status 0, the index untouched). The index is the last hit
// element's. The walk never tests more than count elements: the end is itself one of the addresses it steps to.
ENGINE_FUNCTION(collide_object_array) {
    Query q{ctx, build, here};
    const uint32_t first = ctx.esi, stride = ctx.edx, index_out = ctx.edi;
    const int32_t count = static_cast<int32_t>(ctx.eax), mode = static_cast<int32_t>(ctx.ebx);
    const uint32_t kept_ebp = ctx.ebp;
    q.put(kStatus, kStatusNone);
    if (count <= 0) {
        ctx.eax = 0;
        return return_cdecl_void(ctx);
    }
    const uint32_t end = first + static_cast<uint32_t>(count) * stride;
    q.put(kArrayEnd, end);
    q.put(kArrayStride, stride);
    q.set(kArrayMode, mode);
    q.put(kArrayStart, first);
    for (uint32_t element = first; element < end; element += stride) {
        if (collide_entered(q, element, mode) != 0) q.put(kArrayHit, element);
    }
    ctx.ebp = kept_ebp;
    const uint32_t status = q.word(kStatus);
    // A status other than 0 comes from an element's test, so the stride is not 0 here.
    if (status != 0) write32(ctx, index_out, (q.word(kArrayHit) - first) / stride);
    ctx.eax = status;
    return_cdecl_void(ctx);
}

// ESI = object, EBX = mode: EAX = the status of its test.
ENGINE_FUNCTION(collide_one_object) {
    Query q{ctx, build, here};
    const uint32_t kept_ebp = ctx.ebp;
    q.put(kStatus, kStatusNone);
    collide_entered(q, ctx.esi, static_cast<int32_t>(ctx.ebx));
    ctx.ebp = kept_ebp;
    ctx.eax = q.word(kStatus);
    return_cdecl_void(ctx);
}

// ESI = object, EBX = mode: EAX = 0 no hit, 1 bounds overlap in mode 0, 2 polygon hit.
ENGINE_FUNCTION(collide_object) {
    Query q{ctx, build, here};
    ctx.eax = collide(q, ctx.esi, static_cast<int32_t>(ctx.ebx));
    return_cdecl_void(ctx);
}

// The tree of the object under test, from tree_root: EAX = tree_result.
ENGINE_FUNCTION(search_polygon_tree_entry) {
    Query q{ctx, build, here};
    q.put(kTreeResult, 0);
    call_routine(q, at::search_polygon_tree, q.word(kTreeRoot));
    return_cdecl_void(ctx);
}

// ESI = a node's tag: EAX = tree_result after its polygons.
ENGINE_FUNCTION(search_polygon_tree) {
    Query q{ctx, build, here};
    ctx.eax = search_tree(q, ctx.esi);
    return_cdecl_void(ctx);
}

// ESI = polygon (kept): EAX = 2 hit, 0 none.
ENGINE_FUNCTION(collide_polygon) {
    Query q{ctx, build, here};
    const uint32_t polygon = ctx.esi;
    ctx.eax = polygon_hit(q, polygon);
    ctx.esi = polygon;
    return_cdecl_void(ctx);
}

// ESI = polygon: the crossing point in EAX, EBX, ECX with EDX = -1 and the zero flag clear, or EDX = 0 and the
// zero flag set.
ENGINE_FUNCTION(segment_plane_crossing) {
    Query q{ctx, build, here};
    int32_t point[3];
    if (segment_crossing(q, ctx.esi, point)) {
        ctx.eax = static_cast<uint32_t>(point[0]);
        ctx.ebx = static_cast<uint32_t>(point[1]);
        ctx.ecx = static_cast<uint32_t>(point[2]);
        ctx.edx = 0xffffffffu;
        ctx.zf = 0;
    } else {
        ctx.edx = 0;
        ctx.zf = 1;
    }
    return_cdecl_void(ctx);
}

// ESI = polygon: EAX = the signed plane distance of test_point.
ENGINE_FUNCTION(sphere_plane_distance) {
    Query q{ctx, build, here};
    ctx.eax = static_cast<uint32_t>(sphere_distance(q, ctx.esi));
    return_cdecl_void(ctx);
}

// ESI = polygon: EAX = -1 when test_point lies inside it, else 0.
ENGINE_FUNCTION(point_in_polygon) {
    Query q{ctx, build, here};
    ctx.eax = point_inside(q, ctx.esi);
    return_cdecl_void(ctx);
}

// EAX = -1 when test_point is inside every edge of the vertex list, else 0.
ENGINE_FUNCTION(edge_sign_test) {
    Query q{ctx, build, here};
    ctx.eax = edge_signs(q);
    return_cdecl_void(ctx);
}

// ESI = polygon: the vertex list and the polygon's box.
ENGINE_FUNCTION(gather_polygon_corners) {
    Query q{ctx, build, here};
    int32_t low[3], high[3];
    gather_corners(q, ctx.esi, low, high);
    return_cdecl_void(ctx);
}

// EDI = CollisionPlane array: one plane per stored hit, D in world coordinates; EAX = the number of hits.
ENGINE_FUNCTION(get_collision_planes) {
    Query q{ctx, build, here};
    const uint32_t out = ctx.edi;
    uint32_t count = q.word(kHitCount);
    if (count > kMaxHits) count = kMaxHits;
    for (uint32_t h = 0; h < count; ++h) {
        const uint32_t hit = q.at(kHits) + kHitSize * h, plane = out + kPlaneSize * h;
        int32_t n[3], p[3];
        for (uint32_t a = 0; a < 3; ++a) {
            n[a] = read_i32(ctx, hit + kHitNormal + 4 * a);
            p[a] = read_i32(ctx, hit + kHitPosition + 4 * a);
            write32(ctx, plane + 4 * a, static_cast<uint32_t>(n[a]));
        }
        const int32_t d = fixed::sub32(read_i32(ctx, hit + kHitPlane), fixed::shift14(dot(n[0], n[1], n[2], p[0], p[1], p[2])));
        write32(ctx, plane + 12, static_cast<uint32_t>(d));
    }
    ctx.eax = count;
    return_cdecl_void(ctx);
}

// ESI = vector, EBX = plane, EDI = out (may be the vector): the vector moved along the normal onto the plane.
ENGINE_FUNCTION(project_onto_plane) {
    const uint32_t plane = ctx.ebx;
    int32_t v[3], n[3];
    for (uint32_t a = 0; a < 3; ++a) {
        v[a] = read_i32(ctx, ctx.esi + 4 * a);
        n[a] = read_i32(ctx, plane + 4 * a);
    }
    const int32_t dist = fixed::add32(fixed::shift14(dot(v[0], v[1], v[2], n[0], n[1], n[2])), read_i32(ctx, plane + 12));
    const int32_t m = fixed::neg32(dist);
    for (uint32_t a = 0; a < 3; ++a)
        write32(ctx, ctx.edi + 4 * a, static_cast<uint32_t>(fixed::add32(v[a], fixed::mul14(m, n[a]))));
    return_cdecl_void(ctx);
}

}  // namespace engine
