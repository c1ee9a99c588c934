# The platform tests build on the game shell's fixture (its heap doubles and the report reader).
target_sources(${area_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game_shell/shell_fixture.cpp)
target_include_directories(${area_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/game_shell)
