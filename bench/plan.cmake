# SPDX-License-Identifier: MIT
# The deletion plan that delays the question, on a large generated installation.
add_executable(bench_plan ${CMAKE_CURRENT_LIST_DIR}/plan_bench.cpp)
target_link_libraries(bench_plan PRIVATE zorvik_removal zorvik_platform zorvik_samplehost benchmark::benchmark)
