# SPDX-License-Identifier: MIT
# Start-up of the whole program on generated installations, to the shown window.
add_executable(bench_app_startup ${CMAKE_CURRENT_LIST_DIR}/app_startup.cpp)
target_link_libraries(bench_app_startup PRIVATE
  zorvik_app zorvik_platform zorvik_removal zorvik_samplehost zorvik_testsupport Qt6::Widgets Qt6::Test benchmark::benchmark)

# The whole process to the first painted main window, for hyperfine (scripts/compare-tools).
add_executable(bench_app_window ${CMAKE_CURRENT_LIST_DIR}/app_window.cpp)
target_link_libraries(bench_app_window PRIVATE zorvik_app Qt6::Widgets)
