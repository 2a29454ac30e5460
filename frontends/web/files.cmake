# The web page: the program compiled to WebAssembly with the web front end, in one
# static folder (ZEL_WEB_DIR, page/ in the build directory unless told; ./zel web names
# build-web/) with the page and its script. Configured with Emscripten's toolchain
# (emcmake), see ./zel web.
set(ZEL_WEB_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the page is written")
set(ZEL_WEB_FONT /usr/share/consolefonts/default8x16.psf.gz CACHE FILEPATH
  "The console font the page carries (PSF, compressed or not)")
# The ZIP reader's inflater, from npm (frontends/web/package-lock.json; ./zel web runs
# npm ci there first): the build copies it beside the page and fetches nothing.
set(ZEL_WEB_FFLATE ${CMAKE_SOURCE_DIR}/frontends/web/node_modules/fflate CACHE PATH
  "The fflate package the page's ZIP reader uses")
if(NOT EXISTS ${ZEL_WEB_FFLATE}/umd/index.js)
  message(FATAL_ERROR "The page's ZIP reader needs fflate in ${ZEL_WEB_FFLATE}: run "
    "npm ci in frontends/web (./zel web does).")
endif()

# The page carries the font uncompressed: it reads no zlib.
set(ZEL_WEB_FONT_PSF ${CMAKE_BINARY_DIR}/font.psf)
add_custom_command(
  OUTPUT ${ZEL_WEB_FONT_PSF}
  COMMAND sh -c "gzip -dcf \"$0\" > \"$1\"" ${ZEL_WEB_FONT} ${ZEL_WEB_FONT_PSF}
  DEPENDS ${ZEL_WEB_FONT}
  COMMENT "Unpacking the console font for the page"
  VERBATIM
)

# The fonts DOS loaded for the other code pages (the files platform/font.cpp's
# PageFontOf names), unpacked into fonts/, 4 KB of glyphs each.
set(ZEL_WEB_PAGE_FONTS cp850-8x16 cp857-8x16 cp865-8x16 cp866-8x16 gr737-9x16 lat2-sun16)
set(ZEL_WEB_PAGE_FONT_FILES)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fonts)
foreach(font ${ZEL_WEB_PAGE_FONTS} default8x16)
  set(unpacked ${CMAKE_BINARY_DIR}/fonts/${font}.psf)
  add_custom_command(
    OUTPUT ${unpacked}
    COMMAND sh -c "gzip -dc \"$0\" > \"$1\"" /usr/share/consolefonts/${font}.psf.gz ${unpacked}
    DEPENDS /usr/share/consolefonts/${font}.psf.gz
    VERBATIM)
  list(APPEND ZEL_WEB_PAGE_FONT_FILES ${unpacked})
endforeach()

# The page reads no font as it starts: tools/pageglyphs reads every code page's glyphs
# out of these at build time, as a run would, into the C++ source of their dots (Pages'
# order), and the program takes them from its own data. It runs under node, as crunch
# does; a font it cannot use stops the build.
add_executable(pageglyphs ${CMAKE_SOURCE_DIR}/tools/pageglyphs.cpp)
target_link_libraries(pageglyphs PRIVATE zelpixels)
target_link_options(pageglyphs PRIVATE -sNODERAWFS=1 -sSINGLE_FILE=1)
set(ZEL_WEB_GLYPHS_SOURCE ${CMAKE_BINARY_DIR}/generated/pageglyphs.cpp)
add_custom_command(
  OUTPUT ${ZEL_WEB_GLYPHS_SOURCE}
  COMMAND pageglyphs ${ZEL_WEB_GLYPHS_SOURCE} ${ZEL_WEB_FONT_PSF} ${CMAKE_BINARY_DIR}/fonts
  DEPENDS pageglyphs ${ZEL_WEB_FONT_PSF} ${ZEL_WEB_PAGE_FONT_FILES}
  COMMENT "Reading the page's fonts into its module"
  VERBATIM
)

