# The window front end of zelview. Its pure units (SDL's keys as PC keys, compiled
# against SDL's headers only, and the scaling) are the library zelwindowparts: the
# window, the tests and the page link it.
option(ZEL_WINDOW "Build zelview-window (needs SDL2)" ON)

if(ZEL_WINDOW OR EMSCRIPTEN)
  add_library(zelwindowparts STATIC
    ${CMAKE_SOURCE_DIR}/frontends/window/sdlkeys.cpp
    ${CMAKE_SOURCE_DIR}/frontends/window/scaling.cpp
  )
  target_link_libraries(zelwindowparts PUBLIC zelfrontshared)
endif()

# The page's own SDL headers come with Emscripten's system root.
if(ZEL_WINDOW AND NOT EMSCRIPTEN)
  find_package(SDL2 CONFIG REQUIRED)
  target_include_directories(zelwindowparts PRIVATE
                             $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
  add_executable(zelview-window ${CMAKE_SOURCE_DIR}/frontends/window/window.cpp
                                ${CMAKE_SOURCE_DIR}/frontends/window/xerrors.cpp)
  target_link_libraries(zelview-window PRIVATE zelmain zelwindowparts zelfrontshared zelpixelfiles
                                               SDL2::SDL2)
endif()
