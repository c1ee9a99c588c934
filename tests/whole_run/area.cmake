# The program's whole start-up on the synthetic game: a program like the game's own, run by the tests as a child
# process, with the digests of the synthetic modules.
add_executable(whole_run_game ${CMAKE_CURRENT_SOURCE_DIR}/whole_run/runner/whole_run_game.cc)
recomp_warnings(whole_run_game)
target_include_directories(whole_run_game PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(whole_run_game PRIVATE sporewake_description)
recomp_link_game(whole_run_game)
add_dependencies(${area_target} whole_run_game)
# The runs' shared support (whole_run.cpp) starts the program and finds the reference pictures.
target_compile_definitions(${area_target}_fixtures PRIVATE RECOMP_WHOLE_RUN_GAME="$<TARGET_FILE:whole_run_game>"
                                                           RECOMP_WHOLE_RUN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/whole_run")
# The saved pictures are compared with the reference pictures through a real PNG reader.
find_package(PNG REQUIRED)
target_link_libraries(${area_target}_fixtures PRIVATE PNG::PNG)
target_link_libraries(${area_target} PRIVATE PNG::PNG)
