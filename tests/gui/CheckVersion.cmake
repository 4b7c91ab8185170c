# Runs `ortlan --version` with no display at all and checks that it prints
# the project's version and nothing else, without opening a window:
#   cmake -DPROGRAM=<ortlan> -DVERSION=<version> -P CheckVersion.cmake
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                        "${PROGRAM}" --version
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT out STREQUAL "ortlan ${VERSION}\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "ortlan --version: exit ${result}, output [${out}], errors [${err}]")
endif()
