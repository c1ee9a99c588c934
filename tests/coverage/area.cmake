# The counting of tools/whole-run-coverage over the record this program writes of its known calls
# (tools/whole_run_coverage_test.py runs the program with RECOMP_COVERAGE set and counts its record).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME whole_run_coverage_counting
         COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/whole_run_coverage_test.py
                 $<TARGET_FILE:${area_target}>)
set_tests_properties(whole_run_coverage_counting PROPERTIES LABELS coverage)
