# SPDX-License-Identifier: MIT
# Writing the sample host: the demo installation and the scaled trees other benchmarks use.
add_executable(bench_samplehost ${CMAKE_CURRENT_LIST_DIR}/samplehost_bench.cpp)
target_link_libraries(bench_samplehost PRIVATE zorvik_samplehost benchmark::benchmark)
