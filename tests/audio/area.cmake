# The Ogg Vorbis reader's samples are checked against the reference decoder's high-level reader.
find_package(PkgConfig REQUIRED)
pkg_check_modules(AUDIO_TEST_VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
target_link_libraries(${area_target} PRIVATE PkgConfig::AUDIO_TEST_VORBISFILE)
