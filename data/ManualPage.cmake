# Writes the manual page from the built binary's own --help, in English (the
# C locale answers in the source language), so the two never disagree:
# cmake -DLUMVEX=<binary> -DOUTPUT=<lumvex.1> -DHOME=<scratch folder> [-DRUNTIME=<folder>] -P ManualPage.cmake
# The scratch folder stands in for the home: no setting of the builder's
# chooses the language, and nothing lands in the builder's home. RUNTIME, a
# folder only the builder reads, keeps Qt from warning that it has none.

# roff: a backslash, a minus and a line's leading dot or quote mean something.
function(_lumvex_roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  if(text MATCHES "^[.']")
    set(text "\\&${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY "${HOME}")
if(NOT RUNTIME)
  set(RUNTIME "${HOME}/runtime")
  file(MAKE_DIRECTORY "${RUNTIME}")
  file(CHMOD "${RUNTIME}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endif()
set(_env ${CMAKE_COMMAND} -E env --unset=LC_MESSAGES --unset=DISPLAY --unset=WAYLAND_DISPLAY
  LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 LANGUAGE=en HOME=${HOME} XDG_CONFIG_HOME=${HOME}/config XDG_DATA_HOME=${HOME}/data
  XDG_STATE_HOME=${HOME}/state XDG_CACHE_HOME=${HOME}/cache QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${RUNTIME})
execute_process(COMMAND ${_env} "${LUMVEX}" --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${LUMVEX} --help failed (${result})")
endif()
execute_process(COMMAND ${_env} "${LUMVEX}" --version OUTPUT_VARIABLE version RESULT_VARIABLE result)
string(REGEX REPLACE "^Lumvex ([^ \n]+).*" "\\1" version "${version}")
if(NOT result EQUAL 0 OR version STREQUAL "")
  message(FATAL_ERROR "${LUMVEX} --version failed (${result})")
endif()

# The help's shape: "Usage: lumvex …", the description up to a blank line,
# then "Options:" and one "  option  text" line each.
string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(synopsis "")
set(description "")
set(options "")
set(part usage)
foreach(line IN LISTS lines)
  if(part STREQUAL "usage")
    if(NOT line MATCHES "^[^:]+: *lumvex (.*)$")
      message(FATAL_ERROR "the help does not start with its usage: ${line}")
    endif()
    _lumvex_roff("${CMAKE_MATCH_1}" synopsis)
    set(part description)
  elseif(part STREQUAL "description")
    if(line STREQUAL "")
      set(part heading)
    else()
      _lumvex_roff("${line}" line)
      string(APPEND description "${line}\n")
    endif()
  elseif(part STREQUAL "heading")
    set(part options)
  elseif(line MATCHES "^ +([^ ]+( [^ ]+)*)  +(.+)$")
    _lumvex_roff("${CMAKE_MATCH_1}" option)
    _lumvex_roff("${CMAKE_MATCH_3}" text)
    string(APPEND options ".TP\n.B ${option}\n${text}\n")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "an option line of another shape: ${line}")
  endif()
endforeach()
if(options STREQUAL "")
  message(FATAL_ERROR "the help lists no options:\n${help}")
endif()

file(WRITE "${OUTPUT}.tmp" ".TH LUMVEX 1 \"\" \"Lumvex ${version}\" \"User Commands\"
.SH NAME
lumvex \\- browse, view and lightly edit images and videos
.SH SYNOPSIS
.B lumvex
${synopsis}
.SH DESCRIPTION
${description}.SH OPTIONS
${options}.SH FILES
.TP
.I $XDG_CONFIG_HOME/Lumvex
Settings (default
.IR ~/.config ).
.TP
.I $XDG_DATA_HOME/Lumvex/lumvex.sqlite
The library database (default
.IR ~/.local/share ).
.TP
.I $XDG_CACHE_HOME/Lumvex/Thumbnails
The thumbnail cache (default
.IR ~/.cache ).
.TP
.I $XDG_STATE_HOME/Lumvex
Logs and crash reports (default
.IR ~/.local/state ).
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
