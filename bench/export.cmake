ondrix_add_bench(export_bench ${CMAKE_CURRENT_SOURCE_DIR}/export_bench.cpp)
