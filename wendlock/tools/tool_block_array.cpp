// ToolBlockArray {vptr, count, block_count, per_block, element_size, blocks}: elements in fixed blocks listed in
// a ToolPointerList whose built-in cursor stays on the block last used. Slot 1 prepares and slot 2 disposes of a
// range of elements inside one block.
#include "cpu/registration.h"
#include "wendlock/tools/tool_list_layout.h"

namespace wendlock {

using namespace recomp;

namespace {

constexpr uint32_t kBlockArrayVtable = 0x110070cc;
constexpr uint32_t kCount = 0x04, kBlockCount = 0x08, kPerBlock = 0x0c, kElementSize = 0x10, kBlocks = 0x14;
constexpr uint32_t kRecordOwner = 0, kRecordNumber = 4, kRecordData = 8;
constexpr uint32_t kCursor = 0x10;  // the pointer list's built-in cursor
constexpr uint32_t kPtrListConstruct = 0x110014ce, kPtrListCopy = 0x11001352, kRemoveLast = 0x11001050,
                   kLinkConstruct = 0x110011d1, kPushBack = 0x110011ae, kIterToLast = 0x1100144c,
                   kIterNext = 0x110011f4, kIterPrevious = 0x11001406, kResize = 0x1100143d,
                   kRecordConstruct = 0x110010fa, kDestruct = 0x11001456, kClear = 0x11001172,
                   kCursorDestruct = 0x11001276;

// The data of the record on the list's last node.
uint32_t last_data(const CpuContext& ctx, uint32_t self) {
    uint32_t list = read32(ctx, self + kBlocks);
    return read32(ctx, read32(ctx, read32(ctx, list + kLast) + kPayload) + kRecordData);
}

void element_op(CpuContext& ctx, uint32_t self, unsigned slot, uint32_t first, uint32_t last, uint32_t here) {
    call_virtual(ctx, self, slot, here, {last_data(ctx, self), first, last});
}

// The copy constructor and assignment: fields, and a new pointer list copied from o's.
void copy_from(CpuContext& ctx, uint32_t self, uint32_t other, uint32_t here) {
    for (uint32_t field : {kCount, kBlockCount, kPerBlock, kElementSize}) write32(ctx, self + field, read32(ctx, other + field));
    uint32_t list = crt_new(ctx, 28, here);
    if (list != 0) {
        set_eh_state(ctx, 0);
        call_thiscall_at(ctx, kPtrListCopy, list, here, {read32(ctx, other + kBlocks)});
        set_eh_state(ctx, 0xFFFFFFFFu);
    }
    write32(ctx, self + kBlocks, list);
}

}  // namespace

GUEST_FUNCTION(0x1100141f, tool_block_array_construct) {
    uint32_t self = ctx.ecx, n = arg(ctx, 0), per_block = arg(ctx, 1), element_size = arg(ctx, 2);
    open_tool_frame(ctx, 0, self, 0, here);
    write32(ctx, self, kBlockArrayVtable);
    write32(ctx, self + kPerBlock, per_block);
    write32(ctx, self + kElementSize, element_size);
    write32(ctx, self + kCount, 0);
    write32(ctx, self + kBlockCount, 0);
    uint32_t list = crt_new(ctx, 28, here);
    if (list != 0) {
        set_eh_state(ctx, 0);
        call_thiscall_at(ctx, kPtrListConstruct, list, here);
        set_eh_state(ctx, 0xFFFFFFFFu);
    }
    write32(ctx, self + kBlocks, list);
    call_thiscall_at(ctx, kResize, self, here, {n});
    close_eh_frame(ctx);
    return_stdcall(ctx, 3, self);
}

GUEST_FUNCTION(0x110014a6, tool_block_array_copy_construct) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    open_tool_frame(ctx, 0, self, 0, here);
    write32(ctx, self, kBlockArrayVtable);
    copy_from(ctx, self, other, here);
    close_eh_frame(ctx);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x11001361, tool_block_array_assign) {
    uint32_t self = ctx.ecx, other = arg(ctx, 0);
    if (other != self) {
        open_tool_frame(ctx, 0, self, 0, here);
        copy_from(ctx, self, other, here);
        close_eh_frame(ctx);
    }
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x11001456, tool_block_array_destruct) {
    uint32_t self = ctx.ecx;
    open_tool_frame(ctx, 0, self, 0, here);
    write32(ctx, self, kBlockArrayVtable);
    uint32_t list = read32(ctx, self + kBlocks);
    if (list != 0) {
        call(ctx, 0x11004049, here);
        call(ctx, 0x1100405e, here);
        crt_delete(ctx, list, here);
    }
    close_eh_frame(ctx);
    return_stdcall_void(ctx, 0);
}

