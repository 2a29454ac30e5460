# The page's fonts as C++: the bytes of each unpacked console font in the module's own
# data, so the program has them without a file system (nothing for the runtime to make
# at start, nothing to read back through the C library). Run at build time:
#   cmake -DOUTPUT=FILE.cpp -DOWN=FONT.psf -DDIR=FOLDER -DNAMES=NAME,NAME... -P carriedfonts.cmake
# OWN is the page's own font (code page 437's); each NAME is a font DOS loaded for a code
# page, FOLDER/NAME.psf unpacked, and is found as platform/font.cpp's PageFontOf names
# it, NAME.psf.gz.
foreach(setting OUTPUT OWN DIR NAMES)
  if(NOT DEFINED ${setting})
    message(FATAL_ERROR "carriedfonts.cmake needs -D${setting}=...")
  endif()
endforeach()

# A font's bytes as the lines of a C++ array's initializer, 16 bytes a line.
function(font_bytes file out)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  if(digits EQUAL 0)
    message(FATAL_ERROR "carriedfonts.cmake: ${file} is empty")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REPEAT "0x..," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n    " hex "${hex}")
  string(REGEX REPLACE "\n    $" "" hex "${hex}")
  set(${out} "    ${hex}" PARENT_SCOPE)
endfunction()

set(text "// Made by tools/carriedfonts.cmake from the page's unpacked fonts.\n")
string(APPEND text "#include <string_view>\n\nnamespace {\n\n")
font_bytes(${OWN} bytes)
string(APPEND text "const unsigned char Own[] = {\n${bytes}\n};\n")
string(REPLACE "," ";" NAMES "${NAMES}")
set(index 0)
set(lookup "")
foreach(name ${NAMES})
  font_bytes(${DIR}/${name}.psf bytes)
  string(APPEND text "const unsigned char Font${index}[] = {\n${bytes}\n};\n")
  string(APPEND lookup "  if (name == \"${name}.psf.gz\") return Bytes(Font${index});\n")
  math(EXPR index "${index} + 1")
endforeach()

string(APPEND text "
template <std::size_t N>
std::string_view Bytes(const unsigned char (&bytes)[N]) {
  return {reinterpret_cast<const char*>(bytes), N};
}

}  // namespace

std::string_view PageOwnFont();
std::string_view CarriedFont(std::string_view name);

std::string_view PageOwnFont() {
  return Bytes(Own);
}

std::string_view CarriedFont(std::string_view name) {
${lookup}  return {};
}
")

file(WRITE ${OUTPUT} "${text}")
