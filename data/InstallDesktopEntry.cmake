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

# Desktops offer the entry under "Open with" from the folder's MIME cache:
# refresh it where the tool is on PATH. A staged install (DESTDIR) leaves it
# to the package's own trigger; no tool, or a tool that fails, never fails
# the install.
if("$ENV{DESTDIR}" STREQUAL "")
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