namespace {
// The pointer list's cursor destructor (entry 0x11001104, reached only as the tail of 0x11004049): its own frame,
// and the cursor destructor through its unwind routine.
void ptr_list_cursor_destruct(CpuContext& ctx) {
    const uint32_t here = 0x11001104;
    open_tool_frame(ctx, 0x11003e4e, ctx.ecx, 0, here);
    call(ctx, 0x11003e58, here);
    close_eh_frame(ctx);
    return_stdcall_void(ctx, 0);
}
// The pointer list's destructor (entry 0x11001370, reached only as the tail of 0x1100405e).
void ptr_list_destruct(CpuContext& ctx) {
    const uint32_t here = 0x11001370;
    uint32_t self = ctx.ecx;
    open_tool_frame(ctx, 0x11004858, self, 0, here);
    write32(ctx, self, kPointerListVtable);
    set_eh_state(ctx, 0);
    call_thiscall_at(ctx, kClear, self, here);
    set_eh_state(ctx, 0xFFFFFFFFu);
    call(ctx, 0x11004862, here);
    close_eh_frame(ctx);
    return_stdcall_void(ctx, 0);
}
}  // namespace

// Unwind routines of the destructor: the list's cursor, then the list itself.
GUEST_FUNCTION(0x11004049, tool_block_array_destruct_unwind_cursor) {
    ctx.ecx = read32(ctx, read32(ctx, ctx.ebp - 0x10) + kBlocks) + kCursor;
    ptr_list_cursor_destruct(ctx);
}
GUEST_FUNCTION(0x1100405e, tool_block_array_destruct_unwind_list) {
    ctx.ecx = read32(ctx, read32(ctx, ctx.ebp - 0x10) + kBlocks);
    ptr_list_destruct(ctx);
}
TOOL_UNWIND_SAVED(0x11003e58, tool_ptr_list_cursor_destruct_unwind, 0, kCursorDestruct)

GUEST_FUNCTION(0x11001096, tool_block_array_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    call_thiscall_at(ctx, kDestruct, self, here);
    if (flags & 1) crt_delete(ctx, self, here);
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x110011f9, tool_block_array_delete_vector) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    if (flags & 2) {
        delete_array(ctx, self, 24, kDestruct, here);
    } else {
        call_thiscall_at(ctx, kDestruct, self, here);
        if (flags & 1) crt_delete(ctx, self, here);
    }
    return_stdcall(ctx, 1, self);
}