add_executable(zelview-web
  ${CMAKE_SOURCE_DIR}/frontends/web/web.cpp
  ${ZEL_WEB_GLYPHS_SOURCE}
)
target_link_libraries(zelview-web PRIVATE zelshell zelwebparts zelwindowparts zelfrontshared zelpixels)
# The page's pack is no part of the program: ./zel web puts it beside the page as an
# archive, which the page fetches.
set_target_properties(zelview-web PROPERTIES
  OUTPUT_NAME zelview
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${ZEL_WEB_DIR}
  LINK_DEPENDS ${CMAKE_SOURCE_DIR}/frontends/web/compile-hint.js)
# Asyncify lets the program's waits return to the browser. It makes resumable only the
# functions that reach a wait by direct calls, not every function that calls through a
# pointer (a third of the code, and of its start), with the run's jump point (a call
# through JavaScript) among the waits; tools/asyncify_check.py fails the build when a
# function that may wait is called through a pointer all the same, and then drops the
# function names it reads. The browser compiles each function of the module when it is
# first called, whole: a function that the optimizer merged into its one caller (the C
# library's scanf into the run's set-up, say) is compiled at start even if it never runs,
# so only small ones are merged. The program's script begins with the browser's hint to
# compile all its functions ahead, while it is read (compile-hint.js).
find_program(ZEL_WASM_DIS wasm-dis REQUIRED)
target_link_options(zelview-web PRIVATE
  -fno-exceptions
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sASYNCIFY_IGNORE_INDIRECT=1
  "SHELL:-sASYNCIFY_IMPORTS=['invoke_*']"
  --profiling-funcs
  -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=50
  "SHELL:--extern-pre-js ${CMAKE_SOURCE_DIR}/frontends/web/compile-hint.js"
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
)
add_custom_command(TARGET zelview-web POST_BUILD
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/asyncify_check.py ${ZEL_WASM_DIS}
    ${ZEL_WEB_DIR}/zelview.wasm ProgramMain ${CMAKE_SOURCE_DIR}/frontends/web/web.cpp
    ${CMAKE_SOURCE_DIR}/platform/archive_page.cpp
  VERBATIM)

# The page carries the font, so it carries what the font's licence asks for: a note
# under the picture with the font's licence and where the font's source is, the
# licence's text beside the page, and our own licence. Whoever copies the folder passes
# all of it on. For a font from a Debian package the note is made from what dpkg knows
# of it; for another font ZEL_WEB_FONT_NOTE must say it.
set(ZEL_WEB_FONT_LICENCE /usr/share/common-licenses/GPL-2 CACHE FILEPATH
  "The text of the licence of the font the page carries, put beside the page as NAME.txt")
set(ZEL_WEB_FONT_NOTE "" CACHE STRING
  "The note under the picture on the font and its licence (HTML); empty: made from the font's Debian package")
