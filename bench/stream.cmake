ondrix_add_bench(stream_bench ${CMAKE_CURRENT_SOURCE_DIR}/stream_bench.cpp)
target_include_directories(stream_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(stream_bench PRIVATE ONDRIX_BIN_DIR="${ONDRIX_BIN_DIR}")
# The subscribers are the reference LSL peer, where the machine has it.
get_filename_component(ondrix_bench_peer_default ${CMAKE_SOURCE_DIR}/../shared/lsl ABSOLUTE)
set(ONDRIX_LSL_PEER_DIR ${ondrix_bench_peer_default} CACHE PATH
  "Folder of the reference LSL peer (bin/lsl-peer) and its lsl_api.cfg")
target_compile_definitions(stream_bench PRIVATE
  ONDRIX_LSL_PEER="${ONDRIX_LSL_PEER_DIR}/bin/lsl-peer"
  ONDRIX_LSL_CONFIG="${ONDRIX_LSL_PEER_DIR}/lsl_api.cfg")
add_dependencies(stream_bench ondrix_sim)
