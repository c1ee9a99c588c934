# The test of the program's direct opens reads the sources of the repository.
target_compile_definitions(${area_target} PRIVATE RECOMP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
