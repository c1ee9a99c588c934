# The third presenters' tests build on the fixtures of the action tests and of the first two presenter groups.
target_sources(${area_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/action/action_fixture.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/action2/presenter_fixture.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/presenters/event_presenter_fixture.cpp)
