// The model part glue: a part's world position, the model's engine record, and the aim parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "framework2/frame_witness.h"
#include "framework2/framework2_fixture.h"
#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

constexpr uint32_t kPointTransform = 0x42c660, kEngineRecord = 0x42c770, kViewMatrixUpdate = 0x42cd80;
constexpr uint32_t kFn = 0x7E500000;

struct ModelWorld {
    std::map<std::string, uint32_t> parts;  // instance's sub-objects by name
    std::map<uint32_t, std::vector<float>> matrices;  // object -> the matrix its slot 14 / 12 / get_matrix gives
    std::map<uint32_t, uint32_t> linked;    // object -> its slot 2 answer
    std::vector<std::string> created;       // objfw_create_named_b calls: "name1|name2|number"
    uint32_t parameter = 0;
    std::vector<uint32_t> destroyed_strings;
} w;

void fill(CpuContext& ctx, uint32_t object, uint32_t out) {
    const std::vector<float>& m = w.matrices.at(object);
    for (uint32_t i = 0; i < 16; ++i) write_f32(ctx, out + 4 * i, m[i]);
}
void instance_find(CpuContext& ctx) {
    auto it = w.parts.find(read_guest_cstr(ctx, read32(ctx, arg(ctx, 0) + 4)));
    return_stdcall(ctx, 1, it == w.parts.end() ? 0 : it->second);
}
void matrix_of_this(CpuContext& ctx) {
    fill(ctx, ctx.ecx, arg(ctx, 0));
    return_stdcall_void(ctx, 1);
}
void linked_of_this(CpuContext& ctx) { return_stdcall(ctx, 0, w.linked[ctx.ecx]); }
void name_of_base(CpuContext& ctx) { return_stdcall(ctx, 0, read32(ctx, ctx.ecx + 8)); }  // the base keeps it
void clear_translation(CpuContext& ctx) {
    for (uint32_t at : {0x0cu, 0x1cu, 0x2cu}) write32(ctx, ctx.ecx + at, 0);
    return_stdcall_void(ctx, 0);
}
void vec3_transform(CpuContext& ctx) {
    uint32_t out = arg(ctx, 0), v = arg(ctx, 1), m = arg(ctx, 2);
    for (uint32_t r = 0; r < 3; ++r) {
        double sum = read_f32(ctx, m + 16 * r + 12);
        for (uint32_t c = 0; c < 3; ++c) sum += double(read_f32(ctx, m + 16 * r + 4 * c)) * read_f32(ctx, v + 4 * c);
        write_f32(ctx, out + 4 * r, static_cast<float>(sum));
    }
    return_cdecl(ctx, out);
}
void multiply(CpuContext& ctx) {
    uint32_t out = arg(ctx, 0), a = arg(ctx, 1), b = arg(ctx, 2);
    float r[16];
    for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t j = 0; j < 4; ++j) {
            double s = 0;
            for (uint32_t k = 0; k < 4; ++k) s += double(read_f32(ctx, a + 16 * i + 4 * k)) * read_f32(ctx, b + 16 * k + 4 * j);
            r[4 * i + j] = static_cast<float>(s);
        }
    for (uint32_t i = 0; i < 16; ++i) write_f32(ctx, out + 4 * i, r[i]);
    return_cdecl(ctx, out);
}
// The inverse of a rotation with translation: the transposed rotation, the translation turned back.
void affine_inverse(CpuContext& ctx) {
    uint32_t out = arg(ctx, 0), m = arg(ctx, 1);
    float in[16], r[16] = {};
    for (uint32_t i = 0; i < 16; ++i) in[i] = read_f32(ctx, m + 4 * i);
    for (uint32_t i = 0; i < 3; ++i) {
        for (uint32_t j = 0; j < 3; ++j) r[4 * i + j] = in[4 * j + i];
        r[4 * i + 3] = -(in[i] * in[3] + in[4 + i] * in[7] + in[8 + i] * in[11]);
    }
    r[15] = 1;
    for (uint32_t i = 0; i < 16; ++i) write_f32(ctx, out + 4 * i, r[i]);
    return_cdecl(ctx, out);
}
void no_turn(CpuContext& ctx) { return_stdcall_void(ctx, 1); }
void normalize(CpuContext& ctx) {
    uint32_t v = ctx.ecx;
    double x = read_f32(ctx, v), y = read_f32(ctx, v + 4), z = read_f32(ctx, v + 8), len = std::sqrt(x * x + y * y + z * z);
    if (len != 0.0)
        for (uint32_t i = 0; i < 3; ++i) write_f32(ctx, v + 4 * i, static_cast<float>(read_f32(ctx, v + 4 * i) / len));
    return_stdcall(ctx, 0, v);
}
void cross(CpuContext& ctx) {
    float a[3] = {arg_f32(ctx, 1), arg_f32(ctx, 2), arg_f32(ctx, 3)}, b[3] = {arg_f32(ctx, 4), arg_f32(ctx, 5), arg_f32(ctx, 6)};
    uint32_t out = arg(ctx, 0);
    write_f32(ctx, out, a[1] * b[2] - a[2] * b[1]);
    write_f32(ctx, out + 4, a[2] * b[0] - a[0] * b[2]);
    write_f32(ctx, out + 8, a[0] * b[1] - a[1] * b[0]);
    return_cdecl(ctx, out);
}
void set_column(CpuContext& ctx) {
    for (uint32_t r = 0; r < 3; ++r) write32(ctx, ctx.ecx + 16 * r + 4 * arg(ctx, 0), arg(ctx, 1 + r));
    return_stdcall_void(ctx, 4);
}
void create_named_b(CpuContext& ctx) {
    auto text = [&](uint32_t s) { return read_guest_cstr(ctx, read32(ctx, s + 4)); };
    w.created.push_back(text(arg(ctx, 1)) + "|" + text(arg(ctx, 2)) + "|" + std::to_string(arg(ctx, 3)));
    return_cdecl(ctx, w.parameter);
}
void string_destruct(CpuContext& ctx) {
    w.destroyed_strings.push_back(ctx.ecx);
    call_indirect(ctx, 0x11001087);
}

