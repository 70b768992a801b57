ondrix_add_bench(control_bench ${CMAKE_CURRENT_SOURCE_DIR}/control_bench.cpp)
target_include_directories(control_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(control_bench PRIVATE ONDRIX_BIN_DIR="${ONDRIX_BIN_DIR}")
# Loads the simulator from beside itself at run time.
add_dependencies(control_bench ondrix_sim)
