# The fuzz targets. Included from the top-level CMakeLists.txt, so paths are relative to
# the source root.
#
# The ordinary test executable (tests/CMakeLists.txt) holds the replay test: it runs every
# seed and every regression input through the same target functions, so each finding
# stays a test of every build.
#
# With ZEL_FUZZ=ON (clang only; tests/fuzz/run.sh configures such a build of its own) the
# whole build is instrumented for libFuzzer, address and undefined-behaviour sanitizers,
# and the fuzzer executables fuzz_loader, fuzz_uncrunch, fuzz_key_decoder, fuzz_font,
# fuzz_program, fuzz_art, fuzz_names and fuzz_archive are built.

option(ZEL_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(ZEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZEL_FUZZ needs clang++ (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # The flags of the directory are taken when it is generated, so these reach every
  # target, the program's libraries defined above included.
  string(APPEND CMAKE_CXX_FLAGS
    " -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -fsanitize=address,undefined")

  # What the executables share, compiled once.
  add_library(zelfuzzparts OBJECT tests/fuzz/targets.cpp tests/fuzz/archive_target.cpp)
  target_link_libraries(zelfuzzparts PUBLIC zelshell zelterminal zelpixelfiles)

  foreach(target loader uncrunch key_decoder font program art names archive)
    add_executable(fuzz_${target} tests/fuzz/fuzz_${target}.cpp)
    target_link_libraries(fuzz_${target} PRIVATE zelfuzzparts zelheadless)
    target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()
