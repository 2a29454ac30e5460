# The end-to-end suite: the real zelview in tmux, checked against the headless model of
# the same run (model_dump), every way out, and the cheap bad-input cases.
add_executable(model_dump tests/e2e/model_dump.cpp frontends/headless/headless.cpp
  ${ZEL_TERM_PURE_SOURCES})
target_link_libraries(model_dump PRIVATE zelcore ${ZEL_TERM_LIBRARIES})
target_include_directories(model_dump PRIVATE ${CMAKE_SOURCE_DIR})

add_test(NAME terminal_e2e
  COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/e2e.sh $<TARGET_FILE:zelview> ${CMAKE_SOURCE_DIR}/examples/pack
          $<TARGET_FILE:model_dump>)
set_tests_properties(terminal_e2e PROPERTIES LABELS terminal TIMEOUT 600)
