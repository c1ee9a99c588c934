# The presenters' tests share the action tests' fixture.
target_sources(${area_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/action/action_fixture.cpp)
