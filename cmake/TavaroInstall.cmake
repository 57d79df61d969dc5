# The program folder as a shop installs it, and the updater keeps it up to date: both programs, the
# component libraries, the .xls reader, the report templates (rp), the picture folder (image) and
# the icons, all in one folder (TAVARO_PROGRAM_FOLDER, /opt/tavaro), with a desktop entry.
# `cmake --install build` lays it out (DESTDIR=<dir> for a staging copy); `cpack` (in build/) makes a
# .deb of it.
# TAVARO_PROGRAM_FOLDER itself is named in the top CMakeLists.txt, before the folders.
set(TAVARO_PROGRAM_DIR ${TAVARO_PROGRAM_FOLDER})
set(tavaro_program_folder ${TAVARO_PROGRAM_FOLDER})

# The build tree's program folder (build/src/app) is laid out the same way: the programs and the
# component libraries side by side, so that each program started from there finds what it loads (the
# updater registers libPelvan.so of its own folder, which must be there).
set(TAVARO_BUILD_PROGRAM_FOLDER ${CMAKE_BINARY_DIR}/src/app)
set(tavaro_programs Tavaro_main Tavaro tavaro-config tavaro-xlsread)
foreach(target ${tavaro_programs} Pelvan Panelyx Sheetport)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TAVARO_BUILD_PROGRAM_FOLDER}
                                               LIBRARY_OUTPUT_DIRECTORY ${TAVARO_BUILD_PROGRAM_FOLDER})
    # the libraries lie beside the programs
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${target} RUNTIME DESTINATION ${TAVARO_PROGRAM_DIR} LIBRARY DESTINATION ${TAVARO_PROGRAM_DIR})
  endif()
endforeach()
# What the program folder and an update archive hold, without the tests: `scripts/build --target
# programs` builds only these (README, "Making an update").
add_custom_target(programs)
foreach(target ${tavaro_programs} Pelvan Panelyx Sheetport)
  if(TARGET ${target})
    add_dependencies(programs ${target})
  endif()
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/rp DESTINATION ${TAVARO_PROGRAM_DIR})
install(DIRECTORY DESTINATION ${TAVARO_PROGRAM_DIR}/image)
install(FILES ${PROJECT_SOURCE_DIR}/resources/tavaro.png DESTINATION ${TAVARO_PROGRAM_DIR})

# tavaro-config on the PATH: a till is set up by the line scripts/workstation prints, which calls it by
# name. A link in /usr/bin to the program folder's copy, which updates replace.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/path-links)
file(CREATE_LINK ${TAVARO_PROGRAM_FOLDER}/tavaro-config ${CMAKE_BINARY_DIR}/path-links/tavaro-config SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/path-links/tavaro-config DESTINATION /usr/bin)

# The desktop entry carries the name the main window's status bar shows.
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/tavaro.desktop.in ${CMAKE_BINARY_DIR}/tavaro.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/tavaro.desktop DESTINATION /usr/share/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavaro)
set(CPACK_PACKAGE_VENDOR "Tavaro")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}.${TAVARO_REVISION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "澄岚珠宝管理软件: jewellery shop software (main program and updater)")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tavaro head office")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Beyond the shared libraries (dpkg-shlibdeps below), a bare Debian 12 till needs Qt's Chinese texts
# (message-box buttons, file and print dialogs) and a Chinese font for the screens. These are the runtime
# part of scripts/install-deps; the test package_depends_match_install_deps compares the two lists.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, qt6-translations-l10n")
find_program(TAVARO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TAVARO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${TAVARO_BUILD_PROGRAM_FOLDER})
endif()
include(CPack)