// Witnesses of the calls the two frame-keeping routines make: the holder's release (then the real one), the root's
// lookup by name and the model's slots 3 and 2, and objfw_create_named_b (then its double above). Each notes the
// frames above it under its own address.
constexpr uint32_t kHolderRelease = 0x42e680, kCreateNamedB = 0x495c99;
constexpr uint32_t kLookupWitness = kFn + 0x100, kRecordWitness = kFn + 0x110, kDoneWitness = kFn + 0x120;
constexpr uint32_t kNoState = 0xFFFFFFFFu;
GuestFn g_holder_release = nullptr;
uint32_t g_found = 0;
void witness_holder_release(CpuContext& ctx) {
    note_frames(ctx, kHolderRelease);
    g_holder_release(ctx);
}
void witness_lookup(CpuContext& ctx) {
    note_frames(ctx, kLookupWitness);
    return_stdcall(ctx, 1, g_found);
}
void witness_record(CpuContext& ctx) {
    note_frames(ctx, kRecordWitness);
    return_stdcall(ctx, 0, 0x5EC0);
}
void witness_done(CpuContext& ctx) {
    note_frames(ctx, kDoneWitness);
    return_stdcall_void(ctx, 0);
}
void witness_create_named_b(CpuContext& ctx) {
    note_frames(ctx, kCreateNamedB);
    create_named_b(ctx);
}

std::vector<float> identity_with(float x, float y, float z) {
    return {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1};
}

