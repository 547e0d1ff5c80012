# SPDX-License-Identifier: MIT
# bench_dropcache: the cold-cache comparisons drop their own files' pages before each run.
add_executable(bench_dropcache ${CMAKE_CURRENT_LIST_DIR}/dropcache.cpp)
