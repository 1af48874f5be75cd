# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0

# cmake -DSOURCE_DIR=<project> -P CheckIncludes.cmake
#
# Modules see each other only through their public headers, which the build enforces with include
# directories. A quoted include that climbs out of its folder ("../x.h") or names an absolute path is
# found next to the including file before any include directory, so it would get past that; this
# check fails on every one of them.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckIncludes.cmake: pass -DSOURCE_DIR=<project source folder>")
endif()
set(patterns)
foreach(folder notch bridge bench tests)
  foreach(extension h hpp cpp cc)
    list(APPEND patterns ${SOURCE_DIR}/${folder}/*.${extension})
  endforeach()
endforeach()
file(GLOB_RECURSE files LIST_DIRECTORIES false ${patterns})
list(FILTER files EXCLUDE REGEX "/node_modules/")

set(found)
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(name ${CMAKE_MATCH_1})
      if(name MATCHES "(^|/)\\.\\.(/|$)" OR name MATCHES "^/")
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
        list(APPEND found "${shown}: #include \"${name}\"")
      endif()
    endif()
  endforeach()
endforeach()
list(LENGTH files count)
if(found)
  list(JOIN found "\n  " found)
  message(FATAL_ERROR "Includes that bypass the modules' public headers:\n  ${found}\n"
                      "Include another module's header by its name, and link the module's target.")
endif()
message(STATUS "${count} source files: no quoted include climbs out of its folder")
