# The game shell's fixture (tests/game_shell) serves these tests too.
target_sources(${area_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game_shell/shell_fixture.cpp)
