# What `cmake --install` puts where, and the Debian package that `cpack` makes of it.
#
# The manual page is installed compressed with gzip -9n, as Debian installs every
# manual page; -n keeps the name and time out of the compressed file, so the same
# source gives the same bytes. The package's Depends line is found by dpkg-shlibdeps
# (from dpkg-dev) from the libraries the executables link; cpack needs it and the file
# utility to be installed.
include(GNUInstallDirs)

install(TARGETS zelview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET zelview-window)
  install(TARGETS zelview-window RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# One page describes both executables; zelview-window's page only points at it.
find_program(ZEL_GZIP gzip REQUIRED)
set(ZEL_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(ZEL_MAN_PAGES ${ZEL_MAN_DIR}/zelview.1.gz)
add_custom_command(
  OUTPUT ${ZEL_MAN_DIR}/zelview.1.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/doc/zelview.1 ${ZEL_MAN_DIR}/zelview.1
  COMMAND ${ZEL_GZIP} -9nf ${ZEL_MAN_DIR}/zelview.1
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/zelview.1
  VERBATIM)
if(TARGET zelview-window)
  file(CONFIGURE OUTPUT ${ZEL_MAN_DIR}/source/zelview-window.1 CONTENT ".so man1/zelview.1\n")
  add_custom_command(
    OUTPUT ${ZEL_MAN_DIR}/zelview-window.1.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${ZEL_MAN_DIR}/source/zelview-window.1
            ${ZEL_MAN_DIR}/zelview-window.1
    COMMAND ${ZEL_GZIP} -9nf ${ZEL_MAN_DIR}/zelview-window.1
    DEPENDS ${ZEL_MAN_DIR}/source/zelview-window.1
    VERBATIM)
  list(APPEND ZEL_MAN_PAGES ${ZEL_MAN_DIR}/zelview-window.1.gz)
endif()
add_custom_target(manpages ALL DEPENDS ${ZEL_MAN_PAGES})
install(FILES ${ZEL_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/doc/zv.sh DESTINATION ${CMAKE_INSTALL_DATADIR}/zelview)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The sample pack's own screens, for a pack's author to start from.
install(FILES ${CMAKE_SOURCE_DIR}/examples/pack/ZELVIEW.ART
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The README's pictures, where its links point.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/doc/pictures DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelview)
if(PROJECT_VERSION)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
else()
  set(CPACK_PACKAGE_VERSION 1.0.0)
endif()
set(CPACK_PACKAGE_VENDOR "zelview developers")
set(CPACK_PACKAGE_CONTACT "zelview developers <zelview@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen viewer for packs of text files")
# Debian wants the long description in lines of under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "zelview shows a pack, a directory of .ZEL text files released together, on\n\
an 80x25 colour text screen: a lister of the pack's files with a built-in\n\
information page, and a viewer that pages, searches and sets the tab width and\n\
the colours. Every byte of a file shows as its code page 437 glyph, so no file\n\
can act on the terminal.")
if(TARGET zelview-window)
  string(APPEND CPACK_PACKAGE_DESCRIPTION
         "\nzelview-window shows the same screen in a window, drawn with a console font.")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window draws with a console font of that package (ZELVIEW_FONT can name another).
if(TARGET zelview-window)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS console-data)
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
