// Shared pieces of the scene, registry and named-object code: the typed lists' and iterators' addresses that
// several files call, the tools library slots the framework header does not name, and the frame shape most
// routines here share (the object kept at [ebp-0x10]).
#pragma once

#include <cstdint>

#include "sporewake/framework/framework_module.h"

namespace sporewake {

// --- More of the tools library, through the executable's import slots ----------------------------------------
inline constexpr uint32_t kIterCopyConstruct = 0x525778, kIterAssign = 0x52576c;

// --- Elements of the framework's lists (object_list_node_*: the TimedEntry routines) ------------------------
inline constexpr uint32_t kTimedEntryCopy = 0x483d99, kTimedEntryDestruct = 0x483d4c;

// --- Typed lists: destructors ---------------------------------------------------------------------------------
inline constexpr uint32_t kNamePairListDestruct = 0x4a4030, kKeyListADestruct = 0x4a4280,
                          kKeyListBDestruct = 0x4a44b0, kSceneListADestruct = 0x4a4610,
                          kSceneListBDestruct = 0x4a4740, kSceneListCDestruct = 0x4a4870,
                          kRegistryListADestruct = 0x4a4a70, kRegistryListBDestruct = 0x4a4ba0;
inline constexpr uint32_t kNamePairDestruct = 0x4a38d0, kNamedValueCopy = 0x4a4e10,
                          kNamedValueAssign = 0x4a5290, kNamedValueDestruct = 0x4a3e30;

// --- Typed iterators ---------------------------------------------------------------------------------------------
inline constexpr uint32_t kSceneListAIterDestruct = 0x4a3240, kSceneListBIterDestruct = 0x4a32a0,
                          kSceneListCIterDestruct = 0x4a33c0, kRegistryListAIterDestruct = 0x4a35e0,
                          kRegistryListBIterDestruct = 0x4a3640, kNodeChildIterDestruct = 0x4a36c0,
                          kNamePairIterDestruct = 0x4a37a0, kIterCurrentElement = 0x4a36a0,
                          kSceneListCIterCopy = 0x4a52d0;

// The frame of a routine that keeps its object (or its new node) in the first local word.
inline constexpr uint32_t kKeptObject = 0x10;

// open_frame with the object kept at [ebp-0x10] and `locals` bytes in all.
inline void open_frame_keeping(recomp::CpuContext& ctx, uint32_t handler_stub, uint32_t object, uint32_t locals = 4) {
    open_frame(ctx, handler_stub, locals);
    write32(ctx, ctx.ebp - kKeptObject, object);
}

// A refusal: message := ToolString(before) + name + ToolString(after) (the closing text in its own string),
// a ToolException (message, code), raised through the tools library's raise pair; when control comes back, the
// exception and both strings are destroyed. The three objects lie in the caller's frame; `state` is the frame's
// state while the message stands, raised by one for the closing text and again for the exception.
struct RefusalFrame {
    uint32_t message, closing, exception;
};
void raise_refusal(recomp::CpuContext& ctx, const RefusalFrame& at, uint32_t before, uint32_t name, uint32_t after,
                   uint32_t code, uint32_t state, uint32_t return_to);

}  // namespace sporewake
