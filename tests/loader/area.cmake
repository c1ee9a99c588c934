include(${CMAKE_CURRENT_SOURCE_DIR}/pe/fixtures/fixtures.cmake)
recomp_use_pe_fixtures(${area_target})
# The game's own description, for the tests of its values.
target_link_libraries(${area_target} PRIVATE sporewake_description)

# A program that runs the whole start-up with a description of the test modules, as a user would run it.
add_executable(startup_probe ${CMAKE_CURRENT_SOURCE_DIR}/loader/probe/startup_probe.cc)
recomp_warnings(startup_probe)
target_link_libraries(startup_probe PRIVATE recomp_runtime_whole)
recomp_use_pe_fixtures(startup_probe)
add_dependencies(${area_target} startup_probe sporewake)
target_compile_definitions(${area_target} PRIVATE RECOMP_STARTUP_PROBE="$<TARGET_FILE:startup_probe>"
                                                  RECOMP_PROGRAM="$<TARGET_FILE:sporewake>")

# An SDL3 stand-in without SDL_ShowSimpleMessageBox, put beside a copy of the probe by the tests.
add_library(sdl3_without_message_box MODULE ${CMAKE_CURRENT_SOURCE_DIR}/loader/probe/sdl3_without_message_box.cc)
recomp_warnings(sdl3_without_message_box)
add_dependencies(${area_target} sdl3_without_message_box)
target_compile_definitions(${area_target} PRIVATE
                           RECOMP_SDL3_WITHOUT_MESSAGE_BOX="$<TARGET_FILE:sdl3_without_message_box>")
