# Installs the build into a temporary prefix whose path holds a space and
# checks what lands there: the binary, the icon sizes, a desktop entry that
# validates and names the installed binary by its absolute path, the AppStream
# metainfo and the manual page. The install writes exactly the files its
# manifest lists, and nothing outside the prefix.
# cmake -DBUILD_DIR=… -DWORK_DIR=… [-DVALIDATE=desktop-file-validate] [-DAPPSTREAMCLI=…] [-DMAN=…]
#       -DSOURCE_DIR=… -P InstallTest.cmake
cmake_minimum_required(VERSION 3.25)
set(work "${WORK_DIR}/install test")
set(home "${work}/home")
set(prefix "${work}/pre fix")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${prefix}" "${home}")

# Every file (or link) under `root` against the manifest of the last install,
# which names the files without the DESTDIR `stage`.
function(expect_manifest_is_everything root stage what)
  file(STRINGS "${BUILD_DIR}/install_manifest.txt" listed)
  list(TRANSFORM listed PREPEND "${stage}")
  file(GLOB_RECURSE found LIST_DIRECTORIES false "${root}/*")
  list(SORT listed)
  list(SORT found)
  if(NOT listed STREQUAL found)
    set(extra ${found})
    list(REMOVE_ITEM extra ${listed})
    set(missing ${listed})
    list(REMOVE_ITEM missing ${found})
    message(FATAL_ERROR "${what}: the install wrote outside its manifest: ${extra}; listed, not there: ${missing}")
  endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} -E env "HOME=${home}" --unset=XDG_DATA_HOME --unset=DESTDIR
  ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${output}")
endif()
expect_manifest_is_everything("${prefix}" "" "a prefix of its own")

# Every file the install wrote is under the prefix.
file(STRINGS "${BUILD_DIR}/install_manifest.txt" installed)
list(LENGTH installed count)
if(count LESS 12)
  message(FATAL_ERROR "too few files installed: ${installed}")
endif()
foreach(path IN LISTS installed)
  string(FIND "${path}" "${prefix}/" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "installed outside the prefix: ${path}")
  endif()
endforeach()

foreach(expected bin/lumvex share/icons/hicolor/scalable/apps/lumvex.svg share/applications/lumvex.desktop
                 share/metainfo/com.corvan.lumvex.metainfo.xml share/man/man1/lumvex.1)
  if(NOT EXISTS "${prefix}/${expected}")
    message(FATAL_ERROR "missing ${expected}")
  endif()
endforeach()
foreach(size 16 22 24 32 48 64 128 256 512)
  set(png "${prefix}/share/icons/hicolor/${size}x${size}/apps/lumvex.png")
  if(NOT EXISTS "${png}")
    message(FATAL_ERROR "missing icon ${size}")
  endif()
  # The PNG's own size: width and height in the IHDR chunk.
  file(READ "${png}" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 8 width)
  math(EXPR width "0x${width}")
  if(NOT width EQUAL size)
    message(FATAL_ERROR "icon ${size} is ${width} wide")
  endif()
endforeach()

set(entry "${prefix}/share/applications/lumvex.desktop")
file(READ "${entry}" text)
string(FIND "${text}" "Exec=\"${prefix}/bin/lumvex\" %F" at)
if(at EQUAL -1)
  message(FATAL_ERROR "Exec does not name the installed binary:\n${text}")
