# The layer check on small made-up trees: a clean one passes, and each way of
# breaking the layers fails with its own message. Run with:
#   cmake -DCHECK=<CheckLayers.cmake> -DWORK=<scratch folder> -P CheckLayersTest.cmake
cmake_minimum_required(VERSION 3.25)
set(lib "base;io;engine")
set(doc "store;doc")

# A clean tree with `file` (relative to it) holding `content` added, checked;
# `expected` is empty when the check must pass, else what its refusal says.
function(check_tree name file content expected)
  set(root "${WORK}/${name}")
  file(REMOVE_RECURSE "${root}")
  foreach(folder base io engine store doc)
    file(WRITE "${root}/${folder}/${folder}.h" "#pragma once\n")
  endforeach()
  file(WRITE "${root}/io/Reader.cpp" "#include \"base/base.h\"\n#include <vector>\n#include \"io/io.h\"\n")
  file(WRITE "${root}/engine/Rows.cpp" "#include \"io/io.h\"\n#include \"base/base.h\"\n")
  file(WRITE "${root}/doc/Doc.cpp" "#include \"store/store.h\"\n#include \"engine/engine.h\"\n")
  file(WRITE "${root}/${file}" "${content}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DCORE_DIR=${root} "-DLIB_FOLDERS=${lib}" "-DDOC_FOLDERS=${doc}"
                          -P ${CHECK}
                  RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
  string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}") # CMake folds long messages
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${name}: a clean tree was refused: ${output}")
    endif()
  elseif(result EQUAL 0)
    message(FATAL_ERROR "${name}: the check let it pass")
  elseif(NOT output MATCHES "${expected}")
    message(FATAL_ERROR "${name}: refused, but not for the reason expected (${expected}): ${output}")
  endif()
endfunction()

check_tree("clean" "engine/More.cpp" "#include \"engine/engine.h\"" "")
check_tree("the document uses the library" "doc/More.cpp" "#include \"io/io.h\"" "")
check_tree("library includes the store" "engine/More.cpp" "#include \"store/store.h\""
           "the library includes the document's store/")
check_tree("library includes the document, spaced" "base/More.h" "  #  include \"doc/doc.h\""
           "the library includes the document's doc/")
check_tree("a folder includes one above it" "io/More.cpp" "#include \"engine/engine.h\""
           "io/ includes engine/, a folder above it")
check_tree("the store includes the document" "store/More.cpp" "#include \"doc/doc.h\""
           "store/ includes doc/, a folder above it")
check_tree("Qt header" "engine/More.cpp" "#include <QImage>" "includes a Qt header")
check_tree("unplaced folder" "gadgets/Gadget.h" "#pragma once" "gadgets belongs to neither layer")