class ModelGlue : public Framework2Test {
protected:
    ModelGlue() {
        w = ModelWorld{};
        const std::pair<uint32_t, GuestFn> fns[] = {
            {kFn, instance_find}, {kFn + 0x10, matrix_of_this}, {kFn + 0x20, linked_of_this}, {kFn + 0x30, name_of_base},
            {0x4828c1, clear_translation}, {0x4826d0, vec3_transform}, {0x482ab3, multiply},
            {0x482b36, affine_inverse}, {0x482920, no_turn}, {0x482991, no_turn}, {0x48262c, normalize},
            {0x482695, cross}, {0x482a94, set_column}};
        for (auto [at, fn] : fns) register_function(at, fn);
        write_f32(ctx, 0x4b1334, 0.25f);
        write_f32(ctx, 0x4b1330, 4.0f);
        for (uint32_t at : {0x4b1320u, 0x4b1370u, 0x4b1378u, 0x4b1358u}) write_f64(ctx, at, 1.0);
        write_f64(ctx, 0x4b1368, 0.0);
        write_f64(ctx, 0x4b1328, 2.0);
        write_f32(ctx, 0x4b1360, 0.0f);
        put_text(0x4c282c, "aim");
        // The instance: slot 7 finds parts by name; its transform interface (entry 4) gives its matrix.
        instance = guest_alloc(ctx, 0x40);
        uint32_t vt = guest_alloc(ctx, 0x40);
        put32(instance, vt);
        put32(vt + 0x1c, kFn);
        uint32_t iface = with_virtual_base(instance, 4, 0x20);
        put_object(iface, guest_alloc(ctx, 8), {kFn + 0x10});
        w.matrices[iface] = identity_with(0, 0, 0);
        iface_ = iface;
    }
    uint32_t instance = 0, iface_ = 0;
    // An object whose slot 2 answers its linked object, slots 12 and 14 its matrix, and whose base of entry 2
    // names it.
    uint32_t make_object(const std::string& name) {
        uint32_t o = guest_alloc(ctx, 0x40);
        uint32_t vt = guest_alloc(ctx, 0x40);
        put32(o, vt);
        put32(vt + 8, kFn + 0x20);
        put32(vt + 0x30, kFn + 0x10);
        put32(vt + 0x38, kFn + 0x10);
        uint32_t base = with_virtual_base(o, 2, 0x20);
        put_object(base, guest_alloc(ctx, 12), {0, 0, kFn + 0x30});
        put32(base + 8, make_string(name));
        w.matrices[o] = identity_with(0, 0, 0);
        return o;
    }
};

TEST_F(ModelGlue, APointOfAnIdentityInstanceIsItsTranslationScaledAndTruncated) {
    uint32_t part = make_object("gun");
    w.parts["gun"] = part;
    w.matrices[part] = identity_with(1.3f, -2.6f, 0.2f);
    uint32_t out = guest_alloc(ctx, 12);
    put_words(out, {0xAAAA, 0xBBBB, 0xCCCC});
    EXPECT_EQ(call_cdecl(kPointTransform, {instance, make_string("gun"), out, out + 4, out + 8}), 1u);
    EXPECT_EQ(read_i32(ctx, out), 5);     // 5.2
    EXPECT_EQ(read_i32(ctx, out + 4), -10);  // -10.4
    EXPECT_EQ(read_i32(ctx, out + 8), 0);   // 0.8

    // The instance's own position is added, its rotation turns the part's offset.
    w.matrices[iface_] = {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1};
    w.matrices[part] = identity_with(1, 2, 3);
    call_cdecl(kPointTransform, {instance, make_string("gun"), out, out + 4, out + 8});
    EXPECT_EQ(read_i32(ctx, out), 32);   // (10 - 2) * 4
    EXPECT_EQ(read_i32(ctx, out + 4), 84);  // (20 + 1) * 4
    EXPECT_EQ(read_i32(ctx, out + 8), 132);  // (30 + 3) * 4

    put_words(out, {0xAAAA, 0xBBBB, 0xCCCC});
    EXPECT_EQ(call_cdecl(kPointTransform, {instance, make_string("none"), out, out + 4, out + 8}), 0u);
    EXPECT_EQ(read32(ctx, out), 0xAAAAu);
    EXPECT_EQ(read32(ctx, out + 8), 0xCCCCu);
}

