# libmpv is opened at run time by its soname, not linked: its two hundred
# libraries stay out of start-up (Platform/MpvLibrary). The build reads only
# the soname of the library pkg-config names; what that library needs is the
# loader's business on the machine that runs the program.
#
# lumvex_mpv_library(<path> <header>) writes <header> with
#   LUMVEX_MPV_SONAME         "libmpv.so.N"

function(lumvex_mpv_library path header)
  if(NOT CMAKE_READELF)
    message(FATAL_ERROR "readelf (binutils) is needed to read libmpv's soname")
  endif()
  execute_process(COMMAND "${CMAKE_READELF}" -d "${path}"
    OUTPUT_VARIABLE dynamic RESULT_VARIABLE result ERROR_QUIET)
  string(REGEX MATCH "\\(SONAME\\)[^\n]*\\[([^]\n]+)\\]" found "${dynamic}")
  if(NOT result EQUAL 0 OR NOT found)
    message(FATAL_ERROR "${path} names no soname")
  endif()
  set(LUMVEX_MPV_SONAME "${CMAKE_MATCH_1}")
  message(STATUS "libmpv: ${LUMVEX_MPV_SONAME}")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/MpvLibraryConfig.h.in" "${header}" @ONLY)
endfunction()