set(ZEL_WEB_STAGE ${CMAKE_BINARY_DIR}/page)
get_filename_component(ZEL_WEB_FONT_LICENCE_NAME ${ZEL_WEB_FONT_LICENCE} NAME)
set(ZEL_WEB_FONT_LICENCE_NAME ${ZEL_WEB_FONT_LICENCE_NAME}.txt)
configure_file(${ZEL_WEB_FONT_LICENCE} ${ZEL_WEB_STAGE}/${ZEL_WEB_FONT_LICENCE_NAME} COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${ZEL_WEB_STAGE}/LICENSE.txt COPYONLY)
if(NOT ZEL_WEB_FONT_NOTE)
  file(REAL_PATH ${ZEL_WEB_FONT} ZEL_WEB_FONT_FILE)
  execute_process(COMMAND dpkg-query -S ${ZEL_WEB_FONT_FILE}
    OUTPUT_VARIABLE ZEL_WEB_FONT_OWNER OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REGEX REPLACE ":.*" "" ZEL_WEB_FONT_OWNER "${ZEL_WEB_FONT_OWNER}")
  # Only console-data's fonts are known to be under the GPL, version 2.
  if(NOT ZEL_WEB_FONT_OWNER STREQUAL "console-data")
    message(FATAL_ERROR "The page's font ${ZEL_WEB_FONT} is not console-data's: set "
      "ZEL_WEB_FONT_NOTE to a note on its licence and where its source is, and "
      "ZEL_WEB_FONT_LICENCE to its licence's text.")
  endif()
  execute_process(
    COMMAND dpkg-query -W -f=\${source:Package}\t\${source:Version} ${ZEL_WEB_FONT_OWNER}
    OUTPUT_VARIABLE ZEL_WEB_FONT_SOURCE)
  string(REPLACE "\t" ";" ZEL_WEB_FONT_SOURCE "${ZEL_WEB_FONT_SOURCE}")
  list(GET ZEL_WEB_FONT_SOURCE 0 ZEL_WEB_FONT_SOURCE_PACKAGE)
  list(GET ZEL_WEB_FONT_SOURCE 1 ZEL_WEB_FONT_SOURCE_VERSION)
  string(REPLACE ":" "%3A" ZEL_WEB_FONT_SOURCE_PATH
    "${ZEL_WEB_FONT_SOURCE_PACKAGE}/${ZEL_WEB_FONT_SOURCE_VERSION}")
  string(REGEX REPLACE "\\.psf(\\.gz)?$" "" ZEL_WEB_FONT_NAME "${ZEL_WEB_FONT_FILE}")
  get_filename_component(ZEL_WEB_FONT_NAME ${ZEL_WEB_FONT_NAME} NAME)
  set(ZEL_WEB_FONT_NOTE "The picture is drawn with the console font ${ZEL_WEB_FONT_NAME} of \
Debian's ${ZEL_WEB_FONT_OWNER}, under the <a href=\"${ZEL_WEB_FONT_LICENCE_NAME}\">GNU General \
Public License, version 2</a>; its source is Debian's source package \
${ZEL_WEB_FONT_SOURCE_PACKAGE} ${ZEL_WEB_FONT_SOURCE_VERSION} (<a \
href=\"https://snapshot.debian.org/package/${ZEL_WEB_FONT_SOURCE_PATH}/\">snapshot.debian.org</a>). \
zelview itself is under the <a href=\"LICENSE.txt\">MIT licence</a>.")
endif()
configure_file(${CMAKE_SOURCE_DIR}/frontends/web/index.html ${ZEL_WEB_STAGE}/index.html @ONLY)

# The page and its script beside the program, with the licences, and the ZIP reader
# with its inflater and the inflater's licence.
configure_file(${ZEL_WEB_FFLATE}/umd/index.js ${ZEL_WEB_STAGE}/fflate.js COPYONLY)
configure_file(${ZEL_WEB_FFLATE}/LICENSE ${ZEL_WEB_STAGE}/fflate-LICENSE.txt COPYONLY)
set(ZEL_WEB_PAGE_FILES)
foreach(from ${ZEL_WEB_STAGE}/index.html ${CMAKE_SOURCE_DIR}/frontends/web/page.js
    ${ZEL_WEB_STAGE}/${ZEL_WEB_FONT_LICENCE_NAME} ${ZEL_WEB_STAGE}/LICENSE.txt
    ${CMAKE_SOURCE_DIR}/frontends/web/zipreader.js ${ZEL_WEB_STAGE}/fflate.js
    ${ZEL_WEB_STAGE}/fflate-LICENSE.txt)
  get_filename_component(page ${from} NAME)
  add_custom_command(
    OUTPUT ${ZEL_WEB_DIR}/${page}
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${ZEL_WEB_DIR}/${page}
    DEPENDS ${from}
    VERBATIM)
  list(APPEND ZEL_WEB_PAGE_FILES ${ZEL_WEB_DIR}/${page})
endforeach()
add_custom_target(zelview-web-page ALL DEPENDS ${ZEL_WEB_PAGE_FILES})
