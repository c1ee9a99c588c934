// NamedObject: construction, accessors, and the archive body written and read back, refused and cut short.
#include <gtest/gtest.h>

#include <cstring>

#include "support/scene_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kConstruct = 0x49a526, kTypeName = 0x49a91f, kName = 0x49a93b, kHasName = 0x49a957,
                   kKind = 0x49a9a8, kRead = 0x49a9c4, kWrite = 0x49ac2e;
constexpr uint32_t kStreamVtable = 0x7E400000, kDescriptorVtable = 0x7E400100, kPlainVtable = 0x7E400200;

struct StreamState {
    Bytes input;
    size_t position = 0;
    Bytes written;
} g_stream;
uint32_t g_class_name = 0;  // the ToolString "NamedObject"

void stream_write(CpuContext& ctx) {
    for (uint32_t i = 0; i < arg(ctx, 1); ++i) g_stream.written.push_back(read8(ctx, arg(ctx, 0) + i));
    return_stdcall(ctx, 2, 1);
}
// All or nothing: a read past the end reads nothing and answers 0.
void stream_read(CpuContext& ctx) {
    uint32_t to = arg(ctx, 0), count = arg(ctx, 1);
    if (count > g_stream.input.size() - g_stream.position) {
        return_stdcall(ctx, 2, 0);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) write8(ctx, to + i, g_stream.input[g_stream.position++]);
    return_stdcall(ctx, 2, 1);
}
void class_name(CpuContext& ctx) { return_stdcall(ctx, 0, g_class_name); }
void object_delete(CpuContext& ctx) { return_stdcall(ctx, 1, ctx.ecx); }
// The NamedObject class's factory: a complete NamedObject whose body is read at once; its ObjectBase part.
void named_create(CpuContext& ctx) {
    uint32_t stream = arg(ctx, 0);
    uint32_t o = guest_alloc(ctx, 0x38);
    call_thiscall_at(ctx, kConstruct, o, 0x7E400F00, {1});
    call_virtual(ctx, o + 0x34, 2, 0x7E400F00, {stream});
    return_stdcall(ctx, 1, o + 0x34);
}
// A class that is no NamedObject: reads a u32 body.
void plain_create(CpuContext& ctx) {
    call_cdecl_at(ctx, 0x4af7ec, 0x7E400F00, {arg(ctx, 0)});
    uint32_t o = guest_alloc(ctx, 4);
    write32(ctx, o, kPlainVtable);
    return_stdcall(ctx, 1, o);
}
// __RTDynamicCast from ObjectBase to NamedObject: objects whose ObjectBase has NamedObject's vtable.
void dynamic_cast_double(CpuContext& ctx) {
    uint32_t o = arg(ctx, 0);
    return_cdecl(ctx, o != 0 && read32(ctx, o) == 0x4b3454 ? o - 0x34 : 0);
}

class NamedObjects : public SceneTest {
protected:
    NamedObjects() {
        g_stream = StreamState{};
        register_function(0x7E400010, stream_write);
        register_function(0x7E400020, stream_read);
        register_function(0x7E400030, class_name);
        register_function(0x7E400040, object_delete);
        register_function(0x7E400050, named_create);
        register_function(0x7E400060, plain_create);
        put_words(kStreamVtable, {0, 0, 0x7E400010, 0x7E400020});
        stream = guest_alloc(ctx, 4);
        put32(stream, kStreamVtable);
        bind_import(0x5256d4, dynamic_cast_double);
        // NamedObject's tables and default texts, with the test's values.
        put_words(0x4b346c, {kTypeName, kName, kHasName, kKind});
        put_words(0x4b3448, {0, 0x30});
        put_words(0x4b3454, {0x7E400040, 0x7E400030, kRead, kWrite, 0x4af27e});
        put_words(0x4b1174, {0, 0, 0x7E0F0100});
        put_text(0x4f7cbc, "<type>");
        put_text(0x4f7ccc, "<unnamed>");
        g_class_name = make_string("NamedObject");
        add_class("NamedObject", 0x7E400050);
        add_class("Plain", 0x7E400060);
    }
    uint32_t stream = 0;