TEST_F(ModelGlue, TheEngineRecordEndsTheModelsUseOnce) {
    put_text(0x4f68f4, "<root>");
    uint32_t root = guest_alloc(ctx, 0x40);
    w.parts["<root>"] = root;
    uint32_t lookup = with_virtual_base(root, 1, 0x10);
    uint32_t found = guest_alloc(ctx, 4);
    put_object(lookup, guest_alloc(ctx, 8), {0, recorder("lookup", 1, found)});
    uint32_t model = put_object(guest_alloc(ctx, 4), guest_alloc(ctx, 16),
                                {0, 0, recorder("done", 0, 0), recorder("record", 0, 0x5EC0)});
    for (bool casts : {true, false}) {
        journal().events.clear();
        journal().casts.clear();
        if (casts) journal().casts[{found, 0x4c2808}] = model;
        EXPECT_EQ(call_cdecl(kEngineRecord, {instance}), casts ? 0x5EC0u : 0u);
        std::vector<std::string> expected{"lookup " + hex_of(lookup)};
        if (casts) {
            expected.push_back("record " + hex_of(model));
            expected.push_back("done " + hex_of(model));
        }
        EXPECT_EQ(journal().events, expected);
    }
    w.parts.clear();
    journal().events.clear();
    EXPECT_EQ(call_cdecl(kEngineRecord, {instance}), 0u);
    EXPECT_TRUE(journal().events.empty());
}

// The engine record keeps an exception frame while it calls out: a record linked into fs:[0] above the caller's,
// in state 0 while the holder's release is owed (the model's record asked for) and -1 otherwise (the lookup
// before the holder is filled, the release itself and the end of the model's use it runs); the holder lies in
// the frame; fs:[0] is the caller's again when it returns, on every path. The game's handler stub is not known
// here: the record holds 0 in the stub's place.
TEST_F(ModelGlue, TheEngineRecordKeepsItsFrameWhileItCalls) {
    put_text(0x4f68f4, "<root>");
    uint32_t root = guest_alloc(ctx, 0x40);
    uint32_t lookup = with_virtual_base(root, 1, 0x10);
    g_found = guest_alloc(ctx, 4);
    register_function(kLookupWitness, witness_lookup);
    register_function(kRecordWitness, witness_record);
    register_function(kDoneWitness, witness_done);
    put_object(lookup, guest_alloc(ctx, 8), {0, kLookupWitness});
    uint32_t model = put_object(guest_alloc(ctx, 4), guest_alloc(ctx, 16), {0, 0, kDoneWitness, kRecordWitness});
    g_holder_release = ctx.guest_functions.find(kHolderRelease);
    ASSERT_NE(g_holder_release, nullptr);
    register_function(kHolderRelease, witness_holder_release);
    g_witness = FrameWitness{};
    g_witness.outer = read_fs32(ctx, 0);

    struct Case {
        const char* what;
        bool has_root, casts;
        uint32_t result;
        std::vector<std::pair<uint32_t, uint32_t>> states;  // (witness, state)
    };
    const Case cases[] = {
        {"the model found", true, true, 0x5EC0,
         {{kLookupWitness, kNoState}, {kRecordWitness, 0}, {kHolderRelease, kNoState}, {kDoneWitness, kNoState}}},
        {"no model", true, false, 0, {{kLookupWitness, kNoState}, {kHolderRelease, kNoState}}},
        {"no root", false, false, 0, {}},
    };
    for (const Case& c : cases) {
        w.parts.clear();
        if (c.has_root) w.parts["<root>"] = root;
        journal().casts.clear();
        if (c.casts) journal().casts[{g_found, 0x4c2808}] = model;
        g_witness.seen.clear();
        uint32_t esp = ctx.esp;
        EXPECT_EQ(call_cdecl(kEngineRecord, {instance}), c.result) << c.what;
        EXPECT_EQ(read_fs32(ctx, 0), g_witness.outer) << c.what;
        std::vector<std::pair<uint32_t, uint32_t>> states;
        for (const Sighting& s : g_witness.seen) {
            ASSERT_EQ(s.frames.size(), 1u) << c.what << " " << std::hex << s.slot;
            const SeenFrame& f = s.frames[0];
            states.push_back({s.slot, f.state});
            EXPECT_EQ(f.handler, 0u) << c.what;
            EXPECT_LT(f.record, esp) << c.what << ": the record lies on the guest stack below the caller's";
            if (s.slot == kHolderRelease) {
                EXPECT_GT(s.ecx, s.esp) << c.what << ": the holder lies in the frame";
                EXPECT_LE(s.ecx + 8, f.record) << c.what << ": the holder lies in the frame";
                EXPECT_EQ(read32(ctx, s.ecx), lookup) << c.what;
                EXPECT_EQ(read32(ctx, s.ecx + 4), c.casts ? model : 0u) << c.what;
            }
        }
        EXPECT_EQ(states, c.states) << c.what;
    }
}

