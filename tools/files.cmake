# The built-in screens: tools/crunch turns the art sources in art/ into the C++ source
# of their crunched bytes at build time. Included from the top-level CMakeLists.txt,
# so paths are relative to the source root.

set(ZEL_ART_FILES
  ${CMAKE_SOURCE_DIR}/art/exitscreen.art
  ${CMAKE_SOURCE_DIR}/art/listerscreen.art
  ${CMAKE_SOURCE_DIR}/art/statusbar.art
  ${CMAKE_SOURCE_DIR}/art/infoscreen.art
)

# The tool shares the art reader with the program (which reads a pack's own screens
# with it) and needs only the code page 437 table and the UTF-8 decoder of the platform
# besides.
add_executable(crunch
  tools/crunch.cpp
  screen/art.cpp
  platform/cp437.cpp
  platform/codepages.cpp
  platform/cp737.cpp
  platform/cp850.cpp
  platform/cp852.cpp
  platform/cp857.cpp
  platform/cp865.cpp
  platform/cp866.cpp
  platform/utf8.cpp
)
target_include_directories(crunch PRIVATE ${CMAKE_SOURCE_DIR})

set(ZEL_SCREENS_SOURCE ${CMAKE_BINARY_DIR}/generated/screens.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${ZEL_SCREENS_SOURCE}
  COMMAND crunch ${ZEL_SCREENS_SOURCE} ${ZEL_ART_FILES}
  DEPENDS crunch ${ZEL_ART_FILES}
  COMMENT "Crunching the built-in screens"
  VERBATIM
)
