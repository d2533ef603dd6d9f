# Installs the build into a temporary prefix whose path holds a space and
# checks what lands there: the binary, the icon sizes, a desktop entry that
# validates and names the installed binary by its absolute path. Nothing may
# be written outside the prefix.
# cmake -DBUILD_DIR=… -DWORK_DIR=… [-DVALIDATE=desktop-file-validate] -P InstallTest.cmake
set(prefix "${WORK_DIR}/install test/pre fix")
file(REMOVE_RECURSE "${WORK_DIR}/install test")
file(MAKE_DIRECTORY "${prefix}")

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${output}")
endif()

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

foreach(expected bin/lumvex share/icons/hicolor/scalable/apps/lumvex.svg share/applications/lumvex.desktop)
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

# The MIME cache of the applications folder offers Lumvex for pictures once
# installed, where the desktop's tool is on PATH.
find_program(tool update-desktop-database NO_CACHE NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH)
if(tool)
  set(cache "${prefix}/share/applications/mimeinfo.cache")
  if(NOT EXISTS "${cache}")
    message(FATAL_ERROR "the install did not refresh the MIME cache")
  endif()
  file(READ "${cache}" cached)
  string(REGEX MATCH "\nimage/jpeg=[^\n]*lumvex.desktop" found "${cached}")
  if(NOT found)
    message(FATAL_ERROR "the MIME cache does not offer Lumvex for JPEG:\n${cached}")
  endif()
endif()

# Without the tool, and with a tool that fails, the install still succeeds.
set(fake "${WORK_DIR}/install test/failing")
file(WRITE "${fake}/update-desktop-database" "#!/bin/sh\nexit 3\n")
file(CHMOD "${fake}/update-desktop-database" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
foreach(path "${WORK_DIR}/install test/empty" "${fake}")
  set(other "${WORK_DIR}/install test/other")
  file(REMOVE_RECURSE "${other}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${path}" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${other}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT EXISTS "${other}/share/applications/lumvex.desktop")
    message(FATAL_ERROR "install with PATH=${path} failed: ${output}")
  endif()
  if(EXISTS "${other}/share/applications/mimeinfo.cache")
    message(FATAL_ERROR "a MIME cache without a working tool (PATH=${path})")
  endif()
endforeach()

if(VALIDATE)
  execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${output}")
  endif()
endif()
file(REMOVE_RECURSE "${WORK_DIR}/install test")
