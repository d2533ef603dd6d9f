# Which flags a compile and a link take, and in which order: the build
# type's, then the packager's (CFLAGS, CXXFLAGS, LDFLAGS, CPPFLAGS), which
# come later on the command line and win, then a target's own. Included
# right after project().

# Release when no build type is named. A distribution names None (Debian's
# debhelper does): its own flags alone then choose the optimisation and
# NDEBUG, where Release would add -O3 -DNDEBUG after them.
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()

# CMake takes CFLAGS, CXXFLAGS and LDFLAGS from the environment of the first
# configure, not CPPFLAGS, where a distribution puts -D_FORTIFY_SOURCE: they
# join the C and C++ flags, unless these already hold them (debhelper
# appends them itself).
set(LUMVEX_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING "Preprocessor flags for C and C++ (default: CPPFLAGS of the first configure)")
if(LUMVEX_CPPFLAGS)
  foreach(language C CXX)
    string(FIND " ${CMAKE_${language}_FLAGS} " " ${LUMVEX_CPPFLAGS} " _at)
    if(_at EQUAL -1)
      string(APPEND CMAKE_${language}_FLAGS " ${LUMVEX_CPPFLAGS}")
    endif()
  endforeach()
endif()

# Packagers who give their own hardening flags may turn this off; theirs
# win either way (cmake/Hardening.cmake).
option(LUMVEX_HARDENING "Build with the stack protector, fortified calls and full RELRO" ON)
if(LUMVEX_HARDENING)
  include(${CMAKE_CURRENT_LIST_DIR}/Hardening.cmake)
endif()

# lld links the test programs, benchmarks and tools several times faster than
# the default linker; scripts/install-deps.sh installs it. Whether it is
# installed then changes the binary: a package build turns this off.
option(LUMVEX_LLD "Link with lld when it is installed" ON)
if(LUMVEX_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" LUMVEX_HAVE_LLD)
  if(LUMVEX_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
