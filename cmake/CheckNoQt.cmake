# Run with: cmake -DCORE_DIR=<dir> -P CheckNoQt.cmake
file(GLOB_RECURSE sources "${CORE_DIR}/*.h" "${CORE_DIR}/*.cpp")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt|Qt)")
  if(hits)
    message(FATAL_ERROR "${source} includes a Qt header: ${hits}")
  endif()
endforeach()
