# The window front end for real, on a virtual X server: see smoke.sh.
find_package(X11 REQUIRED)
add_executable(close_window tests/window/close_window.cpp)
target_link_libraries(close_window PRIVATE X11::X11)

add_test(NAME window_smoke
  COMMAND ${CMAKE_SOURCE_DIR}/tests/window/smoke.sh $<TARGET_FILE:zelview-window>
          $<TARGET_FILE:pictures> $<TARGET_FILE:close_window> ${CMAKE_SOURCE_DIR}/examples/pack)
# Under the sanitizers the window runs too; what leaks inside SDL's libraries is not ours.
set_tests_properties(window_smoke PROPERTIES LABELS window TIMEOUT 300
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/window/lsan.supp")

add_test(NAME pictures_current
  COMMAND ${CMAKE_SOURCE_DIR}/tests/window/pictures_current.sh $<TARGET_FILE:pictures>
          ${CMAKE_SOURCE_DIR}/examples/pack ${CMAKE_SOURCE_DIR}/doc/pictures)
