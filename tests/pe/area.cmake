include(${CMAKE_CURRENT_SOURCE_DIR}/pe/fixtures/fixtures.cmake)
recomp_use_pe_fixtures(${area_target})
