// The model node's engine record kept in step with the node: the model found by name at the bind, the records
// of child model nodes linked and unlinked, the model shown or hidden over the subtree, and the float matrix
// turned into the engine's integers (the transpose of the rotation, the translation scaled). Beside them the
// release that empties the channels, the name query and three small accessors. `this` is the SceneTreeInterface
// of a ModelNode (ModelNode + 0x160) unless said otherwise.
#include <bit>
#include <cstdint>

#include "cpu/registration.h"
#include "sporewake/animation/animation_module.h"

namespace sporewake::animation {

using namespace recomp;

namespace {

constexpr uint32_t kTreeThis = 0x160, kPartThis = 0x84;
constexpr uint32_t kVbptr = 0x04, kChannels = 0xc0, kVisible = 0xcc, kRecord = 0xd0;
// The engine record's fields.
constexpr uint32_t kRecordSize = 0x74, kHandle = 0x08, kPosition = 0x10, kMatrix = 0x1c, kLocalPosition = 0x40,
                   kLocalMatrix = 0x4c;
constexpr uint32_t kNoModelHandle = 0x8fffffff;
// The source's model name.
constexpr uint32_t kSourceName = 0x30;

constexpr uint32_t kBindModel = 0x49cfb4, kAttachRecord = 0x49d426, kDetachRecord = 0x49d4f3,
                   kFlagChildren = 0x49da33, kPartSetMatrix = 0x49db5c, kReleaseChildren = 0x49d1e2,
                   kNodeQuery = 0x49a40c, kMat4Get = 0x482a83, kFtolStub = 0x4ae7b6;
constexpr uint32_t kStringIsEmpty = 0x525768, kStringText = 0x525724;
constexpr uint32_t kTreeType = 0x4f74f8, kModelNodeType = 0x4f74c8;
constexpr uint32_t kModelQueryName = 0x5242c8;
// The engine's entry points, held in the game's globals.
constexpr uint32_t kFindResource = 0x4fa488, kChildListPush = 0x4fa504, kChildListRemove = 0x4f8528,
                   kHideObject = 0x4fa4cc, kShowObject = 0x4fa4a8;
// The game's scales from matrix elements and from translations to engine integers.
constexpr uint32_t kMatrixScale = 0x4b38e8, kPositionScale = 0x4b38ec;
// Virtual bases through the vbptr at +4: ChannelInterface, SceneTreeInterface.
constexpr uint32_t kChannelBase = 3, kTreeBase = 4;
constexpr unsigned kIsRootSlot = 1, kClearChannelSlot = 2;
// The node's query and release lie at these interfaces.
constexpr uint32_t kQueryThis = 0x148, kReleaseThis = 0x150, kNodeQueryThis = 0x2c, kReleaseChildrenThis = 0xcc;

// find_model's frame: the copy handed to the base bind at [ebp-0x28]; three local texts (never built here).
constexpr uint32_t kBindCopy = 0x28, kTextA = 0x3c, kTextB = 0x34, kTextC = 0x24, kFindLocals = 0x34;
constexpr uint32_t kSourceState = 0, kBindCopyState = 1;

uint32_t engine_entry(const CpuContext& ctx, uint32_t global) { return read32(ctx, global); }

// The element (r, c) of m times the scale, truncated toward zero by _ftol.
int32_t engine_integer(CpuContext& ctx, uint32_t m, uint32_t r, uint32_t c, uint32_t scale, uint32_t here) {
    call_thiscall_at(ctx, kMat4Get, m, here, {r, c});
    double product = fpu_pop(ctx) * double(read_f32(ctx, scale));
    fpu_push(ctx, product);
    call(ctx, kFtolStub, here);
    return static_cast<int32_t>(ctx.eax);
}

// The model node of a tree pointer, or 0 when it is none.
uint32_t as_model_node(CpuContext& ctx, uint32_t tree, uint32_t here) {
    return dynamic_cast_to(ctx, tree, kTreeType, kModelNodeType, here);
}

}  // namespace

// int bind (CountedRef source, parent, owner, HierarchyNode* node): shown, the record cleared, the base bind;
// when it binds, the model handle found by the source's name (no model: 0x8fffffff) and the channels cleared.
GUEST_FUNCTION(0x4a5e23, model_node_find_model) {
    uint32_t self = ctx.ecx, node = self - kTreeThis;
    uint32_t parent = arg(ctx, 1), owner = arg(ctx, 2), hierarchy_node = arg(ctx, 3);
    open_frame(ctx, 0x4a6084, kFindLocals);
    uint32_t source = ctx.ebp + 8;
    set_eh_state(ctx, kSourceState);
    write32(ctx, node + kVisible, 1);
    for (uint32_t i = 0; i < kRecordSize; i += 4) write32(ctx, node + kRecord + i, 0);
    push32(ctx, hierarchy_node);
    push32(ctx, owner);
    push32(ctx, parent);
    push32(ctx, 0);
    uint32_t copy = ctx.esp;
    write32(ctx, ctx.ebp - kBindCopy, copy);
    set_eh_state(ctx, kBindCopyState);
    call_thiscall_at(ctx, kCountedRefCopy, copy, here, {source});
    set_eh_state(ctx, kSourceState);
    ctx.ecx = self - kPartThis;
    call(ctx, kBindModel, here);
    uint32_t result = 0;
    if (ctx.eax != 0) {
        uint32_t name = read32(ctx, source) + kSourceName;
        uint32_t handle = kNoModelHandle;
        if (slot_call(ctx, kStringIsEmpty, name, here) == 0) {
            // The string's own characters: the string keeps them, so they are not freed here.
            uint32_t text = slot_call(ctx, kStringText, name, here);
            uint32_t found = call_cdecl_at(ctx, engine_entry(ctx, kFindResource), here, {text});
            if (found != 0xFFFFFFFFu) handle = found;
        }
        write32(ctx, node + kRecord + kHandle, handle);
        for (uint32_t i = 0; i < 12; i += 4) write32(ctx, node + kChannels + i, 0);
        result = 1;
    }
    set_eh_state(ctx, kNoState);
    call(ctx, 0x4a607b, here);
    close_frame(ctx);
    return_stdcall(ctx, 4, result);
}
FRAMEWORK_HANDLER(0x4a6084, model_node_find_model_handler, 0x4bd8b0)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a6054, model_node_find_model_unwind_text_a, kTextA, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a605e, model_node_find_model_unwind_text_b, kTextB, kStringDestruct)
FRAMEWORK_UNWIND_LOCAL_SLOT(0x4a6068, model_node_find_model_unwind_text_c, kTextC, kStringDestruct)
FRAMEWORK_UNWIND_SAVED(0x4a6072, model_node_find_model_unwind_copy, kBindCopy, 0, kCountedRefRelease)
GUEST_FUNCTION(0x4a607b, model_node_find_model_unwind_source) {
    ctx.ecx = ctx.ebp + 8;
    call_indirect(ctx, kCountedRefRelease);
}

