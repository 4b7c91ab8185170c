# Checks the core's layers; fails (FATAL_ERROR) on the first source that
# breaks them. Run with:
#   cmake -DCORE_DIR=<dir> "-DLIB_FOLDERS=a;b;..." "-DDOC_FOLDERS=c;d;..." -P CheckLayers.cmake
# - No source includes a Qt header.
# - Every folder of CORE_DIR is one of LIB_FOLDERS (the library) or
#   DOC_FOLDERS (the document over it).
# - A source includes the core's headers only from its own folder and the
#   folders listed before it: the library never the document's, and no
#   folder one listed after it, so that no two folders depend on each other.
cmake_minimum_required(VERSION 3.25)
set(order ${LIB_FOLDERS} ${DOC_FOLDERS})

file(GLOB entries RELATIVE "${CORE_DIR}" "${CORE_DIR}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${CORE_DIR}/${entry}" AND NOT entry IN_LIST order)
    message(FATAL_ERROR "${CORE_DIR}/${entry} belongs to neither layer: add it to the library's or the document's folders in the order of their includes")
  endif()
endforeach()

foreach(folder IN LISTS order)
  list(FIND order "${folder}" rank)
  file(GLOB_RECURSE sources "${CORE_DIR}/${folder}/*.h" "${CORE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" qt REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt|Qt)")
    if(qt)
      message(FATAL_ERROR "${source} includes a Qt header: ${qt}")
    endif()
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/.*" "\\1" used "${line}")
      list(FIND order "${used}" usedRank)
      if(usedRank GREATER rank)
        if(folder IN_LIST LIB_FOLDERS AND used IN_LIST DOC_FOLDERS)
          message(FATAL_ERROR "${source}: the library includes the document's ${used}/ (${line})")
        endif()
        message(FATAL_ERROR "${source}: ${folder}/ includes ${used}/, a folder above it (${line})")
      endif()
    endforeach()
  endforeach()
endforeach()
