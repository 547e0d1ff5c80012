# SPDX-License-Identifier: MIT
# Item list loading and the preview search on generated installations.
add_executable(bench_catalogue ${CMAKE_CURRENT_LIST_DIR}/catalogue_bench.cpp)
target_link_libraries(bench_catalogue PRIVATE zorvik_catalogue zorvik_samplehost zorvik_testsupport benchmark::benchmark)
