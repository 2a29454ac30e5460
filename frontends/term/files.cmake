# The terminal front end of zelview, for the top-level CMakeLists.txt: its pure units
# (the key decoder, the cell writer, the colours, the notices and the capability
# decisions, which read terminfo) in zelterminal, which zelview, the tests and the
# end-to-end model link; ZEL_TERM_SOURCES, the rest of the front end, for zelview alone.
add_library(zelterminal STATIC
  ${CMAKE_SOURCE_DIR}/frontends/term/caps.cpp
  ${CMAKE_SOURCE_DIR}/frontends/term/colors.cpp
  ${CMAKE_SOURCE_DIR}/frontends/term/keys.cpp
  ${CMAKE_SOURCE_DIR}/frontends/term/notice.cpp
  ${CMAKE_SOURCE_DIR}/frontends/term/writer.cpp
)
target_link_libraries(zelterminal PUBLIC zelplatform tinfo)
set(ZEL_TERM_SOURCES
  ${CMAKE_SOURCE_DIR}/frontends/term/signals.cpp
  ${CMAKE_SOURCE_DIR}/frontends/term/term.cpp
  ${CMAKE_SOURCE_DIR}/frontends/term/ready.cpp
)
