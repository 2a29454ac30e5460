# What `cmake --install` puts where, and the two Debian packages that `cpack` makes of it,
# split as Debian would split them:
#   zelview         (component terminal) the terminal viewer, its manual page, the zv
#                   shell function, the README and doc/, and the sample pack; it needs no font.
#   zelview-window  (component window) the window; it draws with console-data's font,
#                   so installing the terminal viewer alone never asks console-data's
#                   keymap question.
#
# Manual pages are installed compressed with gzip -9n, as Debian installs every manual
# page; -n keeps the name and time out of the compressed file, so the same source gives
# the same bytes. Each package's Depends line is found by dpkg-shlibdeps (from dpkg-dev)
# from the libraries its executable links; cpack needs it and the file utility to be
# installed.
include(GNUInstallDirs)

install(TARGETS zelview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT terminal)
if(TARGET zelview-window)
  install(TARGETS zelview-window RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT window)
endif()

# The manual page names installed files (zv.sh, the sample pack) where this install puts
# them. It is made when installing, for the prefix being installed to: cpack installs
# under /usr while a build's own prefix is /usr/local, so a page made when building would
# name the wrong folders in one of the two.
find_program(ZEL_GZIP gzip REQUIRED)
install(
  CODE "set(ZEL_PAGE_SOURCE \"${CMAKE_SOURCE_DIR}/doc/zelview.1\")
set(ZEL_PAGE_WORK \"${CMAKE_BINARY_DIR}/man\")
set(ZEL_GZIP \"${ZEL_GZIP}\")
set(ZEL_PAGE_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
set(ZEL_PAGE_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
set(ZEL_PAGE_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
include(\"${CMAKE_SOURCE_DIR}/packaging/manual.cmake\")"
  COMPONENT terminal)
# One page describes both executables; zelview-window's is a link to it, which man
# follows wherever it finds the link (an installed manual folder or man -l).
if(TARGET zelview-window)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
  file(CREATE_LINK zelview.1.gz ${CMAKE_BINARY_DIR}/man/zelview-window.1.gz SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/man/zelview-window.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT window)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/doc/zv.sh DESTINATION ${CMAKE_INSTALL_DATADIR}/zelview
        COMPONENT terminal)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT terminal)
# The documents the README points to, and their pictures, where its links point.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/doc/pictures DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc
        COMPONENT terminal)
install(FILES ${CMAKE_SOURCE_DIR}/doc/web-page.png ${CMAKE_SOURCE_DIR}/doc/packs.md
        ${CMAKE_SOURCE_DIR}/doc/design.md ${CMAKE_SOURCE_DIR}/doc/testing.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc COMPONENT terminal)
install(FILES ${CMAKE_SOURCE_DIR}/bench/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/bench
        COMPONENT terminal)
# The sample pack, whole, so that an installed user has a pack to open; its ZELVIEW.ART
# is also the example a pack's author starts from. When the program opens archives, the
# pack's archive goes beside the folder, as ${ZEL_EXAMPLES}/lowtide.zip.
set(ZEL_EXAMPLES ${CMAKE_INSTALL_DOCDIR}/examples)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/pack/ DESTINATION ${ZEL_EXAMPLES}/lowtide
        COMPONENT terminal)

# The terms of use, in Debian's machine-readable form, in each package's documentation
# folder. The licence's text is taken from LICENSE, so the two cannot differ.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE ZEL_LICENCE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" ZEL_COPYRIGHT "${ZEL_LICENCE}")
set(ZEL_COPYRIGHT ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]+\n+" "" ZEL_LICENCE_TEXT "${ZEL_LICENCE}")
string(STRIP "${ZEL_LICENCE_TEXT}" ZEL_LICENCE_TEXT)
string(REPLACE "\n\n" "\n.\n" ZEL_LICENCE_TEXT "${ZEL_LICENCE_TEXT}")
string(REPLACE "\n" "\n " ZEL_LICENCE_TEXT " ${ZEL_LICENCE_TEXT}")
set(ZEL_CONTACT "zelview developers <zelview@example.org>")
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT terminal)
if(TARGET zelview-window)
  install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelview-window
          COMPONENT window)
endif()

# The Debian packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelview)
if(PROJECT_VERSION)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
else()
  set(CPACK_PACKAGE_VERSION 1.0.0)
endif()
set(CPACK_PACKAGE_VENDOR "zelview developers")
set(CPACK_PACKAGE_CONTACT "${ZEL_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL terminal)
set(CPACK_DEBIAN_TERMINAL_PACKAGE_NAME zelview)
# The archive library is loaded when the program first reads an archive, not linked, so
# dpkg-shlibdeps cannot see it: its package is named here, found by the file it installs.
if(LibArchive_LIBRARIES)
  get_filename_component(ZEL_ARCHIVE_FILE "${LibArchive_LIBRARIES}" REALPATH)
  execute_process(COMMAND dpkg-query -S "${ZEL_ARCHIVE_FILE}" OUTPUT_VARIABLE ZEL_ARCHIVE_OWNER
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX MATCH "^[^:,]+" ZEL_ARCHIVE_PACKAGE "${ZEL_ARCHIVE_OWNER}")
  if(NOT ZEL_ARCHIVE_PACKAGE)
    set(ZEL_ARCHIVE_PACKAGE libarchive13)
  endif()
  set(CPACK_DEBIAN_TERMINAL_PACKAGE_DEPENDS ${ZEL_ARCHIVE_PACKAGE})
endif()
# Each description is its summary line, then lines of under 80 characters.
set(CPACK_COMPONENT_TERMINAL_DESCRIPTION
    "full-screen viewer for packs of text files\n\
zelview shows a pack, a directory of .ZEL text files released together, on\n\
an 80x25 colour text screen: a lister of the pack's files with a built-in\n\
information page, and a viewer that pages, searches and sets the tab width and\n\
the colours. Every byte of a file shows as its code page 437 glyph, so no file\n\
can act on the terminal.\n\
This package holds the viewer for the terminal, its manual and a sample pack.")
if(TARGET zelview-window)
  list(APPEND CPACK_COMPONENTS_ALL window)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME zelview-window)
  set(CPACK_COMPONENT_WINDOW_DESCRIPTION
      "full-screen viewer for packs of text files, in a window\n\
zelview-window shows zelview's screen in a window of its own, dot for dot as a\n\
VGA text screen shows it: 720x400 dots drawn with a console font, blinking\n\
text, the information page's smooth scroll and the exit sweep. It takes the\n\
same keys and files as zelview.")
  # The window draws with a console font of that package (ZELVIEW_FONT can name
  # another); its manual page is zelview's.
  set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS console-data)
  set(CPACK_COMPONENT_WINDOW_DEPENDS terminal)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
