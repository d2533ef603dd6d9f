# The hardening a distribution gives its packages, in the default build too:
# stack protector, fortified C library calls, control-flow protection on
# x86-64, and a fully read-only relocation table bound at start (full RELRO).
# Each flag is added only where the toolchain takes it, and before the
# packager's CMAKE_<LANG>_FLAGS and linker flags: theirs come later on the
# command line and win. _FORTIFY_SOURCE is left alone when the packager's
# flags set it (dpkg-buildflags' CPPFLAGS); it needs an optimised build.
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

string(TOUPPER "${CMAKE_BUILD_TYPE}" _type)
set(_given "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_type}}")
if(_given MATCHES "_FORTIFY_SOURCE")
  message(STATUS "Hardening: _FORTIFY_SOURCE as the given flags set it")
elseif(_type MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$" OR _given MATCHES "(^| )-O[1-3sfz]")
  # Some compilers predefine it: undefine first, so nothing is redefined.
  list(APPEND _compile -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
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
message(STATUS "Hardening: ${_compile}; full RELRO: ${LUMVEX_HAVE_BIND_NOW}")
