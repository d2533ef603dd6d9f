# Runs at install time, when the prefix is known: fills in the desktop
# entry's Exec= with the installed binary's absolute path and installs it.
# LUMVEX_SOURCE_DIR, LUMVEX_BINARY_DIR, LUMVEX_BINDIR and LUMVEX_DATADIR come
# from the build's install rules.
if(IS_ABSOLUTE "${LUMVEX_BINDIR}")
  set(_bin "${LUMVEX_BINDIR}/lumvex")
else()
  set(_bin "${CMAKE_INSTALL_PREFIX}/${LUMVEX_BINDIR}/lumvex")
endif()
if(IS_ABSOLUTE "${LUMVEX_DATADIR}")
  set(_applications "${LUMVEX_DATADIR}/applications")
else()
  set(_applications "${CMAKE_INSTALL_PREFIX}/${LUMVEX_DATADIR}/applications")
endif()
include("${LUMVEX_SOURCE_DIR}/data/DesktopEntry.cmake")
lumvex_desktop_exec("${_bin}" LUMVEX_EXEC LUMVEX_TRYEXEC)
configure_file("${LUMVEX_SOURCE_DIR}/data/lumvex.desktop.in" "${LUMVEX_BINARY_DIR}/install/lumvex.desktop" @ONLY)
file(INSTALL "${LUMVEX_BINARY_DIR}/install/lumvex.desktop" DESTINATION "${_applications}")

# Desktops offer the entry under "Open with" from the folder's MIME cache.
# The install refreshes it only for the user's own applications folder
# (~/.local/share, or $XDG_DATA_HOME), where no package trigger runs; a
# staged (DESTDIR) or system install writes nothing its manifest does not
# list and leaves the cache to the system's triggers. No tool, or a tool
# that fails, never fails the install.
set(_own_applications "$ENV{XDG_DATA_HOME}")
if(NOT IS_ABSOLUTE "${_own_applications}" AND NOT "$ENV{HOME}" STREQUAL "")
  set(_own_applications "$ENV{HOME}/.local/share")
endif()
set(_refresh FALSE)
if("$ENV{DESTDIR}" STREQUAL "" AND IS_ABSOLUTE "${_own_applications}")
  file(REAL_PATH "${_own_applications}/applications" _own_applications)
  file(REAL_PATH "${_applications}" _installed_applications)
  if(_own_applications STREQUAL _installed_applications)
    set(_refresh TRUE)
  endif()
endif()
if(_refresh)
  find_program(_update_desktop_database update-desktop-database NO_CACHE
    NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH)
  if(_update_desktop_database)
    execute_process(COMMAND "${_update_desktop_database}" -q "${_applications}"
      RESULT_VARIABLE _result OUTPUT_QUIET ERROR_VARIABLE _error)
    if(NOT _result EQUAL 0)
      message(WARNING "update-desktop-database failed (${_result}): ${_error}")
    endif()
  endif()
endif()
