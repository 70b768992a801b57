# Where an installed Ondrix lives. The programs and the driver library stay
# together in a private folder, because each program loads Labview_DLL.so from
# its own folder; bin/ holds links to the programs. The help pages go to the
# shared data folder, where the program looks for them when none are beside it.
include(GNUInstallDirs)

set(ONDRIX_INSTALL_PRIVATEDIR "lib/ondrix" CACHE STRING
  "Folder of the installed programs and driver library, under the prefix")
set(ONDRIX_INSTALL_HELPDIR "${CMAKE_INSTALL_DATADIR}/ondrix/help" CACHE STRING
  "Folder of the installed help pages, under the prefix")

# The help folder as seen from the programs' folder, for the program's lookup.
function(ondrix_under_prefix out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "/prefix/${dir}" PARENT_SCOPE)
  endif()
endfunction()
ondrix_under_prefix(_ondrix_private "${ONDRIX_INSTALL_PRIVATEDIR}")
ondrix_under_prefix(_ondrix_help "${ONDRIX_INSTALL_HELPDIR}")
ondrix_under_prefix(_ondrix_bin "${CMAKE_INSTALL_BINDIR}")
file(RELATIVE_PATH ONDRIX_INSTALLED_HELP_FOLDER "${_ondrix_private}" "${_ondrix_help}")
file(RELATIVE_PATH ONDRIX_BIN_TO_PRIVATE "${_ondrix_bin}" "${_ondrix_private}")
