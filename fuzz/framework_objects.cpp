// The object framework's reading of objects from an archive file: the file is loaded whole and objects are read
// from it by class name, one after another, as the framework's readers do (hierarchies with their nodes; a class
// name the class list does not know is refused with a report); each object read then goes back. Whatever the
// file holds, the reads stay inside the file's bytes, the stack comes back as it was, and no block is given back
// that was not taken or was given back already. A reader leaves behind an object it read where it wanted
// another class (a hierarchy's entry that is no node): the harness gives back what is left after each input.
#include <cstdint>
#include <set>
#include <string>

#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "msvcrt/core/crt_exports.h"
#include "game_guest.h"
#include "support.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;

// The routines under test and the tools library's routines the harness calls.
constexpr uint32_t kArchiveOpen = 0x482e28, kArchiveClose = 0x4831da, kReadObject = 0x4af4ed,
                   kClassListInit = 0x4af2a2, kClassListAdd = 0x4af36d;
constexpr uint32_t kStringConstruct = 0x11001118, kReporterInstance = 0x11001244;
// Objects read from one input at most (each takes at least its class name's length word).
constexpr unsigned kMostObjects = 64;
// The harness's own guest objects.
constexpr uint32_t kPath = 0x10000, kArchive = 0x10100, kDescriptors = 0x10300,
                   kReportHandler = 0x10400, kDoubles = 0x7F810000;
constexpr uint32_t kSize = 0x08, kPosition = 0x0c;

// The tools library's exports behind the executable's import slots (slot, entry), as the loader binds them.
constexpr std::pair<uint32_t, uint32_t> kToolSlots[] = {
    {0x5256e0, 0x110010b9}, {0x5256e4, 0x110011ae}, {0x5256e8, 0x110013a2}, {0x5256ec, 0x1100132f},
    {0x5256f0, 0x11001055}, {0x5256f4, 0x110012df}, {0x5256f8, 0x110011bd}, {0x5256fc, 0x110010f0},
    {0x525700, 0x110014ba}, {0x525704, 0x110011d1}, {0x525708, 0x11001276}, {0x52570c, 0x11001483},
    {0x525710, 0x1100147e}, {0x525714, 0x11001118}, {0x525718, 0x11001145}, {0x52571c, 0x11001087},
    {0x525720, 0x110010dc}, {0x525724, 0x110010f5}, {0x525728, 0x11001244}, {0x52572c, 0x1100108c},
    {0x525730, 0x110011ea}, {0x525734, 0x110011f4}, {0x525738, 0x110011a9}, {0x52573c, 0x110014b5},
    {0x525740, 0x110013fc}, {0x525744, 0x11001046}, {0x525748, 0x1100107d}, {0x52574c, 0x110014d3},
    {0x525750, 0x11001172}, {0x525754, 0x1100132a}, {0x525758, 0x1100131b}, {0x52575c, 0x110011d6},
    {0x525760, 0x110010a5}, {0x525764, 0x1100d5e0}, {0x525768, 0x11001019}, {0x52576c, 0x110013a7},
    {0x525770, 0x1100145b}, {0x525774, 0x1100105f}, {0x525778, 0x1100139d}, {0x52577c, 0x110010e6},
    {0x525780, 0x11001406}, {0x525784, 0x11001131}, {0x525788, 0x1100101e}, {0x52578c, 0x110011b3},
    {0x525790, 0x11001424}, {0x525794, 0x110013ca}, {0x525798, 0x11001221}, {0x52579c, 0x1100110e},
    {0x5257a0, 0x110014bf}, {0x5257a4, 0x1100148d},
};
// C runtime routines behind the executable's and the tools library's slots.
struct CrtSlot {
    uint32_t slot;
    const char* name;
};
constexpr CrtSlot kCrtSlots[] = {
    {0x525628, "_sopen"},   {0x5256b4, "_filelength"}, {0x525630, "_read"},
    {0x52562c, "_close"},   {0x525624, "_errno"},      {0x525690, "_EH_prolog"},
    {0x5256cc, "__CxxFrameHandler"}, {0x5256d4, "__RTDynamicCast"},
    {0x525638, "?name@type_info@@QBEPBDXZ"}, {0x525634, "memcpy"},
    {0x1100e278, "strlen"}, {0x1100e268, "memcpy"}, {0x1100e220, "_stricmp"}, {0x1100e224, "strcmp"},
    {0x1100e230, "_vsnprintf"}, {0x1100e20c, "_EH_prolog"},
};
// The slots of the heap: the executable's operator new, malloc and free, the library's operator new and delete.
constexpr uint32_t kNewSlots[] = {0x525680, 0x5256c8, 0x1100e27c}, kFreeSlots[] = {0x52563c, 0x1100e274};

