ondrix_add_bench(cycle_bench ${CMAKE_CURRENT_SOURCE_DIR}/cycle_bench.cpp)
target_include_directories(cycle_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(cycle_bench PRIVATE ONDRIX_BIN_DIR="${ONDRIX_BIN_DIR}")
# Loads the simulator from beside itself at run time.
add_dependencies(cycle_bench ondrix_sim)