// void attach (child): a model node child's record to the front of this record's children; then listed.
GUEST_FUNCTION(0x4a6114, model_node_engine_attach) {
    uint32_t self = ctx.ecx, child = arg(ctx, 0);
    uint32_t m = as_model_node(ctx, child, here);
    if (m != 0)
        call_cdecl_at(ctx, engine_entry(ctx, kChildListPush), here, {self - kTreeThis + kRecord, m + kRecord});
    call_thiscall_at(ctx, kAttachRecord, self - kPartThis, here, {child});
    return_stdcall_void(ctx, 1);
}

// void detach (child): a model node child's record unlinked; then the child looked for in the list.
GUEST_FUNCTION(0x4a6180, model_node_engine_detach) {
    uint32_t self = ctx.ecx, child = arg(ctx, 0);
    uint32_t m = as_model_node(ctx, child, here);
    if (m != 0)
        call_cdecl_at(ctx, engine_entry(ctx, kChildListRemove), here, {self - kTreeThis + kRecord, m + kRecord});
    call_thiscall_at(ctx, kDetachRecord, self - kPartThis, here, {child});
    return_stdcall_void(ctx, 1);
}

// void apply_visibility (): a node with a model shown or hidden by `visible`; then every child.
GUEST_FUNCTION(0x4a61ec, model_node_engine_flag) {
    uint32_t self = ctx.ecx, node = self - kTreeThis, record = node + kRecord;
    if (read32(ctx, record + kHandle) != kNoModelHandle) {
        uint32_t entry = read32(ctx, node + kVisible) != 0 ? kShowObject : kHideObject;
        call_cdecl_at(ctx, engine_entry(ctx, entry), here, {record});
    }
    call_thiscall_at(ctx, kFlagChildren, self - kPartThis, here);
    return_stdcall_void(ctx, 0);
}