// The framework's data with this harness's values: vtables, type descriptors and their locators, texts.
constexpr uint32_t kHierarchyVtable = 0x4b185c, kHierarchyNodeVtable = 0x4b1834;
constexpr uint32_t kObjectBaseType = 0x4f6a30, kHierarchyType = 0x4f6a98,
                   kHierarchyNodeType = 0x4f6a78;
constexpr uint32_t kClassListFreeNode = 0x4af753;

// Blocks taken during one input and not yet given back.
std::set<uint32_t> g_taken;
bool g_tracking = false;
unsigned g_bad_frees = 0, g_reports = 0;

void tracked_new(CpuContext& ctx) {
    uint32_t block = guest_alloc(ctx, arg(ctx, 0));
    if (g_tracking && block != 0) g_taken.insert(block);
    return_cdecl(ctx, block);
}
void tracked_free(CpuContext& ctx) {
    uint32_t block = arg(ctx, 0);
    if (block != 0) {
        if (g_tracking && g_taken.erase(block) == 0) ++g_bad_frees;
        guest_free(ctx, block);
    }
    return_cdecl_void(ctx);
}
void count_report(CpuContext& ctx) {
    ++g_reports;
    return_stdcall_void(ctx, 1);
}

void put_words(CpuContext& ctx, uint32_t at, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) write32(ctx, at, w), at += 4;
}

uint32_t insert(CpuContext& ctx, uint32_t& next, GuestFn fn) {
    uint32_t at = next;
    ctx.guest_functions.insert(at, fn);
    next += 0x10;
    return at;
}

// The locator of a vtable whose class derives from the given bases (single inheritance, offsets 0).
void put_locator(CpuContext& ctx, uint32_t vtable, std::initializer_list<uint32_t> types, uint32_t at) {
    uint32_t chd = at + 0x14, bases = at + 0x24, bcds = at + 0x40;
    uint32_t count = static_cast<uint32_t>(types.size());
    put_words(ctx, at, {0, 0, 0, *types.begin(), chd});
    put_words(ctx, chd, {0, 0, count, bases});
    uint32_t i = 0;
    for (uint32_t type : types) {
        uint32_t bcd = bcds + 0x18 * i;
        write32(ctx, bases + 4 * i, bcd);
        put_words(ctx, bcd, {type, count - 1 - i, 0, 0xFFFFFFFFu, 0, 0});
        ++i;
    }
    write32(ctx, vtable - 4, at);
}

void put_framework_data(CpuContext& ctx) {
    put_words(ctx, 0x4b3c8c, {0x4af762, 0x4af6e5, kClassListFreeNode});       // ClassList
    put_words(ctx, 0x4b184c, {0x485860, 0x485710, kClassListFreeNode});       // HierarchyNodeList
    put_words(ctx, 0x4b17a4, {0x4831bc, 0, 0, 0x483244});                   // ArchiveFile
    put_words(ctx, 0x4b178c, {0x482e09, 0, 0, 0});                          // Stream
    put_words(ctx, kHierarchyVtable, {0x485520, 0x4af19f, 0x48471d, 0x4849c0, 0x4af27e});
    put_words(ctx, kHierarchyNodeVtable, {0x4853d0, 0x4af19f, 0x48432c, 0x48448e, 0x4af27e});
    const std::pair<uint32_t, const char*> types[] = {
        {kObjectBaseType, ".?AVObjectBase@@"},
            {kHierarchyType, ".?AVHierarchy@@"},
        {kHierarchyNodeType, ".?AVHierarchyNode@@"},
    };
    for (auto [descriptor, name] : types) {
        put_words(ctx, descriptor, {0, 0});
        write_guest_cstr(ctx, descriptor + 8, name);
    }
    put_locator(ctx, kHierarchyVtable, {kHierarchyType, kObjectBaseType}, 0x10800);
    put_locator(ctx, kHierarchyNodeVtable, {kHierarchyNodeType, kObjectBaseType}, 0x10900);

    // Texts of the reports, the hierarchy's root marker texts and the f32 of a short read.
    const std::pair<uint32_t, const char*> texts[] = {
        {0x4f68f4, "<root>"},  {0x4f6930, "a second root"}, {0x4f8494, "no class "}, {0x4f8478, " is known"},
        {0x4f6878, "cannot open "}, {0x4f6798, ", errno "}, {0x4c18b4, "."}, {0x4f682c, "no room for "},
        {0x4f6818, " bytes"}, {0x4f67c8, "cannot read "}, {0x4f6790, "archive"},
        {0x1100d56c, "%d"}, {0x1100d570, "%u"},
    };
    for (auto [at, text] : texts) write_guest_cstr(ctx, at, text);
    write8(ctx, 0x1100d5e0, 0);  // the tools library's end-of-string byte
    write_f32(ctx, 0x4b3c98, -1.5f);
}

