# The launcher's saved picture is checked with a real PNG reader.
find_package(PNG REQUIRED)
target_link_libraries(${area_target} PRIVATE PNG::PNG)
