# SPDX-License-Identifier: MIT
# Prefix discovery on a home with 200 prefixes, next to one preview search.
add_executable(bench_discovery ${CMAKE_CURRENT_LIST_DIR}/discovery_bench.cpp)
target_link_libraries(bench_discovery PRIVATE
  zorvik_discovery zorvik_catalogue zorvik_samplehost zorvik_testsupport benchmark::benchmark)