class AimParameter : public ModelGlue {
protected:
    AimParameter() {
        register_function(0x495c99, create_named_b);
        bind_import(0x52571c, string_destruct);
        part = make_object("barrel");
        q = make_object("turret");
        g = make_object("hull");
        w.parts["barrel"] = part;
        w.linked[part] = q;
        w.linked[q] = g;
        w.parameter = guest_alloc(ctx, 0xa0);
        for (uint32_t i = 0; i < 16; ++i) put32(w.parameter + 0x44 + 4 * i, 0xEEEEEEEE);
    }
    uint32_t part = 0, q = 0, g = 0;
    uint32_t update() { return call_cdecl(kViewMatrixUpdate, {instance, make_string("barrel"), 0, 40, 0}); }
};

TEST_F(AimParameter, TheRotationGoesIntoTheParameterNamedAfterTheLinkedObject) {
    EXPECT_EQ(update(), w.parameter);
    EXPECT_EQ(w.created, (std::vector<std::string>{"turret|aim|101"}));
    // Everything is the identity and the target lies along +y: the parameter holds the identity.
    const std::vector<float> expected = identity_with(0, 0, 0);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(read_f32(ctx, w.parameter + 0x44 + 4 * i), expected[i]) << i;
    EXPECT_EQ(w.destroyed_strings.size(), 2u);  // both names

    // A turned second linked object: its inverse turn ends up in the parameter.
    w.matrices[g] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(update(), w.parameter);
    const float turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(read_f32(ctx, w.parameter + 0x44 + 4 * i), turned[i]) << i;
}

TEST_F(AimParameter, MissingObjectsEndWithZeroAndTheNamesDestroyed) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        size_t names_destroyed;
    };
    const Case cases[] = {
        {"no part", [] { w.parts.clear(); }, 0},
        {"no linked object", [this] { w.linked[part] = 0; }, 0},
        {"no parameter", [] { w.parameter = 0; }, 2},
        {"no second linked object", [this] { w.linked[q] = 0; }, 2},
    };
    for (const Case& c : cases) {
        w.parts["barrel"] = part;
        w.linked[part] = q;
        w.linked[q] = g;
        uint32_t parameter = guest_alloc(ctx, 0xa0);
        w.parameter = parameter;
        put32(parameter + 0x44, 0xEEEEEEEE);
        c.arrange();
        w.destroyed_strings.clear();
        EXPECT_EQ(update(), 0u) << c.what;
        EXPECT_EQ(w.destroyed_strings.size(), c.names_destroyed) << c.what;
        EXPECT_EQ(read32(ctx, parameter + 0x44), 0xEEEEEEEEu) << c.what;
    }
}