endif()
foreach(line "Icon=lumvex" "Categories=Graphics;Viewer;" "image/jpeg;" "image/heif;" "image/x-canon-cr3;" "video/mp4;")
  string(FIND "${text}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "desktop entry lacks ${line}")
  endif()
endforeach()

# The MIME cache is refreshed for the user's own applications folder only,
# where no package trigger does it; where the tool is missing or fails, the
# install still succeeds. Every install writes only its manifest besides.
find_program(tool update-desktop-database NO_CACHE NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH)
set(fake "${work}/failing")
file(WRITE "${fake}/update-desktop-database" "#!/bin/sh\nexit 3\n")
file(CHMOD "${fake}/update-desktop-database" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# name | installed root | DESTDIR | prefix | environment | whether the cache is written
set(cases
  "another prefix|${work}/other||${work}/other|HOME=${home}|no"
  "~/.local|${home}/.local||${home}/.local|HOME=${home}|yes"
  "XDG_DATA_HOME|${work}/xdg||${work}/xdg|HOME=${home},XDG_DATA_HOME=${work}/xdg/share|yes"
  "staged ~/.local|${work}/stage${home}/.local|${work}/stage|${home}/.local|HOME=${home},DESTDIR=${work}/stage|no"
  "~/.local, no tool|${home}/.local||${home}/.local|HOME=${home},PATH=${work}/empty|no"
  "~/.local, failing tool|${home}/.local||${home}/.local|HOME=${home},PATH=${fake}|no")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 name)
  list(GET c 1 root)
  list(GET c 2 stage)
  list(GET c 3 to)
  list(GET c 4 environment)
  list(GET c 5 cached)
  if(cached AND NOT tool)
    continue()
  endif()
  file(REMOVE_RECURSE "${home}/.local" "${work}/other" "${work}/xdg" "${work}/stage")
  string(REPLACE "," ";" environment "${environment}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME --unset=DESTDIR ${environment}
    ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${to}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT EXISTS "${root}/share/applications/lumvex.desktop")
    message(FATAL_ERROR "${name}: the install failed: ${output}")
  endif()
  set(cache "${root}/share/applications/mimeinfo.cache")
  if(cached)
    file(READ "${cache}" text)
    string(REGEX MATCH "\nimage/jpeg=[^\n]*lumvex.desktop" found "${text}")
    if(NOT found)
      message(FATAL_ERROR "${name}: the MIME cache does not offer Lumvex for JPEG:\n${text}")
    endif()
    file(REMOVE "${cache}")
  elseif(EXISTS "${cache}")
    message(FATAL_ERROR "${name}: a MIME cache was written")
  endif()
  expect_manifest_is_everything("${root}" "${stage}" "${name}")
endforeach()

if(VALIDATE)
  execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${output}")
  endif()
endif()

# Software centres' metadata, with the README's screenshots once a home page
# is given, and the manual page as man shows it.
if(APPSTREAMCLI)
  set(metainfo "${prefix}/share/metainfo/com.corvan.lumvex.metainfo.xml")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DOUTPUT=${work}/com.corvan.lumvex.metainfo.xml
    -DAPP_ID=com.corvan.lumvex -DVERSION=1.2.3 -DRELEASE_DATE=2026-01-02 -DHOME_PAGE=https://example.org/lumvex/
    -P ${SOURCE_DIR}/data/Metainfo.cmake
    RESULT_VARIABLE result)
  file(READ "${work}/com.corvan.lumvex.metainfo.xml" text)
  if(NOT text MATCHES "<release version=\"1.2.3\" date=\"2026-01-02\"/>")
    message(FATAL_ERROR "the metainfo lacks the release it was given:\n${text}")
  endif()
  foreach(shot main-light main-dark viewer-dark markup-light)
    if(NOT text MATCHES "<image>https://example.org/lumvex/docs/screenshots/${shot}.png</image>")
      message(FATAL_ERROR "the metainfo lacks the screenshot ${shot}:\n${text}")
    endif()
    if(NOT EXISTS "${SOURCE_DIR}/docs/screenshots/${shot}.png")
      message(FATAL_ERROR "the README's screenshot ${shot} is gone")
    endif()
  endforeach()
  foreach(file "${metainfo}" "${work}/com.corvan.lumvex.metainfo.xml")
    execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${file}" RESULT_VARIABLE result
      OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "appstreamcli validate ${file}: ${output}")
    endif()
  endforeach()
  file(READ "${metainfo}" text)
  if(NOT text MATCHES "<launchable type=\"desktop-id\">lumvex.desktop</launchable>")
    message(FATAL_ERROR "the metainfo does not name the desktop entry:\n${text}")
  endif()
endif()
if(MAN)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80 "${MAN}" --warnings -l
    "${prefix}/share/man/man1/lumvex.1" RESULT_VARIABLE result OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
  if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "man -l: ${warnings}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=en_US.UTF-8 LANGUAGE=en "${prefix}/bin/lumvex" --help OUTPUT_VARIABLE help)
  # man fills and justifies lines: words count, not spaces.
  string(REGEX REPLACE "[ \t\n]+" " " page "${page}")
  string(REGEX REPLACE "[ \t\n]+" " " help "${help}")
  foreach(option "-h, --help" "-v, --version" "Show this help and exit" "Opens the files")
    if(NOT help MATCHES "${option}" OR NOT page MATCHES "${option}")
      message(FATAL_ERROR "the manual page and --help disagree on ${option}:\n${page}\n---\n${help}")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE "${work}")
