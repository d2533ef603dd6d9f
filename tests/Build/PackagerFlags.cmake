# A distribution's package build, configured only (nothing is compiled):
# the project configured with the README's recipe and Debian's flags
# (dpkg-buildflags, every hardening feature, _FORTIFY_SOURCE=3 given in
# CPPFLAGS), then cmake/BuildFlags.cmake in a one-file project under
# compilers whose own _FORTIFY_SOURCE differs. The packager's optimisation
# comes last, Release's -O3 and -DNDEBUG never come, lld is not taken
# because it is installed, and _FORTIFY_SOURCE is never lowered.
# cmake -DSOURCE_DIR=… -DWORK_DIR=… -DCXX=… -DDPKG_BUILDFLAGS=… -P PackagerFlags.cmake
cmake_minimum_required(VERSION 3.25)
set(work "${WORK_DIR}/packager flags")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

# Every compile command in `build`: its last optimisation flag is `last_o`
# (`last_o_tests` for the target probe_test), the tokens naming
# _FORTIFY_SOURCE are `fortify`, in order, and none is -O3 or -DNDEBUG.
function(expect_commands what build last_o last_o_tests fortify)
  file(STRINGS "${build}/compile_commands.json" lines REGEX "\"command\": ")
  if(NOT lines)
    message(FATAL_ERROR "${what}: no compile commands")
  endif()
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^ *\"command\": \"(.*)\",?$" "\\1" command "${line}")
    separate_arguments(tokens UNIX_COMMAND "${command}")
    set(o "")
    set(seen "")
    foreach(token IN LISTS tokens)
      if(token MATCHES "^-O")
        set(o "${token}")
      elseif(token MATCHES "_FORTIFY_SOURCE")
        list(APPEND seen "${token}")
      elseif(token STREQUAL "-DNDEBUG")
        message(FATAL_ERROR "${what}: -DNDEBUG in ${command}")
      endif()
    endforeach()
    set(expected_o "${last_o}")
    if(command MATCHES "probe_test\\.dir")
      set(expected_o "${last_o_tests}")
    endif()
    if(NOT o STREQUAL expected_o)
      message(FATAL_ERROR "${what}: the last optimisation is ${o}, not ${expected_o}: ${command}")
    endif()
    if(NOT seen STREQUAL fortify)
      message(FATAL_ERROR "${what}: _FORTIFY_SOURCE as ${seen}, not ${fortify}: ${command}")
    endif()
  endforeach()
endfunction()

# Debian's flags, as debhelper gives them to a package with every hardening
# feature; -D_FORTIFY_SOURCE=3 in CPPFLAGS, which CMake itself does not read.
foreach(name CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${name}
    OUTPUT_VARIABLE deb_${name} OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-buildflags --get ${name} failed")
  endif()
endforeach()
if(NOT deb_CXXFLAGS MATCHES "(^| )-O2( |$)" OR NOT deb_CPPFLAGS MATCHES "_FORTIFY_SOURCE=2")
  message(FATAL_ERROR "dpkg-buildflags gives no -O2 or no _FORTIFY_SOURCE: ${deb_CXXFLAGS} / ${deb_CPPFLAGS}")
endif()
string(REPLACE "_FORTIFY_SOURCE=2" "_FORTIFY_SOURCE=3" deb_CPPFLAGS "${deb_CPPFLAGS}")

# The README's recipe: the options of its configure line, as written.
file(STRINGS "${SOURCE_DIR}/README.md" readme)
set(section OFF)
set(recipe "")
foreach(line IN LISTS readme)
  if(line MATCHES "^## ")
    set(section OFF)
    if(line STREQUAL "## Building a package")
      set(section ON)
    endif()
  elseif(section AND (line MATCHES "^cmake -S \\. -B build " OR recipe MATCHES "\\\\$"))
    string(REGEX REPLACE "\\\\$" "" recipe "${recipe}")
    string(APPEND recipe " ${line}")
  endif()
endforeach()
separate_arguments(recipe UNIX_COMMAND "${recipe}")
list(REMOVE_AT recipe 0 1 2 3 4)
if(NOT recipe MATCHES "CMAKE_BUILD_TYPE")
  message(FATAL_ERROR "the README's packaging recipe names no build type: ${recipe}")
endif()
set(build "${work}/package")
execute_process(COMMAND ${CMAKE_COMMAND} -E env CFLAGS=${deb_CFLAGS} CXXFLAGS=${deb_CXXFLAGS} CPPFLAGS=${deb_CPPFLAGS}
                        LDFLAGS=${deb_LDFLAGS} --unset=CI
  ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build}" ${recipe}
  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "the README's recipe does not configure: ${output}")
