// Shared pieces of the rules' translations: the report of a failed check and the rules' own functions that
// their other functions call.
#pragma once

#include <cstdint>

#include "sporewake/map/map_module.h"

namespace sporewake {

inline constexpr uint32_t kRulesSourceText = 0x4cc59c;
inline void rules_report_line(recomp::CpuContext& ctx, uint32_t return_to, uint32_t line, uint32_t expression = 0) {
    call_cdecl_at(ctx, kMapDebugReport, return_to, {kMapReportFormat, expression, line, kRulesSourceText});
}

inline constexpr uint32_t kLogicTable512 = 0x46a6e0, kLogicByteSwitchA = 0x46a930, kLogicByteSwitchB = 0x46a9a0,
                          kDirectionBetweenPoints = 0x46a760, kGeometryBetweenPoints = 0x46d400,
                          kIntDistanceFn = 0x44ae10;

}  // namespace sporewake