GUEST_FUNCTION(0x1100143d, tool_block_array_resize) {
    uint32_t self = ctx.ecx, n = arg(ctx, 0);
    uint32_t count = read32(ctx, self + kCount);
    if (n == count) {
        return_stdcall_void(ctx, 1);
        return;
    }
    open_tool_frame(ctx, 0, self, 0, here);
    uint32_t b = read32(ctx, self + kPerBlock), list = read32(ctx, self + kBlocks);
    uint32_t need = (n + b - 1) / b, old_blocks = read32(ctx, self + kBlockCount);
    if (need == old_blocks) {
        if (n > count)
            element_op(ctx, self, 1, count % b, (n - 1) % b, here);
        else if (old_blocks != 0)
            element_op(ctx, self, 2, n % b, (count - 1) % b, here);
    } else {
        if (need < old_blocks) {
            for (bool first = true; need < read32(ctx, self + kBlockCount); first = false) {
                element_op(ctx, self, 2, 0, first ? (count - 1) % b : b - 1, here);
                call_thiscall_at(ctx, kRemoveLast, list, here);
                write32(ctx, self + kBlockCount, read32(ctx, self + kBlockCount) - 1);
            }
            if (need != 0 && n % b != 0) element_op(ctx, self, 2, n % b, b - 1, here);
        } else {
            if (count % b != 0) element_op(ctx, self, 1, count % b, b - 1, here);
            while (read32(ctx, self + kBlockCount) < need) {
                uint32_t record = crt_new(ctx, 12, here);
                if (record != 0) {
                    set_eh_state(ctx, 0);
                    call_thiscall_at(ctx, kRecordConstruct, record, here, {self, read32(ctx, self + kBlockCount)});
                    set_eh_state(ctx, 0xFFFFFFFFu);
                }
                uint32_t node = crt_new(ctx, 12, here);
                if (node != 0) {
                    set_eh_state(ctx, 1);
                    call_thiscall_at(ctx, kLinkConstruct, node, here);
                    set_eh_state(ctx, 0xFFFFFFFFu);
                    write32(ctx, node + kPayload, record);
                }
                call_thiscall_at(ctx, kPushBack, list, here, {node});
                write32(ctx, self + kBlockCount, read32(ctx, self + kBlockCount) + 1);
                if (read32(ctx, self + kBlockCount) < need) element_op(ctx, self, 1, 0, b - 1, here);
            }
            element_op(ctx, self, 1, 0, (n - 1) % b, here);
        }
        call_thiscall_at(ctx, kIterToLast, list + kCursor, here);
    }
    write32(ctx, self + kCount, n);
    close_eh_frame(ctx);
    return_stdcall_void(ctx, 1);
}

GUEST_FUNCTION(0x1100100a, tool_block_array_element) {
    uint32_t self = ctx.ecx, i = arg(ctx, 0);
    if (i >= read32(ctx, self + kCount)) call_thiscall_at(ctx, kResize, self, here, {i + 1});
    uint32_t b = read32(ctx, self + kPerBlock), cursor = read32(ctx, self + kBlocks) + kCursor;
    auto record = [&] { return read32(ctx, read32(ctx, cursor + kCurrent) + kPayload); };
    uint32_t q = i / b, cur = read32(ctx, record() + kRecordNumber);
    if (q > cur)
        for (uint32_t k = 0; k < q - cur; ++k) call_thiscall_at(ctx, kIterNext, cursor, here);
    else
        for (uint32_t k = 0; k < cur - q; ++k) call_thiscall_at(ctx, kIterPrevious, cursor, here);
    return_stdcall(ctx, 1, (i % b) * read32(ctx, self + kElementSize) + read32(ctx, record() + kRecordData));
}

GUEST_FUNCTION(0x1100114a, tool_block_array_block_size) {
    uint32_t self = ctx.ecx, block = arg(ctx, 0);
    uint32_t blocks = read32(ctx, self + kBlockCount), b = read32(ctx, self + kPerBlock);
    uint32_t size = block >= blocks ? 0 : block == blocks - 1 ? ((read32(ctx, self + kCount) - 1) % b) + 1 : b;
    return_stdcall(ctx, 1, size);
}

GUEST_FUNCTION(0x110010fa, tool_block_record_construct) {
    uint32_t self = ctx.ecx, owner = arg(ctx, 0), number = arg(ctx, 1);
    write32(ctx, self + kRecordNumber, number);
    write32(ctx, self + kRecordOwner, owner);
    uint32_t size = read32(ctx, owner + kPerBlock) * read32(ctx, owner + kElementSize);
    write32(ctx, self + kRecordData, crt_new(ctx, size, here));
    return_stdcall(ctx, 2, self);
}

}  // namespace wendlock
