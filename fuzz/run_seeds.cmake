# The normal build's test of a fuzz target: the target runs once over its seeds and crashers with a temporary folder
# of its own (TMPDIR, emptied first), each input within the target's bounds (FLAGS, libFuzzer's flags of its
# <target>.flags, which the driver keeps), and the test fails when the run fails or leaves anything there: a
# target's scratch folder (support.h) is removed when its process ends, so a run of the kept inputs leaves nothing
# behind.
# cmake -DTARGET=program -DSCRATCH=folder [-DFLAGS=flag;flag] -DINPUTS=folder;folder -P run_seeds.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${SCRATCH}" "${TARGET}" ${FLAGS} ${INPUTS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TARGET} failed: ${result}")
endif()
file(GLOB left LIST_DIRECTORIES true "${SCRATCH}/*" "${SCRATCH}/.*")
if(left)
  message(FATAL_ERROR "${TARGET} left behind in its temporary folder: ${left}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
