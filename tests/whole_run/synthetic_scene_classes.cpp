// The synthetic executable's tables of the persistent classes that the model scenes' archives hold: the animation
// clip (registered class F3, a Folder of tracks), the object group of registered class F5 (with its Hierarchy),
// the six track classes and the six key classes, each with its vtables (the executable's own entries in their
// slots), its virtual-base table and the run-time type records through which the framework casts what it reads;
// the key classes' names that the tracks compare, and the track base's table of archive layouts.
#include <initializer_list>

#include "whole_run/synthetic_modules.h"
#include "whole_run/type_records.h"

namespace whole_run {
namespace {

// The executable's entries that several classes share.
constexpr uint32_t kClassName = 0x4af19f, kWriteObject = 0x4af27e;
constexpr uint32_t kNamedTypeName = 0x49a91f, kNamedName = 0x49a93b, kNamedHasName = 0x49a957, kNamedKind = 0x49a9a8;

// Type descriptors: the framework's bases, and the two of the track base and the key base, which the
// executable's framework fixture does not name.
constexpr uint32_t kObjectBaseType = 0x4f6a30, kNamedObjectType = 0x4f6a10, kAnimTrackType = 0x4f8210,
                   kAnimKeyType = 0x4f8238;

// Where the run-time type records of these classes lie: past those of the framework's own classes, in a part of
// the image that no code reads.
constexpr uint32_t kRecords = 0x52f800;

// The slot orders that no call site of the executable fixes are this table's, our own choice (the game's own
// order is game data we do not have): a NamedObject's primary table answers its type name, name, name test and
// kind in slots 0 to 3 (the scene and the group call 0, 1, 2 and 3); a track's adds its key count and its keys
// in slots 4 and 5; a key's ObjectBase table has its time in slot 5 after the five ObjectBase slots.
constexpr uint32_t kNamedSlots[4] = {kNamedTypeName, kNamedName, kNamedHasName, kNamedKind};

// The six key classes: vtable (ObjectBase at +0), type descriptor, deleting destructor, read, write, time, and
// the class name that the tracks compare (its text in the executable's data).
struct KeyClass {
    uint32_t vtable, type, destroy, read, write, time, name_literal;
    const char* name;
};
constexpr KeyClass kKeys[6] = {
    {0x4b39bc, 0x4f6dc8, 0x4adac0, 0x4a879c, 0x4a8822, 0x4a8780, 0x4f8330, "ScalarKey"},
    {0x4b3a3c, 0x4f6d80, 0x4adcc0, 0x4a9683, 0x4a972d, 0x4a9667, 0x4f8358, "PosKey"},
    {0x4b3a9c, 0x4f6d30, 0x4adde0, 0x4aa59a, 0x4aa656, 0x4aa57e, 0x4f8380, "RotKey"},
    {0x4b3afc, 0x4f7358, 0x4adf00, 0x4ab4f6, 0x4ab5a0, 0x4ab4da, 0x4f83a8, "ScaleKey"},
    {0x4b3b5c, 0x4f73a0, 0x4ae020, 0x4ac57d, 0x4ac693, 0x4ac561, 0x4f83d0, "SplPosKey"},
    {0x4b3bbc, 0x4f73f0, 0x4ae140, 0x4ad83e, 0x4ad8fa, 0x4ad822, 0x4f83f8, "SplRotKey"},
};

// The six track classes: primary vtable, virtual-base table, ObjectBase vtable, type descriptor, and the
// entries of the ObjectBase slots (deleting destructor, read, write) and of the primary slots 4 and 5.
struct TrackClass {
    uint32_t vtable, vbtable, object_base_vtable, type, destroy, read, write, key_count, keys;
};
constexpr TrackClass kTracks[6] = {
    {0x4b3994, 0x4b3970, 0x4b397c, 0x4f6de8, 0x4ae420, 0x4ae490, 0x4ae4a0, 0x4a82ba, 0x4a82d6},
    {0x4b3a1c, 0x4b39f8, 0x4b3a04, 0x4f6da0, 0x4ae4b0, 0x4ae520, 0x4ae530, 0x4a9176, 0x4a9192},
    {0x4b3a7c, 0x4b3a58, 0x4b3a64, 0x4f6d50, 0x4ae540, 0x4ae5b0, 0x4ae5c0, 0x4aa07f, 0x4aa09b},
    {0x4b3adc, 0x4b3ab8, 0x4b3ac4, 0x4f7330, 0x4ae5d0, 0x4ae640, 0x4ae650, 0x4aafe6, 0x4ab002},
    {0x4b3b3c, 0x4b3b18, 0x4b3b24, 0x4f7378, 0x4ae660, 0x4ae6d0, 0x4ae6e0, 0x4abfea, 0x4ac006},
    {0x4b3b9c, 0x4b3b78, 0x4b3b84, 0x4f73c0, 0x4ae6f0, 0x4ae760, 0x4ae770, 0x4ad0c1, 0x4ad0dd},
};
// A track's ObjectBase lies at +0x80 (its virtual-base table's entry 1 is 0x7c from the pointer at +4).
constexpr uint32_t kTrackBase = 0x80;

// The classes built on NamedObject whose ObjectBase is a virtual base: primary vtable, virtual-base table,
// ObjectBase vtable, where the ObjectBase lies, its deleting destructor, read and write entries, and the type
// descriptor of the complete class (0: the class is only ever a base).
struct NamedClass {
    uint32_t vtable, vbtable, object_base_vtable, base, destroy, read, write, type;
};
constexpr NamedClass kClip{0x4b3854, 0x4b3830, 0x4b383c, 0x64, 0x4a5b70, 0x4a5c40, 0x4a5c50, 0x4f6e50};
constexpr NamedClass kGroupF5{0x4b395c, 0x4b3938, 0x4b3944, 0x48, 0x4ae350, 0x4ae400, 0x4ae410, 0x4f6e10};
constexpr NamedClass kFolder{0x4b34ec, 0x4b34c8, 0x4b34d4, 0x54, 0x4a59c0, 0x4a5a30, 0x4a5a40, 0};
constexpr NamedClass kObjectGroup{0x4b380c, 0x4b37e8, 0x4b37f4, 0x48, 0x4a5a50, 0x4a5ac0, 0x4a5ad0, 0};
// A plain controller, the description of a parameter that the game files by name under an instance.
constexpr NamedClass kController{0x4b34b4, 0x4b3490, 0x4b349c, 0x58, 0x4a58a0, 0x4a59a0, 0x4a59b0, 0};

// The track base's archive layouts by version (0 to 3): key objects with markers, keys of one class with
// markers, keys of one class, the controller alone.
constexpr uint32_t kLayoutTable = 0x4a2ea8;
constexpr uint32_t kLayouts[4] = {0x4a271f, 0x4a29e3, 0x4a2cec, 0x4a2e57};

void put_named_class(ModuleImage& m, const NamedClass& c) {
    for (uint32_t i = 0; i < 4; ++i) m.put32(c.vtable + 4 * i, kNamedSlots[i]);
    m.put_words(c.vbtable, {0, c.base - 4});
    m.put_words(c.object_base_vtable, {c.destroy, kClassName, c.read, c.write, kWriteObject});
}

}  // namespace

void put_scene_classes(ModuleImage& m) {
    TypeRecords records(m, kRecords);
    m.put_text(kAnimTrackType + 8, ".?AVAnimTrack@@");
    m.put_text(kAnimKeyType + 8, ".?AVAnimKey@@");
    for (const KeyClass& k : kKeys) {
        m.put_words(k.vtable, {k.destroy, kClassName, k.read, k.write, kWriteObject, k.time});
        m.put_text(k.name_literal, k.name);
        // A key is an AnimKey, which is an ObjectBase, all at +0.
        uint32_t h = records.hierarchy(
            {{k.type, 2, 0, false}, {kAnimKeyType, 1, 0, false}, {kObjectBaseType, 0, 0, false}}, 0);
        records.locator(k.vtable, 0, k.type, h);
    }
    for (const TrackClass& t : kTracks) {
        m.put_words(t.vtable, {kNamedTypeName, kNamedName, kNamedHasName, kNamedKind, t.key_count, t.keys});
        m.put_words(t.vbtable, {0, kTrackBase - 4});
        m.put_words(t.object_base_vtable, {t.destroy, kClassName, t.read, t.write, kWriteObject});
        // A track is an AnimTrack, which is a NamedObject (through its controller), all at +0, with its
        // ObjectBase as the virtual base.
        uint32_t h = records.hierarchy({{t.type, 3, 0, false},
                                        {kAnimTrackType, 2, 0, false},
                                        {kNamedObjectType, 1, 0, false},
                                        {kObjectBaseType, 0, 0, true}},
                                       2);
        records.locator(t.vtable, 0, t.type, h);
        records.locator(t.object_base_vtable, kTrackBase, t.type, h);
    }
    for (const NamedClass* c : {&kFolder, &kObjectGroup, &kController}) put_named_class(m, *c);
    for (const NamedClass* c : {&kClip, &kGroupF5}) {
        put_named_class(m, *c);
        // The clip is a Folder and the F5 class an ObjectGroup: NamedObjects at +0 with ObjectBase virtual.
        uint32_t h = records.hierarchy(
            {{c->type, 2, 0, false}, {kNamedObjectType, 1, 0, false}, {kObjectBaseType, 0, 0, true}}, 2);
        records.locator(c->vtable, 0, c->type, h);
        records.locator(c->object_base_vtable, c->base, c->type, h);
    }
    for (uint32_t v = 0; v < 4; ++v) m.put32(kLayoutTable + 4 * v, kLayouts[v]);
}

}  // namespace whole_run
