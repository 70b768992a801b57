ondrix_add_bench(ondrix_bench_decimation ${CMAKE_CURRENT_LIST_DIR}/DecimationBench.cpp)
