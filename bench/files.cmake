# The benchmarks: built only when asked for (bench/run.sh builds them), never by CI.
add_executable(loader_bench EXCLUDE_FROM_ALL bench/loader_bench.cpp)
target_link_libraries(loader_bench PRIVATE zelshell zelheadless)

# Drives the real zelview in a pseudo-terminal; it links nothing of the program.
add_executable(term_bench EXCLUDE_FROM_ALL bench/term_bench.cpp)
target_include_directories(term_bench PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(term_bench PRIVATE util)
