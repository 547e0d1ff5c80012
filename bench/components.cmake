# SPDX-License-Identifier: MIT
# JPEG decoding through the components' libjpeg path on a generated 4000 x 3000 picture.
# bench_jpeg_decode is a small CLI so that hyperfine can time it next to djpeg.
add_executable(bench_jpeg_decode ${CMAKE_CURRENT_LIST_DIR}/components_jpeg_decode.cpp)
target_link_libraries(bench_jpeg_decode PRIVATE zorvik_components zorvik_samplehost Qt6::Gui)

add_executable(bench_components ${CMAKE_CURRENT_LIST_DIR}/components_bench.cpp)
target_link_libraries(bench_components PRIVATE zorvik_components zorvik_samplehost Qt6::Gui benchmark::benchmark)
