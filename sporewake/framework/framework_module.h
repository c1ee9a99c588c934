// Shared pieces of the object framework's translations: the executable's import slots of the tools library and
// the C runtime, the executable's own C runtime entries the framework calls, and small wrappers for the calls
// every file makes through them (strings, lists, iterators, reports, exception frames).
#pragma once

#include <cstdint>

#include "cpu/guest_calls.h"

namespace sporewake {

// --- The executable's C runtime: import slots and its own code --------------------------------------------
inline constexpr uint32_t kSlotTypeInfoName = 0x525638, kSlotSopen = 0x525628, kSlotFilelength = 0x5256b4,
                          kSlotRead = 0x525630, kSlotClose = 0x52562c, kSlotErrno = 0x525624,
                          kSlotOperatorNew = 0x525680, kSlotEhProlog = 0x525690, kSlotFrameHandler = 0x5256cc,
                          kSlotDynamicCast = 0x5256d4, kSlotMemcpy = 0x525634;
// The executable's operator delete (calls free), atexit, and its jump stubs (jmp [slot]).
inline constexpr uint32_t kOperatorDelete = 0x4ae7a0, kAtexit = 0x4ae7f0, kNewStub = 0x4ae83c,
                          kFrameHandlerStub = 0x4ae830, kDynamicCastStub = 0x4ae836, kEhPrologStub = 0x4aea58,
                          kMemcpyStub = 0x4aea64, kTypeidStub = 0x4af92c;

// --- The tools library, through the executable's import slots ---------------------------------------------
inline constexpr uint32_t kListAppend = 0x5256e4, kStringAssign = 0x5256e8, kStringConstructEmpty = 0x5256ec,
                          kExceptionDestruct = 0x5256f0, kReporterReport = 0x5256f4,
                          kExceptionConstruct = 0x5256f8, kNodeConstruct = 0x525704, kCursorRelease = 0x525708,
                          kRemoveCurrent = 0x52570c, kStringConstruct = 0x525714, kStringAppend = 0x525718,
                          kStringDestruct = 0x52571c, kReporterInstance = 0x525728, kStringCompare = 0x52572c,
                          kStringCopyConstruct = 0x525730, kIterNext = 0x525734, kIterConstruct = 0x525738,
                          kIterAtEnd = 0x52573c, kStringCStr = 0x525740, kListConstruct = 0x52574c,
                          kListClear = 0x525750, kListDestruct = 0x525754, kNumberText = 0x52575c,
                          kStringLength = 0x525760, kStringEos = 0x525764, kStringMid = 0x525788,
                          kListCount = 0x52578c, kListRemoveFirst = 0x525790, kListTakeAll = 0x525794,
                          kIterDestruct = 0x525798, kListIsEmpty = 0x52579c, kUnsignedText = 0x5257a0,
                          kListCopyFrom = 0x5257a4;

// Layout of the library's lists and iterators as framework code reads them.
inline constexpr uint32_t kListFirst = 0x08, kNodePayload = 0x08, kIterCurrent = 0x04;

// --- Neighbours by guest address -----------------------------------------------------------------------------
inline constexpr uint32_t kCountedRefCopy = 0x405cb0, kCountedRefRelease = 0x405cd0;
inline constexpr uint32_t kMat4Init = 0x48272e, kMat4Identity = 0x482784, kMat4Element = 0x482a72;
inline constexpr uint32_t kRegistryConstruct = 0x498911;
inline constexpr uint32_t kGlueObjectResetVtable = 0x42c400, kClasslibJumpStub = 0x42c5c0;

// --- Framework globals, types and vtables --------------------------------------------------------------------
inline constexpr uint32_t kObjectRegistry = 0x4f68f0;
inline constexpr uint32_t kObjectBaseType = 0x4f6a30, kNamedObjectType = 0x4f6a10;
inline constexpr uint32_t kObjectBaseVtable = 0x4b181c;

// --- Calls ---------------------------------------------------------------------------------------------------
inline uint32_t game_new(recomp::CpuContext& ctx, uint32_t size, uint32_t return_to) {
    return call_cdecl_at(ctx, kNewStub, return_to, {size});
}
inline void game_delete(recomp::CpuContext& ctx, uint32_t block, uint32_t return_to) {
    call_cdecl_at(ctx, kOperatorDelete, return_to, {block});
}
// A thiscall through one of the executable's import slots.
inline uint32_t slot_call(recomp::CpuContext& ctx, uint32_t slot, uint32_t self, uint32_t return_to,
                          std::initializer_list<uint32_t> args = {}) {
    return call_thiscall_at(ctx, import_target(ctx, slot), self, return_to, args);
}
// __RTDynamicCast (object, 0, source, target, 0); 0 for a failed cast.
inline uint32_t dynamic_cast_to(recomp::CpuContext& ctx, uint32_t object, uint32_t source, uint32_t target,
                                uint32_t return_to) {
    return call_cdecl_at(ctx, kDynamicCastStub, return_to, {object, 0, source, target, 0});
}
// ToolString::compare (other, 1) == 0.
inline bool names_match(recomp::CpuContext& ctx, uint32_t name, uint32_t other, uint32_t return_to) {
    return slot_call(ctx, kStringCompare, name, return_to, {other, 1}) == 0;
}
// A ToolString in place from a guest C string (copy flag 1).
inline void make_text(recomp::CpuContext& ctx, uint32_t string, uint32_t text, uint32_t return_to) {
    slot_call(ctx, kStringConstruct, string, return_to, {text, 1});
}
inline void destroy_string(recomp::CpuContext& ctx, uint32_t string, uint32_t return_to) {
    slot_call(ctx, kStringDestruct, string, return_to);
}
// The ObjectBase part of an object whose ObjectBase is a virtual base: object + 4 + entry 1 of its vbtable.
inline uint32_t virtual_object_base(const recomp::CpuContext& ctx, uint32_t object) {
    return object + 4 + read32(ctx, read32(ctx, object + 4) + 4);
}

// The report of an error site: ToolException (message, 0) in `exception`, its address pushed, the reporter
// from tool_reporter_instance (which leaves the argument), tool_reporter_report on it (which takes it), then the
// exception's destructor. The message stays the caller's.
void report_message(recomp::CpuContext& ctx, uint32_t exception, uint32_t message, uint32_t return_to);

// A new 12-byte list node carrying payload: operator new, then ToolListNode::ToolListNode and the payload when
// the block is not 0. Answers the node or 0.
uint32_t new_list_node(recomp::CpuContext& ctx, uint32_t payload, uint32_t return_to);

// --- Exception frames ----------------------------------------------------------------------------------------
// The registration record built inline (push ebp; mov ebp,esp; push -1; push handler; push fs:[0];
// mov fs:[0],esp), then room for `locals` bytes below it and ebx, esi, edi saved: [ebp-4] is the state word,
// [ebp-0xc] the previous fs:[0]. The same frame _EH_prolog builds.
void open_frame(recomp::CpuContext& ctx, uint32_t handler_stub, uint32_t locals);
// The handler stub of a frame whose stub we do not know (the glue object's and the model part glue's). In the
// game each such record names a handler stub whose function description leads to the frame's unwind funclets;
// the addresses of those stubs and funclets are not known here, so the records hold 0 in the stub's place and
// the funclets have no entries. This system dispatches no guest exception (a throw ends the run), so nothing
// reads the stub; an unwind through one of these frames would stop at address 0 rather than run code we do not
// have.
inline constexpr uint32_t kUnknownHandlerStub = 0;
// The same frame through _EH_prolog (the executable's jump stub).
void open_frame_eh_prolog(recomp::CpuContext& ctx, uint32_t handler_stub, uint32_t locals, uint32_t return_to);
// fs:[0] back from [ebp-0xc], the saved registers back, the frame left.
void close_frame(recomp::CpuContext& ctx);
// An ebp frame without a registration record: push ebp; mov ebp,esp; room for `locals` bytes.
void open_plain_frame(recomp::CpuContext& ctx, uint32_t locals);
void close_plain_frame(recomp::CpuContext& ctx);

// Virtual base k of the sub-object whose vbtable pointer is at `vbptr`: vbptr + entry k of that table.
inline uint32_t virtual_base(const recomp::CpuContext& ctx, uint32_t vbptr, uint32_t k) {
    return vbptr + read32(ctx, read32(ctx, vbptr) + 4 * k);
}

}  // namespace sporewake

