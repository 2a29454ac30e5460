# The web page: the program compiled to WebAssembly with the web front end, in one
# static folder (ZEL_WEB_DIR, build-web/ by default) with the page and its script.
# Configured with Emscripten's toolchain (emcmake), see ./zel web.
set(ZEL_WEB_DIR ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "Where the page is written")
set(ZEL_WEB_FONT /usr/share/consolefonts/default8x16.psf.gz CACHE FILEPATH
  "The console font the page carries (PSF, compressed or not)")
set(ZEL_WEB_PACK ${CMAKE_SOURCE_DIR}/examples/pack CACHE PATH
  "The pack the page starts in")

# The page carries the font uncompressed: it reads no zlib.
set(ZEL_WEB_FONT_PSF ${CMAKE_BINARY_DIR}/font.psf)
add_custom_command(
  OUTPUT ${ZEL_WEB_FONT_PSF}
  COMMAND sh -c "gzip -dcf \"$0\" > \"$1\"" ${ZEL_WEB_FONT} ${ZEL_WEB_FONT_PSF}
  DEPENDS ${ZEL_WEB_FONT}
  COMMENT "Unpacking the console font for the page"
  VERBATIM
)

add_executable(zelview-web
  ${CMAKE_SOURCE_DIR}/frontends/web/web.cpp
  ${CMAKE_SOURCE_DIR}/frontends/web/browserkeys.cpp
  ${CMAKE_SOURCE_DIR}/frontends/window/scaling.cpp
  ${CMAKE_SOURCE_DIR}/platform/raster.cpp
  ${CMAKE_SOURCE_DIR}/platform/font.cpp
  ${ZEL_WEB_FONT_PSF}
)
target_link_libraries(zelview-web PRIVATE zelcore zelfrontshared)
# The pack's files are embedded as they are when the page is linked.
file(GLOB_RECURSE ZEL_WEB_PACK_FILES CONFIGURE_DEPENDS ${ZEL_WEB_PACK}/*)
set_target_properties(zelview-web PROPERTIES
  OUTPUT_NAME zelview
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${ZEL_WEB_DIR}
  LINK_DEPENDS "${ZEL_WEB_FONT_PSF};${ZEL_WEB_PACK_FILES}")
# Asyncify lets the program's waits return to the browser.
target_link_options(zelview-web PRIVATE
  -fexceptions
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  "SHELL:--embed-file ${ZEL_WEB_PACK}@/pack"
  "SHELL:--embed-file ${ZEL_WEB_FONT_PSF}@/font.psf"
)

# The page and its script beside the program.
set(ZEL_WEB_PAGE_FILES)
foreach(page index.html page.js)
  add_custom_command(
    OUTPUT ${ZEL_WEB_DIR}/${page}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/frontends/web/${page} ${ZEL_WEB_DIR}/${page}
    DEPENDS ${CMAKE_SOURCE_DIR}/frontends/web/${page}
    VERBATIM)
  list(APPEND ZEL_WEB_PAGE_FILES ${ZEL_WEB_DIR}/${page})
endforeach()
add_custom_target(zelview-web-page ALL DEPENDS ${ZEL_WEB_PAGE_FILES})
