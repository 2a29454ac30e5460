# The installed program: the manual page lints clean, `cmake --install` with DESTDIR
# puts every file in place and the installed zelview runs, and `cpack` makes a Debian
# package with the right name, contents and Depends line (see install_test.sh).
set(ZEL_INSTALL_TEST ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh)
set(ZEL_INSTALL_WINDOW $<IF:$<TARGET_EXISTS:zelview-window>,window,nowindow>)

add_test(NAME man_page_lint COMMAND ${ZEL_INSTALL_TEST} lint ${CMAKE_SOURCE_DIR}/doc/zelview.1)
add_test(NAME install_destdir
  COMMAND ${ZEL_INSTALL_TEST} destdir ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${ZEL_INSTALL_WINDOW})
add_test(NAME debian_package
  COMMAND ${ZEL_INSTALL_TEST} package ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${ZEL_INSTALL_WINDOW}
          "${PROJECT_VERSION}")
set_tests_properties(man_page_lint install_destdir debian_package PROPERTIES LABELS install)
# Both install from the same build tree, and the package test may install the package
# on this machine: one at a time.
set_tests_properties(install_destdir debian_package PROPERTIES
  RESOURCE_LOCK zel_install TIMEOUT 600)
