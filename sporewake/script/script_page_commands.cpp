// The command primitives that hand their arguments on to the picture pages, the string tables, the file list
// and the text pages: page frame, areas, picture, text boxes, page end, strings, list lines, text pages, the
// following mission's name and the progress message.
#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/script/script_state.h"

namespace sporewake::script {

using namespace recomp;

namespace {

constexpr uint32_t kStrtabSet = 0x470e60, kPageFrameSet = 0x43c7a0, kPageAreaDefine = 0x43c7d0,
                   kPagePictureLoad = 0x43ca50, kPagePictureDraw = 0x43cbf0, kPanelCopyRect = 0x43ccc0,
                   kPageTextBoxDraw = 0x43cd10, kPageTextBoxStyleA = 0x43cff0, kPageTextBoxStyleB = 0x43d110,
                   kPageTextBoxStyleC = 0x43d190, kPageTextBoxStyleD = 0x43d2b0, kPageTextBoxStyleE = 0x43d3d0,
                   kPageEnd = 0x43e030;
constexpr uint32_t kTextPagesReadA = 0x43e740, kTextPageSetOpen = 0x43ec20, kTextPagesReadC = 0x43e980,
                   kTextPageSelect = 0x43f130, kProgressMessageSet = 0x43be00;
constexpr uint32_t kSendMessageASlot = 0x525820;
constexpr uint32_t kLbAddString = 0x180;

// The file list: its filter text, its list box and the format of a line.
constexpr uint32_t kListFilter = 0x50bf84, kListBox = 0x50bf58, kListLineFormat = 0x4c52fc;
// The list line's buffer, and the room wsprintfA may fill (it writes at most 1024 characters and the NUL).
constexpr uint32_t kListLineSize = 500, kFormatRoom = 1025;

constexpr uint32_t kNextMission = 0x4fced0;
constexpr uint32_t kPageSelection = 0x50b554;
constexpr uint32_t kEntityTable = 0x5229c4, kEntityCount = 200, kEntityRecordSize = 91, kEntitySide = 69;

uint32_t n(const CpuContext& ctx, uint32_t k) { return static_cast<uint32_t>(number(ctx, k)); }
uint32_t first_char(const CpuContext& ctx, uint32_t k) { return read8(ctx, arg_text(k)); }

// The callee with numbers first to first + count - 1.
void forward_numbers(CpuContext& ctx, uint32_t callee, uint32_t count, uint32_t return_to) {
    for (uint32_t k = count; k-- > 0;) push32(ctx, n(ctx, k));
    call(ctx, callee, return_to);
    ctx.esp += 4 * count;
}

}  // namespace

// void __cdecl script_cmd_string_set(void): string number 0 := text 0.
GUEST_FUNCTION(0x442c40, script_cmd_string_set) {
    return_cdecl(ctx, call_cdecl_at(ctx, kStrtabSet, here, {n(ctx, 0), arg_text(0)}));
}

// void __cdecl script_cmd_page_origin(void)
GUEST_FUNCTION(0x442b80, script_cmd_page_origin) {
    forward_numbers(ctx, kPageFrameSet, 4, here);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_page_area(void): numbers 6 to 9 travel as 16-bit values.
GUEST_FUNCTION(0x442bb0, script_cmd_page_area) {
    uint32_t args[11];
    for (uint32_t k = 0; k < 11; ++k) args[k] = (k >= 6 && k <= 9) ? (n(ctx, k) & 0xffffu) : n(ctx, k);
    return_cdecl(ctx, call_cdecl_at(ctx, kPageAreaDefine, here,
                                    {args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7],
                                     args[8], args[9], args[10]}));
}

// void __cdecl script_cmd_picture_load(void)
GUEST_FUNCTION(0x442c10, script_cmd_picture_load) {
    return_cdecl(ctx, call_cdecl_at(ctx, kPagePictureLoad, here, {arg_text(0)}));
}

// void __cdecl script_cmd_picture_draw(void): continues into the picture drawing.
GUEST_FUNCTION(0x442c20, script_cmd_picture_draw) { call_indirect(ctx, kPagePictureDraw); }

// void __cdecl script_cmd_panel_copy(void): continues into the panel copy.
GUEST_FUNCTION(0x442c30, script_cmd_panel_copy) { call_indirect(ctx, kPanelCopyRect); }

// void __cdecl script_cmd_text_box(void)
GUEST_FUNCTION(0x442c60, script_cmd_text_box) {
    forward_numbers(ctx, kPageTextBoxDraw, 8, here);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_text_box_a(void)
GUEST_FUNCTION(0x442ca0, script_cmd_text_box_a) {
    forward_numbers(ctx, kPageTextBoxStyleA, 7, here);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_text_box_b(void)
GUEST_FUNCTION(0x442ce0, script_cmd_text_box_b) {
    forward_numbers(ctx, kPageTextBoxStyleB, 4, here);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_text_box_c(void)
GUEST_FUNCTION(0x442d10, script_cmd_text_box_c) {
    forward_numbers(ctx, kPageTextBoxStyleC, 7, here);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_text_box_d(void)
GUEST_FUNCTION(0x442d50, script_cmd_text_box_d) {
    forward_numbers(ctx, kPageTextBoxStyleD, 7, here);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_text_box_e(void)
GUEST_FUNCTION(0x442d90, script_cmd_text_box_e) {
    forward_numbers(ctx, kPageTextBoxStyleE, 7, here);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_page_end(void)
GUEST_FUNCTION(0x442dd0, script_cmd_page_end) {
    forward_numbers(ctx, kPageEnd, 1, here);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_list_add(void): a line of texts 0 and 2 for the file list when text 1 begins with the
// list filter. A line longer than the list's 500-byte buffer is cut to fit.
GUEST_FUNCTION(0x442b10, script_cmd_list_add) {
    std::string filter = read_guest_cstr(ctx, kListFilter);
    std::string entry = read_guest_cstr(ctx, arg_text(1));
    if (entry.compare(0, filter.size(), filter) != 0) return return_cdecl(ctx, ctx.eax);
    GuestLocals line(ctx, kFormatRoom);
    call_crt(ctx, kWsprintfASlot, here, {line.at, kListLineFormat, arg_text(0), arg_text(2)});
    write8(ctx, line.at + kListLineSize - 1, 0);
    call_import(ctx, kSendMessageASlot, here, {read32(ctx, kListBox), kLbAddString, 0, line.at});
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_next_mission(void): the following mission's name := text 0.
GUEST_FUNCTION(0x441020, script_cmd_next_mission) {
    copy_text_cut(ctx, kNextMission, arg_text(0), kTextSize);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_text_pages_a(void)
GUEST_FUNCTION(0x441070, script_cmd_text_pages_a) {
    uint32_t read = call_cdecl_at(ctx, kTextPagesReadA, here,
                                  {arg_text(0), n(ctx, 0), n(ctx, 1), n(ctx, 2), n(ctx, 3), first_char(ctx, 1),
                                   first_char(ctx, 2), low8(n(ctx, 4))});
    if (read == 0) script_report(ctx, here, 0);
    return_cdecl(ctx, read);
}

// void __cdecl script_cmd_text_page_set(void)
GUEST_FUNCTION(0x441110, script_cmd_text_page_set) {
    uint32_t opened = call_cdecl_at(ctx, kTextPageSetOpen, here,
                                    {n(ctx, 0), arg_text(0), n(ctx, 1), n(ctx, 2), n(ctx, 3), n(ctx, 4),
                                     first_char(ctx, 1), first_char(ctx, 2), low8(n(ctx, 5))});
    if (opened == 0) script_report(ctx, here, 0);
    return_cdecl(ctx, opened);
}

// void __cdecl script_cmd_text_pages_entity(void): text pages for the entity record that is the number-0th of
// the records whose side is number 1 (in use or not). Without an entity table it reports and does nothing.
GUEST_FUNCTION(0x441190, script_cmd_text_pages_entity) {
    uint32_t table = read32(ctx, kEntityTable);
    if (table == 0) {
        script_report(ctx, here, 0);
        return return_cdecl(ctx, ctx.eax);
    }
    int32_t wanted = number(ctx, 0), side = number(ctx, 1), count = -1;
    for (uint32_t i = 0; i < kEntityCount; ++i) {
        uint32_t record = table + kEntityRecordSize * i;
        if (read8(ctx, record + kEntitySide) != side) continue;
        if (++count != wanted) continue;
        uint32_t read = call_cdecl_at(ctx, kTextPagesReadC, here,
                                      {arg_text(0), n(ctx, 2), n(ctx, 3), n(ctx, 4), n(ctx, 5), first_char(ctx, 1),
                                       first_char(ctx, 2), record, n(ctx, 6)});
        if (read == 0) script_report(ctx, here, 0);
        break;
    }
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl script_cmd_text_page_show(void): shows the page without running the mission script.
GUEST_FUNCTION(0x441290, script_cmd_text_page_show) {
    write32(ctx, kPageSelection, 0xFFFFFFFFu);
    call_cdecl_at(ctx, kTextPageSelect, here, {});
    return_cdecl(ctx, 1);
}

// void __cdecl script_cmd_progress_message(void)
GUEST_FUNCTION(0x4418b0, script_cmd_progress_message) {
    return_cdecl(ctx, call_cdecl_at(ctx, kProgressMessageSet, here, {n(ctx, 0)}));
}

}  // namespace sporewake::script
