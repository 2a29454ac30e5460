# What the front ends share, as one library of pure units each front end links: the key
# wait, the teletype's text, the bell's pace, the colours as pixels, and the key map
# from the PC's keys (for the window and the page).
add_library(zelfrontshared STATIC
  ${CMAKE_SOURCE_DIR}/frontends/shared/wait.cpp
  ${CMAKE_SOURCE_DIR}/frontends/shared/output.cpp
  ${CMAKE_SOURCE_DIR}/frontends/shared/keymap.cpp
)
target_link_libraries(zelfrontshared PUBLIC zelplatform)
