# Writes the AppStream metainfo. Screenshots and the home page appear only
# when the build names a home page: AppStream takes absolute web addresses,
# and a build never names a made-up one.
# cmake -DSOURCE_DIR=… -DOUTPUT=… -DAPP_ID=… -DVERSION=… -DRELEASE_DATE=… [-DHOME_PAGE=…] [-DSCREENSHOTS_URL=…] -P Metainfo.cmake
cmake_minimum_required(VERSION 3.25)
set(LUMVEX_APP_ID "${APP_ID}")
set(LUMVEX_VERSION "${VERSION}")
set(LUMVEX_RELEASE_DATE "${RELEASE_DATE}")
if(LUMVEX_VERSION STREQUAL "" OR NOT LUMVEX_RELEASE_DATE MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  message(FATAL_ERROR "Metainfo.cmake needs VERSION and RELEASE_DATE (YYYY-MM-DD)")
endif()
set(LUMVEX_METAINFO_LINKS "")
if(NOT "${HOME_PAGE}" STREQUAL "")
  string(APPEND LUMVEX_METAINFO_LINKS "  <url type=\"homepage\">${HOME_PAGE}</url>\n")
  if("${SCREENSHOTS_URL}" STREQUAL "")
    string(REGEX REPLACE "/+$" "" SCREENSHOTS_URL "${HOME_PAGE}")
    set(SCREENSHOTS_URL "${SCREENSHOTS_URL}/docs/screenshots")
  endif()
endif()
if(NOT "${SCREENSHOTS_URL}" STREQUAL "")
  string(REGEX REPLACE "/+$" "" SCREENSHOTS_URL "${SCREENSHOTS_URL}")
  # The pictures the README shows, with its captions.
  string(APPEND LUMVEX_METAINFO_LINKS "  <screenshots>\n")
  set(type " type=\"default\"")
  foreach(shot "main-light|Lumvex, light" "main-dark|Lumvex, dark" "viewer-dark|The viewer"
               "markup-light|Markup in the viewer")
    string(REPLACE "|" ";" shot "${shot}")
    list(GET shot 0 file)
    list(GET shot 1 caption)
    string(APPEND LUMVEX_METAINFO_LINKS "    <screenshot${type}>\n      <caption>${caption}</caption>\n"
      "      <image>${SCREENSHOTS_URL}/${file}.png</image>\n    </screenshot>\n")
    set(type "")
  endforeach()
  string(APPEND LUMVEX_METAINFO_LINKS "  </screenshots>\n")
endif()
configure_file("${SOURCE_DIR}/data/lumvex.metainfo.xml.in" "${OUTPUT}" @ONLY)
