/*
 * Answers the guest's dynamic casts and type_info calls by reading the compiler's type records in
 * guest memory. A cast goes from the object's vftable to its locator, from there to the start of
 * the complete object and the class hierarchy, and then picks a base class descriptor whose offset
 * gives the result. Types are compared by decorated name when their descriptors differ, and the
 * readable name is built on demand and kept in the descriptor.
 */
#include "msvcrt/eh/rtti.h"

#include <cstring>
#include <vector>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/kit.h"
#include "host/mod/guest_heap.h"
#include "msvcrt/core/crt_exports.h"
#include "msvcrt/core/crt_guest.h"

namespace recomp::crt {
namespace {

// Equal addresses settle it at once; otherwise the decorated names at +8 decide, so two separate
// descriptors of one type still match. A null descriptor matches only another null.
bool same_type(const CpuContext& ctx, uint32_t a, uint32_t b) {
    if (a == b) return true;
    if (a == 0 || b == 0) return false;
    return guest_text(ctx, a + 8, 4096) == guest_text(ctx, b + 8, 4096);
}

// The object's first word points to its vftable, and the word just before that table points to the
// locator.
uint32_t locator_of(const CpuContext& ctx, uint32_t object) { return read32(ctx, read32(ctx, object) - 4); }

uint32_t complete_object(const CpuContext& ctx, uint32_t object) {
    uint32_t col = locator_of(ctx, object);
    // The locator holds this vftable's offset in the complete object: 0x1010 with offset 0x10
    // gives 0x1000. A nonzero constructor-displacement offset names a word before the object whose
    // value is subtracted as well.
    uint32_t complete = object - read32(ctx, col + 4);
    uint32_t cd_offset = read32(ctx, col + 8);
    if (cd_offset != 0) complete -= read32(ctx, object - cd_offset);
    return complete;
}

// The offset of a base class descriptor's sub-object inside the complete object.
int32_t base_offset(const CpuContext& ctx, uint32_t complete, uint32_t bcd) {
    int32_t mdisp = read_i32(ctx, bcd + 8), pdisp = read_i32(ctx, bcd + 12), vdisp = read_i32(ctx, bcd + 16);
    int32_t offset = 0;
    // A negative pdisp means no virtual base is involved and mdisp alone is the offset. Otherwise
    // pdisp locates the vbtable pointer and vdisp the entry in that table: pdisp 4, an entry of 12
    // and mdisp 0 give 16.
    if (pdisp >= 0) {
        uint32_t vbtable = read32(ctx, complete + static_cast<uint32_t>(pdisp));
        offset = pdisp + read_i32(ctx, vbtable + static_cast<uint32_t>(vdisp));
    }
    return offset + mdisp;
}

// An empty answer means the letter is no basic type known here; undecorate_type_name tests for
// that.
std::string basic_type(char c) {
    switch (c) {
        case 'C': return "signed char";
        case 'D': return "char";
        case 'E': return "unsigned char";
        case 'F': return "short";
        case 'G': return "unsigned short";
        case 'H': return "int";
        case 'I': return "unsigned int";
        case 'J': return "long";
        case 'K': return "unsigned long";
        case 'M': return "float";
        case 'N': return "double";
        case 'X': return "void";
        default: return "";
    }
}

void crt_dynamic_cast(CpuContext& ctx) {
    uint32_t object = arg(ctx, 0), source = arg(ctx, 2), target = arg(ctx, 3), is_reference = arg(ctx, 4);
    uint32_t r = dynamic_cast_pointer(ctx, object, arg_i32(ctx, 1), source, target);
    // A null object gives 0 even for a reference cast; only a real object that fails to convert
    // stops the run.
    if (r == 0 && object != 0 && is_reference)
        fail("a dynamic cast of a reference failed (bad_cast) and nothing catches it");
    return_cdecl(ctx, r);
}

void crt_typeid(CpuContext& ctx) {
    uint32_t object = arg(ctx, 0);
    if (object == 0) fail("typeid of a null pointer (bad_typeid) and nothing catches it");
    // The descriptor comes from the object's own locator, so this is the dynamic type, not the
    // type of the pointer.
    return_cdecl(ctx, read32(ctx, locator_of(ctx, object) + 12));
}

void crt_cast_to_void(CpuContext& ctx) {
    uint32_t object = arg(ctx, 0);
    return_cdecl(ctx, object == 0 ? 0 : complete_object(ctx, object));
}

// type_info::name (thiscall): the undecorated name, made once and kept in the descriptor's word at +4.
void crt_type_name(CpuContext& ctx) {
    uint32_t td = ctx.ecx;
    uint32_t cached = read32(ctx, td + 4);
    if (cached == 0) {
        std::string name = undecorate_type_name(guest_text(ctx, td + 8, 4096));
        cached = guest_alloc(ctx, static_cast<uint32_t>(name.size()) + 1);
        put_guest_text(ctx, cached, name);
        write32(ctx, td + 4, cached);
    }
    // The object arrives in ecx and nothing is on the stack, so there are 0 argument words to pop.
    // The comparison routines below pop one.
    return_stdcall(ctx, 0, cached);
}

void crt_type_raw_name(CpuContext& ctx) { return_stdcall(ctx, 0, ctx.ecx + 8); }

// type_info::~type_info (thiscall): gives back the kept name.
void crt_type_destruct(CpuContext& ctx) {
    uint32_t cached = read32(ctx, ctx.ecx + 4);
    // Only a pointer inside the guest heap is given back. Clearing the word afterwards makes a
    // later name call build the text again.
    if (cached >= kHeapBase && cached < kHeapEnd) guest_free(ctx, cached);
    write32(ctx, ctx.ecx + 4, 0);
    return_stdcall_void(ctx, 0);
}

void crt_type_equal(CpuContext& ctx) { return_stdcall(ctx, 1, same_type(ctx, ctx.ecx, arg(ctx, 0)) ? 1 : 0); }
void crt_type_unequal(CpuContext& ctx) { return_stdcall(ctx, 1, same_type(ctx, ctx.ecx, arg(ctx, 0)) ? 0 : 1); }
void crt_type_before(CpuContext& ctx) {
    // The order is that of the decorated names, not of the readable ones.
    bool before = guest_text(ctx, ctx.ecx + 8, 4096) < guest_text(ctx, arg(ctx, 0) + 8, 4096);
    return_stdcall(ctx, 1, before ? 1 : 0);
}

CRT_EXPORT("msvcrt.dll", "__RTDynamicCast", crt_dynamic_cast);
CRT_EXPORT("msvcrt.dll", "__RTtypeid", crt_typeid);
CRT_EXPORT("msvcrt.dll", "__RTCastToVoid", crt_cast_to_void);
CRT_EXPORT("msvcrt.dll", "?name@type_info@@QBEPBDXZ", crt_type_name);
CRT_EXPORT("msvcrt.dll", "?raw_name@type_info@@QBEPBDXZ", crt_type_raw_name);
CRT_EXPORT("msvcrt.dll", "??1type_info@@UAE@XZ", crt_type_destruct);
CRT_EXPORT("msvcrt.dll", "??8type_info@@QBEHABV0@@Z", crt_type_equal);
CRT_EXPORT("msvcrt.dll", "??9type_info@@QBEHABV0@@Z", crt_type_unequal);
CRT_EXPORT("msvcrt.dll", "?before@type_info@@QBEHABV0@@Z", crt_type_before);

}  // namespace

std::string undecorate_type_name(std::string_view d) {
    if (d.size() < 2 || d[0] != '.') return std::string(d);
    d.remove_prefix(1);
    std::string pointer;
    // The pointer suffix is set aside and added at the end: ".PBD" leaves "D" and gives "char
    // const *".
    if (d.size() >= 2 && d[0] == 'P' && (d[1] == 'A' || d[1] == 'B')) {
        pointer = d[1] == 'B' ? " const *" : " *";
        d.remove_prefix(2);
    }
    if (d.size() == 1 && !basic_type(d[0]).empty()) return basic_type(d[0]) + pointer;
    if (d == "_N") return "bool" + pointer;
    std::string kind;
    if (d.substr(0, 3) == "?AV" || d.substr(0, 2) == "AV") kind = "class ";
    else if (d.substr(0, 3) == "?AU" || d.substr(0, 2) == "AU") kind = "struct ";
    else if (d.substr(0, 3) == "?AT" || d.substr(0, 2) == "AT") kind = "union ";
    else if (d.substr(0, 4) == "?AW4" || d.substr(0, 3) == "AW4") kind = "enum ";
    else return std::string(d);
    // Strips "?AV" or "AV" and their like; an enum has one more character, the 4, to drop.
    d.remove_prefix(d[0] == '?' ? 3 : 2);
    if (kind == "enum ") d.remove_prefix(1);
    if (d.size() < 2 || d.substr(d.size() - 2) != "@@" || d.find('?') != std::string_view::npos)
        return kind + std::string(d);  // templates and other forms keep their decorated spelling
    d.remove_suffix(2);
    std::vector<std::string_view> parts;
    while (!d.empty()) {
        size_t at = d.find('@');
        parts.push_back(d.substr(0, at));
        if (at == std::string_view::npos) break;
        d.remove_prefix(at + 1);
    }
    std::string name;
    // Scopes are stored innermost first, so the parts are joined backwards: "Node@ui" becomes
    // "ui::Node".
    for (size_t i = parts.size(); i > 0; --i) {
        if (!name.empty()) name += "::";
        name += parts[i - 1];
    }
    return kind + name + pointer;
}

uint32_t dynamic_cast_pointer(const CpuContext& ctx, uint32_t object, int32_t vf_delta, uint32_t source_type,
                              uint32_t target_type) {
    if (object == 0) return 0;
    uint32_t col = locator_of(ctx, object);
    uint32_t complete = complete_object(ctx, object);
    // Taking vf_delta off leads from the vftable pointer to the start of the source sub-object:
    // object 0x1010, delta 4 and complete 0x1000 give 12.
    int32_t source_offset = static_cast<int32_t>(object - static_cast<uint32_t>(vf_delta) - complete);
    uint32_t hierarchy = read32(ctx, col + 16);
    uint32_t attributes = read32(ctx, hierarchy + 4), count = read32(ctx, hierarchy + 8);
    uint32_t bases = read32(ctx, hierarchy + 12);
    if (count > 4096) fail("a class hierarchy record at " + hex8(hierarchy) + " is out of shape");
    auto bcd = [&](uint32_t i) { return read32(ctx, bases + 4 * i); };
    // A descriptor's own bases follow it directly in the array, so those of entry t are t + 1 up
    // to t + contained(t).
    auto contained = [&](uint32_t i) { return read32(ctx, bcd(i) + 4); };
    if ((attributes & 3) == 0) {  // single inheritance: the bases form one chain
        for (uint32_t i = 0; i < count; ++i)
            if (same_type(ctx, read32(ctx, bcd(i)), target_type))
                return complete + static_cast<uint32_t>(base_offset(ctx, complete, bcd(i)));
        return 0;
    }
    // The offset has to match as well as the type, because a class can occur several times in one
    // hierarchy. The index stays -1 if no entry fits.
    int64_t source_index = -1;
    for (uint32_t i = 0; i < count && source_index < 0; ++i)
        if (same_type(ctx, read32(ctx, bcd(i)), source_type) && base_offset(ctx, complete, bcd(i)) == source_offset)
            source_index = i;
    std::vector<uint32_t> candidates;
    for (uint32_t i = 0; i < count; ++i)
        if (same_type(ctx, read32(ctx, bcd(i)), target_type)) candidates.push_back(i);
    for (uint32_t t : candidates) {
        // Entry 0 is the complete object's own class, so a cast to it succeeds whatever the source
        // was.
        bool chosen = t == 0;
        if (source_index >= 0) {
            uint32_t s = static_cast<uint32_t>(source_index);
            // Accepts a target that contains the source, one that the source contains, or the
            // source itself. With t = 1 containing one base, s = 2 lies in its range and the cast
            // goes down to entry 1.
            chosen = chosen || (s > t && s <= t + contained(t)) || (t > s && t <= s + contained(s)) || s == t;
        }
        if (chosen) return complete + static_cast<uint32_t>(base_offset(ctx, complete, bcd(t)));
    }
    // A cross cast: the target must be one sub-object.
    if (candidates.empty()) return 0;
    // Several entries at one offset are the same shared virtual base and count as one; differing
    // offsets make the cast ambiguous, and the answer is 0.
    int32_t offset = base_offset(ctx, complete, bcd(candidates[0]));
    for (uint32_t t : candidates)
        if (base_offset(ctx, complete, bcd(t)) != offset) return 0;
    return complete + static_cast<uint32_t>(offset);
}

}  // namespace recomp::crt