endif()
expect_commands("the README's recipe" "${build}" -O2 "" -D_FORTIFY_SOURCE=3)
# The linker is the toolchain's default whatever else is installed.
file(READ "${build}/build.ninja" ninja)
if(ninja MATCHES "-fuse-ld=")
  message(FATAL_ERROR "the README's recipe links with another linker than the default")
endif()
if(NOT ninja MATCHES "-Wl,-z,relro -Wl,-z,now")
  message(FATAL_ERROR "the packager's LDFLAGS do not reach the link")
endif()

# The flags alone, in a one-file project whose compiler defines its own
# _FORTIFY_SOURCE when optimising (as some distributions' compilers do).
set(probe "${work}/probe")
file(WRITE "${probe}/probe.cpp" "int main() { return 0; }\n")
file(WRITE "${probe}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(Probe LANGUAGES CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
include([[${SOURCE_DIR}/cmake/BuildFlags.cmake]])
add_executable(probe probe.cpp)
# A test program: built for building speed, as tests/ builds them.
add_executable(probe_test probe.cpp)
target_compile_options(probe_test PRIVATE -Og)
")
# name | the compiler's own value | CXXFLAGS | CPPFLAGS | last -O | _FORTIFY_SOURCE tokens
set(cases
  "none anywhere||-O2||-O2|-D_FORTIFY_SOURCE=2"
  "the compiler's 3|3|-O2||-O2|"
  "the compiler's 1|1|-O2||-O2|-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=2"
  "debhelper's CPPFLAGS in CXXFLAGS|3|-O2 -D_FORTIFY_SOURCE=3|-D_FORTIFY_SOURCE=3|-O2|-D_FORTIFY_SOURCE=3"
  "unoptimised||-O0||-O0|")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 name)
  list(GET c 1 own)
  list(GET c 2 cxxflags)
  list(GET c 3 cppflags)
  list(GET c 4 last_o)
  list(GET c 5 fortify)
  string(REPLACE "," ";" fortify "${fortify}")
  # The compiler: the real one, with its own value (none or `own`) once
  # optimising.
  set(define "")
  if(own)
    set(define "-D_FORTIFY_SOURCE=${own}")
  endif()
  file(WRITE "${probe}/c++" "#!/bin/sh\nown=\nfor a in \"$@\"; do case \"$a\" in -O0) own= ;; -O*) own='${define}' ;; esac; done\n"
                            "exec '${CXX}' -U_FORTIFY_SOURCE $own \"$@\"\n")
  file(CHMOD "${probe}/c++" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  file(REMOVE_RECURSE "${probe}/build")
  # What the compiler is needs no proving here: its checks are skipped.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env CXXFLAGS=${cxxflags} CPPFLAGS=${cppflags} --unset=LDFLAGS
    ${CMAKE_COMMAND} -S "${probe}" -B "${probe}/build" -G Ninja -DCMAKE_BUILD_TYPE=None -DLUMVEX_LLD=OFF
                     -DCMAKE_CXX_COMPILER=${probe}/c++ -DCMAKE_CXX_COMPILER_FORCED=ON
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed)
    message(FATAL_ERROR "${name}: the probe does not configure: ${output}")
  endif()
  expect_commands("${name}" "${probe}/build" "${last_o}" -Og "${fortify}")
endforeach()
file(REMOVE_RECURSE "${work}")
