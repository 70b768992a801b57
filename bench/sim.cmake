# The simulator's cost per second of signal; linked straight to the library.
ondrix_add_bench(sim_bench ${CMAKE_CURRENT_LIST_DIR}/SimBench.cpp)
target_link_libraries(sim_bench PRIVATE ondrix_sim)
