# The live view's drawing cost per second of signal; needs the windows' library.
if(ONDRIX_GUI AND TARGET ondrix_gui)
  ondrix_add_bench(views_bench ${CMAKE_CURRENT_LIST_DIR}/ViewsBench.cpp)
  target_link_libraries(views_bench PRIVATE ondrix_gui)
endif()
