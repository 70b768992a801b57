ondrix_add_bench(recording_bench ${CMAKE_CURRENT_SOURCE_DIR}/recording_bench.cpp)
target_include_directories(recording_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(recording_bench PRIVATE ONDRIX_BIN_DIR="${ONDRIX_BIN_DIR}")
# Loads the simulator from beside itself at run time.
add_dependencies(recording_bench ondrix_sim)
