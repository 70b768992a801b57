# The windows: a static library of everything Qt, and the program itself.
# Global, so every test folder can link the Qt test library.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test GLOBAL)
find_package(Qt6 QUIET COMPONENTS DBus GLOBAL)

file(GLOB_RECURSE ONDRIX_GUI_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/views/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings/ui/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/recording/ui/*.cpp)
list(FILTER ONDRIX_GUI_SOURCES EXCLUDE REGEX "/shell/main\\.cpp$")

add_library(ondrix_gui STATIC ${ONDRIX_GUI_SOURCES})
set_target_properties(ondrix_gui PROPERTIES AUTOMOC ON)
target_include_directories(ondrix_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ondrix_gui PUBLIC ondrix_core Qt6::Widgets)
if(TARGET Qt6::DBus)
  target_link_libraries(ondrix_gui PUBLIC Qt6::DBus)
  target_compile_definitions(ondrix_gui PRIVATE ONDRIX_HAVE_DBUS=1)
endif()

add_executable(ondrix ${CMAKE_CURRENT_SOURCE_DIR}/shell/main.cpp)
set_target_properties(ondrix PROPERTIES AUTOMOC ON)
target_link_libraries(ondrix PRIVATE ondrix_gui)
# The program loads the simulated amplifier from its own folder.
add_dependencies(ondrix ondrix_sim)
# The help pages live beside the program, as the help file did.
add_custom_command(TARGET ondrix POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources/help ${ONDRIX_BIN_DIR}/help)
