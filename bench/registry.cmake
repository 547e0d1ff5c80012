# SPDX-License-Identifier: MIT
# The registry accessor on a generated 20 MB hive. bench_registry: Google Benchmark, in
# process. bench_registry_read: one key reading per run, for hyperfine against grep -F
# (bench/registry_compare.sh); linked with --as-needed, so that only the libraries the
# reading uses are loaded.
add_executable(bench_registry ${CMAKE_CURRENT_LIST_DIR}/registry_bench.cpp)
target_link_libraries(bench_registry PRIVATE zorvik_platform benchmark::benchmark)

add_executable(bench_registry_read ${CMAKE_CURRENT_LIST_DIR}/registry_read.cpp)
target_link_libraries(bench_registry_read PRIVATE zorvik_platform)
target_link_options(bench_registry_read PRIVATE LINKER:--as-needed)

# bench_registry_delete: the registry step of one deletion per run, for hyperfine against
# dd conv=fsync of a file of the hive's size (bench/registry_delete_compare.sh).
add_executable(bench_registry_delete ${CMAKE_CURRENT_LIST_DIR}/registry_delete.cpp)
target_link_libraries(bench_registry_delete PRIVATE zorvik_platform)
target_link_options(bench_registry_delete PRIVATE LINKER:--as-needed)