// A handler stub: mov eax, func_info; jmp __CxxFrameHandler (through the executable's jump stub).
#define FRAMEWORK_HANDLER(address, name, func_info)          \
    GUEST_FUNCTION(address, name) {                          \
        ctx.eax = (func_info);                               \
        ::recomp::call_indirect(ctx, ::sporewake::kFrameHandlerStub); \
    }
// Unwind funclets: ecx = an object of the frame (ebp - offset), a pointer kept in the frame plus a member
// ([ebp - offset] + member), or a fixed static; then a jump to the destructor through an import slot, or to a
// translated routine.
#define FRAMEWORK_UNWIND_LOCAL_SLOT(address, name, offset, slot)                     \
    GUEST_FUNCTION(address, name) {                                                  \
        ctx.ecx = ctx.ebp - (offset);                                                \
        ::recomp::call_indirect(ctx, ::recomp::import_target(ctx, slot));            \
    }
#define FRAMEWORK_UNWIND_LOCAL(address, name, offset, routine) \
    GUEST_FUNCTION(address, name) {                            \
        ctx.ecx = ctx.ebp - (offset);                          \
        ::recomp::call_indirect(ctx, routine);                 \
    }
#define FRAMEWORK_UNWIND_SAVED_SLOT(address, name, offset, member, slot)                  \
    GUEST_FUNCTION(address, name) {                                                       \
        ctx.ecx = ::recomp::read32(ctx, ctx.ebp - (offset)) + (member);                   \
        ::recomp::call_indirect(ctx, ::recomp::import_target(ctx, slot));                 \
    }
#define FRAMEWORK_UNWIND_SAVED(address, name, offset, member, routine)      \
    GUEST_FUNCTION(address, name) {                                         \
        ctx.ecx = ::recomp::read32(ctx, ctx.ebp - (offset)) + (member);     \
        ::recomp::call_indirect(ctx, routine);                              \
    }
// operator delete of the block kept at [ebp - offset] (a cdecl call with its argument, then a return).
#define FRAMEWORK_UNWIND_DELETE(address, name, offset)                                            \
    GUEST_FUNCTION(address, name) {                                                               \
        ::recomp::call_cdecl_at(ctx, ::sporewake::kOperatorDelete, here,                          \
                                {::recomp::read32(ctx, ctx.ebp - (offset))});                     \
        ::recomp::return_cdecl_void(ctx);                                                         \
    }
