# The presenters' tests share the action tests' fixture and the first presenters' one.
target_sources(${area_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/action/action_fixture.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/action2/presenter_fixture.cpp)
