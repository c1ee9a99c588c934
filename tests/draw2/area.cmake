# The drawing layer's test doubles and fixture are shared with tests/draw.
target_sources(${area_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/draw/draw_fixture.cpp)