// A descriptor of the class list: {vtable, name}; slot 1 the name, slot 2 the factory.
void add_class(CpuContext& ctx, uint32_t descriptor, uint32_t vtable, uint32_t factory, const char* name,
               uint32_t text) {
    put_words(ctx, vtable, {0, 0x489510, factory});
    write32(ctx, descriptor, vtable);
    write_guest_cstr(ctx, text, name);
    call_guest_thiscall(ctx, kStringConstruct, descriptor + 4, {text, 1});
    call_guest_cdecl(ctx, kClassListAdd, {descriptor});
}

CpuContext& game() {
    static GuestMemory memory;
    static CpuContext ctx;
    static bool ready = false;
    if (!ready) {
        ready = true;
        fuzz::open_game_guest(ctx, memory, {});
        uint32_t next = kDoubles;
        for (auto [slot, entry] : kToolSlots) write32(ctx, slot, entry);
        for (const CrtSlot& s : kCrtSlots) write32(ctx, s.slot, insert(ctx, next, crt::find_crt_function("msvcrt.dll", s.name)));
        uint32_t taking = insert(ctx, next, tracked_new), giving = insert(ctx, next, tracked_free);
        for (uint32_t slot : kNewSlots) write32(ctx, slot, taking);
        for (uint32_t slot : kFreeSlots) write32(ctx, slot, giving);
        put_framework_data(ctx);

        // The root marker and the class list as the start-up builds them; the two classes a hierarchy needs.
        call_guest_thiscall(ctx, kStringConstruct, 0x524080, {0x4f68f4, 1});
        call_guest_cdecl(ctx, kClassListInit, {});
        add_class(ctx, kDescriptors, 0x4b18ac, 0x487d40, "Hierarchy", kDescriptors + 0x20);
        add_class(ctx, kDescriptors + 0x40, 0x4b188c, 0x487e30, "HierarchyNode", kDescriptors + 0x60);

        // The reporter, with a handler that counts.
        uint32_t reporter = call_guest_cdecl(ctx, kReporterInstance, {});
        put_words(ctx, kReportHandler + 8, {0, insert(ctx, next, count_report)});
        write32(ctx, kReportHandler, kReportHandler + 8);
        write32(ctx, reporter + 8, kReportHandler);
        write_guest_cstr(ctx, kPath, "objects.arc");
    }
    return ctx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CpuContext& ctx = game();
    fuzz::write_file(fuzz::scratch_folder() / "objects.arc", data, size);
    g_taken.clear();
    g_bad_frees = 0;
    g_tracking = true;
    uint32_t esp = ctx.esp;

    call_guest_thiscall(ctx, kArchiveOpen, kArchive, {kPath});
    FUZZ_CHECK(ctx.esp == esp);
    FUZZ_CHECK(read32(ctx, kArchive + kSize) == size);
    for (unsigned i = 0; i < kMostObjects; ++i) {
        uint32_t object = call_guest_cdecl(ctx, kReadObject, {kArchive});
        FUZZ_CHECK(ctx.esp == esp);
        FUZZ_CHECK(read32(ctx, kArchive + kPosition) <= size);
        if (object == 0) break;
        FUZZ_CHECK(read32(ctx, object) == kHierarchyVtable || read32(ctx, object) == kHierarchyNodeVtable);
        call_guest_thiscall(ctx, read32(ctx, read32(ctx, object)), object, {1});  // its deleting destructor
        FUZZ_CHECK(ctx.esp == esp);
        if (read32(ctx, kArchive + kPosition) >= size) break;
    }
    call_guest_thiscall(ctx, kArchiveClose, kArchive, {});
    FUZZ_CHECK(ctx.esp == esp);
    g_tracking = false;
    FUZZ_CHECK(g_bad_frees == 0);
    for (uint32_t block : g_taken) guest_free(ctx, block);
    return 0;
}
