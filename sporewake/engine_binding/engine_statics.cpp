// The two global objects of the engine binding's source file: the global object list and the error-report
// handler, whose report shows a tools-library exception in a yes/no message box. Their initialisers run from
// the C runtime's start-up and register the matching exit routines.
#include "cpu/registration.h"
#include "sporewake/engine_binding/engine_binding_layout.h"
#include "sporewake/engine_binding/engine_guard.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kGlobalObjectList = 0x4fae20, kObjectListVtable = 0x4b1174;
constexpr uint32_t kErrorReportHandler = 0x4fa82c, kErrorReportHandlerVtable = 0x4b1184;
constexpr uint32_t kListDestroyFrame = 0x4af949, kReportFrame = 0x4af972;
constexpr uint32_t kStyleTable = 0x4b1160, kReportTail = 0x4bfee8;
constexpr uint32_t kYesNoForeground = 0x10004, kAnswerNo = 7;

// The tools library's operations, through the executable's import slots.
constexpr uint32_t kToolStringDescribe = 0x525710, kToolStringFromText = 0x525714, kToolStringAppend = 0x525718,
                   kToolStringDestroy = 0x52571c, kReportKindName = 0x525720, kToolStringCopyChars = 0x525724,
                   kReportHandlerCurrent = 0x525728, kReportHandlerConstruct = 0x525744,
                   kReportHandlerDecline = 0x525748, kToolListConstruct = 0x52574c, kToolListClear = 0x525750,
                   kToolListDestroy = 0x525754, kReportHandlerDestroy = 0x525758;
constexpr uint32_t kMessageBoxSlot = 0x525850, kGetActiveWindowSlot = 0x525854;

constexpr uint32_t kGlobalObjectListConstruct = 0x404460, kGlobalObjectListDestroy = 0x404480,
                   kErrorReportHandlerConstruct = 0x404620, kErrorReportHandlerExit = 0x404640,
                   kErrorReportHandlerBaseDestroy = 0x404650;

uint32_t tool_call(CpuContext& ctx, uint32_t slot, uint32_t self, uint32_t return_to,
                   std::initializer_list<uint32_t> args = {}) {
    return call_thiscall_at(ctx, import_target(ctx, slot), self, return_to, args);
}

}  // namespace

// int init_global_object_list(void): constructs the list and registers its destruction; atexit's answer.
GUEST_FUNCTION(0x404450, init_global_object_list) {
    call_cdecl_at(ctx, kGlobalObjectListConstruct, here);
    return_cdecl(ctx, call_cdecl_at(ctx, kAtexit, here, {kGlobalObjectListDestroy}));
}

GUEST_FUNCTION(0x404460, global_object_list_construct) {
    tool_call(ctx, kToolListConstruct, kGlobalObjectList, here);
    write32(ctx, kGlobalObjectList, kObjectListVtable);
    return_cdecl(ctx, kGlobalObjectList);
}

GUEST_FUNCTION(0x404480, global_object_list_destroy) {
    CxxFrame frame(ctx, kListDestroyFrame);
    write32(ctx, kGlobalObjectList, kObjectListVtable);
    tool_call(ctx, kToolListClear, kGlobalObjectList, here);
    tool_call(ctx, kToolListDestroy, kGlobalObjectList, here);
    frame.close();
    return_cdecl_void(ctx);
}

// void __thiscall error_report_handler_report(ToolException* report): shows the description of the report in a
// yes/no box captioned with its kind's name; No declines through the current handler.
//
// The tools library's text operation answers the string's own characters, not a copy: the box's two texts
// belong to the description and to the kind-name table, so they are not given back to the heap here (doing so
// freed the kind-name table's text and the description's twice, and a later block was handed out twice).
GUEST_FUNCTION(0x404510, error_report_handler_report) {
    uint32_t self = ctx.ecx, report = arg(ctx, 0);
    CxxFrame frame(ctx, kReportFrame);
    ctx.esp -= 16;  // two ToolStrings: the description and the tail
    uint32_t text = ctx.esp, tail = ctx.esp + 8;
    tool_call(ctx, kToolStringDescribe, self, here, {text, report});
    tool_call(ctx, kToolStringFromText, tail, here, {kReportTail, 1});
    tool_call(ctx, kToolStringAppend, text, here, {tail, 1});
    tool_call(ctx, kToolStringDestroy, tail, here);
    uint32_t kind = read32(ctx, report);
    uint32_t kind_name = tool_call(ctx, kReportKindName, self, here, {kind});
    uint32_t caption = tool_call(ctx, kToolStringCopyChars, kind_name, here);
    uint32_t body = tool_call(ctx, kToolStringCopyChars, text, here);
    uint32_t style = read32(ctx, kStyleTable + 4 * kind) | kYesNoForeground;
    uint32_t owner = call_stdcall_at(ctx, import_target(ctx, kGetActiveWindowSlot), here);
    uint32_t answer = call_stdcall_at(ctx, import_target(ctx, kMessageBoxSlot), here, {owner, body, caption, style});
    if (answer == kAnswerNo) {
        uint32_t current = call_cdecl_at(ctx, import_target(ctx, kReportHandlerCurrent), here);
        tool_call(ctx, kReportHandlerDecline, current, here);
    }
    tool_call(ctx, kToolStringDestroy, text, here);
    ctx.esp += 16;
    frame.close();
    return_stdcall_void(ctx, 1);
}

// int error_report_handler_init(void): constructs the handler and registers its exit routine; atexit's answer.
GUEST_FUNCTION(0x404610, error_report_handler_init) {
    call_cdecl_at(ctx, kErrorReportHandlerConstruct, here);
    return_cdecl(ctx, call_cdecl_at(ctx, kAtexit, here, {kErrorReportHandlerExit}));
}

GUEST_FUNCTION(0x404620, error_report_handler_construct) {
    tool_call(ctx, kReportHandlerConstruct, kErrorReportHandler, here);
    write32(ctx, kErrorReportHandler, kErrorReportHandlerVtable);
    return_cdecl(ctx, kErrorReportHandler);
}

GUEST_FUNCTION(0x404640, error_report_handler_exit) {
    call_thiscall_at(ctx, kErrorReportHandlerBaseDestroy, kErrorReportHandler, here);
    return_cdecl_void(ctx);
}

// The import thunk of ToolReportHandler::~ToolReportHandler: a jump through its slot, this in ecx.
GUEST_FUNCTION(0x404650, error_report_handler_base_destroy) {
    call_indirect(ctx, import_target(ctx, kReportHandlerDestroy));
}

// ErrorReportHandler* __thiscall error_report_handler_delete(u32 flags): the base destructor, and the object
// freed when bit 0 of flags is set.
GUEST_FUNCTION(0x404680, error_report_handler_delete) {
    uint32_t self = ctx.ecx, flags = arg(ctx, 0);
    call_thiscall_at(ctx, kErrorReportHandlerBaseDestroy, self, here);
    if (flags & 1) call_cdecl_at(ctx, kOperatorDelete, here, {self});
    return_stdcall(ctx, 1, self);
}

}  // namespace sporewake
