# Install rules and the Debian package (cpack -G DEB, or the package target).

set(_ondrix_programs ondrix-rec ondrix-bdf)
if(ONDRIX_GUI)
  list(PREPEND _ondrix_programs ondrix)
endif()

install(TARGETS ${_ondrix_programs} RUNTIME DESTINATION ${ONDRIX_INSTALL_PRIVATEDIR})
install(TARGETS ondrix_sim LIBRARY DESTINATION ${ONDRIX_INSTALL_PRIVATEDIR})

# Relative links, so the installed tree can move with its prefix.
set(_ondrix_links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${_ondrix_links})
foreach(program ${_ondrix_programs})
  file(CREATE_LINK ${ONDRIX_BIN_TO_PRIVATE}/${program} ${_ondrix_links}/${program} SYMBOLIC)
  install(FILES ${_ondrix_links}/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/help/ DESTINATION ${ONDRIX_INSTALL_HELPDIR})

if(ONDRIX_GUI)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/ondrix.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # .bdf recordings open with the program from a file manager.
  install(FILES ${CMAKE_SOURCE_DIR}/resources/mime/ondrix-bdf.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  set(_ondrix_icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/app/ondrix.svg
    DESTINATION ${_ondrix_icons}/scalable/apps)
  foreach(size 48 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/app/ondrix-${size}.png
      DESTINATION ${_ondrix_icons}/${size}x${size}/apps RENAME ondrix.png)
  endforeach()
endif()

set(CPACK_PACKAGE_NAME ondrix)
set(CPACK_PACKAGE_VENDOR "Ondrix developers")
set(CPACK_PACKAGE_CONTACT "Ondrix developers <ondrix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "acquire, watch and record EEG and EXG signals")
set(CPACK_PACKAGE_DESCRIPTION
  "Ondrix acquires, watches and records biopotential signals (EEG and EXG) from a \
608-channel amplifier at up to 2048 Hz into BDF/BDF+ files. It ships a simulated \
amplifier, the headless recorder ondrix-rec and the file tool ondrix-bdf.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Found by no library link: Qt's platform plugins and the SVG plugins that
# draw the toolbar's icons; the help opener and the icon theme the icon goes into.
if(ONDRIX_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, hicolor-icon-theme")
endif()
include(CPack)
