# The test of the program's direct opens reads the sources of the repository.
target_compile_definitions(${area_target} PRIVATE RECOMP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The test of the program's own folder knows where its program is built.
target_compile_definitions(${area_target} PRIVATE RECOMP_TEST_PROGRAM_FOLDER="$<TARGET_FILE_DIR:${area_target}>")
