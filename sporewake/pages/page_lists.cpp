// The page's two string lists, kept in hidden list-box controls of the window system.
#include "cpu/registration.h"
#include "sporewake/pages/page_state.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kCreateWindowExASlot = 0x5257f4, kSendMessageASlot = 0x525820, kDestroyWindowSlot = 0x525800;
constexpr uint32_t kListClass = 0x4c44f4, kListName = 0x4c44fc, kAppInstance = 0x523034;
constexpr uint32_t kLbAddString = 0x180, kLbResetContent = 0x184, kLbGetText = 0x189, kLbGetCount = 0x18b;
constexpr uint32_t kLbErr = 0xFFFFFFFFu, kLbErrSpace = 0xFFFFFFFEu;
// Indices 0 to 3 pass the message routines' checks; only 0 and 1 name a created list.
constexpr uint32_t kListChecked = 4, kListCount = 2;

uint32_t send_to_list(CpuContext& ctx, uint32_t here, uint32_t i, uint32_t message, uint32_t wparam, uint32_t lparam) {
    return call_import(ctx, kSendMessageASlot, here, {read32(ctx, kPageLists + 4 * i), message, wparam, lparam});
}

}  // namespace

// int __cdecl page_list_create(int i, int sorted): only lists 0 and 1 have a handle word.
GUEST_FUNCTION(0x43d610, page_list_create) {
    uint32_t i = arg(ctx, 0), sorted = arg(ctx, 1);
    if (i >= kListCount) {
        page_report(ctx, here, 1796);
        return return_cdecl(ctx, 0);
    }
    uint32_t handle = call_import(ctx, kCreateWindowExASlot, here,
                                  {0, kListClass, kListName, sorted != 0 ? 2u : 0u, 0, 0, 0, 0, 0, 0,
                                   read32(ctx, kAppInstance), 0});
    write32(ctx, kPageLists + 4 * i, handle);
    if (handle == 0) {
        page_report(ctx, here, 1796);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl page_list_destroy(int i)
GUEST_FUNCTION(0x43d680, page_list_destroy) {
    uint32_t i = arg(ctx, 0);
    if (i >= kListCount || call_import(ctx, kDestroyWindowSlot, here, {read32(ctx, kPageLists + 4 * i)}) == 0) {
        page_report(ctx, here, 1823);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// void __cdecl page_list_clear(int i)
GUEST_FUNCTION(0x43d6c0, page_list_clear) {
    uint32_t i = arg(ctx, 0);
    if (i < kListChecked) send_to_list(ctx, here, i, kLbResetContent, 0, 0);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl page_list_add(int i, const char* text)
GUEST_FUNCTION(0x43d6f0, page_list_add) {
    uint32_t i = arg(ctx, 0), text = arg(ctx, 1);
    if (i >= kListChecked) {
        page_report(ctx, here, 1866);
        return return_cdecl(ctx, 0);
    }
    uint32_t answer = send_to_list(ctx, here, i, kLbAddString, 0, text);
    if (answer == kLbErr || answer == kLbErrSpace) {
        page_report(ctx, here, 1882);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl page_list_get_text(int i, int position, char* buffer)
GUEST_FUNCTION(0x43d770, page_list_get_text) {
    uint32_t i = arg(ctx, 0), position = arg(ctx, 1), buffer = arg(ctx, 2);
    if (i >= kListChecked) {
        page_report(ctx, here, 1911);
        return return_cdecl(ctx, 0);
    }
    uint32_t answer = send_to_list(ctx, here, i, kLbGetText, position, buffer);
    return_cdecl(ctx, answer == kLbErr || answer == kLbErrSpace ? 0 : 1);
}

// int __cdecl page_list_count(int i)
GUEST_FUNCTION(0x43d7d0, page_list_count) {
    uint32_t i = arg(ctx, 0);
    if (i >= kListChecked) {
        page_report(ctx, here, 1935);
        return return_cdecl(ctx, 0xFFFFFFFFu);
    }
    return_cdecl(ctx, send_to_list(ctx, here, i, kLbGetCount, 0, 0));
}

}  // namespace sporewake::text
