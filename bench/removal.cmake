# SPDX-License-Identifier: MIT
# The removal engine: parser and scan throughput (Google Benchmark), and a one-walk CLI
# that hyperfine can race against find.
add_executable(bench_removal ${CMAKE_CURRENT_LIST_DIR}/removal_bench.cpp)
target_link_libraries(bench_removal PRIVATE zorvik_removal zorvik_platform zorvik_testsupport benchmark::benchmark)

add_executable(bench_walk ${CMAKE_CURRENT_LIST_DIR}/removal_walk.cpp)
target_link_libraries(bench_walk PRIVATE zorvik_removal zorvik_platform)

# What the restore bundle adds to one deletion in the 100,000-file sample installation.
add_executable(bench_removal_bundle ${CMAKE_CURRENT_LIST_DIR}/removal_bundle.cpp)
target_link_libraries(bench_removal_bundle
  PRIVATE zorvik_removal zorvik_platform zorvik_host zorvik_samplehost zorvik_testsupport benchmark::benchmark)

# Surface deletion with up to a million references in one block.
add_executable(bench_removal_surfaces ${CMAKE_CURRENT_LIST_DIR}/removal_surfaces.cpp)
target_link_libraries(bench_removal_surfaces
  PRIVATE zorvik_removal zorvik_platform zorvik_testsupport benchmark::benchmark)

# One script scan per run (and the plain reference scan), for hyperfine against cat.
add_executable(bench_scan ${CMAKE_CURRENT_LIST_DIR}/removal_scan.cpp ${PROJECT_SOURCE_DIR}/removal/tests/referencescan.cpp)
target_include_directories(bench_scan PRIVATE ${PROJECT_SOURCE_DIR}/removal/tests)
target_link_libraries(bench_scan PRIVATE zorvik_removal zorvik_platform)
