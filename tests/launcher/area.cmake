# The launcher's saved picture is checked with a real PNG reader.
find_package(PNG REQUIRED)
target_link_libraries(${area_target} PRIVATE PNG::PNG)
# Disc images for the launcher's unpacking are made with the CD-image tests' fixture.
target_sources(${area_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/disc/disc_fixture.cpp)
