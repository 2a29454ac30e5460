# The window front end of zelview and the pure pixel code it shares with the tests and
# the screenshot tool. ZEL_WINDOW_PURE_SOURCES are for the test executable, which
# compiles SDL's keys as PC keys against SDL's headers only.
find_package(ZLIB REQUIRED)

# The picture as dots, the console font reader and the PNG writer.
add_library(zelpixels STATIC
  ${CMAKE_SOURCE_DIR}/platform/raster.cpp
  ${CMAKE_SOURCE_DIR}/platform/font.cpp
  ${CMAKE_SOURCE_DIR}/platform/fontfile.cpp
  ${CMAKE_SOURCE_DIR}/platform/png.cpp
)
target_link_libraries(zelpixels PUBLIC zelplatform ZLIB::ZLIB)

set(ZEL_WINDOW_PURE_SOURCES
  ${CMAKE_SOURCE_DIR}/frontends/window/sdlkeys.cpp
  ${CMAKE_SOURCE_DIR}/frontends/window/scaling.cpp
)

option(ZEL_WINDOW "Build zelview-window (needs SDL2)" ON)
if(ZEL_WINDOW)
  find_package(SDL2 CONFIG REQUIRED)
  add_executable(zelview-window
    ${CMAKE_SOURCE_DIR}/shell/main.cpp
    ${CMAKE_SOURCE_DIR}/frontends/window/window.cpp
    ${ZEL_WINDOW_PURE_SOURCES}
  )
  target_link_libraries(zelview-window PRIVATE zelcore zelpixels zelfrontshared SDL2::SDL2)
endif()

# The README's screenshots, drawn by the same composition from headless runs.
add_executable(pictures
  ${CMAKE_SOURCE_DIR}/tools/pictures.cpp
  ${CMAKE_SOURCE_DIR}/frontends/headless/headless.cpp
)
target_link_libraries(pictures PRIVATE zelcore zelpixels)
