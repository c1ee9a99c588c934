# The second part of the rules' tests runs over the map's and the rules' test fixtures.
target_sources(${area_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/map/map_fixture.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/rules/rules_fixture.cpp)
