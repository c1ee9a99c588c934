# The shot spawners are tested over the effects tests' fixture.
target_sources(${area_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/effects/effects_fixture.cpp)
