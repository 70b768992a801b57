# The windows: the Qt layers above the core, and the program itself.
# Global, so every test folder can link the Qt test library.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test GLOBAL)
find_package(Qt6 QUIET COMPONENTS DBus GLOBAL)

ondrix_layer(qt DEPENDS core)
target_link_libraries(ondrix_qt PUBLIC Qt6::Widgets)
if(TARGET Qt6::DBus)
  target_link_libraries(ondrix_qt PRIVATE Qt6::DBus)
  target_compile_definitions(ondrix_qt PRIVATE ONDRIX_HAVE_DBUS=1)
endif()
ondrix_layer(widgets DEPENDS qt)
ondrix_layer(views DEPENDS widgets)
# The entry point is the program's, not the shell library's.
ondrix_layer(shell DEPENDS views EXCLUDE main.cpp)
# Installed, the help pages are found from the program's folder through this.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/shell/HelpPages.cpp PROPERTIES
  COMPILE_DEFINITIONS ONDRIX_INSTALLED_HELP_FOLDER="${ONDRIX_INSTALLED_HELP_FOLDER}")
foreach(layer qt widgets views shell)
  set_target_properties(ondrix_${layer} PROPERTIES AUTOMOC ON)
endforeach()
# The toolbar's own icons, for desktops whose theme lacks them. SVG icons
# are drawn by Qt's SVG icon engine plugin at run time.
file(GLOB toolbar_icons CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/icons/toolbar/*.svg)
qt_add_resources(ondrix_shell toolbar_icons
  PREFIX /icons/toolbar
  BASE ${CMAKE_SOURCE_DIR}/resources/icons/toolbar
  FILES ${toolbar_icons})

# The snapshot panel's linked/independent button.
file(GLOB view_icons CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/icons/views/*.svg)
qt_add_resources(ondrix_views view_icons
  PREFIX /icons/views
  BASE ${CMAKE_SOURCE_DIR}/resources/icons/views
  FILES ${view_icons})

# Everything with a window: what the window's tests link.
add_library(ondrix_gui INTERFACE)
target_link_libraries(ondrix_gui INTERFACE ondrix_shell)

add_executable(ondrix ${CMAKE_CURRENT_SOURCE_DIR}/shell/main.cpp)
set_target_properties(ondrix PROPERTIES AUTOMOC ON)
target_link_libraries(ondrix PRIVATE ondrix_shell)

# The program loads the simulated amplifier from its own folder.
add_dependencies(ondrix ondrix_sim)
# The help pages live beside the program, as the help file did; each page and
# picture is copied again whenever it changes.
file(GLOB_RECURSE help_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/help/*)
set(help_copies)
foreach(source IN LISTS help_sources)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/resources/help ${source})
  set(copy ${ONDRIX_BIN_DIR}/help/${relative})
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${copy}
    DEPENDS ${source})
  list(APPEND help_copies ${copy})
endforeach()
add_custom_target(ondrix_help ALL DEPENDS ${help_copies})
add_dependencies(ondrix ondrix_help)