// void set_matrix (const Matrix4* m): the matrix kept; the root's record gets the transposed rotation and the
// position (its local position cleared), any other node's the local ones.
GUEST_FUNCTION(0x4a625c, model_node_set_matrix) {
    uint32_t self = ctx.ecx, node = self - kTreeThis, m = arg(ctx, 0);
    call_thiscall_at(ctx, kPartSetMatrix, self - kPartThis, here, {m});
    uint32_t root = call_virtual(ctx, virtual_base(ctx, node + kVbptr, kTreeBase), kIsRootSlot, here);
    uint32_t record = node + kRecord;
    uint32_t matrix = record + (root != 0 ? kMatrix : kLocalMatrix);
    uint32_t position = record + (root != 0 ? kPosition : kLocalPosition);
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 3; ++c)
            write32(ctx, matrix + 4 * (3 * c + r),
                    static_cast<uint32_t>(engine_integer(ctx, m, r, c, kMatrixScale, here)));
    for (uint32_t r = 0; r < 3; ++r)
        write32(ctx, position + 4 * r, static_cast<uint32_t>(engine_integer(ctx, m, r, 3, kPositionScale, here)));
    if (root != 0)
        for (uint32_t i = 0; i < 12; i += 4) write32(ctx, record + kLocalPosition + i, 0);
    return_stdcall_void(ctx, 1);
}

// void release (), this = ModelNode + 0x150: the three channels cleared, then every child given up.
GUEST_FUNCTION(0x4a609f, model_node_release) {
    uint32_t node = ctx.ecx - kReleaseThis;
    uint32_t channel = virtual_base(ctx, node + kVbptr, kChannelBase);
    for (uint32_t i = 0; i < 3; ++i) call_virtual(ctx, channel, kClearChannelSlot, here, {i});
    call_thiscall_at(ctx, kReleaseChildren, node + kReleaseChildrenThis, here);
    return_stdcall_void(ctx, 0);
}
GUEST_FUNCTION(0x4948a0, model_node_release_entry) {
    ctx.ecx -= read32(ctx, ctx.ecx - 4);
    call_indirect(ctx, 0x4a609f);
}

// void* query (const ToolString* name), this = ModelNode + 0x148: the node itself for the model query's name,
// else the Node part's answer.
GUEST_FUNCTION(0x4a6f37, model_node_query) {
    uint32_t node = ctx.ecx - kQueryThis, name = arg(ctx, 0);
    uint32_t result = names_match(ctx, name, kModelQueryName, here)
                          ? node
                          : call_thiscall_at(ctx, kNodeQuery, node + kNodeQueryThis, here, {name});
    return_stdcall(ctx, 1, result);
}
GUEST_FUNCTION(0x494880, model_node_query_entry) {
    ctx.ecx -= read32(ctx, ctx.ecx - 4);
    call_indirect(ctx, 0x4a6f37);
}

GUEST_FUNCTION(0x4a5e08, model_node_query_name) { return_stdcall(ctx, 0, kModelQueryName); }
GUEST_FUNCTION(0x4a6fba, model_node_engine_record) { return_stdcall(ctx, 0, ctx.ecx + kRecord); }
GUEST_FUNCTION(0x4a6fa4, model_node_noop) { return_stdcall_void(ctx, 0); }

}  // namespace sporewake::animation
