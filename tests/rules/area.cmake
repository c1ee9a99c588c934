# The rules' tests run over the map's test fixture.
target_sources(${area_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/map/map_fixture.cpp)
