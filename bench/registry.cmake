# SPDX-License-Identifier: MIT
# The registry accessor on a generated 20 MB hive. `bench_registry --generate <dir>` writes
# the prefix and `bench_registry --once <dir>` opens the key and reads one value, for
# hyperfine against grep -F (bench/registry_compare.sh).
add_executable(bench_registry ${CMAKE_CURRENT_SOURCE_DIR}/registry_bench.cpp)
target_link_libraries(bench_registry PRIVATE zorvik_platform benchmark::benchmark)
