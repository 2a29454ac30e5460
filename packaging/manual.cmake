# Run by `cmake --install` (and so by cpack) for the terminal viewer: makes the manual
# page for the prefix being installed to and installs it, compressed. The install step
# that includes this sets ZEL_PAGE_SOURCE (the page with @ZEL_DATA@ and @ZEL_EXAMPLES@
# where installed folders are named), ZEL_PAGE_WORK (a folder of the build for the
# made page), ZEL_GZIP and the install folders ZEL_PAGE_MANDIR, ZEL_PAGE_DATADIR and
# ZEL_PAGE_DOCDIR, each relative to the prefix unless it is absolute.

function(ZelInstalledPath out folder)
  if(IS_ABSOLUTE "${folder}")
    set(${out} "${folder}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
  endif()
endfunction()

ZelInstalledPath(ZEL_DATA "${ZEL_PAGE_DATADIR}/zelview")
ZelInstalledPath(ZEL_EXAMPLES "${ZEL_PAGE_DOCDIR}/examples")
ZelInstalledPath(ZEL_MAN1 "${ZEL_PAGE_MANDIR}/man1")

configure_file("${ZEL_PAGE_SOURCE}" "${ZEL_PAGE_WORK}/zelview.1" @ONLY)
execute_process(
  COMMAND "${ZEL_GZIP}" -9nc "${ZEL_PAGE_WORK}/zelview.1"
  OUTPUT_FILE "${ZEL_PAGE_WORK}/zelview.1.gz"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress the manual page: ${status}")
endif()
file(INSTALL DESTINATION "${ZEL_MAN1}" TYPE FILE FILES "${ZEL_PAGE_WORK}/zelview.1.gz")
