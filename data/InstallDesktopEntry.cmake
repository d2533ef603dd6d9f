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
