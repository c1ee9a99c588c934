// Code that lives in both builds of the game's 3D engine: the software build and the 3dfx build are one engine
// compiled twice, so a shared routine and the globals it uses sit at other guest addresses in each build.
//
// A module keeps one table of those addresses, `at`, each entry a pair (software build first):
//
//   namespace engine::at {
//   inline constexpr recomp::BuildAddress vector_length{0x160072a5, 0x1500e045};
//   inline constexpr recomp::BuildAddress view_width{0x1601c0a0, 0x1501d0a0};
//   }
//
// and writes the routine once, as a template over the build, named as its entry:
//
//   ENGINE_FUNCTION(vector_length) {
//       uint32_t width = read32(ctx, at::view_width[build]);
//       ...
//   }
//
// This registers vector_length<EngineBuild::software> and vector_length<EngineBuild::glide> at the two
// addresses. Inside the body `build` is the build and `here` the routine's address in it, both constants.
#pragma once

#include <cstdint>

#include "cpu/registration.h"

namespace recomp {

enum class EngineBuild : uint8_t { software, glide };

inline constexpr EngineBuild kEngineBuilds[] = {EngineBuild::software, EngineBuild::glide};

// A routine's or a global's guest address in each build.
struct BuildAddress {
    uint32_t software;
    uint32_t glide;
    constexpr uint32_t operator[](EngineBuild build) const { return build == EngineBuild::software ? software : glide; }
};

inline const char* engine_build_name(EngineBuild build) {
    return build == EngineBuild::software ? "software build" : "3dfx build";
}

}  // namespace recomp

#define ENGINE_FUNCTION(name)                                                                                    \
    template <::recomp::EngineBuild build, uint32_t here>                                                        \
    static void RECOMP_CONCAT(name, _body)(::recomp::CpuContext & ctx);                                          \
    template <::recomp::EngineBuild build>                                                                       \
    void name(::recomp::CpuContext& ctx) {                                                                       \
        ::recomp::enter(ctx, at::name[build]);                                                                   \
        RECOMP_CONCAT(name, _body)<build, at::name[build]>(ctx);                                                 \
    }                                                                                                            \
    static const ::recomp::GuestRegistration RECOMP_CONCAT(name, _software_registration){                        \
        at::name[::recomp::EngineBuild::software], name<::recomp::EngineBuild::software>, #name " (software build)"}; \
    static const ::recomp::GuestRegistration RECOMP_CONCAT(name, _glide_registration){                           \
        at::name[::recomp::EngineBuild::glide], name<::recomp::EngineBuild::glide>, #name " (3dfx build)"};        \
    template <::recomp::EngineBuild build, uint32_t here>                                                        \
    static void RECOMP_CONCAT(name, _body)(::recomp::CpuContext & ctx)
