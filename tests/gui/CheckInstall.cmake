# Installs the build into a scratch prefix and checks what the desktop and a
# Debian user need (manual pages, completion, metadata):
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -P CheckInstall.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(path bin/ortlan bin/ortlan-compare share/applications/ortlan.desktop
             share/icons/hicolor/16x16/apps/ortlan.png share/icons/hicolor/32x32/apps/ortlan.png
             share/icons/hicolor/48x48/apps/ortlan.png
             share/man/man1/ortlan.1.gz share/man/man1/ortlan-compare.1.gz
             share/bash-completion/completions/ortlan-compare share/metainfo/org.example.ortlan.metainfo.xml
             share/doc/ortlan/copyright share/doc/ortlan/changelog.gz)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

file(STRINGS "${PREFIX}/share/applications/ortlan.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Ortlan" "Exec=ortlan" "Icon=ortlan" "Categories=Graphics;")
  list(FIND entry "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks the line: ${line}")
  endif()
endforeach()
foreach(line IN LISTS entry)
  if(line MATCHES "^MimeType=")
    message(FATAL_ERROR "the desktop entry must not claim file types: ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