// The update keeps an exception frame while it calls out: a record linked into fs:[0] above the caller's, in
// state -1 while the linked object's name is copied, 0 once the copy is owed its destruction (while the
// parameter's name is built, and again while that one is destroyed), 1 while both names are owed (while the
// parameter is found or created), and -1 again for the copy's destruction; both names lie in the frame; fs:[0]
// is the caller's again when it returns, on every path. The game's handler stub is not known here: the record
// holds 0 in the stub's place.
TEST_F(AimParameter, TheUpdateKeepsItsFrameWhileItCalls) {
    constexpr uint32_t kCopySlot = 0x525730, kConstructSlot = 0x525714, kDestructSlot = 0x52571c;
    uint32_t barrel = make_string("barrel");
    g_witness = FrameWitness{};
    g_witness.outer = read_fs32(ctx, 0);
    auto take = [&](uint32_t slot, GuestFn fn) {
        g_witness.origin[slot] = read32(ctx, slot);
        bind_import(slot, fn);
    };
    take(kCopySlot, witness<kCopySlot>);
    take(kConstructSlot, witness<kConstructSlot>);
    take(kDestructSlot, witness<kDestructSlot>);
    register_function(kCreateNamedB, witness_create_named_b);
    const std::vector<std::pair<uint32_t, uint32_t>> with_names = {
        {kCopySlot, kNoState}, {kConstructSlot, 0}, {kCreateNamedB, 1}, {kDestructSlot, 0}, {kDestructSlot, kNoState}};

    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool names_built;
    };
    const uint32_t parameter = w.parameter;
    const Case cases[] = {
        {"the parameter written", [] {}, true},
        {"no parameter", [] { w.parameter = 0; }, true},
        {"no second linked object", [this] { w.linked[q] = 0; }, true},
        {"no linked object", [this] { w.linked[part] = 0; }, false},
        {"no part", [] { w.parts.clear(); }, false},
    };
    for (const Case& c : cases) {
        w.parts["barrel"] = part;
        w.linked[part] = q;
        w.linked[q] = g;
        w.parameter = parameter;
        c.arrange();
        g_witness.seen.clear();
        uint32_t esp = ctx.esp;
        call_cdecl(kViewMatrixUpdate, {instance, barrel, 0, 40, 0});
        EXPECT_EQ(read_fs32(ctx, 0), g_witness.outer) << c.what;
        std::vector<std::pair<uint32_t, uint32_t>> states;
        for (const Sighting& s : g_witness.seen) {
            ASSERT_EQ(s.frames.size(), 1u) << c.what << " " << std::hex << s.slot;
            const SeenFrame& f = s.frames[0];
            states.push_back({s.slot, f.state});
            EXPECT_EQ(f.handler, 0u) << c.what;
            EXPECT_LT(f.record, esp) << c.what << ": the record lies on the guest stack below the caller's";
            if (s.slot != kCreateNamedB) {
                EXPECT_GT(s.ecx, s.esp) << c.what << ": the name lies in the frame";
                EXPECT_LE(s.ecx + 8, f.record) << c.what << ": the name lies in the frame";
            }
        }
        const std::vector<std::pair<uint32_t, uint32_t>> expected = c.names_built ? with_names : decltype(with_names){};
        EXPECT_EQ(states, expected) << c.what;
        if (c.names_built && g_witness.seen.size() == with_names.size()) {
            const std::vector<Sighting>& seen = g_witness.seen;
            EXPECT_EQ(seen[4].ecx, seen[0].ecx) << c.what << ": the copy is destroyed last";
            EXPECT_EQ(seen[3].ecx, seen[1].ecx) << c.what << ": the parameter's name is destroyed first";
            EXPECT_NE(seen[0].ecx, seen[1].ecx) << c.what;
        }
    }
}

}  // namespace
}  // namespace recomp::test
