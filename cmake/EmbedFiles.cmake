# Turns files into a C++ header of byte arrays, so that a program carries
# them without reading anything at run time. Run as a script:
#   cmake -DOUTPUT=Header.h -DFILES=kName=path,kOther=path -P EmbedFiles.cmake
# Each file becomes `inline constexpr std::string_view kName` holding its
# bytes exactly as they are on disk.

string(REPLACE "," ";" files "${FILES}")
set(header "#pragma once\n// Made by cmake/EmbedFiles.cmake from the files named below; edit those.\n\n#include <string_view>\n\nnamespace embedded {\n")
foreach(entry IN LISTS files)
  string(FIND "${entry}" "=" equals)
  string(SUBSTRING "${entry}" 0 ${equals} name)
  math(EXPR start "${equals} + 1")
  string(SUBSTRING "${entry}" ${start} -1 path)
  file(READ "${path}" bytes HEX)
  string(LENGTH "${bytes}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
  # Sixteen bytes a line (CMake's expressions have no counted repeats).
  string(REPEAT "'[^']+'," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  get_filename_component(file_name "${path}" NAME)
  string(APPEND header "\n// ${file_name}\ninline constexpr char ${name}Bytes[] = {\n    ${bytes}'\\0'};\n"
                       "inline constexpr std::string_view ${name}(${name}Bytes, ${size});\n")
endforeach()
string(APPEND header "\n} // namespace embedded\n")
# Rewritten only when it changes, so that what includes it is not rebuilt for nothing.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${header}" @ONLY)
