# The terminal front end of zelview, as source lists for the top-level CMakeLists.txt:
# ZEL_TERM_SOURCES for the zelview executable, ZEL_TERM_PURE_SOURCES (the key decoder,
# the cell writer and the capability decisions) for the test executable, which also
# needs ZEL_TERM_LIBRARIES (caps.cpp reads terminfo).
set(ZEL_TERM_PURE_SOURCES
  ${CMAKE_SOURCE_DIR}/frontends/term/caps.cpp
  ${CMAKE_SOURCE_DIR}/frontends/term/colors.cpp
  ${CMAKE_SOURCE_DIR}/frontends/term/keys.cpp
  ${CMAKE_SOURCE_DIR}/frontends/term/notice.cpp
  ${CMAKE_SOURCE_DIR}/frontends/term/writer.cpp
)
set(ZEL_TERM_SOURCES
  ${CMAKE_SOURCE_DIR}/frontends/term/signals.cpp
  ${CMAKE_SOURCE_DIR}/frontends/term/term.cpp
  ${CMAKE_SOURCE_DIR}/frontends/term/ready.cpp
  ${ZEL_TERM_PURE_SOURCES}
)
set(ZEL_TERM_LIBRARIES tinfo)
