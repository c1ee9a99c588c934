# The entity table's third part is tested over the fixtures of the first.
target_sources(${area_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/world/entity_fixture.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/world/world_fixture.cpp)