    void add_class(const std::string& name, uint32_t factory) {
        put_words(kDescriptorVtable + (factory & 0xF0), {0, 0x489510, factory});
        uint32_t d = guest_alloc(ctx, 12);
        put32(d, kDescriptorVtable + (factory & 0xF0));
        construct_string(d + 4, name);
        call_cdecl(0x4af36d, {d});
    }
    uint32_t fresh() {
        uint32_t o = guest_alloc(ctx, 0x38);
        EXPECT_EQ(call_thiscall(kConstruct, o, {1}), o);
        return o;
    }
    uint32_t named(const std::string& type, const std::string& name, uint32_t kind) {
        uint32_t o = fresh();
        call_thiscall(0x110013a2, o + 0x0c, {make_string(type)});
        call_thiscall(0x110013a2, o + 0x14, {make_string(name)});
        put32(o + 0x1c, kind);
        return o;
    }
    void add_child(uint32_t parent, uint32_t child) {
        uint32_t node = make_node(12, parent + 0x20);
        put32(node + 8, child);
        put32(child + 8, read32(ctx, child + 8) + 1);
    }
    std::vector<uint32_t> children(uint32_t o) {
        std::vector<uint32_t> out;
        for (uint32_t n : nodes(o + 0x20)) out.push_back(read32(ctx, n + 8));
        return out;
    }
    uint32_t read_into(uint32_t o, const Bytes& bytes) {
        g_stream.input = bytes;
        g_stream.position = 0;
        return call_thiscall(kRead, o + 0x34, {stream});
    }
    struct Shape {
        std::string type, name;
        uint32_t kind;
        std::vector<Shape> children;
        bool operator==(const Shape&) const = default;
    };
    Shape shape(uint32_t o) {
        Shape s{string_text(o + 0xc), string_text(o + 0x14), read32(ctx, o + 0x1c), {}};
        for (uint32_t c : children(o)) s.children.push_back(shape(c));
        return s;
    }
};

TEST_F(NamedObjects, AFreshObjectHasCount0Kind7TheDefaultTextsAndItsTables) {
    uint32_t o = fresh();
    EXPECT_EQ(read32(ctx, o + 8), 0u);
    EXPECT_EQ(call_thiscall(kKind, o, {}), 7u);
    EXPECT_EQ(call_thiscall(kTypeName, o, {}), o + 0xc);
    EXPECT_EQ(call_thiscall(kName, o, {}), o + 0x14);
    EXPECT_EQ(string_text(o + 0xc), "<type>");
    EXPECT_EQ(string_text(o + 0x14), "<unnamed>");
    EXPECT_TRUE(children(o).empty());
    EXPECT_EQ(read32(ctx, o), 0x4b346cu);
    EXPECT_EQ(read32(ctx, o + 4), 0x4b3448u);
    EXPECT_EQ(read32(ctx, o + 0x20), 0x4b1174u);
    EXPECT_EQ(read32(ctx, o + 0x30), 0u);
    EXPECT_EQ(read32(ctx, o + 0x34), 0x4b3454u);
}

TEST_F(NamedObjects, HasNameAnswers1OnlyForAnEqualName) {
    uint32_t o = named("Model", "tower", 1);
    EXPECT_EQ(call_thiscall(kHasName, o, {make_string("tower")}), 1u);
    EXPECT_EQ(call_thiscall(kHasName, o, {make_string("towers")}), 0u);
    EXPECT_EQ(call_thiscall(kHasName, o, {make_string("")}), 0u);
}

TEST_F(NamedObjects, WrittenThenReadIntoAFreshObjectGivesTheSameObject) {
    uint32_t root = named("Group", "root", 0x12345);
    uint32_t a = named("Model", "arm", 1), b = named("Param", "speed", 3), leaf = named("Model", "hand", 1);
    add_child(root, a);
    add_child(root, b);
    add_child(a, leaf);
    EXPECT_EQ(call_thiscall(kWrite, root + 0x34, {stream}), 1u);
    Bytes body = g_stream.written;
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(body[0] | body[1] << 8, 0);  // version 0

    uint32_t copy = fresh();
    EXPECT_EQ(read_into(copy, body), 1u);
    EXPECT_EQ(g_stream.position, body.size());
    Shape expected{"Group", "root", 0x2345, {{"Model", "arm", 1, {{"Model", "hand", 1, {}}}}, {"Param", "speed", 3, {}}}};
    EXPECT_EQ(shape(copy), expected);
    for (uint32_t c : children(copy)) EXPECT_EQ(read32(ctx, c + 8), 1u);  // one reference: its list node's
}

TEST_F(NamedObjects, AnotherVersionGives0AndChangesNothing) {
    uint32_t o = fresh();
    Bytes body = {1, 0, 4, 0, 0, 0, 'a', 'b', 'c', 'd'};
    EXPECT_EQ(read_into(o, body), 0u);
    EXPECT_EQ(g_stream.position, 2u);
    EXPECT_EQ(shape(o), (Shape{"<type>", "<unnamed>", 7, {}}));
}

