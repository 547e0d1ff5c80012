# SPDX-License-Identifier: MIT
# A block with 5.5 million surface references: plan and deletion against one read of the
# script and one walk of the Agency trees, with each one's peak memory.
add_executable(bench_hugeblock ${CMAKE_CURRENT_LIST_DIR}/hugeblock_bench.cpp)
target_link_libraries(bench_hugeblock
  PRIVATE zorvik_removal zorvik_platform zorvik_samplehost zorvik_testsupport benchmark::benchmark)
