# Opening a long file for review, its record list and one record of the
# snapshot view; needs the windows' library.
if(ONDRIX_GUI AND TARGET ondrix_gui)
  ondrix_add_bench(review_bench ${CMAKE_CURRENT_LIST_DIR}/ReviewBench.cpp)
  target_link_libraries(review_bench PRIVATE ondrix_gui)
endif()