TEST_F(NamedObjects, AChildThatIsNoNamedObjectEndsTheReadWith0KeepingTheOnesBefore) {
    // Count 2: a NamedObject, then a Plain object.
    Bytes b;
    auto u32 = [&](uint32_t n) { b.insert(b.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}); };
    auto text = [&](const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    };
    b.insert(b.end(), {0, 0});
    text("Group");
    text("root");
    b.insert(b.end(), {2, 0});
    u32(2);
    text("NamedObject");
    b.insert(b.end(), {0, 0});
    text("Model");
    text("first");
    b.insert(b.end(), {1, 0});
    u32(0);
    text("Plain");
    u32(9);
    uint32_t o = fresh();
    EXPECT_EQ(read_into(o, b), 0u);
    EXPECT_EQ(shape(o), (Shape{"Group", "root", 2, {{"Model", "first", 1, {}}}}));
}

TEST_F(NamedObjects, ACutBodyNeverReadsPastItsEndAndACutChildEndsTheReadWith0) {
    uint32_t root = named("Group", "root", 2);
    add_child(root, named("Model", "first", 1));
    add_child(root, named("Model", "second", 1));
    call_thiscall(kWrite, root + 0x34, {stream});
    Bytes body = g_stream.written;
    // Where the children begin: version, two texts, kind, count.
    size_t children_at = 2 + 4 + 5 + 4 + 4 + 2 + 4;
    for (size_t cut = 0; cut < body.size(); ++cut) {
        SCOPED_TRACE(cut);
        uint32_t o = fresh();
        uint32_t result = read_into(o, Bytes(body.begin(), body.begin() + static_cast<long>(cut)));
        EXPECT_LE(g_stream.position, cut);
        // Cut within the first child's class name: no object, so the read ends with 0.
        if (cut > children_at && cut <= children_at + 4 + 11) {
            EXPECT_EQ(result, 0u);
        }
        EXPECT_LE(children(o).size(), 2u);
    }
    // A text length far past the end: nothing is read past it.
    Bytes huge = {0, 0, 0xff, 0xff, 0xff, 0x7f, 'x'};
    uint32_t o = fresh();
    read_into(o, huge);
    EXPECT_LE(g_stream.position, huge.size());
    EXPECT_TRUE(children(o).empty());
}

}  // namespace
}  // namespace recomp::test

namespace recomp::test {
namespace {

std::vector<std::string> g_order;
void empty_part(CpuContext& ctx) {
    g_order.push_back("base part");
    return_stdcall_void(ctx, 0);
}
void object_list_destruct(CpuContext& ctx) {
    g_order.push_back("children");
    return_stdcall_void(ctx, 0);
}

TEST_F(NamedObjects, DestructionGoesChildrenNameTypeNameThenTheBasePart) {
    g_order.clear();
    register_function(0x492f30, empty_part);
    register_function(0x4098b0, object_list_destruct);
    uint32_t o = named("Model", "tower", 1);
    scene_log().strings_destroyed.clear();
    call_thiscall(0x4a3800, o, {});
    EXPECT_EQ(g_order, (std::vector<std::string>{"children", "base part"}));
    EXPECT_EQ(scene_log().strings_destroyed, (std::vector<uint32_t>{o + 0x14, o + 0x0c}));
    EXPECT_EQ(read32(ctx, o + 0x34), 0x4b181cu);
}

TEST_F(NamedObjects, CountedObjectDestructorsStoreTheObjectBaseVtable) {
    uint32_t o = guest_alloc(ctx, 0x10);
    call_thiscall(0x4a3770, o, {});
    EXPECT_EQ(read32(ctx, o + 0xc), 0x4b181cu);
    for (uint32_t flags : {0u, 1u, 2u}) {
        framework_log().freed.clear();
        uint32_t c = guest_alloc(ctx, 0x10);
        EXPECT_EQ(call_thiscall(0x4a3720, c + 0xc, {flags}), c);
        EXPECT_EQ(framework_log().freed, (flags & 1) ? std::vector<uint32_t>{c} : std::vector<uint32_t>{});
        if (!(flags & 1)) {
            EXPECT_EQ(read32(ctx, c + 0xc), 0x4b181cu);
        }
    }
}

}  // namespace
}  // namespace recomp::test
