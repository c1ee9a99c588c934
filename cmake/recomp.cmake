# Shared build rules: warnings for our own code, and the way a directory of sources becomes a library.

function(recomp_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wno-unused-parameter)
  if(RECOMP_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The headers nearly every translated file and host service includes: parsed once per library, not once per file.
# Test programs share one such header with gtest added (recomp_test_headers).
set(recomp_common_headers <cstdint> <cstring> <string> <vector> <functional> <cpu/context.h> <cpu/kit.h>
    <cpu/guest_calls.h> <cpu/registration.h>)

function(recomp_precompile target)
  if(RECOMP_PCH)
    target_precompile_headers(${target} PRIVATE ${recomp_common_headers})
  endif()
endfunction()

# Every .cpp below DIR becomes part of static library NAME. Files register their guest functions and host
# services with static objects, so users link the library whole (recomp_link_whole).
function(recomp_add_source_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  add_library(${name} STATIC ${sources})
  recomp_warnings(${name})
  recomp_precompile(${name})
endfunction()

function(recomp_link_whole target visibility)
  foreach(lib IN LISTS ARGN)
    target_link_libraries(${target} ${visibility} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()

# A translated guest module: every .cpp below DIR (one subdirectory per subsystem). The program and the tests
# link every module whole. A module directory may stand before its first translation: then it adds nothing.
function(recomp_add_guest_module name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  if(NOT sources)
    return()
  endif()
  recomp_add_source_library(${name} ${dir})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC recomp_runtime_whole)
  set_property(GLOBAL APPEND PROPERTY RECOMP_GUEST_MODULES ${name})
endfunction()

# Links the runtime, the game adaptations and every translated module into TARGET.
function(recomp_link_game target)
  get_property(modules GLOBAL PROPERTY RECOMP_GUEST_MODULES)
  target_link_libraries(${target} PRIVATE recomp_runtime_whole)
  recomp_link_whole(${target} PRIVATE ${modules})
  if(TARGET recomp_mods)
    recomp_link_whole(${target} PRIVATE recomp_mods)
  endif()
endfunction()
