# The hardening a distribution gives its packages, in the default build too:
# stack protector, fortified C library calls, control-flow protection on
# x86-64, and a fully read-only relocation table bound at start (full RELRO).
# Each flag is added only where the toolchain takes it, and before the
# packager's CMAKE_<LANG>_FLAGS and linker flags: theirs come later on the
# command line and win.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

set(_compile)
check_cxx_compiler_flag(-fstack-protector-strong LUMVEX_HAVE_STACK_PROTECTOR)
if(LUMVEX_HAVE_STACK_PROTECTOR)
  list(APPEND _compile -fstack-protector-strong)
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  check_cxx_compiler_flag(-fcf-protection LUMVEX_HAVE_CF_PROTECTION)
  if(LUMVEX_HAVE_CF_PROTECTION)
    list(APPEND _compile -fcf-protection)
  endif()
endif()

# _FORTIFY_SOURCE is never lowered: the given flags' value stays, and so does
# the compiler's own default (some define 3 when optimising); only where
# neither sets it, or the compiler's is below 2, is 2 added. The compiler
# is asked with the given flags, whose optimisation it needs.
string(TOUPPER "${CMAKE_BUILD_TYPE}" _type)
set(_given "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_type}}")
separate_arguments(_given_arguments UNIX_COMMAND "${_given}")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${_given_arguments} -dM -E -x c++ /dev/null
  OUTPUT_VARIABLE _macros ERROR_QUIET RESULT_VARIABLE _probe_failed)
string(REGEX MATCH "#define _FORTIFY_SOURCE ([0-9]+)" _compiler_fortify "${_macros}")
set(_compiler_fortify "${CMAKE_MATCH_1}")
if(_given MATCHES "_FORTIFY_SOURCE")
  set(_fortify "as the given flags set it")
elseif(_probe_failed)
  set(_fortify "left to the compiler (it cannot list its macros)")
elseif(NOT _macros MATCHES "#define __OPTIMIZE__ ")
  set(_fortify "none (an unoptimised build)")
elseif(_compiler_fortify STREQUAL "")
  list(APPEND _compile -D_FORTIFY_SOURCE=2)
  set(_fortify "2")
elseif(_compiler_fortify LESS 2)
  # Undefined first, so nothing is redefined.
  list(APPEND _compile -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  set(_fortify "2, raised from the compiler's ${_compiler_fortify}")
else()
  set(_fortify "the compiler's own ${_compiler_fortify}")
endif()

check_linker_flag(CXX "LINKER:-z,relro,-z,now" LUMVEX_HAVE_BIND_NOW)

list(JOIN _compile " " _compile)
if(_compile)
  set(CMAKE_CXX_FLAGS "${_compile} ${CMAKE_CXX_FLAGS}")
  set(CMAKE_C_FLAGS "${_compile} ${CMAKE_C_FLAGS}")
endif()
if(LUMVEX_HAVE_BIND_NOW)
  foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS "-Wl,-z,relro,-z,now ${CMAKE_${kind}_LINKER_FLAGS}")
  endforeach()
endif()
message(STATUS "Hardening: ${_compile}; _FORTIFY_SOURCE: ${_fortify}; full RELRO: ${LUMVEX_HAVE_BIND_NOW}")
